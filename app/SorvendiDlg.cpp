/*
 * The main window shows a splash, then a home screen of four tiles, and switches between five
 * pages by hiding the widgets of the page it leaves and laying out those of the page it enters.
 * Page changes arrive as posted WM_SHOW_PAGE messages from the splash timer, tile clicks and home
 * keys. customEvent handles them: a nonzero wParam ends the splash, and otherwise lParam names the
 * page to open. sysConfig_ holds the settings that every page reads and that several callbacks
 * write back. Closing ends any recording, waits for its file and frees the live window before the
 * rest.
 */
#include "app/SorvendiDlg.h"

#include <QCloseEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimerEvent>
#include <ctime>

#include "app/FinishingWait.h"
#include "app/InfoShow.h"
#include "app/KeySheet.h"
#include "app/RecordingBadge.h"
#include "app/WorklistDlg.h"
#include "browser/MnPlayDlg.h"
#include "camera/MlCamera.h"
#include "camera/MnCtrlDlg.h"
#include "camera/RtspCamera.h"
#include "camera/WifiCamera.h"
#include "capture/CaptureBackendFactory.h"
#include "dicom/DicomObject.h"
#include "drawing/DrawingMode.h"
#include "drawing/MnDrawDlg.h"
#include "live/VideoWnd.h"
#include "patients/BrowsePickers.h"
#include "patients/MnUsrDlg.h"
#include "patients/PatientRows.h"
#include "settings/LangText.h"
#include "settings/MnSetDlg.h"
#include "store/MediaPaths.h"
#include "ui/ButtonName.h"
#include "ui/DrawingHelpers.h"
#include "ui/MyButton.h"
#include "ui/WindowMessage.h"
#include "viewer/DecodePlayback.h"
#include "viewer/ImageWnd.h"

namespace {

// Language text ids of the tile captions; kTileLabelIds[0] also prefixes the current-patient line
// on the home screen.
constexpr int kTileLabelIds[kHomeTileCount] = {272, 273, 274, 275};
constexpr int kFocusFrameWidth = 4;
constexpr int kFocusFrameGap = 10;  // between the tile and its frame
const char* const kTilePictures[kHomeTileCount] = {"HOME_PATIENT.png", "HOME_PREVIEW.png",
                                                   "HOME_PLAY.png", "HOME_SET.png"};

// Copies only the five profile fields the live view uses.
LiveProfile ToLiveProfile(const Profile& p) {
    return {p.VideoMode, p.ScreenRation, p.ImageRotary, p.DualScreen, p.WIFI};
}

// The third field of the device part is left empty; the stored format is passed along with it.
RememberedCamera RememberedCameraOf(const UVCConfig& uvc) {
    return {{uvc.name, uvc.vidpid, "", uvc.serial, uvc.port},
            {uvc.dataformat, uvc.width, uvc.height, uvc.framerate}};
}

}  // namespace

CSorvendiDlg::CSorvendiDlg(QWidget* parent) : QWidget(parent) {
    setWindowTitle(QStringLiteral("ORVEX"));
    setWindowIcon(ProgramIcon());
    // paintEvent fills the whole rect white itself, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The home screen's keys.
    setFocusPolicy(Qt::StrongFocus);
}

// After Shutdown videoWnd_ is null and this deletes nothing; the other children are freed by
// ~QWidget, which runs after this body.
CSorvendiDlg::~CSorvendiDlg() {
    // The live window's thread and source go before the capture they use.
    delete videoWnd_;
}

QIcon CSorvendiDlg::ProgramIcon() {
    return QIcon(InterfacePicturePath(QStringLiteral("ORVEX.png")));
}

void CSorvendiDlg::Initialise() {
    // The icon is set at construction. Without a window manager the X server
    // maximises nothing: size the window to the screen too.
    if (const QScreen* s = screen()) {
        setGeometry(s->availableGeometry());
    }
    showMaximized();
    // The live window, the viewer, the date/time display and the five panels,
    // all hidden, in that order.
    CreateChildren();
    // While currentPage_ is PageHome and homeShown_ is false, PaintHome draws the splash.
    currentPage_ = PageHome;
    LoadHomePictures();
    // Each tick counts toward kSplashTicks; once past it, timerEvent posts the message that ends
    // the splash.
    splashTimer_.start(kSplashTickMs, this);
    startupSound_.Play();
    // Last, the settings; this also makes sure the patient's folder exists.
    LoadSettings(sysConfig_);
    // Button captions need the language from the settings just loaded, so this runs after
    // LoadSettings.
    NameButtons();
}

