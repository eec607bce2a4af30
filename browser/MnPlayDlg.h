#pragma once
// The browser panel: the strip at the right of the playback page. It lists one
// patient's pictures and recordings (or every patient's within some days) as a
// column of thumbnails; choosing one opens it in the viewer. Its buttons
// scroll the column, choose what to list, delete the chosen file, open the
// drawing page on the shown picture and return home. Listing and thumbnails
// are made by one worker; the interface never waits for them.

#include <QImage>
#include <QWidget>
#include <array>
#include <functional>
#include <string>

#include "browser/SendMarks.h"
#include "browser/ThumbLoader.h"
#include "store/BrowseChoice.h"

class CBmpFileWnd;
class CImageWnd;
class CMyButton;
class QPushButton;

class CMnPlayDlg : public QWidget {
    Q_OBJECT

  public:
    // Button identifiers, in creation order.
    enum ButtonId : int { IdUp = 1021, IdDown, IdDelete, IdEdit, IdChoose, IdReturn };
    // The file a running recording writes, empty when none.
    using RecordingFile = std::function<std::string()>;

    // Page requests are posted to the parent (the main window). Without a
    // maker the loader reads the stored files.
    CMnPlayDlg(CImageWnd* viewer, QWidget* parent, ThumbLoader::Maker maker = {});
    ~CMnPlayDlg() override;

    // Runs the patient and date pickers for the choose command; without one
    // the command lists the current patient again.
    void SetBrowseChooser(BrowseChooser chooser) { chooser_ = std::move(chooser); }
    void SetRecordingFile(RecordingFile recordingFile) {
        recordingFile_ = std::move(recordingFile);
    }

    // With a link to the clinic's archive, each thumbnail shows whether its
    // file was sent, waits or failed, a failed file's reason shows in the
    // viewer's caption when it is chosen, and "Send again" queues the chosen
    // file again.
    void SetArchive(ArchiveLink archive);
    // The archive's marks changed: the shown rows are painted afresh.
    void RefreshSendMarks();

    // The main window shows the page: the current patient is listed afresh.
    void EnterPage(const std::string& currentPatient);
    // Lists one patient's folder; an empty name changes nothing.
    void LoadPatient(const std::string& name);
    // Lists every patient's files whose date key d is lower <= d < upper.
    void LoadByDate(int lowerKey, int upperKey);
    // Shutdown: stops the worker (bounded) and empties the list.
    void Close();

    CBmpFileWnd* ThumbWnd() const { return thumbs_; }
    CMyButton* Button(int id) const;
    const ThumbLoader& Loader() const { return loader_; }

    // The commands of the buttons.
    void OnUp();
    void OnDown();
    void OnDelete();
    void OnEdit();
    void OnChoose();
    void OnReturn();
    void OnSendAgain();
    QPushButton* SendAgainButton() const { return sendAgain_; }

  protected:
    void customEvent(QEvent* event) override;
    // Space reaches the viewer also while the column has the keyboard (a file
    // chosen with the mouse), so it plays the chosen recording.
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private slots:
    // Takes what the worker finished: the listing, then the thumbnails.
    void TakeResults();

  private:
    void LayOut();
    void StartListing(ThumbLoader::Lister lister);
    void OnListed(Listing listing);
    void TakeThumbs();
    void RequestThumbs();
    void OpenItem(int index);
    void TakeSavedCopy();
    // Takes the item out of the column and chooses the one after it (or the
    // new last one).
    void RemoveAndChooseNext(int index);
    void ShowPage(int page);

    CImageWnd* viewer_;
    BrowseChooser chooser_;
    RecordingFile recordingFile_;
    std::string currentPatient_;
    QImage badge_;  // "VIDEO_LOG_N.png", drawn on recordings' thumbnails
    std::array<CMyButton*, 6> buttons_{};
    QSize buttonSize_;  // the natural size of the bottom buttons
    QSize arrowSize_;   // and of the arrows
    CBmpFileWnd* thumbs_ = nullptr;
    ArchiveLink archive_;
    QPushButton* sendAgain_ = nullptr;  // shown with an archive link
    int generation_ = 0;                // the listing whose thumbnails are asked for
    ThumbLoader loader_;                // last: its worker stops first
};
