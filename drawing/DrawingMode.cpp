/*
 * Runs the viewer's drawing mode. HandleEvent turns mouse and tablet input into Press, Move and
 * Release, which begin, extend and commit strokes on the StrokeLayer; MapPoint converts each point
 * to picture pixels. Each layer change is recomposed into surface_, a cached image of the picture
 * and layer at the unzoomed client size, and only the matching window area is repainted. Paint
 * rebuilds that cache when it is invalid or the client size changed. PrepareAnnotation must run
 * before anything can be drawn, and ClearStrokes releases what it took. SaveAnnotated blends the
 * kept picture with the layer into a marked copy and records the layer's change count as the saved
 * point.
 */
#include "drawing/DrawingMode.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTabletEvent>
#include <QWidget>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "drawing/AnnotatedPicture.h"
#include "store/MediaPaths.h"
#include "store/SafeFile.h"
#include "ui/InPlaceEidt.h"
#include "ui/WindowMessage.h"
#include "viewer/FitRect.h"

namespace {

// Size in window pixels of each text box opened by a text-tool press; the box's top-left corner is
// the press point.
const QSize kTextBoxSize(180, 60);
// Half the lens side centres the lens square on the pointer; with the 160-pixel lens this is 80.
constexpr int kLensHalf = kLensSize / 2;

// Opaque inside the disc that fills the square, transparent outside.
QImage MakeLensDisc() {
    QImage disc(kLensSize, kLensSize, QImage::Format_ARGB32_Premultiplied);
    // fill(0) leaves every pixel fully transparent, and PaintLens skips exactly those zero pixels,
    // so only the disc is drawn.
    disc.fill(0);
    const double r = kLensSize / 2.0;
    for (int j = 0; j < kLensSize; ++j) {
        for (int i = 0; i < kLensSize; ++i) {
            // Each pixel is tested at its centre (the +0.5), which keeps the disc symmetric. With
            // r = 80, pixel (0, 80) has dx = -79.5 and dy = 0.5 and lies inside, while corner
            // pixel (0, 0) lies outside.
            const double dx = i + 0.5 - r;
            const double dy = j + 0.5 - r;
            if (dx * dx + dy * dy <= r * r) {
                disc.setPixel(i, j, 0xFF000000);
            }
        }
    }
    return disc;
}

}  // namespace

// The disc mask is built once here; each lens paint works on a copy of it.
CDrawingMode::CDrawingMode(ViewerCanvas& canvas) : canvas_(canvas), lensDisc_(MakeLensDisc()) {
    // The lens follows the pointer with no button held.
    canvas_.Widget()->setMouseTracking(true);
}

// The text box is a child of the canvas widget and can outlive this object, so its owner is
// cleared and it no longer refers here.
CDrawingMode::~CDrawingMode() {
    if (textBox_) {
        textBox_->SetOwner(nullptr);
    }
}

DrawView CDrawingMode::View() const {
    return {canvas_.Widget()->size(), picture_.size(), zoom_};
}

int CDrawingMode::PrepareAnnotation() {
    if (!canvas_.ShowsPicture()) {
        return 0;
    }
    QImage picture = canvas_.CopyPicture();
    // Reset sizes the layer to the picture. If it fails, picture_ and the other state are left
    // untouched and 0 is returned.
    if (picture.isNull() || !layer_.Reset(picture.size())) {
        return 0;
    }
    picture_ = std::move(picture);
    path_ = canvas_.Path();
    markedPath_.clear();
    // The layer's current change count becomes the saved point, so HasUnsavedChanges stays false
    // until something new is drawn.
    savedChanges_ = layer_.Changes();
    savedThisVisit_ = false;
    down_ = false;
    // The cached surface shows the previous picture; invalidating it makes the next Paint compose
    // it from scratch.
    surfaceValid_ = false;
    HideLens();
    // With no tool the first press would do nothing.
    if (tool_ != ToolPen && tool_ != ToolEraser) {
        SetTool(ToolPen);
    }
    canvas_.Widget()->update();
    return 1;
}

