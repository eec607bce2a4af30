#pragma once
// The texts a widget and its children draw, each with the font's box around
// its glyphs and the box it is drawn in (the clip in force and the widget
// that draws it), measured on a paint device that records text and draws
// nothing. Lets a test see that a text shows, and that none runs past its box.

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QRectF>
#include <QString>
#include <QTextItem>
#include <QWidget>
#include <sstream>
#include <string>
#include <vector>

struct DrawnText {
    QString widget;  // the class of the widget that drew it
    QString text;
    QRectF drawn;  // ascent to descent, start to end of the glyphs
    QRectF box;

    // Half a pixel is allowed for the rounding of glyph positions.
    bool InsideBox() const { return box.adjusted(-0.5, -0.5, 0.5, 0.5).contains(drawn); }
    std::string Describe() const {
        std::ostringstream out;
        out << widget.toStdString() << ": \"" << text.toStdString() << "\" drawn at x "
            << drawn.left() << ".." << drawn.right() << ", y " << drawn.top() << ".."
            << drawn.bottom() << " in its box x " << box.left() << ".." << box.right() << ", y "
            << box.top() << ".." << box.bottom();
        return out.str();
    }
};

class TextRecordingEngine : public QPaintEngine {
  public:
    std::vector<DrawnText> texts;

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {
    }
    void drawPath(const QPainterPath&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
    void drawRects(const QRectF*, int) override {}
    void drawRects(const QRect*, int) override {}
    void drawLines(const QLineF*, int) override {}
    void drawLines(const QLine*, int) override {}
    void drawEllipse(const QRectF&) override {}
    void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override {}
    Type type() const override { return User; }

    // `baseline` is where the glyphs start on the base line, in the painter's
    // coordinates, as are its clip and the widget's rectangle.
    void drawTextItem(const QPointF& baseline, const QTextItem& item) override {
        if (item.text().trimmed().isEmpty()) {
            return;
        }
        const QPainter* p = painter();
        const QRectF drawn(baseline.x(), baseline.y() - item.ascent(), item.width(),
                           item.ascent() + item.descent());
        const auto* widget = dynamic_cast<const QWidget*>(p->device());
        QRectF box = widget != nullptr ? QRectF(widget->rect()) : drawn;
        if (p->hasClipping()) {
            box = box.intersected(p->clipBoundingRect());
        }
        texts.push_back(
            {widget != nullptr ? QString::fromLatin1(widget->metaObject()->className()) : QString(),
             item.text(), drawn, box});
    }
};

class TextRecordingDevice : public QPaintDevice {
  public:
    explicit TextRecordingDevice(QSize size) : size_(size) {}
    QPaintEngine* paintEngine() const override { return &engine_; }
    std::vector<DrawnText>& Texts() { return engine_.texts; }

  protected:
    // A 96-dpi screen's, like the offscreen platform's.
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
            case PdmWidth:
                return size_.width();
            case PdmHeight:
                return size_.height();
            case PdmDpiX:
            case PdmDpiY:
            case PdmPhysicalDpiX:
            case PdmPhysicalDpiY:
                return 96;
            case PdmDepth:
                return 32;
            case PdmNumColors:
                return 0x7FFFFFFF;
            case PdmDevicePixelRatio:
                return 1;
            case PdmDevicePixelRatioScaled:
                return static_cast<int>(devicePixelRatioFScale());
            default:
                return QPaintDevice::metric(metric);
        }
    }

  private:
    QSize size_;
    mutable TextRecordingEngine engine_;
};

// Everything `widget` and its shown children draw now.
inline std::vector<DrawnText> DrawnTextsOf(QWidget& widget) {
    TextRecordingDevice device(widget.size());
    widget.render(&device);
    return std::move(device.Texts());
}
