#pragma once
// The scrolling column of thumbnails inside the browser panel: one row per
// listed file, newest first, the thumbnail with the file name under it. A
// click on a thumbnail chooses the file and posts WM_ITEM_SELECTED with its
// index to the parent. Thumbnails come from the cache; a row whose thumbnail
// is not made yet, or whose file cannot be read, shows a grey frame with the
// name (and the badge for a recording), so rows never shift under the pointer.
// The mouse wheel and the arrow keys scroll it; there is no scroll bar.

#include <QImage>
#include <QWidget>
#include <functional>
#include <vector>

#include "browser/SendMarks.h"
#include "browser/ThumbCache.h"
#include "browser/ThumbColumn.h"
#include "browser/ThumbLoader.h"

class CBmpFileWnd : public QWidget {
  public:
    explicit CBmpFileWnd(QWidget* parent = nullptr);

    // The video badge, drawn over the thumbnails of recordings; not owned.
    void SetBadge(const QImage* badge) { badge_ = badge; }
    // Called whenever other rows come into view (scrolling, a new size, a new
    // list): the owner asks for their thumbnails.
    void SetViewChanged(std::function<void()> changed) { viewChanged_ = std::move(changed); }
    // Where each shown row's archive mark comes from; none without it.
    void SetSendStatus(std::function<SendStatus(const std::string&)> status) {
        sendStatus_ = std::move(status);
    }

    // Whether each label starts with the patient the file belongs to (a
    // listing of many patients' files).
    void SetPatientInLabels(bool withPatient) { patientInLabels_ = withPatient; }
    // The label of an item: its file name, after its patient's name when they
    // are shown. Too long for `width` with `font`, the patient's name is cut
    // short first, then the whole label, each ending in "…".
    QString Label(const MediaFile& item, const QFont& font, int width) const;

    // The operations of the column; each repaints.
    void ClearItems();
    // Replaces the items with the listed files, in their order; `problem` says
    // in the column's place why a folder could not be listed.
    void SetItems(std::vector<MediaFile> files, QString problem = {});
    const QString& Problem() const { return problem_; }
    void ScrollUp();
    void ScrollDown();
    // Chooses the item and posts WM_ITEM_SELECTED; 0 when nothing changed.
    int SelectItem(int index);
    // Chooses the item without a notice and scrolls it into view.
    void MarkChosen(int index);
    void RemoveItem(int index);

    // A thumbnail arrived (a null one: the file cannot be read).
    void AddThumb(const ThumbKey& key, QImage thumb);
    // The thumbnails to make next, shown rows first. The ones already made
    // for those rows count as just used, so new ones never push them out.
    std::vector<ThumbJob> MissingThumbs();

    const ThumbColumn& Column() const { return column_; }
    ThumbColumn& Column() { return column_; }
    const ThumbCache& Cache() const { return cache_; }
    ThumbCache& Cache() { return cache_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void PaintRow(QPainter& painter, int row, int index);
    void ViewChanged();

    ThumbColumn column_;
    ThumbCache cache_;
    QString problem_;  // why the list is empty, when it could not be read
    const QImage* badge_ = nullptr;
    std::function<void()> viewChanged_;
    std::function<SendStatus(const std::string&)> sendStatus_;
    int wheelRemainder_ = 0;  // wheel turn not yet worth a row
    bool patientInLabels_ = false;
};