void CSorvendiDlg::CreateChildren() {
    // The virtual keys are wired to the backend before ownership moves into the live window.
    std::unique_ptr<CaptureBackend> usbBackend = MakeCaptureBackend(SettingsFilePath());
    PressVirtualKeysOnSignals(*usbBackend);
    videoWnd_ = new CVideoWnd(std::move(usbBackend), this);
    videoWnd_->hide();
    // Each opening of the live view with the WiFi flag starts a source for the
    // address in the settings as they are then.
    wifiLibrary_ = std::make_shared<MlCamera>(GetAppFolder() + "/" + kMlCameraLibraryName);
    // Both libraries are shared: the RTSP opener uses both, and the viewer's playback uses the
    // decode one.
    decodeLibrary_ = std::make_shared<DecodeLibrary>(GetAppFolder() + "/" + kDecodeLibraryName);
    // RTSP streams open through the decode library with the WiFi library for control; any other
    // stream kind opens through the WiFi library alone.
    videoWnd_->SetWifiOpener([this] {
        const WifiCameraAddress& camera = sysConfig_.wifiCamera;
        return camera.stream == WifiCameraAddress::Stream::Rtsp
                   ? OpenRtspCamera(decodeLibrary_, camera.RtspUrl(), wifiLibrary_,
                                    camera.ControlAddress())
                   : OpenWifiCamera(wifiLibrary_, camera.LibraryAddress());
    });
    // A camera chosen in the live view overwrites the stored device and format; changed=1 marks
    // them, and EnterPage saves them after OpenVideo returns.
    videoWnd_->SetUsbChoiceSink([this](const UVCChoice& choice) {
        UVCConfig& uvc = sysConfig_.uvcConfig;
        uvc.name = choice.name;
        uvc.dataformat = choice.format;
        uvc.index = choice.index;
        uvc.width = choice.width;
        uvc.height = choice.height;
        uvc.framerate = choice.frameRate;
        uvc.vidpid = choice.camera.vidPid;
        uvc.serial = choice.camera.serial;
        uvc.port = choice.camera.port;
        uvc.changed = 1;
    });
    // An empty optional asks to hide the control strip and a point asks to show it; OnLiveClick
    // decides.
    videoWnd_->SetPanelHost([this](std::optional<QPoint> click) { OnLiveClick(click); });
    // Archive changes arrive as a posted message, and customEvent handles them by refreshing the
    // browser's send marks.
    archive_ = std::make_unique<Archive>([this] { PostWindowMessage(this, WM_ARCHIVE_CHANGED); });
    // Every file the live view saves is handed to the archive.
    videoWnd_->SetMediaSink([this](const std::string& file) { archive_->MediaSaved(file); });
    viewer_ = new CImageWnd(this);
    viewer_->hide();
    viewer_->SetPlayback(std::make_unique<DecodePlayback>(decodeLibrary_));
    auto drawing = std::make_unique<CDrawingMode>(*viewer_);
    // The raw pointer is kept for the drawing panel, because ownership moves to the viewer on the
    // next line.
    CDrawingMode* drawingMode = drawing.get();
    viewer_->SetDrawing(std::move(drawing));
    infoShow_ = new CInfoShow(this);
    infoShow_->setGeometry(0, 0, 100, 120);
    infoShow_->hide();
    infoShow_->SetColours(ColorFromArgb(0xFF8EC31F), ColorFromArgb(0xFFFFFFFF));
    infoShow_->SetFontSize(16);
    // The worklist chooser is passed only when the archive's settings are usable; otherwise the
    // panel gets an empty function.
    patientPanel_ = new CMnUsrDlg(
        {[this](const std::string& name) { return SetCurrentPatient(name); },
         [this] { return videoWnd_ != nullptr ? videoWnd_->RecordingFile() : std::string(); },
         archive_->Settings().Usable() ? std::function<void()>([this] { ChooseFromWorklist(); })
                                       : std::function<void()>()},
        this);
    patientPanel_->hide();
    controlPanel_ = new CMnCtrlDlg(sysConfig_, ProgramCtrlDevices(wifiLibrary_), this);
    controlPanel_->hide();
    controlPanel_->SetVideoWnd(videoWnd_);
    browserPanel_ = new CMnPlayDlg(viewer_, this);
    browserPanel_->hide();
    browserPanel_->SetRecordingFile(
        [this] { return videoWnd_ != nullptr ? videoWnd_->RecordingFile() : std::string(); });
    browserPanel_->SetBrowseChooser(
        [this] { return RunBrowsePickers(this, sysConfig_.patientName); });
    browserPanel_->SetArchive(archive_->Link());
    // Saving from the settings page writes only the profile part.
    settingsPanel_ = new CMnSetDlg(
        sysConfig_.profile, [this] { return SaveSettings(sysConfig_, SaveProfile); }, this);
    settingsPanel_->hide();
    drawingPanel_ = new CMnDrawDlg(drawingMode, browserPanel_, this);
    drawingPanel_->hide();
    // Once the live window is gone, the badge reads -1 and stays hidden.
    recordingBadge_ = new RecordingBadge(
        [this] { return videoWnd_ != nullptr ? videoWnd_->RecordingSeconds() : -1; }, this);
    // Made last, so it lies above every page.
    keySheet_ = new KeySheet(this);
}

