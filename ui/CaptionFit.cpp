/*
 * Fits a caption by trying point sizes in a fixed order, in half-point steps, and measuring each
 * candidate with CaptionBlock against the room given. Two-line candidates come from BreakInTwo,
 * which either balances the lines at a space or fills the first line letter by letter. Each try
 * builds a fresh font through MakeFont. The first layout that fits both across and down wins, and
 * an elided single line at the smallest size is the last resort.
 */
#include "ui/CaptionFit.h"

#include <QFontMetricsF>
#include <algorithm>
#include <optional>

#include "ui/DrawingHelpers.h"

namespace {

// Half a point is exact in binary floating point, so from a start that is a multiple of a half the
// loops reach each bound without rounding drift.
constexpr double kPointStep = 0.5;

// Both the widest line and the height of the whole block must fit.
bool Fits(const QString& text, const QFont& font, qreal width, qreal height) {
    const QSizeF block = CaptionBlock(text, font);
    return block.width() <= width && block.height() <= height;
}

enum class Break { BetweenWords, InsideAWord };

// The caption in two lines that each fit `width`: broken at the space that
// balances the lines best, or inside a word after the most letters that fit.
std::optional<QString> BreakInTwo(const QString& caption, const QFont& font, qreal width,
                                  Break where) {
    const QFontMetricsF metrics(font);
    const auto fits = [&](const QString& line) { return metrics.horizontalAdvance(line) <= width; };
    if (where == Break::InsideAWord) {
        // Counts down from all but the last character, so the first prefix that fits is the
        // longest; a second line that is still too wide means there is no break at this size.
        for (qsizetype at = caption.size() - 1; at > 0; --at) {
            if (fits(caption.left(at))) {
                const QString second = caption.mid(at).trimmed();
                return fits(second) ? std::optional(caption.left(at) + '\n' + second)
                                    : std::nullopt;
            }
        }
        return std::nullopt;
    }
    std::optional<QString> best;
    qreal bestWidest = 0;
    // Every space is a candidate except one at index 0; trimming lets runs of spaces count once,
    // and breaks that leave an empty line are skipped.
    for (qsizetype at = caption.indexOf(' '); at > 0; at = caption.indexOf(' ', at + 1)) {
        const QString first = caption.left(at).trimmed();
        const QString second = caption.mid(at + 1).trimmed();
        const qreal widest =
            std::max(metrics.horizontalAdvance(first), metrics.horizontalAdvance(second));
        // The smallest widest line wins, and ties keep the earlier break: in "Save all pictures"
        // the break after "all" wins when both "Save all" and "pictures" are narrower than "all
        // pictures".
        if (!first.isEmpty() && !second.isEmpty() && widest <= width &&
            (!best || widest < bestWidest)) {
            best = first + '\n' + second;
            bestWidest = widest;
        }
    }
    return best;
}

}  // namespace

QSizeF CaptionBlock(const QString& text, const QFont& font) {
    constexpr qreal kUnlimited = 1e6;
    // The huge rectangle and the absence of wrap flags mean lines break only at '\n', so the
    // height counts exactly the lines given.
    return QFontMetricsF(font)
        .boundingRect(QRectF(0, 0, kUnlimited, kUnlimited), Qt::AlignLeft | Qt::AlignTop, text)
        .size();
}

CaptionFit FitCaption(const QString& caption, double points, double minPoints, qreal width,
                      qreal oneLine, qreal twoLines) {
    // One line may shrink by this much before a second line is tried.
    constexpr double kSlightlySmaller = 1;
    const auto inOneLine = [&](double from, double to) -> std::optional<CaptionFit> {
        // From points 12, this first pass tries 12, 11.5 and 11.
        for (double p = from; p >= to; p -= kPointStep) {
            const QFont font = MakeFont(kFontFamily, p);
            if (Fits(caption, font, width, oneLine)) {
                return CaptionFit{font, caption, 1};
            }
        }
        return std::nullopt;
    };
    const auto inTwoLines = [&](Break where) -> std::optional<CaptionFit> {
        // The two-line passes cover the whole range from points down to minPoints.
        for (double p = points; p >= minPoints; p -= kPointStep) {
            const QFont font = MakeFont(kFontFamily, p);
            if (const std::optional<QString> lines = BreakInTwo(caption, font, width, where);
                lines && Fits(*lines, font, width, twoLines)) {
                return CaptionFit{font, *lines, 2};
            }
        }
        return std::nullopt;
    };
    if (auto fit = inOneLine(points, points - kSlightlySmaller)) {
        return *fit;
    }
    if (auto fit = inTwoLines(Break::BetweenWords)) {
        return *fit;
    }
    // Resumes half a point below the first pass, at 10.5 for points 12, so no size is tried twice
    // in one line.
    if (auto fit = inOneLine(points - kSlightlySmaller - kPointStep, minPoints)) {
        return *fit;
    }
    if (auto fit = inTwoLines(Break::InsideAWord)) {
        return *fit;
    }
    // At minPoints the caption is cut at the right with an ellipsis to fit across; its height is
    // not checked here.
    const QFont font = MakeFont(kFontFamily, minPoints);
    return {font, QFontMetricsF(font).elidedText(caption, Qt::ElideRight, width), 1};
}
