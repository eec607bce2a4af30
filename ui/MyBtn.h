#pragma once
// The caption tile: a rounded plate with an icon centred on it and a caption
// line in the lowest quarter of the button.

#include <QAbstractButton>
#include <QImage>
#include <QSize>
#include <cstdint>

// The box an icon of the given size is drawn into: a picture wider than tall
// keeps its aspect at the box height; any other keeps the previous box.
QSize IconBoxFor(QSize picture, QSize previousBox);

class CMyBtn : public QAbstractButton {
    Q_OBJECT
  public:
    explicit CMyBtn(QWidget* parent = nullptr);

    // Loads the icon from the interface folder and adapts the icon box.
    bool SetIconPicture(const QString& name);
    // Stores the caption and repaints.
    void SetCaption(const QString& caption);
    QString Caption() const { return caption_; }
    QSize IconBox() const { return iconBox_; }

    // The plate: the whole button without a caption, else its upper three quarters.
    QRect PlateRect() const;
    // Where the icon is drawn on the plate.
    QRect IconRect() const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QSize iconBox_{50, 50};
    QImage icon_;
    std::uint32_t backColour_ = 0xFF000000;
    std::uint32_t plateColour_ = 0xFFBCBCBC;
    std::uint32_t platePressedColour_ = 0xFF849F1F;
    std::uint32_t captionColour_ = 0xFF849F1F;
    QString caption_;
};
