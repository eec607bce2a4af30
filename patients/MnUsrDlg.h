#pragma once
// The patient panel: a search box over the list of patients with "Add a new
// patient" on top and "Action" beside the current one, a delete and a return
// button. Typing a name's first letters leaves only the patients it finds;
// Escape in the box clears it. A click makes a patient current, and so does
// adding one; a double click renames it in place.

#include <QWidget>
#include <functional>
#include <string>
#include <thread>

class CMyButton;
class CMyListCtrl;
class QLineEdit;
class QPushButton;

class CMnUsrDlg : public QWidget {
    Q_OBJECT
  public:
    // What the main window lends the panel.
    struct Host {
        // Makes the patient current: the settings record takes the name, the
        // settings file saves it and the live window is told. False when the
        // settings file could not be written.
        std::function<bool(const std::string& name)> setCurrentPatient;
        // The file a running recording writes, empty when none runs.
        std::function<std::string()> recordingFile;
        // Lists the clinic's worklist and makes a chosen patient current; with
        // it the panel shows a "Worklist" button.
        std::function<void()> worklist;
    };

    explicit CMnUsrDlg(Host host, QWidget* parent = nullptr);
    ~CMnUsrDlg() override;  // waits for a deletion that is still running

    // Rebuilds the rows from the disk and marks the current patient.
    void LoadPatients(const std::string& currentName);

    const std::string& CurrentName() const { return current_; }
    // While a patient is being deleted the list and buttons take no input.
    bool Deleting() const { return deleter_.joinable(); }
    CMyListCtrl* List() const { return list_; }
    QLineEdit* SearchBox() const { return search_; }
    CMyButton* DeleteButton() const { return delete_; }
    CMyButton* ReturnButton() const { return return_; }
    QPushButton* WorklistButton() const { return worklist_; }

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void customEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // Hides the rows of patients the search box does not find.
    void ApplySearch();
    void OnListClick(int row);
    void AddPatientFromNameBox();
    void MakeCurrent(int row);
    void SetCurrent(const std::string& name);
    void MarkCurrentRow();
    void OnDelete();
    // Called by name from the deleting thread, so Qt alone makes and frees the call.
    Q_INVOKABLE void OnDeleted();
    void StartRename(int row);
    void FinishRename(const std::string& name, const QString& typed);
    bool IsRecording(const std::string& name) const;
    void SetBusy(bool busy);
    void Warn(const QString& text);

    Host host_;
    QLineEdit* search_;
    CMyListCtrl* list_;
    CMyButton* delete_;
    CMyButton* return_;
    QPushButton* worklist_ = nullptr;  // only with a worklist
    std::string current_;
    std::string renaming_;  // the patient whose name is being edited in place
    std::thread deleter_;   // deletes one patient off the interface thread
    std::string deleting_;  // the patient it deletes, set before it starts
    bool deleted_ = false;  // its result, read only after it has been joined
};
