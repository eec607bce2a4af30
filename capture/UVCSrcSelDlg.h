#pragma once
// The modal choice of USB camera and stream format. A maker's camera is chosen
// by its USB ids and the dialog ends with OK without showing; otherwise the
// user is asked whether to use another camera and picks a row of the list of
// every format of every camera. With no camera to choose it ends with Cancel
// at once, asking nothing.

#include <QDialog>

#include "capture/UVCDeviceChoice.h"

class CMyListCtrl;
class CUVCCapture;

// Messages that end the dialog: with OK without reading the list, or Cancel.
enum : int { WM_UVC_SELECT_OK = 2225, WM_UVC_SELECT_CANCEL = 2226 };

class CUVCSrcSelDlg : public QDialog {
    Q_OBJECT
  public:
    CUVCSrcSelDlg(CUVCCapture* capture, int videoMode, QWidget* parent = nullptr);

    // Lists the cameras, then either ends at once (a maker's camera found, or
    // the user declines another camera) or runs the dialog for the user.
    int exec() override;

    // The camera chosen last time, taken at once when no maker's camera is
    // present (see ScanCameras).
    void Remember(const RememberedCamera& camera) { remembered_ = camera; }

    const UVCChoice& Choice() const { return choice_; }
    // No camera offered a format: the dialog ended without showing or asking.
    bool NothingToChoose() const { return nothingToChoose_; }
    CMyListCtrl* List() const { return list_; }

  protected:
    // The two questions, separate so tests can answer them.
    virtual bool AskOpenOtherDevice();
    virtual void ShowSelectReminder();

    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

  private:
    void InitCfg();
    bool ReadChosenRow();
    void OnOk();

    CUVCCapture* capture_;
    int videoMode_;
    CMyListCtrl* list_;
    RememberedCamera remembered_;
    UVCChoice choice_;
    bool nothingToChoose_ = false;
    int decided_ = -1;  // the result InitCfg settled, or -1 to run for the user
};
