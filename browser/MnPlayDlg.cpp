/*
 * Wires the browser panel's buttons, thumbnail column, worker and viewer together. Choosing what
 * to list, on entering the page or through the choose command, empties the column and hands a
 * lister to the loader. The loader's callback queues a call to TakeResults, which fills the column
 * and chooses the viewer's file again. Each time other rows come into view, RequestThumbs first
 * takes the finished thumbnails, then asks for the missing ones under the current listing's
 * generation. A click in the column comes back as WM_ITEM_SELECTED and opens the file only while
 * it is still the chosen one.
 */
#include "browser/MnPlayDlg.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <cstdio>

#include "browser/BmpFileWnd.h"
#include "browser/PlayPanelLayout.h"
#include "store/MediaPaths.h"
#include "ui/DrawingHelpers.h"
#include "ui/MyButton.h"
#include "ui/Pages.h"
#include "ui/WindowMessage.h"
#include "viewer/ImageWnd.h"

namespace {

// The pictures of the buttons, in identifier order from IdUp.
const char* const kButtonPictures[] = {"PB_UP", "PB_DN", "PB_DET", "PB_EDIT", "PB_LS", "PB_RT"};
constexpr int kLeftStrip = 2;  // left to the default background

}  // namespace

CMnPlayDlg::CMnPlayDlg(CImageWnd* viewer, QWidget* parent, ThumbLoader::Maker maker)
    : QWidget(parent),
      viewer_(viewer),
      badge_(LoadPicture(InterfacePicturePath(QStringLiteral("VIDEO_LOG_N.png")))),
      // The slot by name: Qt makes, delivers and frees the call itself, so no
      // object of ours crosses threads.
      loader_([this] { QMetaObject::invokeMethod(this, "TakeResults", Qt::QueuedConnection); },
              std::move(maker)) {
    // paintEvent fills every pixel itself, so Qt need not erase the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Entry i pairs with kButtonPictures[i] and with the identifier IdUp + i, so these three
    // orders must stay the same.
    const std::array<void (CMnPlayDlg::*)(), 6> commands = {
        &CMnPlayDlg::OnUp,   &CMnPlayDlg::OnDown,   &CMnPlayDlg::OnDelete,
        &CMnPlayDlg::OnEdit, &CMnPlayDlg::OnChoose, &CMnPlayDlg::OnReturn};
    for (size_t i = 0; i < buttons_.size(); ++i) {
        auto* button = new CMyButton(this);
        const QString name = QString::fromLatin1(kButtonPictures[i]);
        button->SetImages(name + QStringLiteral("_N.png"), name + QStringLiteral("_F.png"));
        button->SetBackColor(0xFF000000);
        button->SizeToImage();
        connect(button, &QAbstractButton::clicked, this, commands[i]);
        buttons_[i] = button;
    }
    // Holding an arrow scrolls on, row after row.
    for (const int id : {IdUp, IdDown}) {
        Button(id)->setAutoRepeat(true);
    }
    // Read after SizeToImage, so LayOut gets the natural sizes; the choose button stands for all
    // four bottom buttons.
    buttonSize_ = Button(IdChoose)->size();
    arrowSize_ = Button(IdUp)->size();

    // Made after the buttons because the single LayOut call at the end places the buttons, this
    // column and Send again together.
    thumbs_ = new CBmpFileWnd(this);
    thumbs_->SetBadge(&badge_);
    thumbs_->SetViewChanged([this] { RequestThumbs(); });
    // Hidden until LayOut finds a complete archive link.
    sendAgain_ = new QPushButton(QStringLiteral("Send again"), this);
    sendAgain_->hide();
    connect(sendAgain_, &QPushButton::clicked, this, &CMnPlayDlg::OnSendAgain);
    LayOut();
}

void CMnPlayDlg::SetArchive(ArchiveLink archive) {
    archive_ = std::move(archive);
    // Laid out again because the Send again button appears or disappears with the link and
    // shortens the column.
    thumbs_->SetSendStatus(archive_.status);
    LayOut();
}

