/*
 * Builds the live page's thirteen-button strip and routes every click, live key, camera-button
 * event and posted window message into OnCommand. OnCommand acts on the live window, asks the main
 * window for another page, or sends brightness to the USB controller link or the WiFi brightness
 * worker. Button objects sit in buttons_ by id offset, and SetLanguage and ShowMode repaint
 * captions and the mode look from the live window's state. The controller link's worker reports
 * camera buttons through a posted message. WM_STOP_CONTROLLER ends the WiFi worker and the link
 * before the libraries go.
 */
#include "camera/MnCtrlDlg.h"

#include <QPainter>
#include <QScreen>
#include <QShortcut>
#include <QTimerEvent>
#include <algorithm>
#include <cstdio>
#include <utility>

#include "camera/CtrlLayout.h"
#include "camera/KeyNameList.h"
#include "live/VideoWnd.h"
#include "settings/LangText.h"
#include "store/MediaPaths.h"
#include "ui/ButtonName.h"
#include "ui/MyBtn.h"
#include "ui/MyButton.h"
#include "ui/Pages.h"
#include "ui/WindowMessage.h"

namespace {

// How long each live-window notice stays up, passed as the notice's third argument.
constexpr int kNoticeTicks = 5;
// Poll period of the record button's look while the strip is shown.
constexpr int kRecordLookMs = 250;
// Language text numbers for the mode button's caption, chosen by ShowMode.
constexpr int kChildCaption = 267;
constexpr int kAdultCaption = 268;

// The caption tiles: picture, caption text and name (tooltip and accessible
// name); the mode button's come from the mode.
struct CaptionTile {
    int id;
    const char* picture;
    int caption;
    int name;
};
// Eleven tiles; together with the dewarp and edge picture buttons they fill all 13 slots. A null
// picture leaves the icon unset, and caption 0 marks the mode button, which ShowMode handles
// instead of SetLanguage.
constexpr CaptionTile kCaptionTiles[] = {
    {CMnCtrlDlg::kHomeBtn, "CT_Home_Flag.png", 257, 257},
    {CMnCtrlDlg::kZoomOutBtn, "CT_ZOut_Flage.png", 261, 324},
    {CMnCtrlDlg::kZoomInBtn, "CT_ZIn_Flage.png", 260, 325},
    {CMnCtrlDlg::kBrightnessDownBtn, "CT_LR_Flag.png", 263, 263},
    {CMnCtrlDlg::kBrightnessUpBtn, "CT_LA_Flag.png", 262, 262},
    {CMnCtrlDlg::kRecordBtn, "CT_Rec_Flag.png", 264, 414},
    {CMnCtrlDlg::kSnapBtn, "CT_Snap_Flag.png", 265, 413},
    {CMnCtrlDlg::kPlaybackBtn, "CT_Play_Flag.png", 266, 266},
    {CMnCtrlDlg::kModeBtn, nullptr, 0, 0},
    {CMnCtrlDlg::kWhiteBalanceBtn, nullptr, 258, 300},
    {CMnCtrlDlg::kColourModeBtn, nullptr, 259, 301},
};
// The picture buttons without a caption.
constexpr std::pair<int, int> kPictureButtonNames[] = {
    {CMnCtrlDlg::kDewarpBtn, 303},
    {CMnCtrlDlg::kEdgeBtn, 302},
};

// Maps an id to its index in buttons_: ids run from kColourModeBtn (1008) to kPlaybackBtn (1020),
// so kSnapBtn 1017 gives slot 9 and the 13 ids fill slots 0 to 12.
std::size_t Slot(int id) {
    return static_cast<std::size_t>(id - CMnCtrlDlg::kColourModeBtn);
}

}  // namespace

CtrlDevices ProgramCtrlDevices(std::shared_ptr<const MlCamera> wifiLibrary) {
    CtrlDevices devices;
    // The link timings stay at their defaults; only the library comes from the program folder.
    devices.acam = LoadAcamDll(GetAppFolder() + "/" + kAcamLibraryName);
    devices.wifiLibrary = std::move(wifiLibrary);
    return devices;
}