void CDrawingMode::ClearStrokes() {
    if (textBox_) {
        // Leaving drops the box unread; nothing may report into the next visit.
        textBox_->SetOwner(nullptr);
        textBox_->hide();
        textBox_->deleteLater();
        textBox_ = nullptr;
    }
    layer_.Release();
    picture_ = QImage();
    path_.clear();
    markedPath_.clear();
    // The surface cache is freed as well, so no image of the left picture is kept between visits.
    surface_ = QImage();
    surfaceValid_ = false;
    savedThisVisit_ = false;
    down_ = false;
    HideLens();
}

bool CDrawingMode::HasUnsavedChanges() const {
    // All three must hold: a layer exists, its change count moved since the last save, and there
    // is something to write. That means strokes, a stroke in progress, or an earlier save this
    // visit, because that copy on disk still holds strokes that were undone since. A stroke drawn
    // and undone before any save is therefore not unsaved.
    return layer_.HasLayer() && layer_.Changes() != savedChanges_ &&
           (!layer_.Strokes().empty() || layer_.InProgress() || savedThisVisit_);
}

CDrawingMode::SaveOutcome CDrawingMode::SaveAnnotated(std::string* reason) {
    // The open text box is ended and the stroke in progress committed before the checks below.
    EndTextBox();
    layer_.Commit();
    down_ = false;
    // Only while the picture drawn on (or its marked copy) is still shown.
    const std::string& shown = markedPath_.empty() ? path_ : markedPath_;
    // The save is refused once the viewer has moved on. canvas_.Path() must be the original
    // picture before the first save, and the marked copy after it, because a save makes the viewer
    // show the copy.
    if (path_.empty() || canvas_.Path() != shown || picture_.isNull() || !canvas_.ShowsPicture() ||
        !HasUnsavedChanges()) {
        return SaveOutcome::Nothing;
    }
    // The layer goes over the kept unmarked picture, never over the shown copy. Each save
    // therefore draws every stroke once, and undone strokes vanish from later saves.
    const QImage marked = BlendLayer(picture_, layer_.Image());
    const std::optional<std::string> bytes =
        marked.isNull() ? std::nullopt : EncodeForPath(marked, path_);
    if (!bytes) {
        if (reason != nullptr) {
            *reason = "the picture could not be encoded";
        }
        return SaveOutcome::Failed;
    }
    const std::string copy = WriteMarkedCopy(*bytes);
    if (copy.empty()) {
        // errno is read straight after the failed write, before printf can change it.
        const int error = errno;
        std::printf("%s:%d %s: %s\n", "CDrawingMode::SaveAnnotated", __LINE__, path_.c_str(),
                    std::strerror(error));
        if (reason != nullptr) {
            *reason = SaveFailureReason(error);
        }
        return SaveOutcome::Failed;
    }
    // Only after a successful write does the copy become the visit's target, get shown by the
    // viewer, and make the current change count the saved point.
    markedPath_ = copy;
    canvas_.ReplacePicture(marked, markedPath_);
    savedChanges_ = layer_.Changes();
    savedThisVisit_ = true;
    return SaveOutcome::Saved;
}

std::string CDrawingMode::WriteMarkedCopy(const std::string& bytes) const {
    // The program made this copy in this visit: it is replaced as an entry,
    // so a link put in its place is replaced too, never followed.
    if (!markedPath_.empty()) {
        return ReplaceEntryAtomically(markedPath_, bytes) ? markedPath_ : std::string();
    }
    // A new name that takes no existing file's place (a link of that name
    // counts as taken and is left alone).
    for (int n = 1; n < 10000; ++n) {
        const std::string name = MarkedCopyName(path_, n);
        if (WriteFileAtomically(name, bytes, false)) {
            return name;
        }
        if (errno != EEXIST) {
            return {};
        }
    }
    return {};
}

