/*
 * Checks the list control's header shading and height, row height, item access, click signals and
 * cell drawing, mostly by showing the list, letting events settle and reading back rendered
 * pixels. StyleAsPatientList applies one set of colours, heights and fonts that several tests
 * share. CellRect converts a cell's rectangle into the list's own coordinates so it can be looked
 * up in an image of the whole list. Header and viewport geometry settle only after processEvents,
 * which is why most tests call it before measuring.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include "tests/ui/Rendering.h"
#include "ui/MyListCtrl.h"

namespace {

// The patient panel's appearance (Part of the patient panel's initialisation).
void StyleAsPatientList(CMyListCtrl& list) {
    list.SetBkColor(0x00A0B4A0);
    list.SetRowHeight(64);
    list.SetHeaderHeight(2.0F);
    list.SetHeaderFontHW(24, 0);
    list.SetHeaderTextColor(0x00FFFFFF);
    list.SetTextColor(0);
    // Header base colour 200, 200, 200, with a step of 2 per pixel row.
    list.SetHeaderBKColor(200, 200, 200, 2);
    list.SetFontHW(36, 0);
}

QRect CellRect(CMyListCtrl& list, int row, int column) {
    // visualRect is in viewport coordinates; offsetting by the viewport's position inside the
    // list, past frame and header, gives coordinates in Render(list).
    const QRect visual = list.visualRect(list.model()->index(row, column));
    return visual.translated(list.viewport()->mapTo(&list, QPoint(0, 0)));
}

}  // namespace

TEST(ListHeader, ShadesEachRowDarkerByTheStepNeverBelowZero) {
    const struct {
        int red, green, blue, step;
        int row;
        QRgb expected;
    } cases[] = {
        {200, 200, 200, 2, 0, qRgb(200, 200, 200)}, {200, 200, 200, 2, 39, qRgb(122, 122, 122)},
        {171, 199, 235, 8, 21, qRgb(3, 31, 67)},    {171, 199, 235, 8, 22, qRgb(0, 23, 59)},
        {171, 199, 235, 8, 30, qRgb(0, 0, 0)},
    };
    // Each header row is the base colour less step times the row, floored at zero per channel: 200
    // - 2 x 39 = 122; 171 - 8 x 21 = 3; at row 22 red would be 171 - 176, so it stays 0 while
    // green gives 199 - 176 = 23 and blue 235 - 176 = 59.
    for (const auto& c : cases) {
        CMyListCtrl list;
        list.AddColumn(0, QString(), CMyListCtrl::ColumnAlign::Left, 120);
        list.SetHeaderBKColor(c.red, c.green, c.blue, c.step);
        // A fixed 40-pixel header makes rows 0 to 39 valid sample points.
        list.Header().setFixedHeight(40);
        list.resize(300, 200);
        list.show();
        QApplication::processEvents();
        ASSERT_EQ(list.Header().height(), 40);
        const QImage header = Render(list.Header());
        // x = 60 lies inside the only column, which is 120 wide; x = 200 lies past it.
        EXPECT_EQ(header.pixel(60, c.row), c.expected) << c.red << " row " << c.row;
        // The rest of the header beyond the last column is shaded again from the start.
        EXPECT_EQ(header.pixel(200, 0), qRgb(c.red, c.green, c.blue));
    }
}

TEST(ListHeader, HeightFactorMultipliesTheNaturalHeight) {
    CMyListCtrl list;
    list.AddColumn(0, QStringLiteral("Item"), CMyListCtrl::ColumnAlign::Left, 200);
    list.resize(400, 300);
    list.show();
    QApplication::processEvents();
    // NaturalHeight is the header height before any factor is applied, which the next check
    // confirms.
    const int natural = list.Header().NaturalHeight();
    EXPECT_EQ(list.Header().height(), natural);
    list.SetHeaderHeight(2.0F);
    QApplication::processEvents();
    EXPECT_EQ(list.Header().height(), 2 * natural);
    // The viewport starts below frame and header, so its offset less the frame width equals the
    // header height.
    EXPECT_EQ(list.viewport()->mapTo(&list, QPoint(0, 0)).y() - list.frameWidth(), 2 * natural);
}

TEST(ListRows, RowHeightZeroKeepsThePlatformHeight) {
    CMyListCtrl list;
    list.AddColumn(0, QStringLiteral("Item"), CMyListCtrl::ColumnAlign::Left, 200);
    list.InsertItem(0, QStringLiteral("a"));
    // The height the row got before any SetRowHeight; setting 0 must leave it unchanged.
    const int platform = list.rowHeight(0);
    list.SetRowHeight(0);
    EXPECT_EQ(list.rowHeight(0), platform);
    list.SetRowHeight(64);
    EXPECT_EQ(list.rowHeight(0), 64);
    // Index 5 is beyond the last row, so "b" is appended as row 1 and still gets the 64 set
    // earlier.
    list.InsertItem(5, QStringLiteral("b"));
    EXPECT_EQ(list.rowHeight(1), 64);
}

TEST(ListRows, RowsBehaveLikeThePlatformList) {
    CMyListCtrl list;
    list.AddColumn(0, QStringLiteral("Patient Name"), CMyListCtrl::ColumnAlign::Left, 480);
    list.AddColumn(1, QStringLiteral("State"), CMyListCtrl::ColumnAlign::Left, 150);
    EXPECT_EQ(list.InsertItem(0, QStringLiteral("Add a new patient")), 0);
    EXPECT_EQ(list.InsertItem(1, QStringLiteral("Anna")), 1);
    // Inserting at 1 pushes Anna to row 2, giving Add, Bert, Anna; Carl at 99 then appends as row
    // 3.
    EXPECT_EQ(list.InsertItem(1, QStringLiteral("Bert")), 1);
    EXPECT_EQ(list.InsertItem(99, QStringLiteral("Carl")), 3);  // beyond the last row appends
    EXPECT_TRUE(list.SetItemText(2, 1, QStringLiteral("Action")));
    // Row 7 does not exist, so the change is refused.
    EXPECT_FALSE(list.SetItemText(7, 0, QStringLiteral("x")));
    EXPECT_EQ(list.GetItemText(1, 0), QStringLiteral("Bert"));
    EXPECT_EQ(list.GetItemText(2, 1), QStringLiteral("Action"));
    EXPECT_EQ(list.GetItemText(3, 1), QString());
    EXPECT_EQ(list.GetItemCount(), 4);
    EXPECT_EQ(list.GetFirstSelectedItem(), -1);
    list.SelectItem(2);
    EXPECT_EQ(list.GetFirstSelectedItem(), 2);
    EXPECT_TRUE(list.DeleteItem(0));
    // After row 0 is removed only rows 0 to 2 remain, so row 3 is out of range.
    EXPECT_FALSE(list.DeleteItem(3));
    EXPECT_EQ(list.GetItemText(0, 0), QStringLiteral("Bert"));
    list.DeleteAllItems();
    EXPECT_EQ(list.GetItemCount(), 0);
}

TEST(ListRows, ClickReportsTheRowUnderThePointerOrNone) {
    CMyListCtrl list;
    StyleAsPatientList(list);
    list.AddColumn(0, QStringLiteral("Patient Name"), CMyListCtrl::ColumnAlign::Left, 480);
    list.InsertItem(0, QStringLiteral("Add a new patient"));
    list.InsertItem(1, QStringLiteral("Anna"));
    list.resize(600, 500);
    list.show();
    QApplication::processEvents();
    QSignalSpy clicks(&list, &CMyListCtrl::ItemClicked);
    QSignalSpy doubles(&list, &CMyListCtrl::ItemDoubleClicked);
    // With 64-pixel rows, y = 94 falls in row 1 and y = 400 lies below both rows, which reports
    // -1; the double click at y = 10 hits row 0.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(100, 64 + 30));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(100, 400));
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, QPoint(100, 10));
    // A double click may also emit clicks, so at least two are required and only the first two are
    // checked.
    ASSERT_GE(clicks.count(), 2);
    EXPECT_EQ(clicks.at(0).at(0).toInt(), 1);
    EXPECT_EQ(clicks.at(1).at(0).toInt(), -1);
    ASSERT_EQ(doubles.count(), 1);
    EXPECT_EQ(doubles.at(0).at(0).toInt(), 0);
    EXPECT_EQ(list.GetFirstSelectedItem(), 0);
}

TEST(ListCells, TextStandsFifteenPixelsInWhileTheHeaderTitleIsCentred) {
    CMyListCtrl list;
    StyleAsPatientList(list);
    list.AddColumn(0, QStringLiteral("Patient Name"), CMyListCtrl::ColumnAlign::Left, 480);
    list.AddColumn(1, QStringLiteral("Mode"), CMyListCtrl::ColumnAlign::Centre, 200);
    list.InsertItem(0, QStringLiteral("Anna"));
    list.SetItemText(0, 1, QStringLiteral("MJPG"));
    list.resize(720, 400);
    list.show();
    QApplication::processEvents();
    const QImage image = Render(list);

    const QRect left = CellRect(list, 0, 0);
    // Cells are searched one pixel in from top and bottom; the first ink must fall 15 to 19 pixels
    // from the left edge, the inset plus the glyph's own side bearing.
    const auto [first, last] = InkColumns(image, left.adjusted(0, 1, 0, -1));
    EXPECT_GE(first - left.left(), 15);
    EXPECT_LE(first - left.left(), 19);

    const QRect centred = CellRect(list, 0, 1);
    const auto [cFirst, cLast] = InkColumns(image, centred.adjusted(1, 1, -1, -1));
    // In a centred column the ink's middle lies 15 pixels right of the cell's centre, shifted by
    // the same inset.
    EXPECT_NEAR((cFirst + cLast) / 2.0, centred.center().x() + 15, 3);

    // Text in the lower part: lowered by half of (row - interface line height).
    const int lowered = (64 - QFontMetrics(QApplication::font()).height()) / 2;
    int top = -1;
    // Scanning from the cell top stops at the first row holding ink, giving the text's top offset
    // within the cell.
    for (int y = left.top(); y <= left.bottom() && top < 0; ++y) {
        for (int x = left.left(); x < left.right(); ++x) {
            if (IsInk(image.pixel(x, y))) {
                top = y - left.top();
                break;
            }
        }
    }
    EXPECT_GE(top, lowered);

    // The header title of the left-aligned column is centred (white text).
    const QImage header = Render(list.Header());
    int titleFirst = header.width();
    int titleLast = -1;
    for (int y = 0; y < header.height(); ++y) {
        for (int x = 0; x < 480; ++x) {
            // Header text colour is white, so near-white red and blue pick out title pixels
            // against the grey shading.
            if (qRed(header.pixel(x, y)) > 240 && qBlue(header.pixel(x, y)) > 240) {
                titleFirst = std::min(titleFirst, x);
                titleLast = std::max(titleLast, x);
            }
        }
    }
    // 240 is the middle of the 480-wide first column.
    EXPECT_NEAR((titleFirst + titleLast) / 2.0, 240, 3);
}

TEST(ListCells, SelectedRowShowsTheHighlightBehindTheListTextColour) {
    CMyListCtrl list;
    StyleAsPatientList(list);
    list.AddColumn(0, QStringLiteral("Patient Name"), CMyListCtrl::ColumnAlign::Left, 480);
    list.InsertItem(0, QStringLiteral("Anna"));
    list.SelectItem(0);
    list.resize(600, 300);
    list.show();
    QApplication::processEvents();
    const QImage image = Render(list);
    const QRect cell = CellRect(list, 0, 0);
    // A point 5 pixels in from the cell's top-right corner holds no text, only the active
    // highlight colour.
    EXPECT_EQ(QColor(image.pixel(cell.right() - 5, cell.top() + 5)),
              list.palette().color(QPalette::Active, QPalette::Highlight));
    const auto [first, last] = InkColumns(image, cell.adjusted(0, 1, 0, -1));
    EXPECT_LT(first, last);  // black text, not the highlight text colour
}

TEST(ListCells, CellShowsAtMostItsFirst255Characters) {
    const QString kept = QString(255, QLatin1Char('i'));
    CMyListCtrl list;
    list.SetBkColor(0x00FFFFFF);
    list.SetRowHeight(30);
    list.AddColumn(0, QStringLiteral("Item"), CMyListCtrl::ColumnAlign::Left, 1900);
    // The first row has 45 W's after the 255 i's; if they were drawn, its ink would reach farther
    // than the second row's.
    list.InsertItem(0, kept + QString(45, QLatin1Char('W')));
    list.InsertItem(1, kept);
    list.resize(1950, 200);
    list.show();
    QApplication::processEvents();
    const QImage image = Render(list);
    const auto [f0, l0] = InkColumns(image, CellRect(list, 0, 0).adjusted(0, 1, 0, -1));
    const auto [f1, l1] = InkColumns(image, CellRect(list, 1, 0).adjusted(0, 1, 0, -1));
    EXPECT_EQ(f0, f1);
    EXPECT_EQ(l0, l1);
    EXPECT_EQ(list.GetItemText(0, 0).size(), 300);  // the cell keeps its whole text

    // A cut that would split a surrogate pair keeps the pair out.
    const QString emoji = QString(254, QLatin1Char('a')) + QString::fromUtf8("\xF0\x9F\x98\x80");
    // 254 'a' plus one character taking two UTF-16 units make 256; a cut at 255 would split the
    // pair, so the drawn text drops it and keeps 254.
    EXPECT_EQ(CMyListCtrl::DrawnCellText(emoji).size(), 254);
}
