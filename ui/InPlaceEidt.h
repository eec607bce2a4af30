#pragma once
// The in-place edit box: a one-line field created over another window, growing
// with its text up to the parent's right edge. When it first loses the
// keyboard it sends WM_INPLACE_DONE to its owner (the box itself as first
// parameter), then closes and deletes itself. Create it with new; keep no
// pointer to it beyond the WM_INPLACE_DONE handler.

#include <QLineEdit>
#include <QPointer>

class CInPlaceEidt : public QLineEdit {
    Q_OBJECT
  public:
    // rect is in the parent's coordinates; firstChar picks the starting selection
    // (1 left button, 8 Backspace, 13 Enter, ... or a character to type).
    CInPlaceEidt(QWidget* parent, const QRect& rect, int unusedItem, int unusedSubItem,
                 const QString& text, int firstChar);

    // Sets the window that receives WM_INPLACE_DONE instead of the parent.
    void SetOwner(QObject* owner) { owner_ = owner; }

    // Read by the owner during WM_INPLACE_DONE.
    QString Text() const { return text_; }
    QRect Rect() const { return rect_; }
    int LastKey() const { return lastKey_; }
    bool ExitOnArrows() const { return exitOnArrows_; }

  protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    void EndWithKey(int key);
    void GrowToText();
    void Report();

    QString text_;
    int lastKey_ = 0;
    bool exitOnArrows_ = true;
    QRect rect_;
    QPointer<QObject> owner_;
    bool reported_ = false;
};