void CDrawingMode::UndoStroke() {
    // down_ is cleared first, so a button still held does not extend what remains after the undo.
    // A successful undo invalidates the whole surface, because no dirty rectangle comes back from
    // Undo.
    down_ = false;
    if (layer_.Undo()) {
        surfaceValid_ = false;
        canvas_.Widget()->update();
    }
}

void CDrawingMode::EndTextBox() {
    if (!textBox_) {
        return;
    }
    // Tab ends the box as the user would; it reports to us at once.
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QCoreApplication::sendEvent(textBox_, &tab);
    // Cleared even when the box's report already did so; a second call then does nothing.
    textBox_ = nullptr;
}

void CDrawingMode::SetTool(int tool) {
    // A tool that does not draw commits any stroke in progress, so that stroke cannot keep growing
    // under it.
    if (tool != ToolPen && tool != ToolEraser) {
        layer_.Commit();
        down_ = false;
    }
    // Every tool but the lens removes the lens and restores the cursor.
    if (tool != ToolLens) {
        HideLens();
    }
    tool_ = tool;
    canvas_.Widget()->update();
}

void CDrawingMode::SetZoom(bool zoom) {
    if (zoom != zoom_) {
        zoom_ = zoom;
        canvas_.Widget()->update();
    }
}

bool CDrawingMode::HandleEvent(QEvent* event) {
    // True means the event was consumed. Non-left buttons and Leave return false, so the canvas
    // can still act on them.
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        // A double click starts a stroke like a press, so the second of two quick taps still
        // draws.
        case QEvent::MouseButtonDblClick: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::LeftButton) {
                return false;
            }
            Press(mouse->position().toPoint(), false);
            return true;
        }
        case QEvent::MouseMove: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            // Whether the button is held comes from the buttons state, because a move event
            // carries no button of its own.
            Move(mouse->position().toPoint(), mouse->buttons().testFlag(Qt::LeftButton));
            return true;
        }
        case QEvent::MouseButtonRelease: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::LeftButton) {
                return false;
            }
            Release(mouse->position().toPoint());
            return true;
        }
        // Taken here, so Qt makes no mouse events of them as well.
        case QEvent::TabletPress: {
            auto* tablet = static_cast<QTabletEvent*>(event);
            // The pen's eraser end erases whatever tool is chosen.
            Press(tablet->position().toPoint(),
                  tablet->pointerType() == QPointingDevice::PointerType::Eraser);
            tablet->accept();
            return true;
        }
        case QEvent::TabletMove: {
            auto* tablet = static_cast<QTabletEvent*>(event);
            Move(tablet->position().toPoint(), tablet->buttons() != Qt::NoButton);
            tablet->accept();
            return true;
        }
        case QEvent::TabletRelease: {
            auto* tablet = static_cast<QTabletEvent*>(event);
            Release(tablet->position().toPoint());
            tablet->accept();
            return true;
        }
        case QEvent::Leave:
            Leave();
            return false;
        default:
            return false;
    }
}

void CDrawingMode::Press(QPoint at, bool eraserEnd) {
    // A press anywhere ends an open text box first.
    EndTextBox();
    if (tool_ == ToolText && !eraserEnd) {
        OpenTextBox(at);
        return;
    }
    const int type = eraserEnd ? ToolEraser : tool_;
    // Only the pen and the eraser draw, and nothing is drawn before PrepareAnnotation has taken a
    // picture.
    if ((type != ToolPen && type != ToolEraser) || picture_.isNull()) {
        return;
    }
    Stroke stroke;
    stroke.type = type;
    stroke.shape = penShape_;
    if (type == ToolPen) {
        stroke.size = penSize_;
        // The marker is translucent: its alpha is replaced, its colour kept.
        stroke.colour =
            penShape_ == 1 ? (penColour_ & 0x00FFFFFFu) | (kMarkerAlpha << 24) : penColour_;
    } else {
        stroke.size = eraserSize_;
        stroke.colour = 0;
    }
    // Points are stored in picture pixels, mapped through the current view (zoom included), so
    // strokes stay in place when the window or the zoom changes.
    stroke.points = {MapPoint(at, View())};
    const QRect dirty = layer_.Begin(std::move(stroke));
    // down_ follows whether Begin really started a stroke; if Begin refused, later moves are
    // ignored.
    down_ = layer_.InProgress();
    ShowLayerChange(dirty);
}

