#pragma once
// The picture button: a normal and a pressed picture stretched over the whole
// button, or a flat colour without pictures. Its owner can hold it in its
// pressed look (one-of-many choices, toggled tools).

#include <QAbstractButton>
#include <QImage>
#include <cstdint>

class CMyButton : public QAbstractButton {
    Q_OBJECT
  public:
    explicit CMyButton(QWidget* parent = nullptr);

    // Loads both pictures from the interface folder; an empty pressed name
    // loads the normal picture again. A missing file gives an empty picture.
    // Does not repaint.
    bool SetImages(const QString& normalName, const QString& pressedName);
    // Resizes the button to its normal picture (0 x 0 for an empty one).
    void SizeToImage();
    void SetBackColor(std::uint32_t argb) { backColour_ = argb; }
    // Enables holding and sets the held look, then repaints.
    void SetHeld(int held);
    // Writes the hold fields without repainting (a group of layout buttons
    // sets them all and repaints once).
    void EnableHold(int enabled) { holdEnabled_ = enabled; }
    void WriteHeld(int held) { held_ = held; }
    int IsHeld() const { return held_; }

    // Whether the pressed look shows: pressed, or held with hold enabled.
    bool ShowsPressedLook() const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    int holdEnabled_ = 0;
    int held_ = 0;
    std::uint32_t backColour_ = 0xFFFFFFFF;
    std::uint32_t plainNormalColour_ = 0xFF000000;
    std::uint32_t plainPressedColour_ = 0xFFFFFFFF;
    bool hasPictures_ = false;  // a picture object exists, possibly empty
    QImage normal_;
    QImage pressed_;
};
