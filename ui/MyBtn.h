#pragma once
// The caption tile: a rounded plate with an icon centred on it and a caption
// line in the lowest quarter of the button. A caption too long for that line
// takes smaller type, then a second line (the plate gives up room for it, and
// the icon shrinks to the plate), then ends in "…" (CaptionFit).

#include <QAbstractButton>
#include <QImage>
#include <QSize>
#include <cstdint>
#include <optional>

#include "ui/CaptionFit.h"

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
    // Holds the pressed look while a state it starts lasts (a recording).
    void SetHeld(bool held);
    bool IsHeld() const { return held_; }
    QSize IconBox() const { return iconBox_; }

    // The plate: the whole button without a caption, else the part above the
    // caption (three quarters for a caption in one line).
    QRect PlateRect() const;
    // Where the icon is drawn on the plate.
    QRect IconRect() const;
    // Where the caption is drawn, and how it is set there.
    QRect CaptionRect() const;
    const CaptionFit& Fit() const { return Setting().fit; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    // The caption as set for the button's size, made again when the size or
    // the caption changed.
    struct CaptionSetting {
        QSize size;
        QString caption;
        CaptionFit fit;
        int height = 0;  // the room it takes under the plate
    };
    const CaptionSetting& Setting() const;

    QSize iconBox_{50, 50};
    QImage icon_;
    std::uint32_t backColour_ = 0xFF000000;
    std::uint32_t plateColour_ = 0xFFBCBCBC;
    std::uint32_t platePressedColour_ = 0xFF849F1F;
    std::uint32_t captionColour_ = 0xFF849F1F;
    QString caption_;
    mutable std::optional<CaptionSetting> setting_;
    bool held_ = false;
};