void CDrawingMode::Move(QPoint at, bool held) {
    if (tool_ == ToolLens) {
        MoveLens(at);
    }
    // Only while the button or pen is down: the lens's tracking sends moves
    // with none held.
    if (layer_.InProgress() && down_ && held) {
        ShowLayerChange(layer_.Extend(MapPoint(at, View())));
    }
}

void CDrawingMode::Release(QPoint at) {
    // The release point is added as the stroke's last point before the commit. A release without a
    // stroke of ours only clears down_.
    if (layer_.InProgress() && down_) {
        const QRect dirty = layer_.Extend(MapPoint(at, View()));
        layer_.Commit();
        ShowLayerChange(dirty);
    }
    down_ = false;
}

void CDrawingMode::Leave() {
    // Leaving the window commits the stroke there. It does not resume when the pointer returns
    // with the button still down, because InProgress is then false.
    if (layer_.InProgress()) {
        layer_.Commit();
        down_ = false;
    }
    HideLens();
}

void CDrawingMode::OpenTextBox(QPoint at) {
    // The box opens at the press point inside the canvas widget; its text becomes a stroke once it
    // reports WM_INPLACE_DONE to customEvent.
    auto* box = new CInPlaceEidt(canvas_.Widget(), QRect(at, kTextBoxSize), 0, 0, QString(), 1);
    box->SetOwner(this);
    textBox_ = box;
}

void CDrawingMode::customEvent(QEvent* event) {
    const WindowMessage* message = WindowMessage::Of(event);
    if (message == nullptr) {
        QObject::customEvent(event);
        return;
    }
    if (message->message() != WM_INPLACE_DONE) {
        return;
    }
    // wParam carries the reporting box. textBox_ is forgotten only when that same box reports,
    // while a box that EndTextBox already let go still adds its text.
    const auto* box = reinterpret_cast<const CInPlaceEidt*>(message->wParam());
    if (box == textBox_) {
        textBox_ = nullptr;
    }
    // A box that is gone or left empty adds no stroke.
    if (box == nullptr || box->Text().isEmpty()) {
        return;
    }
    Stroke stroke;
    stroke.type = StrokeText;
    stroke.colour = penColour_;
    stroke.text = box->Text();
    // The box's rectangle is mapped into picture pixels, like stroke points, so the text follows
    // the picture under zoom.
    stroke.textRect = MapRect(box->Rect(), View());
    ShowLayerChange(layer_.AddText(std::move(stroke)));
}

void CDrawingMode::MoveLens(QPoint at) {
    QWidget* widget = canvas_.Widget();
    // The system cursor is hidden once, on the first lens move, because the lens takes its place.
    if (!cursorHidden_) {
        widget->setCursor(Qt::BlankCursor);
        cursorHidden_ = true;
    }
    const QRect before = LensRect();
    lens_ = at;
    // Both the old and the new lens squares are repainted, so the lens leaves no trail.
    widget->update(QRegion(before) + LensRect());
}

void CDrawingMode::HideLens() {
    QWidget* widget = canvas_.Widget();
    // (-1, -1) means no lens is shown. The last square is repainted before that value is set, so
    // the lens is erased where it was.
    if (lens_ != QPoint(-1, -1)) {
        widget->update(LensRect());
        lens_ = QPoint(-1, -1);
    }
    if (cursorHidden_) {
        widget->unsetCursor();
        cursorHidden_ = false;
    }
}

QRect CDrawingMode::LensRect() const {
    return {lens_.x() - kLensHalf, lens_.y() - kLensHalf, kLensSize, kLensSize};
}

