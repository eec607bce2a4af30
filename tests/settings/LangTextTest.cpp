/*
 * Checks GetLangText's language table from several sides: spot samples in each language,
 * identifier 33 as each language's own name, English for languages outside the table, and empty
 * text for identifiers not in it. It also checks that every language holds the same identifier set
 * and that opposite commands have distinct captions. The tests only read the table, so they share
 * no state and need no order.
 */
#include "settings/LangText.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

// One expected text, written as UTF-8, for a language number and an identifier.
struct Sample {
    int language;
    int id;
    const char* text;
};

// Entries from each language, chosen where a copying slip is most likely: accents,
// CJK, Cyrillic, the last entry of each list, and texts mended from wrong
// translations.
// clang-format off
const Sample kSamples[] = {
    {0, 16, "Video"},
    {0, 275, "Setting"},
    {0, 268, "Adult Mode"},
    {0, 288, "No camera found. Plug in a USB camera, or turn on the WiFi camera in Settings."},
    {1, 64, "图象旋转"},
    {1, 258, "自动白平衡"},
    {1, 275, "设定"},
    {2, 145, "關於"},
    {2, 267, "幼兒模式"},
    {3, 17, "Alta Qualità"},
    {3, 128, "medico"},
    {3, 274, "Riproduzione"},
    {4, 146, "Guía rápida"},
    {4, 275, "Ajustes"},
    {5, 18, "Haute vitesse"},
    {5, 261, "Dé-zoomer"},
    {5, 267, "Mode enfant"},
    {6, 112, "Профиль"},
    {6, 265, "Снимок"},
    {6, 82, "Выкл."},
    {7, 258, "AWB"},
    {7, 145, "Info"},
    {7, 260, "Vergrößern"},
    {7, 288, "Keine Kamera gefunden. Schließen Sie eine USB-Kamera an oder schalten Sie die "
             "WI-FI-Kamera in den Einstellungen ein."},
    {1, 430, "文字工具"},
    {6, 303, "Коррекция «рыбьего глаза»"},
    {5, 331, "Enregistrer et revenir à l'accueil"},
};
// clang-format on

TEST(LangText, SpotChecksEveryLanguage) {
    for (const Sample& s : kSamples) {
        // fromUtf8 turns the literal into Unicode, so accented, Chinese and Cyrillic samples
        // compare as characters.
        EXPECT_EQ(GetLangText(s.language, s.id), QString::fromUtf8(s.text))
            << "language " << s.language << " id " << s.id;
    }
}

TEST(LangText, IdentifierThirtyThreeIsEachLanguagesOwnName) {
    const char* names[kLanguageCount] = {"English", "简体中文", "繁體中文",     "Italiano",
                                         "Español", "Français", "Русский язык", "Deutsch"};
    for (int lang = 0; lang < kLanguageCount; ++lang) {
        EXPECT_EQ(GetLangText(lang, 33), QString::fromUtf8(names[lang]));
    }
}

TEST(LangText, OutOfRangeLanguageReadsEnglish) {
    // 8 is one past the last language; all three values fall back to English.
    for (int lang : {-1, 8, 1000}) {
        EXPECT_EQ(GetLangText(lang, 273), "Preview");
        EXPECT_EQ(GetLangText(lang, 259), "Mode");
    }
}

TEST(LangText, UnknownIdentifierIsEmptyInEveryLanguage) {
    for (int lang = 0; lang < kLanguageCount; ++lang) {
        // Each lies outside the identifiers in use: 276 just after 275, 144 just before 145, 99
        // between 98 and 112, and 0 and -1 below the first.
        for (int id : {99, 0, -1, 276, 144}) {
            EXPECT_TRUE(GetLangText(lang, id).isEmpty()) << lang << " " << id;
        }
    }
}

TEST(LangText, EveryLanguageHoldsTheSameIdentifiers) {
    // Every identifier here must be non-empty in every language, so a text added to only some
    // languages fails once it is listed here.
    const int ids[] = {16, 17, 18, 32, 33, 48, 49, 50, 51, 64, 65, 66, 80, 81, 82, 96, 97, 98, 112,
                       113, 128, 129, 145, 146, 257, 258, 259, 260, 261, 262, 263, 264, 265, 266,
                       267, 268, 272, 273, 274, 275, 288,
                       // the buttons' names and the key sheets
                       300, 301, 302, 303, 310, 311, 312, 313, 314, 320, 321, 322, 323, 324, 325,
                       326, 327, 330, 331, 340, 341, 342, 343, 344, 400, 401, 402, 403, 404, 405,
                       410, 411, 412, 413, 414, 415, 420, 421, 422, 423, 430};
    for (int lang = 0; lang < kLanguageCount; ++lang) {
        for (int id : ids) {
            EXPECT_FALSE(GetLangText(lang, id).isEmpty()) << lang << " " << id;
        }
    }
}

// Opposite buttons never share a caption: zoom in and out, brighter and
// darker, child and adult mode.
TEST(LangText, OppositeCommandsReadDifferentlyInEveryLanguage) {
    for (int lang = 0; lang < kLanguageCount; ++lang) {
        for (const auto& [a, b] : {std::pair{260, 261}, {262, 263}, {267, 268}}) {
            EXPECT_NE(GetLangText(lang, a), GetLangText(lang, b)) << lang << " " << a;
        }
    }
    // Equal captions are allowed elsewhere: English texts 81 and 97 read the same.
    EXPECT_EQ(GetLangText(0, 81), GetLangText(0, 97));
}

}  // namespace
