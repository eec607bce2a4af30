#pragma once
// The settings page: rows of rounded options under their titles, in the
// current language, and the Return button. It edits the settings record's
// Profile the main window hands it: the values are taken each time the page
// is shown and written back, and saved, only by Return.

#include <QWidget>
#include <functional>

#include "settings/SettingsModel.h"

class CMyButton;

// Posted by the page to itself after a click that asks for an option's action
// (group, option), so the dialogs run outside the mouse handler.
enum : int { WM_SETTING_ACTION = 1525 };

class CMnSetDlg : public QWidget {
    Q_OBJECT
  public:
    // Saves the record's Profile section; false when the file could not be written.
    using SaveProfile = std::function<bool()>;

    CMnSetDlg(Profile& profile, SaveProfile save, QWidget* parent = nullptr);

    // Takes the record's values, called each time the page is shown.
    void LoadFromProfile();

    const SettingsModel& Model() const { return model_; }
    CMyButton* ReturnButton() const { return return_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void customEvent(QEvent* event) override;

  private:
    void OnClick(QMouseEvent* event);
    void RunAction(int group, int option);
    void OnReturn();
    // The Return button's name in the language marked on the page.
    void NameReturn();
    void WarnNotSaved();

    Profile& profile_;
    SaveProfile save_;
    SettingsModel model_;
    CMyButton* return_;
    // An action or the not-saved warning is queued or open: further clicks
    // ask for none, so no second dialog opens inside the first.
    bool busy_ = false;
};
