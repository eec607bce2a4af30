#pragma once
// The live video window: opens the chosen picture source, runs the video thread
// that processes and publishes each new picture and answers the camera's keys,
// and paints the live picture with its notices.

#include <QBasicTimer>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "capture/CaptureBackend.h"
#include "capture/UVCDeviceChoice.h"
#include "live/Dewarper.h"
#include "live/DoneEvent.h"
#include "live/LiveDisplay.h"
#include "live/LiveSource.h"
#include "live/LiveValues.h"
#include "live/NoticeBoard.h"
#include "live/PaintTally.h"
#include "live/VideoPipeline.h"
#include "record/VideoRecorder.h"

class CUVCCapture;

// The settings the live view reads when it opens.
struct LiveProfile {
    int videoMode = 0;
    int screenRatio = 0;
    int imageRotary = 0;  // bit 0 mirror, bit 1 flip
    int dualScreen = 0;
    int wifi = 0;  // 0 USB camera, otherwise WiFi camera
};

class CVideoWnd : public QWidget {
  public:
    // Starts the WiFi camera's source; null when it cannot be started.
    using SourceOpener = std::function<std::unique_ptr<LiveSource>()>;

    // The USB cameras come from `usbBackend` (V4L2 or the virtual cameras).
    explicit CVideoWnd(std::unique_ptr<CaptureBackend> usbBackend, QWidget* parent = nullptr);
    ~CVideoWnd() override;

    // Without an opener the WiFi camera counts as absent.
    void SetWifiOpener(SourceOpener opener) { wifiOpener_ = std::move(opener); }
    // Told the USB camera and format really in use each time one opens: the
    // selection dialog's choice, or the camera's own format when it refused the
    // chosen one (the main window keeps it in the settings).
    void SetUsbChoiceSink(std::function<void(const UVCChoice&)> sink) {
        usbChoiceSink_ = std::move(sink);
    }
    // The camera the settings remember, offered to the selection at each
    // opening of the USB camera.
    void RememberCamera(const RememberedCamera& camera) { rememberedCamera_ = camera; }
    // Called without a point when the panel timer runs out (the main window
    // hides its control strip) and with the global position of each left click
    // (it shows the strip and presses the button that comes back under the
    // click). While no camera is open the strip is never hidden.
    void SetPanelHost(std::function<void(std::optional<QPoint> click)> host) {
        panelHost_ = std::move(host);
    }
    // What the page says while no USB camera is found, in the current language.
    void SetNoCameraText(const QString& text) { noCameraText_ = text; }
    void SetPatientName(const std::string& name) { patient_ = name; }
    // Told each picture written and each recording finished, on the thread
    // that wrote it (the video thread or the interface thread); it must not
    // wait. It answers why the file could not be queued for the archive
    // (empty when it was, or needs not be), which a red notice then says.
    // Set before the first opening.
    void SetMediaSink(std::function<std::string(const std::string& file)> sink) {
        mediaSink_ = std::move(sink);
    }

    // The WiFi camera, or the USB camera chosen by the selection dialog (a
    // maker's camera at once, any other after the user's answer and choice).
    // When no USB camera opens, the window looks for cameras plugged in later
    // and runs the same choice again by itself, until CloseVideo.
    bool OpenVideo(const LiveProfile& profile);
    // Opens USB slot `index` in `format` and starts the video thread. A camera
    // that refuses `format` shows its picture in the format it is set to, with
    // a notice saying so; `opened` (when given) receives the format in use.
    bool OpenDevice(int index, const StreamFormat& format, StreamFormat* opened = nullptr);
    void CloseVideo();
    bool IsOpen() const { return source_ != nullptr; }
    // The USB camera was wanted and none is there: the page says so and a
    // camera plugged in later opens by itself.
    bool NoCamera() const { return noCamera_; }
    // The capture backend's handle of the open USB camera (its V4L2 node); empty
    // while no USB camera is open.
    const std::string& UsbDevicePath() const { return usbDevicePath_; }
    bool UpdateIPC(const LiveProfile& profile);