void CDrawingMode::ShowLayerChange(const QRect& layerRect) {
    if (layerRect.isEmpty()) {
        return;
    }
    QWidget* widget = canvas_.Widget();
    // Without a valid surface the whole window is repainted and Paint composes the surface from
    // scratch. Otherwise only the changed surface part is recomposed and its window area
    // repainted, scaled when zoomed.
    if (!surfaceValid_) {
        widget->update();
        return;
    }
    const DrawView view = View();
    const QRect surfaceRect = PictureToSurface(layerRect, view);
    Compose(surfaceRect);
    widget->update(SurfaceToWindow(surfaceRect, view));
}

void CDrawingMode::Compose(const QRect& surfaceRect) {
    QPainter painter(&surface_);
    // Only the clipped part is redrawn: black first for the margins, then the picture and layer
    // scaled into the FitRect rectangle. Pixels outside the clip keep their earlier contents.
    painter.setClipRect(surfaceRect);
    painter.fillRect(surfaceRect, Qt::black);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect fit = FitRect(picture_.width(), picture_.height(), surface_.rect());
    painter.drawImage(fit, picture_);
    painter.drawImage(fit, layer_.Image());
}

void CDrawingMode::Paint(QPainter& painter, const QRect& client) {
    if (picture_.isNull() || !layer_.HasLayer()) {
        painter.fillRect(client, Qt::black);
        return;
    }
    // The surface is kept at the unzoomed client size, so it is rebuilt when invalid or when the
    // client was resized.
    if (!surfaceValid_ || surface_.size() != client.size()) {
        surface_ = QImage(client.size(), QImage::Format_RGB32);
        if (surface_.isNull()) {
            painter.fillRect(client, Qt::black);
            return;
        }
        Compose(surface_.rect());
        surfaceValid_ = true;
    }
    if (zoom_) {
        // Zoomed, ZoomSource picks the part of the surface that is stretched over the whole
        // client.
        painter.drawImage(client, surface_, ZoomSource(client.size()));
    } else {
        painter.drawImage(client.topLeft(), surface_);
    }
    // Last, over the zoomed view, centred on the pointer.
    PaintLens(painter);
}

void CDrawingMode::PaintLens(QPainter& painter) const {
    const DrawView view = View();
    if (tool_ != ToolLens || lens_ == QPoint(-1, -1) || !LensShown(lens_, ShownPicture(view))) {
        return;
    }
    // The 80 x 80 window pixels around the pointer, each repeated 2 x 2.
    QImage lens = lensDisc_.copy();
    const QRect client(QPoint(0, 0), view.client);
    for (int j = 0; j < kLensSize; ++j) {
        auto* line = reinterpret_cast<std::uint32_t*>(lens.scanLine(j));
        for (int i = 0; i < kLensSize; ++i) {
            if (line[i] == 0) {
                continue;
            }
            // Each window pixel fills a 2 x 2 block of the lens. With kLensHalf 80, lens pixel (0,
            // 0) shows the pointer minus (40, 40), and pixel (159, 159) shows the pointer plus
            // (39, 39).
            const QPoint window(lens_.x() - kLensHalf / 2 + i / 2,
                                lens_.y() - kLensHalf / 2 + j / 2);
            if (!client.contains(window)) {
                line[i] = 0xFF000000;
                continue;
            }
            // Window points go through WindowToSurface so the zoomed view is sampled from the
            // surface; points off the client or off the surface show black.
            const QPointF s = WindowToSurface(window, view);
            const QPoint source(static_cast<int>(std::floor(s.x())),
                                static_cast<int>(std::floor(s.y())));
            // Sampled pixels are forced opaque, so nothing behind the lens shows through inside
            // the disc.
            line[i] =
                surface_.rect().contains(source) ? surface_.pixel(source) | 0xFF000000 : 0xFF000000;
        }
    }
    painter.drawImage(LensRect().topLeft(), lens);
}
