#pragma once
// The viewer: the large area beside the browser and the drawing panel. It
// shows one stored item at a time, a still picture or a recording's first
// picture with the play badge, letterboxed in its client area with the file's
// name and time as a caption. Playback plugs in through VideoPlayback, the
// drawing mode through ViewerDrawing.

#include <QImage>
#include <QString>
#include <QWidget>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "viewer/VideoPlayback.h"
#include "viewer/ViewerCanvas.h"

class CImageWnd : public QWidget, public ViewerCanvas, public PlaybackHost {
  public:
    enum ViewMode : int { ViewNothing = 0, ViewReview = 1, ViewDrawing = 2 };

    explicit CImageWnd(QWidget* parent = nullptr);
    // Stops the playback before the picture is released.
    ~CImageWnd() override;

    // Null puts back the playback that plays nothing.
    void SetPlayback(std::unique_ptr<VideoPlayback> playback);
    void SetDrawing(std::unique_ptr<ViewerDrawing> drawing) { drawing_ = std::move(drawing); }
    // Whether a drawing mode is plugged in.
    bool CanDraw() const { return drawing_ != nullptr; }

    // Set by the main window with the page: nothing, review or drawing.
    void SetViewMode(int mode);
    // Shown in the caption after the file name; set before an item is opened.
    void SetTimeText(const QString& text) { timeText_ = text; }

    // Opens a picture or a recording by the file's type; 1 when opened. An
    // item that cannot be read leaves a black area under its own caption.
    int OpenMediaFile(const std::string& path);
    // The same picture path again (while shown) changes nothing and gives 0.
    int OpenImgFile(const std::string& path);
    // Shows a recording's first picture; the same path gives 0 unless forced.
    int OpenVdoFile(const std::string& path, bool force);
    // Stops the playback, then drops the open item.
    void ClearMedia();

    bool IsVideo() const { return video_; }
    VideoPlayback::State GetPlaybackState() const { return playback_->GetState(); }
    VideoPlayback::Progress GetPlaybackProgress() const { return playback_->GetProgress(); }
    // The file name, four spaces and the time text.
    QString Caption() const;
    // Why the open item cannot be shown, over the black viewer; empty while it
    // is shown.
    const QString& Problem() const { return problem_; }
    // Where the play badge is drawn: centred in the client area, at its own size.
    QRect BadgeRect() const;
    // The progress bar's place while a recording with a known length is shown;
    // empty otherwise.
    QRect ProgressBarRect() const;
    // "0:07 / 0:10": the seconds played and the clip's length, shown above the bar.
    QString ProgressText() const;

    // ViewerCanvas.
    QWidget* Widget() override { return this; }
    const std::string& Path() const override { return path_; }
    bool ShowsPicture() const override;
    QImage CopyPicture() const override;
    bool ReplacePicture(const QImage& picture, const std::string& path) override;

    // PlaybackHost.
    bool SetFrame(const std::uint8_t* bgra, int width, int height, bool repaint) override;
    void ShowFirstPicture() override;
    void RequestRepaint() override;

  protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void PaintReview(QPainter& painter);
    void PaintProgress(QPainter& painter, const VideoPlayback::Progress& progress);
    // Whether the shown recording can be steered: playback seeks, length known.
    bool Seekable() const;
    // Seeks to the clip point under column `x` of the bar.
    void SeekToColumn(int x);
    // The playback keys: Space, the arrows (5 s), Home and End. False for another key.
    bool PlaybackKey(int key);
    // An item that could not be opened: no picture, its caption and the
    // problem shown.
    int ShowUnreadable(const std::string& path, const std::string& problem);
    void SwapPicture(QImage& picture);

    std::unique_ptr<VideoPlayback> playback_;
    std::unique_ptr<ViewerDrawing> drawing_;
    int viewMode_ = ViewNothing;
    std::string path_;
    QString timeText_;
    QString problem_;
    bool video_ = false;
    QImage badge_;  // the play badge, "VIDEO_LOG_N.png"
    std::atomic<bool> repaintPending_{false};
    bool draggingKnob_ = false;  // a press on the bar is held

    // Guards picture_: the playback's thread writes it while the interface
    // thread paints it. picture_ is never shared with another QImage, so
    // writing into it never copies.
    mutable std::mutex pictureLock_;
    QImage picture_;  // Format_RGB32
};