void CSorvendiDlg::ShowKeySheet() {
    // There is nothing to show during the splash or after shutdown, when currentPage_ is PageNone.
    if (currentPage_ == PageNone || (currentPage_ == PageHome && !homeShown_)) {
        return;
    }
    keySheet_->Open(PageKeys(currentPage_, sysConfig_.profile.Language, sysConfig_.keys),
                    sysConfig_.profile.Language);
}

void CSorvendiDlg::LoadHomePictures() {
    splash_ = LoadPicture(InterfacePicturePath(QStringLiteral("SETUP_BG.png")));
    for (int i = 0; i < kHomeTileCount; ++i) {
        tilePictures_[static_cast<std::size_t>(i)] =
            LoadPicture(InterfacePicturePath(QString::fromLatin1(kTilePictures[i])));
    }
}

int CSorvendiDlg::StripWidth() const {
    const QScreen* s = screen();
    // An eighth of the screen width, or of the window's width when there is no screen; for
    // example, 1920 px gives a 240 px strip.
    return (s != nullptr ? s->geometry().width() : width()) / 8;
}

void CSorvendiDlg::timerEvent(QTimerEvent* event) {
    if (event->timerId() != splashTimer_.timerId()) {
        QWidget::timerEvent(event);
        return;
    }
    ++splashTicks_;
    if (splashTicks_ == 1) {
        // customEvent ignores this message.
        PostWindowMessage(this, WM_SPLASH_FIRST_TICK);
    }
    // Every tick past kSplashTicks posts again until EndSplash stops the timer, so a queued
    // duplicate only runs EndSplash again.
    if (splashTicks_ > kSplashTicks) {
        PostWindowMessage(this, WM_SHOW_PAGE, 1, 0);
    }
}

void CSorvendiDlg::customEvent(QEvent* event) {
    const WindowMessage* message = WindowMessage::Of(event);
    if (message == nullptr) {
        QWidget::customEvent(event);
        return;
    }
    if (message->message() == WM_ARCHIVE_CHANGED) {
        browserPanel_->RefreshSendMarks();
        return;
    }
    if (message->message() == WM_WORKLIST_DONE) {
        // The answer is taken even when its dialog has already closed, and is then discarded.
        Archive::WorklistAnswer answer = archive_->TakeWorklistAnswer();
        if (worklistDlg_ != nullptr) {
            worklistDlg_->ShowAnswer(std::move(answer));
        }
        return;
    }
    // WM_ESCAPE_KEY and WM_SPLASH_FIRST_TICK have no effect.
    if (message->message() != WM_SHOW_PAGE || currentPage_ == PageNone) {
        return;
    }
    // A nonzero wParam ends the splash. Otherwise lParam is the page; the unsigned cast turns
    // negative values into large ones, so they fail the test just as values past PageDrawing do.
    if (message->wParam() != 0) {
        EndSplash();
    } else if (static_cast<std::uintptr_t>(message->lParam()) <= PageDrawing) {
        ShowPage(static_cast<int>(message->lParam()));
    }
}

void CSorvendiDlg::EndSplash() {
    splashTimer_.stop();
    LayoutPage(PageHome);
    currentPage_ = PageHome;
    homeShown_ = true;
    setFocus(Qt::OtherFocusReason);
    update();
}

