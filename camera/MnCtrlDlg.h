#pragma once
// The live page's control strip: thirteen buttons that zoom, change brightness,
// switch child and adult mode, take pictures and recordings, and go home or to
// playback. It owns the link to the USB camera's controller, the WiFi camera's
// brightness worker and the watch on the camera's still-image button, and turns
// their camera-button events into picture and record commands.

#include <QBasicTimer>
#include <QPointer>
#include <QWidget>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "camera/AcamDll.h"
#include "camera/I2CCtrl.h"
#include "camera/StillKeyWatch.h"
#include "camera/WifiBrightness.h"
#include "store/SysConfig.h"

class CMyBtn;
class CMyButton;
class CVideoWnd;
class QAbstractButton;
class QKeySequence;
class QShortcut;

// The devices behind the strip's commands; the tests give fakes.
struct CtrlDevices {
    std::shared_ptr<const AcamCalls> acam;  // the controller library; null: none
    I2CTimings linkTimings;
    std::shared_ptr<const MlCamera> wifiLibrary;  // the WiFi camera library, shared with its source
};

// The controller library from the program folder, and the WiFi camera library
// the main window loaded.
CtrlDevices ProgramCtrlDevices(std::shared_ptr<const MlCamera> wifiLibrary);

class CMnCtrlDlg : public QWidget {
  public:
    enum ControlId : int {
        kColourModeBtn = 1008,  // hidden
        kWhiteBalanceBtn = 1009,
        kEdgeBtn = 1010,  // hidden
        kDewarpBtn = 1011,
        kBrightnessUpBtn = 1012,
        kHomeBtn = 1013,
        kBrightnessDownBtn = 1014,
        kZoomInBtn = 1015,
        kZoomOutBtn = 1016,
        kSnapBtn = 1017,
        kRecordBtn = 1018,
        kModeBtn = 1019,
        kPlaybackBtn = 1020,
    };
    // Camera-button event codes.
    static constexpr int kPictureEvent = 256;
    static constexpr int kRecordEvent = 512;

    // `config` (the main window's settings record) outlives the strip; page
    // requests are posted to `parent`, the main window.
    CMnCtrlDlg(const SysConfig& config, CtrlDevices devices, QWidget* parent);

    // The live window the commands act on; also gives the live page the keys
    // of the hidden commands (W white balance, C colour mode, E edge, D dewarp)
    // and Space for a picture, R to start and stop a recording.
    void SetVideoWnd(CVideoWnd* video);
    // The live page opened: bind the keys of [Keys], start the controller
    // link (USB camera only) and watch the camera's still-image button.
    void StartController();
    // The live page was left: the link lets the controller go; the button is
    // no longer watched.
    void ReleaseController();

    // Runs the command of a button, as a click does.
    void OnCommand(int id);
    // Runs the command of the shown button at `point` (in the strip's
    // coordinates), as a click there does; false when no button is there.
    bool PressAt(QPoint point);
    // A camera-button event: 256 takes a picture or ends a recording, 512 is
    // the record command.
    void OnCameraButton(int code);
    // Captions in the current language and the mode button's look.
    void SetLanguage();

    QAbstractButton* Button(int id) const;
    const CI2CCtrl& Link() const { return link_; }

  protected:
    void customEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

  private:
    // The record button holds its pressed look while a recording runs,
    // however it started or ended (a camera key, a full disk).
    void ShowRecording();
    void MakeButtons();
    void PlaceButtons();
    void ShowMode();
    void Brightness(bool down);
    void Snapshot();
    QShortcut* AddLiveKey(const QKeySequence& key, int id);
    // Binds the keys [Keys] names to the picture and record commands, anew
    // each time the live page opens (the settings are read after the strip
    // is made).
    void BindMappedKeys();
    void RequestPage(int page);

    const SysConfig& config_;
    const CtrlDevices devices_;
    QPointer<CVideoWnd> video_;
    std::array<QAbstractButton*, 13> buttons_{};  // by id − kColourModeBtn
    CI2CCtrl link_;  // its destructor joins the worker before the strip it posts to goes
    std::unique_ptr<WifiBrightness> wifiBrightness_;
    StillKeyWatch stillKey_;
    std::vector<QPointer<QShortcut>> mappedKeys_;  // owned by the live window
    QBasicTimer recordLook_;                       // follows the recording while shown
};