// Marks are read through the status callback while rows are painted, so a repaint is enough to
// show new ones.
void CMnPlayDlg::RefreshSendMarks() {
    thumbs_->update();
}

void CMnPlayDlg::OnSendAgain() {
    const int index = thumbs_->Column().Chosen();
    // Nothing to queue without a complete link or a chosen item (Chosen is negative then).
    if (!archive_ || index < 0) {
        return;
    }
    // An empty answer means the file was queued, so only a refusal is reported.
    const std::string problem = archive_.sendAgain(thumbs_->Column().Item(index).path);
    if (!problem.empty()) {
        QMessageBox::information(
            this, QStringLiteral("Send again"),
            QStringLiteral("Not sent: %1.").arg(QString::fromStdString(problem)));
    }
}

// Stops the worker while this object still exists, since its callback names this panel.
CMnPlayDlg::~CMnPlayDlg() {
    loader_.Stop();
}

CMyButton* CMnPlayDlg::Button(int id) const {
    // Identifiers map to array slots from IdUp: IdChoose (1025) gives slot 4; anything outside
    // 1021..1026 gives null.
    const int index = id - IdUp;
    return index >= 0 && index < static_cast<int>(buttons_.size())
               ? buttons_[static_cast<size_t>(index)]
               : nullptr;
}

void CMnPlayDlg::EnterPage(const std::string& currentPatient) {
    currentPatient_ = currentPatient;
    LoadPatient(currentPatient);
    // The column takes the keyboard so the arrow keys scroll it at once.
    thumbs_->setFocus();
}

void CMnPlayDlg::LoadPatient(const std::string& name) {
    if (name.empty()) {
        return;
    }
    thumbs_->SetPatientInLabels(false);
    // A refused name has no folder: the column says so.
    StartListing([name, folder = PatientFolder(name)] {
        Listing listing;
        int error = 0;
        if (folder.empty()) {
            listing.problem = "The name of patient " + name + " cannot be a folder name";
        } else if (listing.files = ListFolderMedia(folder, &error); error != 0) {
            listing.problem =
                "The folder of patient " + name + " cannot be read: " + UnreadableReason(error);
        }
        return listing;
    });
}

// A date key d is listed when lowerKey <= d < upperKey, as the header states.
void CMnPlayDlg::LoadByDate(int lowerKey, int upperKey) {
    // Files of many patients: each label says whose.
    thumbs_->SetPatientInLabels(true);
    StartListing([root = GetPatientDataFolder(), lowerKey, upperKey] {
        Listing listing;
        int error = 0;
        listing.files = ListMediaByDate(root, lowerKey, upperKey, &error);
        if (error != 0) {
            listing.problem = "The patient folders cannot be read: " + UnreadableReason(error);
        }
        return listing;
    });
}

void CMnPlayDlg::Close() {
    loader_.Stop();
    thumbs_->ClearItems();
}

void CMnPlayDlg::StartListing(ThumbLoader::Lister lister) {
    thumbs_->ClearItems();
    // The listing's generation is kept and sent with every later thumbnail request.
    generation_ = loader_.List(std::move(lister));
}

void CMnPlayDlg::OnListed(Listing listing) {
    // The problem is printed to standard output as well as passed to the column, which shows it in
    // place of the list.
    if (!listing.problem.empty()) {
        std::printf("%s:%d %s\n", "CMnPlayDlg::OnListed", __LINE__, listing.problem.c_str());
    }
    thumbs_->SetItems(std::move(listing.files), QString::fromStdString(listing.problem));
    // The item the viewer shows stays chosen (after a visit to the drawing page).
    const int shown = thumbs_->Column().Find(viewer_->Path());
    if (shown >= 0) {
        thumbs_->MarkChosen(shown);
    }
}

void CMnPlayDlg::TakeThumbs() {
    for (ThumbResult& result : loader_.TakeThumbs()) {
        thumbs_->AddThumb(result.key, std::move(result.thumb));
    }
}