void CSorvendiDlg::ShowPage(int page) {
    if (keySheet_->isVisible()) {
        keySheet_->Close();  // it named the keys of the page left
    }
    // The new page is entered only when leaving the current one succeeds; the drawing page can
    // refuse.
    if (LeavePage(currentPage_)) {
        EnterPage(page);
    }
}

bool CSorvendiDlg::LeavePage(int page) {
    switch (page) {
        case PageHome:
            infoShow_->HideClock();
            break;
        case PagePatients:
        case PagePlayback:
        case PageSettings:
            (page == PagePatients   ? static_cast<QWidget*>(patientPanel_)
             : page == PagePlayback ? static_cast<QWidget*>(browserPanel_)
                                    : static_cast<QWidget*>(settingsPanel_))
                ->hide();
            // Each of these pages hides both the live window and the viewer, whichever of the two
            // it used.
            videoWnd_->hide();
            viewer_->hide();
            break;
        case PagePreview:
            videoWnd_->CloseVideo();
            controlPanel_->hide();
            videoWnd_->hide();
            viewer_->hide();
            controlPanel_->ReleaseController();
            break;
        case PageDrawing:
            // Unsaved strokes are offered for saving, then released.
            if (!drawingPanel_->LeavePage()) {
                // When LeavePage refuses, the current page stays and EnterPage is not called.
                return false;
            }
            drawingPanel_->hide();
            videoWnd_->hide();
            viewer_->hide();
            break;
        default:
            break;
    }
    return true;
}

void CSorvendiDlg::NameButtons() {
    // The numbers are language text ids; 257 serves the Return buttons of both the browser and the
    // patient panel.
    const std::pair<QAbstractButton*, int> names[] = {
        {browserPanel_->Button(CMnPlayDlg::IdUp), 310},
        {browserPanel_->Button(CMnPlayDlg::IdDown), 311},
        {browserPanel_->Button(CMnPlayDlg::IdDelete), 312},
        {browserPanel_->Button(CMnPlayDlg::IdEdit), 313},
        {browserPanel_->Button(CMnPlayDlg::IdChoose), 314},
        {browserPanel_->Button(CMnPlayDlg::IdReturn), 257},
        {drawingPanel_->Button(CMnDrawDlg::IdPen), 320},
        {drawingPanel_->Button(CMnDrawDlg::IdSave), 321},
        {drawingPanel_->Button(CMnDrawDlg::IdLens), 322},
        {drawingPanel_->Button(CMnDrawDlg::IdUndo), 323},
        {drawingPanel_->Button(CMnDrawDlg::IdZoomOut), 324},
        {drawingPanel_->Button(CMnDrawDlg::IdZoomIn), 325},
        {drawingPanel_->Button(CMnDrawDlg::IdReturn), 326},
        {drawingPanel_->Button(CMnDrawDlg::IdText), 327},
        {patientPanel_->DeleteButton(), 330},
        {patientPanel_->ReturnButton(), 257},
    };
    for (const auto& [button, text] : names) {
        NameButton(button, GetLangText(sysConfig_.profile.Language, text));
    }
}

void CSorvendiDlg::EnterPage(int page) {
    // The language may have changed on the settings page.
    NameButtons();
    switch (page) {
        case PageHome:
            LayoutPage(PageHome);
            setFocus(Qt::OtherFocusReason);
            break;
        case PagePatients:
            // The patient list is loaded before the panel is laid out and shown.
            patientPanel_->LoadPatients(sysConfig_.patientName);
            LayoutPage(PagePatients);
            break;
        case PagePreview:
            // The page opens with its strip, which hides once a camera shows.
            controlPanelHidden_ = false;
            LayoutPage(PagePreview);
            videoWnd_->SetPatientName(sysConfig_.patientName);
            videoWnd_->SetNoCameraText(GetLangText(sysConfig_.profile.Language, kTextNoCamera));
            // The stored camera and format are handed over before OpenVideo. A camera chosen
            // during the opening reaches uvcConfig through the USB choice sink, and the check
            // below then saves it.
            videoWnd_->RememberCamera(RememberedCameraOf(sysConfig_.uvcConfig));
            videoWnd_->OpenVideo(ToLiveProfile(sysConfig_.profile));
            if (sysConfig_.uvcConfig.changed != 0) {
                SaveSettings(sysConfig_, SaveUVCConfig);
            }
            controlPanel_->StartController();
            break;
        case PageSettings:
            LayoutPage(PageSettings);
            settingsPanel_->LoadFromProfile();
            break;
        case PagePlayback:
            // The browser loads its list for the current patient before its strip is placed.
            browserPanel_->EnterPage(sysConfig_.patientName);
            LayoutPage(PagePlayback);
            viewer_->SetViewMode(CImageWnd::ViewReview);
            break;
        case PageDrawing:
            viewer_->SetViewMode(CImageWnd::ViewDrawing);
            LayoutPage(PageDrawing);
            drawingPanel_->EnterPage();
            break;
        default:
            LayoutPage(page);
            break;
    }
    currentPage_ = page;
}

