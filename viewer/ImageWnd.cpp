/*
 * Shows one media file fitted to the widget: a picture file, or a recording's first picture with a
 * progress bar, the play badge or pause sign, and a caption. Opening goes from OpenMediaFile to
 * OpenImgFile or OpenVdoFile, each falling back to ShowUnreadable. A recording then hands this
 * widget to the playback object as its host, which calls SetFrame, RequestRepaint and
 * ShowFirstPicture back, SetFrame possibly from the decoder's thread. picture_ is read, written
 * and swapped under pictureLock_. In drawing mode, input and painting go to drawing_.
 */
#include "viewer/ImageWnd.h"

#include <fcntl.h>
#include <unistd.h>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "record/FirstFrameReader.h"
#include "store/MediaListing.h"
#include "ui/DrawingHelpers.h"
#include "ui/RecordingSign.h"
#include "viewer/FileNameLabel.h"
#include "viewer/FitRect.h"
#include "viewer/PictureFile.h"
#include "viewer/ProgressBar.h"

namespace {

constexpr int kCaptionPoints = 8;
constexpr int kProblemPoints = 12;
const QRectF kCaptionRect(10, 10, 400, 20);
constexpr int kStepMs = 5000;      // an arrow key's step
constexpr int kBarHitMargin = 10;  // above and below the bar, still a press on it
constexpr int kTimeTextPoints = 12;
constexpr int kTimeTextHeight = 24;

// Grey edges above and below a translucent white track with an opaque green knob.
void PaintProgressBar(QPainter& painter, const ProgressBarPlace& place) {
    const QColor edge = ColorFromArgb(0x64808080);
    const QColor track = ColorFromArgb(0x64FFFFFF);
    // The edges fill the bar's rows above and below the track. The track is filled only to the
    // left and right of the knob, so the knob is painted once, opaque.
    painter.fillRect(QRect(place.bar.topLeft(), QPoint(place.bar.right(), place.track.top() - 1)),
                     edge);
    painter.fillRect(
        QRect(QPoint(place.bar.left(), place.track.bottom() + 1), place.bar.bottomRight()), edge);
    painter.fillRect(
        QRect(place.track.topLeft(), QPoint(place.knob.left() - 1, place.track.bottom())), track);
    painter.fillRect(
        QRect(QPoint(place.knob.right() + 1, place.track.top()), place.track.bottomRight()), track);
    painter.fillRect(place.knob, ColorFromArgb(0xFF80B480));
}

// Two white bars on a dark disc in the play badge's place: the clip is paused.
void PaintPauseSign(QPainter& painter, const QRect& place) {
    // The disc uses the smaller side of the badge's place; an empty place draws nothing.
    const int side = std::min(place.width(), place.height());
    if (side <= 0) {
        return;
    }
    const QRect disc(place.center().x() - side / 2, place.center().y() - side / 2, side, side);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 140));
    painter.drawEllipse(disc);
    painter.setBrush(Qt::white);
    // For a side of 63: bars 9 wide and 28 high, starting 13 left of centre and 4 right of it,
    // leaving a gap of 8.
    const int barWidth = side / 7;
    const int barHeight = side * 4 / 9;
    const int top = disc.center().y() - barHeight / 2;
    for (const int left :
         {disc.center().x() - barWidth * 3 / 2, disc.center().x() + barWidth / 2}) {
        painter.drawRoundedRect(QRect(left, top, barWidth, barHeight), 2, 2);
    }
    painter.restore();
}

// Why a recording's first picture cannot be read: the file cannot be opened,
// or no picture in it decodes.
std::string RecordingProblem(const std::string& path) {
    // The file is opened only to tell an open failure from a decode failure, and is closed at
    // once. O_NONBLOCK keeps the open itself from waiting.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        return UnreadableReason(errno);
    }
    close(fd);
    return "no picture in it can be decoded";
}

}  // namespace

// playback_ starts as a NullPlayback and is never left null, so every call below uses it
// unchecked.
CImageWnd::CImageWnd(QWidget* parent)
    : QWidget(parent),
      playback_(std::make_unique<NullPlayback>()),
      badge_(LoadPicture(InterfacePicturePath(QStringLiteral("VIDEO_LOG_N.png")))) {
    // Every paint covers the whole area, so nothing is erased first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Takes the keyboard when clicked, for Space.
    setFocusPolicy(Qt::ClickFocus);
}

CImageWnd::~CImageWnd() {
    // Stops the playback so it no longer calls back into this widget.
    playback_->Stop();
}