CMnCtrlDlg::CMnCtrlDlg(const SysConfig& config, CtrlDevices devices, QWidget* parent)
    : QWidget(parent),
      config_(config),
      devices_(std::move(devices)),
      link_(devices_.acam, devices_.linkTimings),
      stillKey_([this] { OnCameraButton(kPictureEvent); }) {
    // Tells Qt the strip paints all of itself, which paintEvent keeps by filling the whole
    // rectangle black.
    setAttribute(Qt::WA_OpaquePaintEvent);
    MakeButtons();
    // The worker's code travels in the posted message as both parameters; customEvent reads wParam
    // and hands it to OnCameraButton.
    link_.SetEventSink([this](int code) { PostWindowMessage(this, WM_CAMERA_BUTTON, code, code); });
}

void CMnCtrlDlg::MakeButtons() {
    for (const CaptionTile& tile : kCaptionTiles) {
        // Caption tiles are made as CMyBtn, which is what lets SetLanguage, ShowMode and
        // ShowRecording cast their slots back to CMyBtn.
        auto* button = new CMyBtn(this);
        if (tile.picture != nullptr) {
            button->SetIconPicture(QString::fromLatin1(tile.picture));
        }
        buttons_[Slot(tile.id)] = button;
    }
    auto* dewarp = new CMyButton(this);
    dewarp->SetImages(QStringLiteral("ORVEXLOG.png"), QStringLiteral("ORVEXLOG.png"));
    buttons_[Slot(kDewarpBtn)] = dewarp;
    auto* edge = new CMyButton(this);
    edge->SetImages(QStringLiteral("CT_EE_N.png"), QStringLiteral("CT_EE_F.png"));
    buttons_[Slot(kEdgeBtn)] = edge;
    for (CMyButton* button : {dewarp, edge}) {
        button->SetBackColor(0xFF000000);
    }
    // Every id from 1008 to 1020 gets a click connection, hidden buttons included, so each click
    // goes through OnCommand.
    for (int id = kColourModeBtn; id <= kPlaybackBtn; ++id) {
        connect(buttons_[Slot(id)], &QAbstractButton::clicked, this, [this, id] { OnCommand(id); });
    }
    // These four stay hidden. They are reached only through the W, C, E and D live keys, and
    // PressAt skips them.
    for (int id : {kColourModeBtn, kWhiteBalanceBtn, kEdgeBtn, kDewarpBtn}) {
        buttons_[Slot(id)]->hide();
    }
    PlaceButtons();
    SetLanguage();
}

QAbstractButton* CMnCtrlDlg::Button(int id) const {
    // Ids outside 1008 to 1020 give null rather than reading past the array.
    return id >= kColourModeBtn && id <= kPlaybackBtn ? buttons_[Slot(id)] : nullptr;
}

void CMnCtrlDlg::PlaceButtons() {
    const QScreen* s = screen();
    // Without a screen, for example before the strip is shown, the strip's own size stands in for
    // the screen size.
    const QSize screenSize = s != nullptr ? s->geometry().size() : size();
    const CtrlLayout layout = ComputeCtrlLayout(screenSize, CtrlResourceHeight(), height());
    // The white balance and colour mode buttons get no place; they stay hidden at their default
    // geometry.
    const std::pair<int, QRect> places[] = {
        {kHomeBtn, layout.home},
        {kZoomOutBtn, layout.zoomOut},
        {kZoomInBtn, layout.zoomIn},
        {kBrightnessDownBtn, layout.brightnessDown},
        {kBrightnessUpBtn, layout.brightnessUp},
        {kRecordBtn, layout.record},
        {kSnapBtn, layout.snapshot},
        {kPlaybackBtn, layout.playback},
        {kModeBtn, layout.mode},
        {kDewarpBtn, layout.logo},
        {kEdgeBtn, layout.edge},
    };
    for (const auto& [id, place] : places) {
        buttons_[Slot(id)]->setGeometry(place);
    }
}

