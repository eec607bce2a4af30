#pragma once
// The program's only top-level window: holds the settings record, owns every
// other window and shows one page at a time.

#include <QIcon>
#include <QWidget>

#include "app/StartupSound.h"
#include "app/SysConfig.h"
#include "ui/Pages.h"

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

    static QIcon ProgramIcon();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void customEvent(QEvent* event) override;

  private:
    void Shutdown();

    SysConfig sysConfig_;
    int currentPage_ = PageNone;
    StartupSound startupSound_;
};
