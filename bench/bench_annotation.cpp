// Drawing on a 1920 x 1080 picture in a 1680 x 1080 viewer, each against a
// peer doing the same work with Qt or libjpeg-turbo in the same run:
// - a pointer move (the stamped segment and the repaint of its rectangle)
//   against QPainter::drawLine with a pen of the same width and the same repaint;
// - a full repaint of the viewer;
// - rebuilding the layer from 50 strokes of 200 points against drawPolyline;
// - a save's blend and JPEG encoding against libjpeg-turbo's compress alone,
//   at the same quality and subsampling.

#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <random>
#include <vector>

#include "drawing/AnnotatedPicture.h"
#include "drawing/DrawGeometry.h"
#include "drawing/DrawingMode.h"
#include "drawing/StrokeLayer.h"
#include "tests/drawing/DrawingViewer.h"
#include "viewer/FitRect.h"
#include "viewer/ImageWnd.h"

namespace {

const QSize kPicture(1920, 1080);
const QSize kViewer(1680, 1080);
constexpr int kPenSize = 3;   // the 4 x 4 round pen
constexpr int kPenWidth = 4;  // the same width for the peer's pen

// A camera-like picture: gradients with noise.
QImage CameraPicture() {
    QImage picture(kPicture, QImage::Format_RGB32);
    std::mt19937 random(5);
    for (int y = 0; y < picture.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            const int noise = static_cast<int>(random() % 16);
            line[x] = qRgb((x / 8 + noise) & 0xFF, (y / 5 + noise) & 0xFF, (x + y) / 12 & 0xFF);
        }
    }
    return picture;
}

// The picture written to a file the viewer opens.
class PictureFile {
  public:
    PictureFile() { CameraPicture().save(path_, "PNG"); }
    ~PictureFile() { std::remove(path_.toLocal8Bit().constData()); }
    std::string Path() const { return path_.toStdString(); }

  private:
    QString path_ = QStringLiteral("/tmp/orvex-bench-annotation-%1.png")
                        .arg(QCoreApplication::applicationPid());
};