void CImageWnd::SetPlayback(std::unique_ptr<VideoPlayback> playback) {
    playback_->Stop();
    // The old playback is stopped before it is replaced; a null argument becomes a NullPlayback.
    playback_ = playback ? std::move(playback) : std::make_unique<NullPlayback>();
}

void CImageWnd::SetViewMode(int mode) {
    viewMode_ = mode;
    update();
}

int CImageWnd::OpenMediaFile(const std::string& path) {
    const MediaKind kind = MediaKindOf(path);
    // Any playback stops before either branch; other kinds return 0 and leave the shown media as
    // it was.
    playback_->Stop();
    if (kind == MediaKind::Picture) {
        return OpenImgFile(path);
    }
    if (kind == MediaKind::Video) {
        return OpenVdoFile(path, false);
    }
    return 0;
}

int CImageWnd::OpenImgFile(const std::string& path) {
    // The same picture file already shown is not read again. A path shown as unreadable or as a
    // recording has no picture shown, so it is reread.
    if (path == path_ && ShowsPicture()) {
        return 0;
    }
    std::string problem;
    const std::optional<QByteArray> bytes = ReadFileBytes(path, kMaxPictureFileBytes, &problem);
    QImage picture = bytes ? DecodePicture(*bytes) : QImage();
    if (picture.isNull()) {
        // The reason is the read failure from ReadFileBytes or, when bytes were read, why they do
        // not decode.
        return ShowUnreadable(path, "This picture cannot be read: " +
                                        (bytes ? UndecodableReason(path, *bytes) : problem));
    }
    SwapPicture(picture);
    path_ = path;
    video_ = false;
    problem_.clear();
    update();
    return 1;
}

int CImageWnd::OpenVdoFile(const std::string& path, bool force) {
    // force rereads the same recording; ShowFirstPicture uses it after playback ends.
    if (path == path_ && video_ && !force) {
        return 0;
    }
    std::unique_ptr<uint8_t[]> pixels;
    int width = 0;
    int height = 0;
    // SetFrame is told not to repaint because update() follows, and it fails on a null buffer or a
    // zero size.
    if (ReadFirstFrame(path, &pixels, &width, &height) == 0 ||
        !SetFrame(pixels.get(), width, height, false)) {
        return ShowUnreadable(path, "This recording cannot be read: " + RecordingProblem(path));
    }
    path_ = path;
    video_ = true;
    problem_.clear();
    // The playback is opened only after the first picture is in place, with that picture's size.
    playback_->Open(path, width, height, *this);
    update();
    return 1;
}

int CImageWnd::ShowUnreadable(const std::string& path, const std::string& problem) {
    std::printf("%s:%d %s: %s\n", "CImageWnd::ShowUnreadable", __LINE__, path.c_str(),
                problem.c_str());
    QImage none;
    // The picture is cleared but path_ is kept, so the caption still names the file; 0 is
    // returned, as when nothing opened.
    SwapPicture(none);
    path_ = path;
    video_ = false;
    problem_ = QString::fromStdString(problem);
    update();
    return 0;
}

void CImageWnd::ClearMedia() {
    playback_->Stop();
    QImage none;
    SwapPicture(none);
    path_.clear();
    video_ = false;
    problem_.clear();
    update();
}

// The old picture ends in the caller's variable and is released there, after the lock is gone.
void CImageWnd::SwapPicture(QImage& picture) {
    std::lock_guard guard(pictureLock_);
    picture_.swap(picture);
}

QString CImageWnd::Caption() const {
    return FileNameLabel(path_) + QStringLiteral("    ") + timeText_;
}

QRect CImageWnd::ProgressBarRect() const {
    const VideoPlayback::Progress progress = playback_->GetProgress();
    // An empty rectangle when no recording or no known length is shown.
    return video_ && progress.clipLength > 0
               ? PlaceProgressBar(size(), progress.secondsPlayed, progress.clipLength).bar
               : QRect();
}

QString CImageWnd::ProgressText() const {
    const VideoPlayback::Progress progress = playback_->GetProgress();
    // Played seconds are clamped to the length: 95 of 90 reads "1:30 / 1:30".
    return ClockText(std::min(progress.secondsPlayed, progress.clipLength)) +
           QStringLiteral(" / ") + ClockText(progress.clipLength);
}

bool CImageWnd::Seekable() const {
    return viewMode_ == ViewReview && video_ && playback_->CanSeek() &&
           playback_->GetProgress().clipLength > 0;
}

void CImageWnd::SeekToColumn(int x) {
    // ProgressBarMilliseconds maps the column to a time in the clip.
    playback_->SeekTo(ProgressBarMilliseconds(size(), playback_->GetProgress().clipLength, x));
    update();
}