void CMnPlayDlg::RequestThumbs() {
    // Those made meanwhile count as made, so none is asked for twice.
    TakeThumbs();
    // Want gets only the thumbnails still missing after the finished ones were added.
    loader_.Want(generation_, thumbs_->MissingThumbs());
}

void CMnPlayDlg::OpenItem(int index) {
    const ThumbColumn& column = thumbs_->Column();
    // An index outside the column, including -1 for nothing chosen, opens nothing.
    if (index < 0 || index >= column.Count()) {
        return;
    }
    // The caption is the file's time; when the archive marks the file Failed, the archive's reason
    // is added after it.
    QString caption = QString::fromStdString(MediaTimeText(column.Item(index).time));
    if (archive_) {
        const SendStatus status = archive_.status(column.Item(index).path);
        if (status.mark == SendMark::Failed) {
            caption += QStringLiteral("   Not sent: ") + QString::fromStdString(status.error);
        }
    }
    viewer_->SetTimeText(caption);
    viewer_->OpenMediaFile(column.Item(index).path);
}

void CMnPlayDlg::ShowPage(int page) {
    // The page number travels in lParam; wParam is always 0 here.
    PostWindowMessage(parentWidget(), WM_SHOW_PAGE, 0, page);
}

void CMnPlayDlg::OnUp() {
    thumbs_->ScrollUp();
}

void CMnPlayDlg::OnDown() {
    thumbs_->ScrollDown();
}

void CMnPlayDlg::OnEdit() {
    // Without a drawing mode the drawing page would be a dead end.
    if (viewer_->ShowsPicture() && viewer_->CanDraw()) {
        ShowPage(PageDrawing);
    }
}

void CMnPlayDlg::OnDelete() {
    const int index = thumbs_->Column().Chosen();
    if (index < 0) {
        return;
    }
    const std::string path = thumbs_->Column().Item(index).path;
    // Without a recording callback no file counts as being recorded.
    const std::string recording = recordingFile_ ? recordingFile_() : std::string();
    if (!recording.empty() && IsSameFile(path, recording)) {
        QMessageBox::warning(this, QStringLiteral("Warning"),
                             QStringLiteral("The recording is still running."));
        return;
    }
    // A file deleted or moved by someone else is not reported as deleted by us.
    if (IsGone(path)) {
        QMessageBox::warning(this, QStringLiteral("Warning"),
                             QStringLiteral("The file is no longer there: it was deleted or "
                                            "moved outside ORVEX."));
        viewer_->ClearMedia();
        RemoveAndChooseNext(index);
        return;
    }
    QMessageBox question(QMessageBox::Warning, QStringLiteral("Warning"),
                         QStringLiteral("Are you sure to delete the image?"),
                         QMessageBox::Yes | QMessageBox::No, this);
    // No is the default, so pressing Enter does not delete.
    question.setDefaultButton(QMessageBox::No);
    if (question.exec() != QMessageBox::Yes) {
        return;
    }
    // Playback stops before its file goes.
    viewer_->ClearMedia();
    if (!DeleteMediaFile(path)) {
        QMessageBox::warning(this, QStringLiteral("Warning"),
                             QStringLiteral("The file could not be deleted."));
        // The viewer was cleared before the delete, so the file that stayed is opened again.
        OpenItem(index);
        return;
    }
    RemoveAndChooseNext(index);
}

// With five items, removing index 1 chooses the old index 2 (now 1); removing index 4 leaves four
// and chooses index 3; removing the last item chooses nothing. SelectItem posts WM_ITEM_SELECTED,
// so the new choice also opens in the viewer.
void CMnPlayDlg::RemoveAndChooseNext(int index) {
    thumbs_->RemoveItem(index);
    const int left = thumbs_->Column().Count();
    if (index < left) {
        thumbs_->SelectItem(index);
    } else if (left > 0) {
        thumbs_->SelectItem(left - 1);
    }
}