void CMnCtrlDlg::SetVideoWnd(CVideoWnd* video) {
    // A QPointer, so every later video_ check sees null once the live window is destroyed.
    video_ = video;
    if (video != nullptr) {
        AddLiveKey(Qt::Key_W, kWhiteBalanceBtn);
        AddLiveKey(Qt::Key_C, kColourModeBtn);
        AddLiveKey(Qt::Key_E, kEdgeBtn);
        AddLiveKey(Qt::Key_D, kDewarpBtn);
        // Ordinary desktop camera habits.
        AddLiveKey(Qt::Key_Space, kSnapBtn);
        AddLiveKey(Qt::Key_R, kRecordBtn);
    }
    // Run again so the mode button and the notices reflect the new live window's child mode.
    SetLanguage();
}

QShortcut* CMnCtrlDlg::AddLiveKey(const QKeySequence& key, int id) {
    // Owned by the live window, so the keys work while the strip is hidden;
    // the connection ends with this strip.
    return new QShortcut(
        key, video_.data(), this, [this, id] { OnCommand(id); }, Qt::WindowShortcut);
}

void CMnCtrlDlg::BindMappedKeys() {
    for (const QPointer<QShortcut>& key : mappedKeys_) {
        // The live window owns the shortcuts; if it already deleted one, the QPointer is null and
        // deleting null does nothing.
        delete key.data();
    }
    mappedKeys_.clear();
    if (!video_) {
        return;
    }
    // A key bound twice would make Qt fire neither binding, so a name that is
    // already a live key is left out.
    std::vector<QKeySequence> bound;
    // Collects every shortcut the live window already has, including the W, C, E, D, Space and R
    // keys from SetVideoWnd.
    for (const QObject* child : video_->children()) {
        if (const auto* shortcut = qobject_cast<const QShortcut*>(child)) {
            bound.push_back(shortcut->key());
        }
    }
    // Picture names are bound before record names, so a key named in both goes to the picture. For
    // example, picture "F13, Space" and record "F13" bind F13 to the picture only, and Space is
    // skipped because it is already a live key.
    for (const auto& [names, id] :
         {std::pair{config_.keys.picture, kSnapBtn}, std::pair{config_.keys.record, kRecordBtn}}) {
        for (const QKeySequence& key : ParseKeyNames(names)) {
            if (std::find(bound.begin(), bound.end(), key) == bound.end()) {
                bound.push_back(key);
                mappedKeys_.push_back(AddLiveKey(key, id));
            }
        }
    }
}

void CMnCtrlDlg::StartController() {
    BindMappedKeys();
    // With a WiFi camera only the [Keys] bindings apply: there is no USB controller link or
    // still-image button to start.
    if (config_.profile.WIFI != 0) {
        return;
    }
    link_.Start();
    // The still-image button is watched only when the live window knows its USB device path.
    if (video_ && !video_->UsbDevicePath().empty()) {
        stillKey_.Open(video_->UsbDevicePath());
    }
}

void CMnCtrlDlg::ReleaseController() {
    link_.Release();
    stillKey_.Close();
}

void CMnCtrlDlg::SetLanguage() {
    const int language = config_.profile.Language;
    for (const CaptionTile& tile : kCaptionTiles) {
        // Skips the mode button (caption 0); ShowMode gives it its caption and name from the
        // current mode.
        if (tile.caption != 0) {
            // Safe to cast because MakeButtons creates every caption tile as a CMyBtn.
            static_cast<CMyBtn*>(buttons_[Slot(tile.id)])
                ->SetCaption(GetLangText(language, tile.caption));
            NameButton(buttons_[Slot(tile.id)], GetLangText(language, tile.name));
        }
    }
    for (const auto& [id, name] : kPictureButtonNames) {
        NameButton(buttons_[Slot(id)], GetLangText(language, name));
    }
    if (video_) {
        video_->RestartPanelTimer();
    }
    std::printf("%s:%d video mode:%d\n", "CMnCtrlDlg::SetLanguage", __LINE__,
                video_ ? video_->Values().childMode.load() : 0);
    ShowMode();
}