QRect CImageWnd::BadgeRect() const {
    return {(width() - badge_.width()) / 2, (height() - badge_.height()) / 2, badge_.width(),
            badge_.height()};
}

bool CImageWnd::ShowsPicture() const {
    // A recording shows a first picture, not a picture file, so this is false for it, as for no
    // path.
    if (video_ || path_.empty()) {
        return false;
    }
    std::lock_guard guard(pictureLock_);
    return !picture_.isNull();
}

QImage CImageWnd::CopyPicture() const {
    std::lock_guard guard(pictureLock_);
    // A deep copy is taken under the lock, so later SetFrame writes do not reach the caller's
    // image.
    return picture_.copy();
}

bool CImageWnd::ReplacePicture(const QImage& picture, const std::string& path) {
    // Only a shown picture file is replaced, never a recording's frame.
    if (picture.isNull() || !ShowsPicture()) {
        return false;
    }
    // A picture of our own, shared with no one, made outside the lock.
    QImage own = picture.format() == QImage::Format_RGB32
                     ? picture.copy()
                     : picture.convertToFormat(QImage::Format_RGB32);
    // A failed copy or conversion gives a null image, and nothing changes.
    if (own.isNull()) {
        return false;
    }
    SwapPicture(own);
    // The new path makes the caption and later OpenImgFile comparisons follow the replacement.
    path_ = path;
    update();
    return true;
}

bool CImageWnd::SetFrame(const std::uint8_t* bgra, int width, int height, bool repaint) {
    if (!bgra || width <= 0 || height <= 0) {
        return false;
    }
    // The source rows are packed at width * 4 bytes. Copying per scanLine follows the target's own
    // line layout.
    const auto rowBytes = static_cast<size_t>(width) * 4;
    const auto copyInto = [&](QImage& target) {
        for (int row = 0; row < height; ++row) {
            std::memcpy(target.scanLine(row), bgra + rowBytes * static_cast<size_t>(row), rowBytes);
        }
    };
    bool copied = false;
    {
        std::lock_guard guard(pictureLock_);
        // A same-size frame is copied in place under the lock. PaintReview holds that same lock,
        // so it never draws a half-copied frame.
        if (picture_.width() == width && picture_.height() == height) {
            copyInto(picture_);
            copied = true;
        }
    }
    if (!copied) {
        // Another size: a new picture, filled outside the lock and swapped in.
        QImage fresh(width, height, QImage::Format_RGB32);
        if (fresh.isNull()) {
            return false;
        }
        copyInto(fresh);
        SwapPicture(fresh);
    }
    if (repaint) {
        RequestRepaint();
    }
    return true;
}

void CImageWnd::ShowFirstPicture() {
    // Rereads the first frame and reopens the playback on it, even for the same path.
    OpenVdoFile(path_, true);
}

void CImageWnd::RequestRepaint() {
    // The slot by name: Qt makes, delivers and frees the call itself, so no
    // object of ours crosses threads.
    if (!repaintPending_.exchange(true)) {
        QMetaObject::invokeMethod(this, "update", Qt::QueuedConnection);
    }
}

bool CImageWnd::event(QEvent* event) {
    const bool input =
        event->isInputEvent() || event->type() == QEvent::Leave || event->type() == QEvent::Enter;
    // drawing_ consumes an event by returning true; Enter and Leave reach it as well.
    if (input && viewMode_ == ViewDrawing && drawing_ && drawing_->HandleEvent(event)) {
        return true;
    }
    return QWidget::event(event);
}

void CImageWnd::paintEvent(QPaintEvent*) {
    // Cleared first, so a request arriving during this paint queues another.
    repaintPending_ = false;
    QPainter painter(this);
    // Drawing mode hands over the paint only while a picture file is shown; otherwise, and outside
    // review mode, the area stays black.
    if (viewMode_ == ViewDrawing && drawing_ && ShowsPicture()) {
        drawing_->Paint(painter, rect());
        return;
    }
    painter.fillRect(rect(), Qt::black);
    if (viewMode_ == ViewReview) {
        PaintReview(painter);
    }
}