    // Live-view operations of the control panel.
    LiveValues& Values() { return values_; }
    void StepZoom(int direction) { values_.StepZoom(direction); }
    void StepBrightness(int direction) { values_.StepBrightness(direction); }
    void CycleColourMode() { values_.CycleColourMode(); }
    void CycleEdgeLevel() { values_.CycleEdgeLevel(); }
    void ToggleChildMode() { values_.ToggleChildMode(); }
    void RequestWhiteBalance() { values_.RequestWhiteBalance(); }
    // Writes the displayed picture under `fileName`. True once the file is
    // there, and its name shows in the badge's place; a picture that cannot be
    // saved is told in a red alert instead.
    bool SaveSnapshot(const std::string& fileName);
    // The record command: the name is the file of a recording that starts now;
    // the video thread starts or ends it on its next pass. A start without a
    // name (the patient name is refused) is told in a red alert.
    void ToggleRecording(const std::string& fileName);
    // The file a running recording writes, empty when none; a recording goes on
    // while the live page is left. Safe from the interface thread while the
    // video thread records.
    std::string RecordingFile() const { return recorder_.RunningFile(); }
    // How long the running recording has run, in whole seconds; -1 when none
    // runs. Any thread.
    int RecordingSeconds() const { return recorder_.ElapsedSeconds(); }
    // At close, after CloseVideo: ends a running recording, waits at most
    // `wait` for the last file to be final (its plain-MP4 rewrite) and hands
    // the finished files to the media sink. True when no file is unfinished;
    // called again, it waits on.
    bool FinishRecordings(std::chrono::milliseconds wait);
    // How far the last recording's file is from final, 0 to 1000 (1000: final).
    int FinishingProgress() const { return recorder_.LastFileProgress(); }
    void ToggleDewarp() { dewarper_.ToggleDewarp(); }
    bool IsDewarping() const { return dewarper_.IsDewarping(); }
    void ShowNotice(int kind, int value, int duration);
    // A red alert over the live picture for something the user must not miss,
    // such as a failed save (NoticeBoard::ShowAlert). Any thread may call it.
    void ShowAlert(const std::string& text, std::chrono::milliseconds duration = kAlertDuration);
    void RestartPanelTimer();

    static constexpr std::chrono::milliseconds kAlertDuration{5000};
    // As long as the short notices: five ticks of 200 ms.
    static constexpr std::chrono::milliseconds kPictureSavedDuration{1000};
    static constexpr std::chrono::milliseconds kRecordingSavedDuration{3000};

    // For tests and diagnostics.
    const LiveDisplay& Display() const { return display_; }
    NoticeView Notice() const { return notices_.View(); }
    // The open source has stopped delivering pictures: "No signal" is shown.
    bool NoSignal() const { return noSignal_.load(); }
    bool ThreadRunning() const { return running_.load(); }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    // Hands the recordings whose files became final to the media sink.
    void HandOverFinishedFiles();
    // Tells the media sink of a file; a file it could not queue gets its notice.
    void HandOver(const std::string& file);
    bool StartVideoThread();
    void WatchForCameras(const LiveProfile& profile);
    void LookForCameras();
    void Video_Thread();
    void HandleModeAndKey(int& lastMode);
    // The video thread's watch on the picture sequence.
    struct SignalWatch {
        std::chrono::steady_clock::time_point lastPicture;
        std::chrono::steady_clock::time_point nextReopen;
        std::chrono::steady_clock::time_point lastPass;
    };
    // Shows "No signal" while the stream has ended or stalled, and meanwhile
    // looks for the same camera to open it again (sources that reopen).
    void FollowSignal(SignalWatch& watch);
    // While "No signal" shows no picture reaches the recording step: a stop
    // still ends the recording, and a start is refused with its reason, since
    // it would get no picture.
    void FollowRecordingWithoutSignal();
    void ApplyWhiteBalance(const FrameSlot& slot);
    // Every 200 ms: the notices' clock, and a repaint when the recording's time
    // shown (`shownSeconds`) is no longer its time, even without new pictures.
    void NoticeTick(int& shownSeconds);
    // Runs the recording step on the displayed picture and tells how it went:
    // the saved file's name and length, or why the recording ended.
    void Record(const std::uint8_t* picture);
    void LoadPatientImages();
    void RequestRepaint();
    // Why a save got no file name: the patient name's problem.
    std::string MissingNameReason() const;

    SourceOpener wifiOpener_;
    std::function<void(const UVCChoice&)> usbChoiceSink_;
    RememberedCamera rememberedCamera_;
    std::function<void(std::optional<QPoint>)> panelHost_;
    QString noCameraText_;
    std::function<std::string(const std::string&)> mediaSink_;
    std::unique_ptr<CUVCCapture> capture_;  // outlives source_, which may be one of its slots
    std::unique_ptr<LiveSource> source_;
    std::string patient_;
    std::string usbDevicePath_;
    std::string runPatient_;  // the video thread's copy for one run
    ColourParams colour_;     // mirror and flip from the profile, gains from white balance

    LiveValues values_;
    NoticeBoard notices_;
    LiveDisplay display_;
    PaintTally paintTally_;   // interface thread only
    VideoPipeline pipeline_;  // used by the video thread only
    Dewarper dewarper_;       // map built on the interface thread, applied by the video thread
    // Lives as long as the window, so a recording goes on while the live page is
    // left and the same file continues when it opens again; destroying the window
    // finishes the file.
    CVideoRecorder recorder_;

    std::atomic<bool> running_{false};
    std::atomic<bool> reloadRequest_{true};
    std::atomic<bool> repaintPending_{false};
    std::atomic<bool> paintReady_{false};
    std::atomic<bool> noSignal_{false};
    std::thread thread_;
    DoneEvent done_;
    QBasicTimer panelTimer_;   // timer 4096
    QBasicTimer cameraWatch_;  // runs while the live page has no USB camera
    LiveProfile watchProfile_;
    int knownCameras_ = 0;
    bool noCamera_ = false;
};
