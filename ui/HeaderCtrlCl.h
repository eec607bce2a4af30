#pragma once
// The list's header: a taller header with a vertical shade per column and
// titles in their own font. Colours are 0x00BBGGRR.

#include <QHeaderView>
#include <QStringList>
#include <cstdint>

class CHeaderCtrlCl : public QHeaderView {
    Q_OBJECT
  public:
    explicit CHeaderCtrlCl(QWidget* parent = nullptr);

    // Appends a column's title and its alignment code ('0' left, '1' centred, '2' right).
    void AddTitle(const QString& title, QChar alignmentCode);
    QChar AlignmentCode(int column) const;

    void SetHeightFactor(float factor);
    void SetFontHW(int heightPx, int widthPx);
    void SetTextColor(std::uint32_t bgr) { textColour_ = bgr; }
    // The colour of the top pixel row and what each lower row loses per channel.
    void SetStartColor(int red, int green, int blue, int step);

    // The height the platform would give the header, before the factor.
    int NaturalHeight() const;
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void Shade(QPainter& painter, int left, int right, int top, int bottom) const;
    void DrawTitle(QPainter& painter, int column, const QRect& item) const;

    QStringList titles_;
    QString alignmentCodes_;
    int startRed_ = 171;
    int startGreen_ = 199;
    int startBlue_ = 235;
    int shadeStep_ = 8;
    float heightFactor_ = 1.0F;
    int fontHeight_ = 15;
    int fontWidth_ = 0;
    std::uint32_t textColour_ = 0;
};