void SendMouse(QWidget& widget, QEvent::Type type, QPoint at, Qt::MouseButtons held) {
    QMouseEvent event(type, QPointF(at), QPointF(at),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                      Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

// The window's paint of the rectangle a move changed (the segment of 3
// pixels, the pen and the smoothing's margin), into a window-sized target.
void PaintAround(QWidget& widget, QPoint at) {
    static QImage target(kViewer, QImage::Format_RGB32);
    widget.render(&target, QPoint(), QRegion(QRect(at - QPoint(12, 12), QSize(24, 24))),
                  QWidget::RenderFlags());
}

// The next pointer position of a stroke sweeping the picture, 3 pixels a move.
QPoint Sweep(int k) {
    const int row = (k / 500) % 300;
    return {100 + (k % 500) * 3, 120 + row * 3};
}

// The viewer on the drawing page with the picture opened for drawing.
CDrawingMode& OpenForDrawing(CImageWnd& viewer, const std::string& path) {
    CDrawingMode& mode = PlugDrawingMode(viewer, kViewer);
    viewer.OpenMediaFile(path);
    mode.PrepareAnnotation();
    return mode;
}

void BM_PointerMove_Viewer(benchmark::State& state) {
    const PictureFile file;
    CImageWnd viewer;
    CDrawingMode& mode = OpenForDrawing(viewer, file.Path());
    mode.SetPenSize(kPenSize);
    int k = 0;
    SendMouse(viewer, QEvent::MouseButtonPress, Sweep(k), Qt::LeftButton);
    for (auto _ : state) {
        ++k;
        if (k % 500 == 0) {  // a new stroke at each row
            SendMouse(viewer, QEvent::MouseButtonRelease, Sweep(k - 1), Qt::NoButton);
            SendMouse(viewer, QEvent::MouseButtonPress, Sweep(k), Qt::LeftButton);
        } else {
            SendMouse(viewer, QEvent::MouseMove, Sweep(k), Qt::LeftButton);
        }
        PaintAround(viewer, Sweep(k));
    }
}
BENCHMARK(BM_PointerMove_Viewer)->Unit(benchmark::kMicrosecond);

// The peer: the same layer, composition and repaint, with the segment drawn
// by QPainter::drawLine.
class LineView : public QWidget {
  public:
    LineView()
        : picture_(CameraPicture()),
          layer_(kPicture, QImage::Format_ARGB32_Premultiplied),
          surface_(kViewer, QImage::Format_RGB32) {
        layer_.fill(0);
        setAttribute(Qt::WA_OpaquePaintEvent);
        resize(kViewer);
        Compose(surface_.rect());
    }
    void MoveTo(QPoint window, bool newStroke) {
        const QPoint p = MapPoint(window, {kViewer, kPicture, false});
        if (!newStroke) {
            QPainter painter(&layer_);
            painter.setPen(QPen(QColor(0, 0, 0), kPenWidth, Qt::SolidLine, Qt::RoundCap));
            painter.drawLine(last_, p);
            const QRect dirty =
                QRect(last_, p).normalized().adjusted(-kPenWidth, -kPenWidth, kPenWidth, kPenWidth);
            const QRect surface = PictureToSurface(dirty, {kViewer, kPicture, false});
            Compose(surface);
            update(surface);
        }
        last_ = p;
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.drawImage(0, 0, surface_);
    }

  private:
    void Compose(const QRect& rect) {
        QPainter painter(&surface_);
        painter.setClipRect(rect);
        painter.fillRect(rect, Qt::black);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRect fit = FitRect(kPicture.width(), kPicture.height(), surface_.rect());
        painter.drawImage(fit, picture_);
        painter.drawImage(fit, layer_);
    }

    QImage picture_;
    QImage layer_;
    QImage surface_;
    QPoint last_;
};

void BM_PointerMove_QtDrawLine(benchmark::State& state) {
    LineView view;
    int k = 0;
    view.MoveTo(Sweep(k), true);
    for (auto _ : state) {
        ++k;
        view.MoveTo(Sweep(k), k % 500 == 0);
        PaintAround(view, Sweep(k));
    }
}
BENCHMARK(BM_PointerMove_QtDrawLine)->Unit(benchmark::kMicrosecond);

void BM_FullRepaint_Viewer(benchmark::State& state) {
    const PictureFile file;
    CImageWnd viewer;
    OpenForDrawing(viewer, file.Path());
    QImage target(kViewer, QImage::Format_RGB32);
    viewer.render(&target);
    for (auto _ : state) {
        viewer.render(&target, QPoint(), QRegion(), QWidget::RenderFlags());
    }
}
BENCHMARK(BM_FullRepaint_Viewer)->Unit(benchmark::kMillisecond);

// 50 random-walk strokes of 200 points over the picture.
std::vector<std::vector<QPoint>> Walks() {
    std::mt19937 random(50);
    std::uniform_int_distribution<int> step(-12, 12);
    std::vector<std::vector<QPoint>> walks(50);
    for (auto& walk : walks) {
        QPoint p(static_cast<int>(random() % 1800) + 60, static_cast<int>(random() % 960) + 60);
        for (int i = 0; i < 200; ++i) {
            p += QPoint(step(random), step(random));
            walk.push_back(p);
        }
    }
    return walks;
}

// The walks as pen strokes, point by point as the pointer would draw them.
void DrawWalks(StrokeLayer& layer) {
    layer.Reset(kPicture);
    for (const auto& walk : Walks()) {
        Stroke stroke;
        stroke.size = kPenSize;
        stroke.points = {walk.front()};
        layer.Begin(stroke);
        for (std::size_t i = 1; i < walk.size(); ++i) {
            layer.Extend(walk[i]);
        }
        layer.Commit();
    }
}

void BM_RedrawAll_StrokeLayer(benchmark::State& state) {
    StrokeLayer layer;
    DrawWalks(layer);
    for (auto _ : state) {
        layer.RedrawAll();
        benchmark::DoNotOptimize(layer.Image().constBits());
    }
}
BENCHMARK(BM_RedrawAll_StrokeLayer)->Unit(benchmark::kMillisecond);

void BM_RedrawAll_QtDrawPolyline(benchmark::State& state) {
    QImage layer(kPicture, QImage::Format_ARGB32_Premultiplied);
    const auto walks = Walks();
    for (auto _ : state) {
        layer.fill(0);
        QPainter painter(&layer);
        painter.setPen(
            QPen(QColor(0, 0, 0), kPenWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        for (const auto& walk : walks) {
            painter.drawPolyline(walk.data(), static_cast<int>(walk.size()));
        }
        painter.end();
        benchmark::DoNotOptimize(layer.constBits());
    }
}
BENCHMARK(BM_RedrawAll_QtDrawPolyline)->Unit(benchmark::kMillisecond);

void BM_Save_BlendAndJpeg(benchmark::State& state) {
    const QImage picture = CameraPicture();
    StrokeLayer layer;
    DrawWalks(layer);
    for (auto _ : state) {
        const QImage marked = BlendLayer(picture, layer.Image());
        const auto bytes = EncodeForPath(marked, "picture.jpg");
        benchmark::DoNotOptimize(bytes->data());
    }
}
BENCHMARK(BM_Save_BlendAndJpeg)->Unit(benchmark::kMillisecond);

void BM_Save_TurboJpegCompress(benchmark::State& state) {
    const QImage picture = CameraPicture();
    tjhandle compressor = tjInitCompress();
    for (auto _ : state) {
        unsigned char* jpeg = nullptr;
        unsigned long size = 0;
        tjCompress2(compressor, picture.constBits(), picture.width(),
                    static_cast<int>(picture.bytesPerLine()), picture.height(), TJPF_BGRX, &jpeg,
                    &size, TJSAMP_420, kAnnotatedJpegQuality, 0);
        benchmark::DoNotOptimize(jpeg);
        tjFree(jpeg);
    }
    tjDestroy(compressor);
}
BENCHMARK(BM_Save_TurboJpegCompress)->Unit(benchmark::kMillisecond);

}  // namespace