// The strip takes the right StripWidth() pixels over the full height, and the picture takes the
// rest. For example, width 1920 and strip 240 put the strip at x 1680 and leave the picture 1680
// px wide.
void CSorvendiDlg::PlaceStrip(QWidget* strip, QWidget* picture) {
    const QRect c = rect();
    const int a = StripWidth();
    strip->setGeometry(c.right() + 1 - a, c.top(), a, c.height());
    strip->show();
    picture->setGeometry(c.left(), c.top(), c.width() - a, c.height());
    picture->show();
}

// Only the page's own widgets are placed and shown here; hiding those of the page left is
// LeavePage's job, except on home, which hides every panel itself.
void CSorvendiDlg::LayoutPage(int page) {
    switch (page) {
        case PageHome:
            viewer_->hide();
            for (QWidget* panel : std::initializer_list<QWidget*>{
                     patientPanel_, controlPanel_, browserPanel_, settingsPanel_, drawingPanel_}) {
                panel->hide();
            }
            infoShow_->ShowWithClock(rect());
            break;
        case PagePatients:
            patientPanel_->setGeometry(rect());
            patientPanel_->show();
            break;
        case PageSettings:
            settingsPanel_->setGeometry(rect());
            settingsPanel_->show();
            break;
        case PagePreview:
            // Posted, so the control panel refreshes its captions when it next handles events.
            PostWindowMessage(controlPanel_, WM_REFRESH_CAPTIONS);
            // With the strip hidden, the live picture takes the whole window.
            if (controlPanelHidden_) {
                videoWnd_->setGeometry(rect());
                videoWnd_->show();
                controlPanel_->hide();
            } else {
                PlaceStrip(controlPanel_, videoWnd_);
            }
            break;
        case PagePlayback:
            PlaceStrip(browserPanel_, viewer_);
            break;
        case PageDrawing:
            PlaceStrip(drawingPanel_, viewer_);
            break;
        default:
            break;
    }
    // Every layout, including one caused by a resize, moves the recording sign to the page's
    // corner.
    PlaceRecordingSign(page);
    update();
}

void CSorvendiDlg::PlaceRecordingSign(int page) {
    constexpr int kMargin = 10;
    const QRect c = rect();
    switch (page) {
        case PagePreview:
            recordingBadge_->Stop();  // the live picture shows its own
            break;
        case PageHome:
            // Below the date and time.
            recordingBadge_->Follow(
                QPoint(infoShow_->geometry().right(), infoShow_->geometry().bottom() + kMargin));
            break;
        case PagePlayback:
        case PageDrawing:
            // The viewer's top-right corner; its caption is at the top left.
            recordingBadge_->Follow(QPoint(c.right() - StripWidth() - kMargin, kMargin));
            break;
        default:
            // On the patients and settings pages, and any other page, the sign goes to the
            // window's top-right, inset by kMargin.
            recordingBadge_->Follow(QPoint(c.right() - kMargin, kMargin));
            break;
    }
}

void CSorvendiDlg::OnLiveClick(std::optional<QPoint> click) {
    const bool hide = !click.has_value();
    // A call that would not change the strip's state, or that arrives off the live page, does
    // nothing; for example, a click while the strip shows is ignored, not passed on.
    if (hide == controlPanelHidden_ || currentPage_ != PagePreview) {
        return;
    }
    controlPanelHidden_ = hide;
    LayoutPage(PagePreview);
    // Only a click that reopens the strip also presses the button under it, after the layout has
    // placed the strip; the point is global, hence the mapping.
    if (click) {
        // A click where a button of the hidden strip belongs presses it too.
        controlPanel_->PressAt(controlPanel_->mapFromGlobal(*click));
    }
}