void CMnPlayDlg::OnChoose() {
    // Without a chooser the current patient is listed again; an empty current patient then changes
    // nothing.
    const BrowseChoice choice =
        chooser_ ? chooser_() : BrowseChoice{BrowseChoice::Kind::Patient, currentPatient_, 0, 0};
    switch (choice.kind) {
        case BrowseChoice::Kind::Patient:
            LoadPatient(choice.patient);
            break;
        case BrowseChoice::Kind::DateSpan:
            LoadByDate(choice.lowerKey, choice.upperKey);
            break;
        case BrowseChoice::Kind::Cancelled:
            break;
    }
}

void CMnPlayDlg::OnReturn() {
    // Pending work is cancelled, the list emptied and the viewer cleared before the home page is
    // asked for.
    loader_.Cancel();
    thumbs_->ClearItems();
    viewer_->ClearMedia();
    ShowPage(PageHome);
}

void CMnPlayDlg::TakeSavedCopy() {
    // The viewer shows the marked copy just saved. A listed copy (saved again)
    // gets a new thumbnail; a new one is listed, and chosen, when the page
    // lists the patient again on return.
    const std::string path = viewer_->Path();
    const int index = thumbs_->Column().Find(path);
    if (index >= 0) {
        MediaFile& item = thumbs_->Column().Item(index);
        // The old key is taken before RefreshMediaFile updates the item's time and size, which
        // changes its key, so the stale thumbnail can still be removed.
        const ThumbKey old = KeyOf(item);
        if (RefreshMediaFile(item)) {
            thumbs_->Cache().Remove(old);
            // With the old entry gone, the refreshed item counts as missing and is asked for
            // again.
            RequestThumbs();
            thumbs_->update();
        }
    }
    if (archive_ && !path.empty()) {
        // Only a non-empty path is passed on to the archive.
        archive_.saved(path);
    }
}

void CMnPlayDlg::TakeResults() {
    // The listing is handed over before the thumbnails, so the column holds its new items when
    // they arrive.
    if (std::optional<Listing> listing = loader_.TakeListing()) {
        OnListed(std::move(*listing));
    }
    TakeThumbs();
}

void CMnPlayDlg::customEvent(QEvent* event) {
    const WindowMessage* message = WindowMessage::Of(event);
    // Events that are not window messages go to the base class.
    if (message == nullptr) {
        QWidget::customEvent(event);
        return;
    }
    if (message->message() == WM_ITEM_SELECTED) {
        // A choice that a new listing replaced meanwhile opens nothing.
        const auto index = static_cast<int>(message->lParam());
        if (index == thumbs_->Column().Chosen()) {
            OpenItem(index);
        }
    } else if (message->message() == WM_REFRESH_THUMB) {
        TakeSavedCopy();
    }
}

void CMnPlayDlg::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space) {
        // Sent straight to the viewer and not passed on to the base class, so Space does nothing
        // else here.
        QCoreApplication::sendEvent(viewer_, event);
        return;
    }
    QWidget::keyPressEvent(event);
}

void CMnPlayDlg::LayOut() {
    const PlayPanelLayout layout = LayOutPlayPanel(size(), buttonSize_, arrowSize_);
    Button(IdUp)->setGeometry(layout.up);
    Button(IdDown)->setGeometry(layout.down);
    Button(IdDelete)->setGeometry(layout.del);
    Button(IdEdit)->setGeometry(layout.edit);
    Button(IdChoose)->setGeometry(layout.choose);
    Button(IdReturn)->setGeometry(layout.back);
    QRect column = layout.column;
    // The button is visible only with a complete link.
    sendAgain_->setVisible(bool(archive_));
    if (archive_) {
        // Above the column, the column shortened by its height.
        const int height = sendAgain_->sizeHint().height();
        sendAgain_->setGeometry(column.left(), column.top(), column.width(), height);
        column.setTop(column.top() + height + 4);
    }
    thumbs_->setGeometry(column);
    thumbs_->show();
}

void CMnPlayDlg::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayOut();
}

void CMnPlayDlg::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Only the leftmost kLeftStrip pixels take the palette's window colour; everything to their
    // right is black.
    painter.fillRect(QRect(0, 0, kLeftStrip, height()), palette().window());
    painter.fillRect(rect().adjusted(kLeftStrip, 0, 0, 0), Qt::black);
}
