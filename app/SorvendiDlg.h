#pragma once
// The program's only top-level window: holds the settings record, owns every
// other window and shows one page at a time.

#include <QBasicTimer>
#include <QIcon>
#include <QImage>
#include <QWidget>
#include <array>
#include <memory>
#include <optional>

#include "app/Archive.h"
#include "app/HomeLayout.h"
#include "app/StartupSound.h"
#include "store/SysConfig.h"
#include "ui/Pages.h"

class CVideoWnd;
class CInfoShow;
class CImageWnd;
class DecodeLibrary;
class CMnCtrlDlg;
class CMnDrawDlg;
class CMnPlayDlg;
class CMnSetDlg;
class CMnUsrDlg;
class MlCamera;
class KeySheet;
class RecordingBadge;

class CSorvendiDlg : public QWidget {
    Q_OBJECT

  public:
    explicit CSorvendiDlg(QWidget* parent = nullptr);
    ~CSorvendiDlg() override;

    // Builds the windows and panels, shows the window maximised and loads the
    // settings last, in the order start-up relies on.
    void Initialise();

    SysConfig& Config() { return sysConfig_; }
    int CurrentPage() const { return currentPage_; }
    bool HomeShown() const { return homeShown_; }
    bool ControlPanelHidden() const { return controlPanelHidden_; }
    CVideoWnd* VideoWnd() const { return videoWnd_; }
    CMnCtrlDlg* ControlPanel() const { return controlPanel_; }
    CImageWnd* Viewer() const { return viewer_; }
    CMnPlayDlg* BrowserPanel() const { return browserPanel_; }
    CMnDrawDlg* DrawingPanel() const { return drawingPanel_; }
    CInfoShow* InfoShow() const { return infoShow_; }
    RecordingBadge* RecordingSign() const { return recordingBadge_; }
    KeySheet* KeySheetWidget() const { return keySheet_; }
    // The home tile in the keyboard's focus frame, -1 before an arrow key.
    int HomeFocus() const { return homeFocus_; }
    // The tiles' rectangles as last painted (empty until a tile is drawn).
    const std::array<QRect, kHomeTileCount>& TileRects() const { return tileRects_; }

    static QIcon ProgramIcon();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void customEvent(QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void Shutdown();
    void CreateChildren();
    void LoadHomePictures();
    void EndSplash();
    void ShowPage(int page);
    // False when the page stays (the drawing page's Cancel or failed save).
    bool LeavePage(int page);
    void EnterPage(int page);
    void LayoutPage(int page);
    void PlaceStrip(QWidget* strip, QWidget* picture);
    // The small REC sign of every page but the live one, in a corner the page
    // leaves free.
    void PlaceRecordingSign(int page);
    // Tooltips and accessible names of the panels' picture buttons in the
    // current language (the control strip and the settings page name their own).
    void NameButtons();
    // F1 or ?: the sheet of the current page's keys.
    void ShowKeySheet();
    void PaintHome(QPainter& painter);
    // The live window's panel timer ran out (no click) or it was clicked.
    void OnLiveClick(std::optional<QPoint> click);
    bool SetCurrentPatient(const std::string& name);
    void ChooseFromWorklist();
    int StripWidth() const;

    SysConfig sysConfig_;
    std::shared_ptr<const MlCamera> wifiLibrary_;  // loaded once; shared with the WiFi sources
    // Loaded once; shared by playback and the WiFi camera's RTSP stream.
    std::shared_ptr<const DecodeLibrary> decodeLibrary_;
    int currentPage_ = PageNone;
    bool controlPanelHidden_ = false;
    StartupSound startupSound_;

    // Home screen.
    static constexpr int kSplashTickMs = 100;
    static constexpr int kSplashTicks = 30;
    bool homeShown_ = false;
    bool shuttingDown_ = false;  // while the close waits for the last recording
    int splashTicks_ = 0;
    QBasicTimer splashTimer_;  // timer 100
    QImage splash_;
    std::array<QImage, kHomeTileCount> tilePictures_;
    std::array<QRect, kHomeTileCount> tileRects_;

    // Children, owned through Qt's parent; created hidden by Initialise.
    CVideoWnd* videoWnd_ = nullptr;
    CImageWnd* viewer_ = nullptr;
    CInfoShow* infoShow_ = nullptr;
    CMnUsrDlg* patientPanel_ = nullptr;
    CMnCtrlDlg* controlPanel_ = nullptr;
    CMnPlayDlg* browserPanel_ = nullptr;
    CMnSetDlg* settingsPanel_ = nullptr;
    CMnDrawDlg* drawingPanel_ = nullptr;
    RecordingBadge* recordingBadge_ = nullptr;
    KeySheet* keySheet_ = nullptr;
    int homeFocus_ = -1;
    // The clinic's archive; outlives the live window, which hands it new files.
    std::unique_ptr<Archive> archive_;
    class WorklistDlg* worklistDlg_ = nullptr;  // while the worklist dialog is open
};