// The name becomes current in memory and on the live window before saving, so a failed save still
// leaves it current for this run; the result tells whether it was written.
bool CSorvendiDlg::SetCurrentPatient(const std::string& name) {
    sysConfig_.patientName = name;
    if (videoWnd_ != nullptr) {
        videoWnd_->SetPatientName(name);
    }
    return SaveSettings(sysConfig_, SavePatient);
}

void CSorvendiDlg::ChooseFromWorklist() {
    WorklistDlg dialog(this);
    // The query starts before the modal dialog runs. Its answer returns as WM_WORKLIST_DONE and
    // reaches the dialog through worklistDlg_, which points at it only while exec runs.
    archive_->StartWorklistQuery([this] { PostWindowMessage(this, WM_WORKLIST_DONE); });
    worklistDlg_ = &dialog;
    const bool accepted = dialog.exec() == QDialog::Accepted && dialog.Chosen() != nullptr;
    // Cleared before the stack dialog is destroyed, so a late answer finds no dialog.
    worklistDlg_ = nullptr;
    if (!accepted) {
        return;
    }
    std::string error;
    // The folder comes from the chosen entry and today's date; an empty result means failure, with
    // the reason in `error`.
    const std::string folder =
        PatientFolderForEntry(*dialog.Chosen(), DicomDate(std::time(nullptr)), &error);
    if (folder.empty() || !SetCurrentPatient(folder)) {
        QMessageBox::warning(this, QStringLiteral("Warning"),
                             QStringLiteral("The patient cannot be made current: %1")
                                 .arg(QString::fromStdString(
                                     folder.empty() ? error : "the settings cannot be written")));
    }
    // The list is reloaded even after a failure, so it shows whichever patient is current.
    patientPanel_->LoadPatients(sysConfig_.patientName);
}

void CSorvendiDlg::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // No layout during the splash or after shutdown; PaintHome stretches the splash over the whole
    // rect by itself.
    if (currentPage_ != PageNone && (currentPage_ != PageHome || homeShown_)) {
        LayoutPage(currentPage_);
    }
}

void CSorvendiDlg::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || currentPage_ != PageHome || !homeShown_) {
        QWidget::mousePressEvent(event);
        return;
    }
    // tileRects_ are filled by PaintHome, so a tile never painted, such as one whose picture
    // failed to load, cannot be clicked.
    for (int i = 0; i < kHomeTileCount; ++i) {
        if (tileRects_[static_cast<std::size_t>(i)].contains(event->position().toPoint())) {
            PostWindowMessage(this, WM_SHOW_PAGE, 0, HomeTilePage(i));
            return;
        }
    }
}

void CSorvendiDlg::keyPressEvent(QKeyEvent* event) {
    // The keys no page took come here: F1 and ? (a text being typed keeps its
    // ?) show the page's keys.
    if (event->key() == Qt::Key_F1 || event->key() == Qt::Key_Question) {
        ShowKeySheet();
        return;
    }
    // Other keys act only on the home screen once the splash has ended.
    if (currentPage_ != PageHome || !homeShown_) {
        QWidget::keyPressEvent(event);
        return;
    }
    // HomeKey can move the focus and can name a tile to open; unused keys go on to QWidget.
    const HomeKeyResult result = HomeKey(event->key(), homeFocus_);
    if (!result.used) {
        QWidget::keyPressEvent(event);
        return;
    }
    if (result.focus != homeFocus_) {
        homeFocus_ = result.focus;
        update();
    }
    if (result.open >= 0) {
        PostWindowMessage(this, WM_SHOW_PAGE, 0, HomeTilePage(result.open));
    }
}

void CSorvendiDlg::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    // The whole rect is filled on each paint, as WA_OpaquePaintEvent needs; the other pages are
    // drawn by their child widgets.
    painter.fillRect(rect(), Qt::white);
    if (currentPage_ == PageHome) {
        PaintHome(painter);
    }
}