void CMnCtrlDlg::ShowMode() {
    // Without a live window the strip shows adult mode.
    const bool child = video_ && video_->Values().childMode.load() != 0;
    auto* mode = static_cast<CMyBtn*>(buttons_[Slot(kModeBtn)]);
    mode->SetIconPicture(child ? QStringLiteral("mode_child.png")
                               : QStringLiteral("mode_adult.png"));
    mode->SetCaption(GetLangText(config_.profile.Language, child ? kChildCaption : kAdultCaption));
    // The accessible name follows whichever caption was just set.
    NameButton(mode, mode->Caption());
}

void CMnCtrlDlg::RequestPage(int page) {
    // Page changes are posted to the parent, the main window, and are not handled here.
    PostWindowMessage(parentWidget(), WM_SHOW_PAGE, 0, page);
    if (video_) {
        video_->RestartPanelTimer();
    }
}

void CMnCtrlDlg::OnCommand(int id) {
    // Home, playback and snapshot act even without a live window; every other command needs one.
    if (id == kHomeBtn || id == kPlaybackBtn) {
        RequestPage(id == kHomeBtn ? PageHome : PagePlayback);
        return;
    }
    if (id == kSnapBtn) {
        Snapshot();
        return;
    }
    if (!video_) {
        return;
    }
    video_->RestartPanelTimer();
    switch (id) {
        case kZoomOutBtn:
        case kZoomInBtn:
            // Zoom-in steps +1 and zoom-out steps -1; the notice then shows for kNoticeTicks.
            video_->StepZoom(id == kZoomInBtn ? +1 : -1);
            video_->ShowNotice(kNoticeZoom, 0, kNoticeTicks);
            break;
        case kBrightnessDownBtn:
        case kBrightnessUpBtn:
            Brightness(id == kBrightnessDownBtn);
            break;
        case kRecordBtn:
            // The live window shows or removes the recording mark itself.
            video_->ToggleRecording(MakeMediaFileName(false, config_.patientName));
            ShowRecording();
            break;
        case kModeBtn:
            video_->ToggleChildMode();
            video_->ShowNotice(
                video_->Values().childMode.load() != 0 ? kNoticeChildMode : kNoticeAdultMode, 0,
                kNoticeTicks);
            // Refreshes captions so the mode button shows the new mode.
            SetLanguage();
            break;
        case kWhiteBalanceBtn:
            video_->RequestWhiteBalance();
            video_->ShowNotice(kNoticeWhiteBalance, 0, kNoticeTicks);
            break;
        case kColourModeBtn:
            video_->CycleColourMode();
            video_->ShowNotice(kNoticeColourMode, 0, kNoticeTicks);
            break;
        case kEdgeBtn:
            video_->CycleEdgeLevel();
            video_->ShowNotice(kNoticeEdge, 0, kNoticeTicks);
            break;
        case kDewarpBtn:
            video_->ToggleDewarp();
            break;
        default:
            break;
    }
}

bool CMnCtrlDlg::PressAt(QPoint point) {
    for (int id = kColourModeBtn; id <= kPlaybackBtn; ++id) {
        const QAbstractButton* button = buttons_[Slot(id)];
        // Hidden buttons are skipped, and the first shown button in id order that contains the
        // point wins.
        if (!button->isHidden() && button->geometry().contains(point)) {
            OnCommand(id);
            return true;
        }
    }
    return false;
}

