#pragma once
// How a button's caption is set into the room under its picture, the most
// readable way that fits: in one line, in slightly smaller type if need be;
// else in two lines broken between words; else in one line down to the
// smallest type; else in two lines broken inside a word; else cut short with
// "…" in one line of the smallest type.

#include <QFont>
#include <QString>

struct CaptionFit {
    QFont font;
    QString text;  // the lines, separated by '\n'
    int lines = 1;
};

// `width` is the room across; `oneLine` the height the caption has in one
// line, `twoLines` the most it may take in two.
CaptionFit FitCaption(const QString& caption, double points, double minPoints, qreal width,
                      qreal oneLine, qreal twoLines);

// The size of the block `text` takes in `font`, its lines kept as they are.
QSizeF CaptionBlock(const QString& text, const QFont& font);