void CSorvendiDlg::PaintHome(QPainter& painter) {
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Until the splash ends, only the splash picture is drawn, stretched to the window; if it is
    // missing, the window stays white.
    if (!homeShown_) {
        if (!splash_.isNull()) {
            painter.drawImage(rect(), splash_);
        }
        return;
    }
    const HomeLayout layout = ComputeHomeLayout(rect());
    const QFont font = MakeFont(kFontFamily, layout.labelPoints);
    for (int i = 0; i < kHomeTileCount; ++i) {
        const auto n = static_cast<std::size_t>(i);
        // A tile whose picture failed to load is skipped, with no caption and no click area.
        if (tilePictures_[n].isNull()) {
            continue;
        }
        painter.drawImage(layout.tiles[n].tile, tilePictures_[n]);
        // The click rect is stored while painting, so clicks follow the last painted layout.
        tileRects_[n] = layout.tiles[n].tile;
        DrawTextInRect(painter, GetLangText(sysConfig_.profile.Language, kTileLabelIds[i]), font,
                       QRectF(layout.tiles[n].label), TextAlign::Centre, TextAlign::Centre,
                       ColorFromArgb(0xFF8EC31F));
    }
    // The patient new pictures are filed under, at a glance.
    const QString patient = GetLangText(sysConfig_.profile.Language, kTileLabelIds[0]) +
                            QStringLiteral(": ") + DisplayName(sysConfig_.patientName);
    // The line is elided on the right to fit the patient area.
    DrawTextInRect(painter,
                   QFontMetricsF(font).elidedText(patient, Qt::ElideRight, layout.patient.width()),
                   font, QRectF(layout.patient), TextAlign::Centre, TextAlign::Centre,
                   ColorFromArgb(0xFF404040));
    // A negative homeFocus_ draws no frame.
    if (homeFocus_ >= 0) {
        // The keyboard's focus frame around the tile and its caption.
        const HomeTile& tile = layout.tiles[static_cast<std::size_t>(homeFocus_)];
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(ColorFromArgb(0xFF8EC31F), kFocusFrameWidth));
        painter.setBrush(Qt::NoBrush);
        // The frame surrounds the tile and its caption together, kFocusFrameGap outside them, with
        // corners of radius 12.
        painter.drawRoundedRect(
            tile.tile.united(tile.label)
                .adjusted(-kFocusFrameGap, -kFocusFrameGap, kFocusFrameGap, kFocusFrameGap),
            12, 12);
    }
}

void CSorvendiDlg::closeEvent(QCloseEvent* event) {
    // A close asked again while the last recording is being finished waits
    // for that; one after the shutdown has nothing left to do.
    if (shuttingDown_ || videoWnd_ == nullptr) {
        // During shutdown the close is refused; once the live window is gone, it is accepted.
        event->setAccepted(!shuttingDown_);
        return;
    }
    // Unsaved marks are asked about as on leaving the page; Cancel keeps the program open.
    if (currentPage_ == PageDrawing && !drawingPanel_->LeavePage()) {
        event->ignore();
        return;
    }
    Shutdown();
    event->accept();
}

void CSorvendiDlg::Shutdown() {
    // No page: from now on the background is plain white.
    currentPage_ = PageNone;
    splashTimer_.stop();
    // shuttingDown_ is true only while the wait below runs, so a close asked meanwhile is refused
    // by closeEvent.
    shuttingDown_ = true;
    // Close the live view, end a running recording and give its file the
    // time to become final (a window says so after a second), then destroy
    // the live window.
    videoWnd_->CloseVideo();
    WaitForRecordingToFinish(
        this, [this](std::chrono::milliseconds wait) { return videoWnd_->FinishRecordings(wait); },
        [this] { return videoWnd_->FinishingProgress(); },
        std::chrono::milliseconds(CVideoRecorder::kCloseWaitMs));
    // Deleting here leaves the destructor nothing to delete.
    delete videoWnd_;
    videoWnd_ = nullptr;
    // After this, closeEvent sees videoWnd_ null and simply accepts further closes.
    shuttingDown_ = false;
    // Stop the USB controller link (a synchronous send to the control panel).
    SendWindowMessage(controlPanel_, WM_STOP_CONTROLLER);
    // Stop the browser's worker and empty its list.
    browserPanel_->Close();
    // Free the home pictures and hide the date/time display.
    splash_ = QImage();
    // Emptying the images frees their memory; with currentPage_ at PageNone, nothing paints them.
    tilePictures_ = {};
    infoShow_->HideClock();
    recordingBadge_->Stop();
    update();
}