void CMnCtrlDlg::Brightness(bool down) {
    // Reached only from OnCommand, after it has checked that a live window exists, so video_ is
    // non-null here.
    if (config_.profile.WIFI != 0) {
        if (!devices_.wifiLibrary) {
            return;  // no WiFi camera library: there is no camera to ask
        }
        if (!wifiBrightness_) {
            // Created on the first press and kept until WM_STOP_CONTROLLER resets it.
            wifiBrightness_ = std::make_unique<WifiBrightness>(devices_.wifiLibrary,
                                                               config_.wifiCamera.ControlAddress());
        }
        wifiBrightness_->Press(down);
        return;
    }
    // Only a running link sends steps; while it starts, and after it failed,
    // the software gain answers every press.
    if (link_.State() == kI2CRunning) {
        // The QueueWrite result is not used, so a press made while an earlier step is still
        // pending sends nothing.
        link_.QueueWrite(down ? kI2CStepDarker : kI2CStepBrighter);
        return;
    }
    // Software gain: -1 darker and +1 brighter, with a brightness notice.
    video_->StepBrightness(down ? -1 : +1);
    video_->ShowNotice(kNoticeBrightness, 0, kNoticeTicks);
}

void CMnCtrlDlg::Snapshot() {
    const std::string name = MakeMediaFileName(true, config_.patientName);
    // The name is printed before the checks, so an empty name still appears in the log.
    std::printf("%s:%d SNAP:%s\n", "CMnCtrlDlg::OnBnClickedMcSnapBtn", __LINE__, name.c_str());
    if (name.empty() || !video_) {
        return;
    }
    video_->RestartPanelTimer();
    video_->SaveSnapshot(name);  // shows the saved name, or why not
}

void CMnCtrlDlg::ShowRecording() {
    static_cast<CMyBtn*>(buttons_[Slot(kRecordBtn)])
        ->SetHeld(video_ && video_->Values().recording.load() != 0);
}

void CMnCtrlDlg::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    ShowRecording();
    // ShowRecording runs at once on show, so the look is right before the first 250 ms tick.
    recordLook_.start(kRecordLookMs, this);
}

void CMnCtrlDlg::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Polling is needed only while the strip is visible; showEvent restarts it.
    recordLook_.stop();
}

void CMnCtrlDlg::timerEvent(QTimerEvent* event) {
    // Timers other than recordLook_ go to QWidget.
    if (event->timerId() != recordLook_.timerId()) {
        QWidget::timerEvent(event);
        return;
    }
    ShowRecording();
}

void CMnCtrlDlg::OnCameraButton(int code) {
    if (!video_) {
        return;
    }
    if (code == kPictureEvent) {
        // Code 256 ends a running recording through the record toggle; otherwise it takes a
        // picture. Example: with recording at 1 it runs kRecordBtn.
        OnCommand(video_->Values().recording.load() != 0 ? kRecordBtn : kSnapBtn);
    } else if (code == kRecordEvent) {
        // Any code other than 256 or 512 is ignored.
        OnCommand(kRecordBtn);
    }
}

void CMnCtrlDlg::customEvent(QEvent* event) {
    const WindowMessage* message = WindowMessage::Of(event);
    if (message == nullptr) {
        QWidget::customEvent(event);
        return;
    }
    switch (message->message()) {
        case WM_CAMERA_BUTTON:
            OnCameraButton(static_cast<int>(message->wParam()));
            break;
        case WM_REFRESH_CAPTIONS:
            SetLanguage();
            break;
        case WM_STOP_CONTROLLER:
            // Closing: the WiFi worker ends too, before the libraries go.
            wifiBrightness_.reset();
            if (config_.profile.WIFI == 0) {
                link_.Stop();
            }
            break;
        default:
            break;
    }
}

void CMnCtrlDlg::paintEvent(QPaintEvent*) {
    // Fills the full rectangle, as the opaque-paint attribute set in the constructor requires.
    QPainter(this).fillRect(rect(), Qt::black);
}

void CMnCtrlDlg::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The layout depends on the strip's height, so the buttons are placed again on every resize.
    PlaceButtons();
}