void CImageWnd::PaintReview(QPainter& painter) {
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    {
        // Held for the whole drawing, so a half-copied picture is never shown.
        std::lock_guard guard(pictureLock_);
        if (!picture_.isNull()) {
            painter.drawImage(FitRect(picture_.width(), picture_.height(), rect()), picture_);
        }
    }
    // Read once, so the badge and the caption agree for this paint.
    const VideoPlayback::State state = playback_->GetState();
    if (video_) {
        const VideoPlayback::Progress progress = playback_->GetProgress();
        if (progress.clipLength > 0) {
            PaintProgress(painter, progress);
        }
        // Stopped shows the play badge and Paused the pause sign; while playing, neither is shown.
        if (state == VideoPlayback::State::Stopped && !badge_.isNull()) {
            painter.drawImage(BadgeRect(), badge_);
        } else if (state == VideoPlayback::State::Paused) {
            PaintPauseSign(painter, BadgeRect());
        }
    }
    if (!problem_.isEmpty()) {
        // Below the caption, over the black area.
        DrawOneLine(painter, problem_, MakeFont(kFontFamily, kProblemPoints),
                    QRectF(kCaptionRect.left(), kCaptionRect.bottom() + 10,
                           width() - 2 * kCaptionRect.left(), 30),
                    TextAlign::Centre, TextAlign::Near, ColorFromArgb(0xFFFFFFFF));
    }
    // The caption is hidden while playing.
    if (!path_.empty() && state != VideoPlayback::State::Playing) {
        DrawOneLine(painter, Caption(), MakeFont(kFontFamily, kCaptionPoints), kCaptionRect,
                    TextAlign::Centre, TextAlign::Near, ColorFromArgb(0xFFFFFFFF));
    }
}

void CImageWnd::PaintProgress(QPainter& painter, const VideoPlayback::Progress& progress) {
    const ProgressBarPlace place =
        PlaceProgressBar(size(), progress.secondsPlayed, progress.clipLength);
    PaintProgressBar(painter, place);
    // The time above the bar's right end, dark-edged so it reads over a bright picture.
    const QRect text(place.bar.left(), place.bar.top() - kTimeTextHeight, place.bar.width(),
                     kTimeTextHeight);
    painter.setFont(MakeFont(kFontFamily, kTimeTextPoints));
    const int flags = Qt::AlignRight | Qt::AlignVCenter;
    // A black copy one pixel down and right gives the white text its dark edge.
    painter.setPen(Qt::black);
    painter.drawText(text.translated(1, 1), flags, ProgressText());
    painter.setPen(Qt::white);
    painter.drawText(text, flags, ProgressText());
}

bool CImageWnd::PlaybackKey(int key) {
    // Space needs only a recording in review mode; the other keys also need Seekable.
    if (viewMode_ != ViewReview || !video_) {
        return false;
    }
    if (key == Qt::Key_Space) {
        // Plays, pauses and resumes, like a press on the badge.
        playback_->Press(true);
        update();
        return true;
    }
    if (!Seekable()) {
        return false;
    }
    const VideoPlayback::Progress progress = playback_->GetProgress();
    // Steps start from whole seconds played: at 3 seconds, Left seeks 0 (clamped from -2000) and
    // Right seeks 8000.
    const int at = progress.secondsPlayed * 1000;
    switch (key) {
        case Qt::Key_Left:
            playback_->SeekTo(std::max(at - kStepMs, 0));
            break;
        case Qt::Key_Right:
            playback_->SeekTo(at + kStepMs);
            break;
        case Qt::Key_Home:
            playback_->SeekTo(0);
            break;
        case Qt::Key_End:
            // End seeks to the clip's full length.
            playback_->SeekTo(progress.clipLength * 1000);
            break;
        default:
            return false;
    }
    update();
    return true;
}

void CImageWnd::keyPressEvent(QKeyEvent* event) {
    // Keys that PlaybackKey does not handle go to the base class.
    if (!PlaybackKey(event->key())) {
        QWidget::keyPressEvent(event);
    }
}

void CImageWnd::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (viewMode_ == ViewReview && video_ && event->button() == Qt::LeftButton) {
        // The hit area reaches 10 pixels above and below the bar.
        if (Seekable() &&
            ProgressBarRect().adjusted(0, -kBarHitMargin, 0, kBarHitMargin).contains(at)) {
            // The bar steers: it never pauses or resumes.
            draggingKnob_ = true;
            SeekToColumn(at.x());
            return;
        }
        // Any other left press goes to the playback, flagged as on the badge only inside its
        // rectangle, and then also reaches the base class.
        playback_->Press(!badge_.isNull() && BadgeRect().contains(at));
        update();
    }
    QWidget::mousePressEvent(event);
}

void CImageWnd::mouseMoveEvent(QMouseEvent* event) {
    // A drag keeps seeking until a release, and only while seeking is still possible.
    if (draggingKnob_ && Seekable()) {
        SeekToColumn(event->position().toPoint().x());
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void CImageWnd::mouseReleaseEvent(QMouseEvent* event) {
    // Any button's release ends a drag.
    draggingKnob_ = false;
    QWidget::mouseReleaseEvent(event);
}
