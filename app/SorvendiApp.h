#pragma once
// Process entry and exit: refuses a second copy, chooses and prepares the
// data folder, runs the main window until it closes.

class QApplication;

class CSorvendiApp {
  public:
    // Returns the process exit code.
    int Run(QApplication& app);
};
