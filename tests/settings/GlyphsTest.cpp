// Every interface text in every language draws with real glyphs in the
// interface font (with the font configuration's fallbacks), never with the
// empty boxes of a missing glyph: Chinese and Russian need fonts that carry them.

#include <gtest/gtest.h>

#include <QGlyphRun>
#include <QTextLayout>

#include "settings/LangText.h"
#include "ui/DrawingHelpers.h"

namespace {

// How many glyphs of `text` no installed font can draw.
int MissingGlyphs(const QString& text, const QFont& font) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    int missing = 0;
    for (const QGlyphRun& run : layout.glyphRuns()) {
        for (const quint32 glyph : run.glyphIndexes()) {
            missing += glyph == 0 ? 1 : 0;
        }
    }
    return missing;
}

TEST(Glyphs, EveryTextOfEveryLanguageHasItsGlyphs) {
    const QFont font = MakeFont(kFontFamily, 16);
    // A character no font carries proves that a missing glyph is seen.
    ASSERT_EQ(MissingGlyphs(QString(QChar(0xE7FF)), font), 1);
    int texts = 0;
    for (int language = 0; language < kLanguageCount; ++language) {
        for (int id = 1; id < 512; ++id) {
            const QString text = GetLangText(language, id);
            if (text.isEmpty()) {
                continue;
            }
            ++texts;
            EXPECT_EQ(MissingGlyphs(text, font), 0)
                << "language " << language << " text " << id << ": " << text.toStdString();
        }
    }
    EXPECT_EQ(texts, 8 * 82);  // every text of the table was looked at
}

}  // namespace
