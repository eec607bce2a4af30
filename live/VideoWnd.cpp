/*
 * Opens a picture source for the window and runs the video thread that turns its pictures into the
 * displayed image. A WiFi camera comes from the injected opener, and a USB camera comes through
 * the selection dialog. A failed or empty choice starts a one-second watch that opens again when a
 * camera appears. Each pass of the thread follows the signal, takes a slot, processes it through
 * the pipeline and dewarper, publishes it, and feeds the recorder. The interface thread paints
 * from the shared display, notices and atomic flags. CloseVideo must join the thread before the
 * source is released.
 */
#include "live/VideoWnd.h"

#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QTimerEvent>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "capture/UVCCapture.h"
#include "capture/UVCSrcSelDlg.h"
#include "frames/FrameMailbox.h"
#include "frames/PictureRoutines.h"
#include "live/LivePainter.h"
#include "live/NewestPicture.h"
#include "live/Snapshot.h"
#include "live/UsbLiveSource.h"
#include "record/RecordStep.h"
#include "store/MediaPaths.h"
#include "ui/RecordingSign.h"

namespace {

constexpr int kPanelTimerNumber = 4096;  // the number diagnostics give the panel timer
constexpr int kPanelTimeoutMs = 5000;
// How often the live page without a camera looks for one plugged in.
constexpr int kCameraWatchMs = 1000;
// CloseVideo waits this long for the thread's done signal before it prints and joins anyway.
constexpr auto kStopWait = std::chrono::milliseconds(3000);
constexpr auto kNoticeInterval = std::chrono::milliseconds(200);
// The video thread sleeps until a picture arrives, but wakes at least this
// often for the notice clock, the signal watch and a stop.
constexpr auto kPictureWait = std::chrono::milliseconds(10);
// A new reload request restarts this delay, so several requests close together cause one load.
constexpr auto kReloadDelay = std::chrono::milliseconds(200);
// A running stream without a new picture for this long counts as lost.
constexpr auto kStallTimeout = std::chrono::milliseconds(2000);
// While the signal is lost, how often the camera is looked for.
constexpr auto kReopenInterval = std::chrono::milliseconds(1000);
// Key codes from TakeKey: 1 takes a picture, 2 starts or stops a recording.
constexpr int kPictureKey = 1;
constexpr int kRecordKey = 2;

// Keeps only the last path part for notices; "/a/b/c.jpg" gives "c.jpg".
std::string FileNameOf(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

}  // namespace

CVideoWnd::CVideoWnd(std::unique_ptr<CaptureBackend> usbBackend, QWidget* parent)
    : QWidget(parent), capture_(std::make_unique<CUVCCapture>(std::move(usbBackend))) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// The thread is stopped first so nothing feeds the recorder while it finishes its last file.
CVideoWnd::~CVideoWnd() {
    CloseVideo();
    FinishRecordings(std::chrono::milliseconds(CVideoRecorder::kCloseWaitMs));
}

bool CVideoWnd::FinishRecordings(std::chrono::milliseconds wait) {
    recorder_.Stop();
    // Clearing the flag keeps a later recording step from starting the recording again.
    values_.recording = 0;
    const bool final = recorder_.WaitForLastFile(wait);
    // Files are handed over even when the wait ran out; only the finished ones are handed.
    HandOverFinishedFiles();
    return final;
}

void CVideoWnd::HandOverFinishedFiles() {
    for (const std::string& recorded : recorder_.TakeFinishedFiles()) {
        HandOver(recorded);
    }
}

void CVideoWnd::HandOver(const std::string& file) {
    // Without a sink the file is not reported anywhere. With one, a non-empty answer becomes a red
    // alert on whichever thread wrote the file.
    if (!mediaSink_) {
        return;
    }
    if (const std::string problem = mediaSink_(file); !problem.empty()) {
        ShowAlert("Not queued for the archive: " + problem);
    }
}

bool CVideoWnd::OpenVideo(const LiveProfile& profile) {
    std::printf("OpenVideo\n");
    std::printf("pVC:%d\n", profile.wifi);
    // Only one source exists at a time, so any open one is closed and its thread joined first.
    CloseVideo();
    if (profile.wifi != 0) {
        // The first call sets the layout and colour values. The second pushes the colour values
        // into the source, which exists only after the opener returns.
        UpdateIPC(profile);
        source_ = wifiOpener_ ? wifiOpener_() : nullptr;
        if (!source_) {
            return false;
        }
        UpdateIPC(profile);
        paintReady_ = true;
        return StartVideoThread();
    }
    // Frees the slots from any earlier opening before the dialog lists and opens cameras.
    capture_->ReleaseAll();
    CUVCSrcSelDlg dialog(capture_.get(), profile.videoMode, this);
    dialog.Remember(rememberedCamera_);
    if (dialog.exec() != QDialog::Accepted) {
        // A cancel with cameras present leaves noCamera_ false, but the watch still starts, so a
        // newly plugged camera reopens the dialog.
        noCamera_ = dialog.NothingToChoose();
        WatchForCameras(profile);
        update();
        return false;
    }
    UVCChoice choice = dialog.Choice();
    UpdateIPC(profile);
    StreamFormat opened;
    if (!OpenDevice(choice.index, {choice.format, choice.width, choice.height, choice.frameRate},
                    &opened)) {
        WatchForCameras(profile);
        return false;
    }
    // The choice is overwritten with the format actually opened, so a fallback format is the one
    // the sink keeps.
    if (usbChoiceSink_) {
        choice.format = opened.code;
        choice.width = opened.width;
        choice.height = opened.height;
        choice.frameRate = opened.fps;
        choice.camera = capture_->Slot(choice.index)->info;
        usbChoiceSink_(choice);
    }
    return true;
}

bool CVideoWnd::OpenDevice(int index, const StreamFormat& format, StreamFormat* opened) {
    // Set even when opening fails; it stays pending until a thread picks it up and loads the
    // newest stored picture after the reload delay.
    reloadRequest_ = true;
    if (source_) {
        return false;  // one source at a time: CloseVideo first
    }
    std::unique_ptr<UsbLiveSource> usb = UsbLiveSource::Open(*capture_, index, format);
    if (!usb) {
        return false;
    }
    // Read from the slot before `usb` moves into source_.
    usbDevicePath_ = capture_->Slot(index)->info.path;
    const StreamFormat used = usb->UsedFormat();
    if (usb->FellBack()) {
        const std::string notice = FormatFallbackNotice(format, used);
        std::printf("%s:%d %s\n", "CVideoWnd::OpenDevice", __LINE__, notice.c_str());
        ShowAlert(notice);
    }
    if (opened) {
        *opened = used;
    }
    source_ = std::move(usb);
    // Only now does the slot have a converter that can take mirror, flip and gains.
    source_->SetColourParams(colour_);
    paintReady_ = true;
    // Built on this thread before the video thread starts, for the size the camera really opened
    // at.
    dewarper_.BuildDewarpMap(source_->OpenedWidth(), source_->OpenedHeight());
    return StartVideoThread();
}

// imageRotary 3 sets flip and mirror, 2 sets only flip. The gains come from values_, where white
// balance leaves them. This always returns true.
bool CVideoWnd::UpdateIPC(const LiveProfile& profile) {
    std::printf("UpdateIPC\n");
    std::printf("pVC && pProfile:%d\n", profile.wifi);
    colour_.flip = (profile.imageRotary >> 1) & 1;
    colour_.mirror = profile.imageRotary & 1;
    colour_.gainR = values_.gainR;
    colour_.gainB = values_.gainB;
    if (source_) {
        source_->SetColourParams(colour_);
    }
    values_.screenRatio = profile.screenRatio;
    values_.dualScreen = profile.dualScreen;
    return true;
}

bool CVideoWnd::StartVideoThread() {
    // A second call while running starts no new thread, but it still restarts the panel timer.
    if (!running_ && source_) {
        done_.Reset();
        // The thread names files with this copy, so a name changed during a run applies at the
        // next start.
        runPatient_ = patient_;
        paintTally_.Restart(PaintTally::Clock::now());
        // Set before the thread exists so its loop does not end at once.
        running_ = true;
        thread_ = std::thread(&CVideoWnd::Video_Thread, this);
    }
    RestartPanelTimer();
    return running_;
}

void CVideoWnd::WatchForCameras(const LiveProfile& profile) {
    watchProfile_ = profile;
    // The count at this moment is the baseline; only a higher count opens a camera.
    knownCameras_ = capture_->EnumerateDevices();
    cameraWatch_.start(kCameraWatchMs, this);
}

// With 2 known and 1 found, the baseline drops to 1, so the camera plugged back in raises the
// count to 2 and opens.
void CVideoWnd::LookForCameras() {
    const int cameras = capture_->EnumerateDevices();
    if (cameras <= knownCameras_) {
        knownCameras_ = cameras;  // one pulled out counts again when it comes back
        return;
    }
    // OpenVideo restarts the watch through WatchForCameras if this attempt also fails.
    cameraWatch_.stop();
    std::printf("%s:%d a camera was plugged in\n", "CVideoWnd::LookForCameras", __LINE__);
    OpenVideo(watchProfile_);
}

void CVideoWnd::CloseVideo() {
    if (thread_.joinable()) {
        // Ends the loop at its next check; a pass can take up to the picture wait plus the
        // processing time.
        running_ = false;
        if (!done_.Wait(kStopWait)) {
            // The source and the pictures stay until the thread has really ended.
            std::printf("%s:%d video thread still busy, waiting\n", "CVideoWnd::CloseVideo",
                        __LINE__);
        }
        thread_.join();
    }
    // Those finished since the thread's last pass.
    HandOverFinishedFiles();
    panelTimer_.stop();
    cameraWatch_.stop();
    // Released only after the join, so the thread never uses a freed source or mailbox.
    source_.reset();
    usbDevicePath_.clear();
    paintReady_ = false;
    noSignal_ = false;
    noCamera_ = false;
    display_.Clear();
    notices_.Close();
    update();
}

void CVideoWnd::RestartPanelTimer() {
    panelTimer_.start(kPanelTimeoutMs, this);
}

void CVideoWnd::ShowNotice(int kind, int value, int duration) {
    // The notice board receives the live values with each notice.
    notices_.Show(kind, value, duration, values_);
}

void CVideoWnd::ShowAlert(const std::string& text, std::chrono::milliseconds duration) {
    notices_.ShowAlert(text, duration);
    RequestRepaint();
}

std::string CVideoWnd::MissingNameReason() const {
    // A null problem means the name itself was accepted.
    const char* problem = PatientNameProblem(runPatient_);
    return problem != nullptr ? problem : "there is no file name";
}

// Runs on the interface thread or, from the picture key, on the video thread. The checks run in
// order: no name, no picture, no signal, then the write.
bool CVideoWnd::SaveSnapshot(const std::string& fileName) {
    const QImage picture = display_.Picture();
    std::string reason;
    std::string detail;
    if (fileName.empty()) {
        reason = detail = MissingNameReason();
    } else if (picture.isNull()) {
        reason = detail = "there is no live picture";
    } else if (noSignal_) {
        // Without signal the shown picture is an old one; it is not filed as new.
        reason = detail = "the camera has no signal";
    } else if (WriteSnapshot(picture, fileName)) {
        // The newest stored picture is reloaded after the delay, so the second picture shows this
        // file.
        reloadRequest_ = true;
        notices_.ShowSaved("Picture saved: " + FileNameOf(fileName), kPictureSavedDuration);
        RequestRepaint();
        HandOver(fileName);
        return true;
    } else {
        // Read straight after the failed write, before later calls can change errno; 0 means the
        // encoder failed rather than the file system.
        const int error = errno;
        reason = SaveFailureReason(error);
        detail = error != 0 ? std::strerror(error) : "the picture could not be encoded";
    }
    std::printf("%s:%d %s: %s\n", "CVideoWnd::SaveSnapshot", __LINE__, fileName.c_str(),
                detail.c_str());
    ShowAlert("Picture not saved: " + reason);
    return false;
}

void CVideoWnd::RequestRepaint() {
    // The slot by name: Qt makes, delivers and frees the call itself, so no
    // object of ours crosses threads (a functor may be freed by this thread
    // after the interface thread ran it).
    if (!repaintPending_.exchange(true)) {
        QMetaObject::invokeMethod(this, "update", Qt::QueuedConnection);
    }
}

void CVideoWnd::NoticeTick(int& shownSeconds) {
    // -1 while no recording runs, matching the -1 start of shownSeconds, so no repaint happens
    // until a recording begins.
    const int seconds = recorder_.ElapsedSeconds();
    if (notices_.Tick() || seconds != shownSeconds) {
        shownSeconds = seconds;
        RequestRepaint();
    }
}

void CVideoWnd::LoadPatientImages() {
    // Runs on the video thread. If no picture is found, the current stored picture is kept.
    const std::string newest = FindNewestPicture(PatientFolder(runPatient_));
    if (newest.empty()) {
        return;
    }
    std::printf("%s:%d file size:%s\n", "CVideoWnd::LoadPatientImages", __LINE__, newest.c_str());
    QImageReader reader(QString::fromStdString(newest));
    reader.setAutoTransform(true);
    const QImage picture = reader.read();
    // An unreadable file leaves no stored picture rather than a stale one.
    display_.SetStoredPicture(picture.convertToFormat(QImage::Format_RGB32));
}

void CVideoWnd::FollowSignal(SignalWatch& watch) {
    const auto now = std::chrono::steady_clock::now();
    // A pass that came late (the thread was busy, say starting a recording)
    // tells nothing about the camera: the stall is counted from now.
    if (now - watch.lastPass > kStallTimeout / 4) {
        watch.lastPicture = now;
    }
    watch.lastPass = now;
    const bool reopens = source_->Reopens();
    // Lost when the source reports no signal, or when a source that reopens has delivered nothing
    // for over 2000 ms.
    const bool lost = !source_->HasSignal() || (reopens && now - watch.lastPicture > kStallTimeout);
    // Only a change of state prints and repaints, not every pass.
    if (noSignal_.exchange(lost) != lost) {
        std::printf("%s:%d %s\n", "CVideoWnd::FollowSignal", __LINE__,
                    lost ? "no signal" : "signal back");
        RequestRepaint();
    }
    // A reopen is tried only while the signal is lost on a reopening source, and only once the
    // retry time has come or the source reports that a camera may have arrived.
    if (!lost || !reopens || (now < watch.nextReopen && !source_->CameraMayHaveArrived())) {
        return;
    }
    // The signal stays lost until a picture comes; a reopened camera gets the
    // stall time to deliver one before it is looked for again.
    if (source_->Reopen()) {
        std::printf("%s:%d camera opened again\n", "CVideoWnd::FollowSignal", __LINE__);
        // White balance updates values_ but not colour_, so the latest gains are added here for
        // the reopened converter.
        ColourParams params = colour_;
        params.gainR = values_.gainR;
        params.gainB = values_.gainB;
        source_->SetColourParams(params);
        // A successful reopen waits 2000 ms for a picture, and a failed one retries after 1000 ms.
        watch.nextReopen = now + kStallTimeout;
    } else {
        watch.nextReopen = now + kReopenInterval;
    }
}

void CVideoWnd::FollowRecordingWithoutSignal() {
    if (values_.recording.load() == 0) {
        recorder_.Stop();  // finishes the file when a recording runs
        HandOverFinishedFiles();
    } else if (!recorder_.IsRunning() && values_.recording.exchange(0) != 0) {
        std::printf("%s:%d recording not started: no signal\n",
                    "CVideoWnd::FollowRecordingWithoutSignal", __LINE__);
        ShowNotice(kNoticeRecording, 1, 1);
        ShowAlert("Recording not started: the camera has no signal");
    }
}

void CVideoWnd::HandleModeAndKey(int& lastMode) {
    const int mode = source_->ReadMode();
    // The mode notice shows only when the mode is positive and differs from the one shown before.
    if (mode > 0 && mode != lastMode) {
        ShowNotice(kNoticeMode, mode, 5);
        lastMode = mode;
    }
    const int key = source_->TakeKey();
    if (key <= 0) {
        return;
    }
    std::printf("%s:%d KEY:%d\n", "CVideoWnd::Video_Thread", __LINE__, key);
    if (key == kPictureKey) {
        // The picture key stops a running recording instead of taking a picture.
        if (values_.recording.exchange(0) != 0) {
            ShowNotice(kNoticeRecording, 1, 1);
        } else {
            SaveSnapshot(MakeMediaFileName(true, runPatient_));
        }
    } else if (key == kRecordKey) {
        ToggleRecording(MakeMediaFileName(false, runPatient_));
    }
}

void CVideoWnd::ToggleRecording(const std::string& fileName) {
    // A missing name refuses only a start; a stop goes through with any name.
    if (fileName.empty() && values_.recording.load() == 0) {
        ShowAlert("Recording not started: " + MissingNameReason());
        return;
    }
    recorder_.SetFileName(fileName);
    // Flips 0 and 1; the video thread's recording step acts on the flag at its next pass.
    values_.recording.fetch_xor(1);
    ShowNotice(kNoticeRecording, 1, 3);
}

void CVideoWnd::ApplyWhiteBalance(const FrameSlot& slot) {
    // Runs only when white balance was requested, and reads the slot before it is given back.
    if ((values_.requestFlags.load() & kWhiteBalanceRequest) == 0) {
        return;
    }
    if (const auto gains = ComputeWhiteBalance(slot)) {
        values_.gainR = gains->gainR;
        values_.gainB = gains->gainB;
        ColourParams params = colour_;
        params.gainR = gains->gainR;
        params.gainB = gains->gainB;
        source_->SetColourParams(params);
    }
    // The request is cleared even when no gains came out, so each request makes one attempt.
    values_.requestFlags.fetch_and(~kWhiteBalanceRequest);
}

void CVideoWnd::Video_Thread() {
    using Clock = std::chrono::steady_clock;
    auto noticeClock = Clock::now();
    auto reloadClock = noticeClock;
    bool reloadPending = false;
    int lastMode = 0;
    int shownSeconds = -1;
    SignalWatch watch{noticeClock, noticeClock, noticeClock};
    // Grabbing starts once per run; a reopen inside FollowSignal is left to the source.
    source_->StartGrabbing();
    while (running_) {
        // Before a picture is taken: a reopen replaces the source's mailbox.
        FollowSignal(watch);
        // A lost signal means no picture reaches Record, so starts and stops are handled here.
        if (noSignal_) {
            FollowRecordingWithoutSignal();
        }
        FrameMailbox* mailbox = source_->Mailbox();
        // Waits at most 10 ms for a picture. Without a mailbox, the sleep below keeps the loop
        // from spinning.
        FrameSlot* slot = mailbox != nullptr ? mailbox->AcquireForRead(kPictureWait) : nullptr;
        const auto now = Clock::now();
        if (now - noticeClock >= kNoticeInterval) {
            noticeClock = now;
            NoticeTick(shownSeconds);
        }
        if (reloadRequest_.exchange(false)) {
            reloadClock = now;
            reloadPending = true;
        }
        if (reloadPending && now - reloadClock > kReloadDelay) {
            LoadPatientImages();
            reloadPending = false;
        }
        // Keys and mode are read only on passes that bring a picture.
        if (slot == nullptr) {
            if (mailbox == nullptr) {
                std::this_thread::sleep_for(kPictureWait);
            }
            continue;
        }
        // Resets the stall clock that FollowSignal measures.
        watch.lastPicture = now;
        HandleModeAndKey(lastMode);
        // The work buffers follow the picture size, so a source that changes its
        // size mid-run is simply reallocated for.
        if ((slot->width != pipeline_.Width() || slot->height != pipeline_.Height()) &&
            !pipeline_.Prepare(slot->width, slot->height)) {
            // The slot is given back before the thread ends, and done_ is still signalled after
            // the loop.
            mailbox->ReleaseAfterRead(*slot);
            running_ = false;
            break;
        }
        // White balance and the brightness copy both read the slot, so they come before the
        // release. The rest works on the pipeline's own buffers while the source refills the slot.
        ApplyWhiteBalance(*slot);
        pipeline_.TakePicture(*slot, values_.brightness);
        mailbox->ReleaseAfterRead(*slot);
        const std::uint8_t* picture = pipeline_.Finish(values_);
        // The dewarp writes into the buffer Finish did not return; when Apply returns false, the
        // undewarped picture goes on.
        std::uint8_t* dewarped = pipeline_.OtherBuffer(picture);
        if (dewarper_.Apply(picture, dewarped, pipeline_.Width(), pipeline_.Height())) {
            picture = dewarped;
        }
        if (display_.Publish(picture, pipeline_.Width(), pipeline_.Height())) {
            RequestRepaint();
        }
        // The recording gets the same picture that was published.
        Record(picture);
    }
    done_.Signal();
}

void CVideoWnd::Record(const std::uint8_t* picture) {
    // File and seconds are read before the step, because a stop clears both; a stop is then
    // recognised as a file before and none after.
    const std::string file = recorder_.IsRunning() ? recorder_.RunningFile() : std::string();
    const int seconds = recorder_.ElapsedSeconds();
    // A recording that cannot start or go on clears the flag; its mark goes
    // and the reason shows.
    const std::string failure =
        RecordStep(recorder_, values_.recording, picture, pipeline_.Width(), pipeline_.Height());
    // Recordings whose files are finished, also those rewritten after their stop.
    HandOverFinishedFiles();
    if (!failure.empty()) {
        ShowNotice(kNoticeRecording, 1, 1);
        ShowAlert(failure);
    } else if (!file.empty() && !recorder_.IsRunning()) {
        // Stopped by the user: the file is complete and plays.
        notices_.ShowSaved(
            "Recording saved: " + FileNameOf(file) + " (" + ClockText(seconds).toStdString() + ")",
            kRecordingSavedDuration);
        RequestRepaint();
    }
}

void CVideoWnd::paintEvent(QPaintEvent*) {
    // Cleared before painting, so a request that arrives during the paint posts another update.
    repaintPending_ = false;
    QPainter painter(this);
    LiveScene scene;
    // Before a source is ready, the scene carries no pictures.
    if (paintReady_) {
        scene.live = display_.Picture();
        scene.stored = display_.StoredPicture();
    }
    scene.screenRatio = values_.screenRatio;
    scene.dualScreen = values_.dualScreen;
    scene.notice = notices_.View();
    scene.noSignal = noSignal_;
    scene.patient = QString::fromStdString(patient_);
    if (noCamera_) {
        scene.message = noCameraText_;
    }
    scene.now = std::time(nullptr);
    scene.recordingSeconds = recorder_.ElapsedSeconds();
    PaintLiveScene(painter, rect(), scene);
    const auto now = PaintTally::Clock::now();
    // Counts paints only while the thread runs; the count is printed when Painted returns true.
    if (running_ && paintTally_.Painted(scene.live.cacheKey(), now)) {
        std::printf("%s:%d painted %lld pictures in %.3f s\n", "CVideoWnd::OnPaint", __LINE__,
                    static_cast<long long>(paintTally_.Pictures()), paintTally_.Seconds(now));
    }
}

void CVideoWnd::timerEvent(QTimerEvent* event) {
    // The camera watch is checked before the panel timer.
    if (event->timerId() == cameraWatch_.timerId()) {
        LookForCameras();
        return;
    }
    const bool panelTimer = event->timerId() == panelTimer_.timerId();
    std::printf("%s:%d timer:%d\n", "CVideoWnd::OnTimer", __LINE__,
                panelTimer ? kPanelTimerNumber : event->timerId());
    if (!panelTimer) {
        QWidget::timerEvent(event);
        return;
    }
    // Stopping it makes the panel timer fire once per restart.
    panelTimer_.stop();
    // Without a camera the strip, and with it the way home, stays.
    if (panelHost_ && IsOpen()) {
        panelHost_(std::nullopt);
    }
}

void CVideoWnd::mousePressEvent(QMouseEvent* event) {
    std::printf("%s:%d\n", "CVideoWnd::OnLButtonDown", __LINE__);
    if (event->button() == Qt::LeftButton) {
        // The host gets the global click position, and the 5 s hide timer starts again; every
        // button still goes on to QWidget.
        if (panelHost_) {
            panelHost_(event->globalPosition().toPoint());
        }
        RestartPanelTimer();
    }
    QWidget::mousePressEvent(event);
}
