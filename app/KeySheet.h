#pragma once
// The sheet of a page's keys: F1 (or ? while no text is typed) shows it over
// the whole window in the current language; any key or click closes it,
// Escape too. The keys it names do nothing while it is open.

#include <QPointer>
#include <QString>
#include <QWidget>
#include <vector>

#include "store/SysConfig.h"

struct KeyRow {
    QString keys;    // as printed on the keyboard ("Space", "Ctrl+Z")
    QString action;  // what they do, in the language asked for
};

// The keys of `page` in `language`; `pedals` are the live page's further
// picture and record keys from the settings.
std::vector<KeyRow> PageKeys(int page, int language, const KeyNames& pedals);

class KeySheet : public QWidget {
  public:
    explicit KeySheet(QWidget* parent);

    // Covers the parent with `rows` under the title in `language` and takes
    // the keyboard.
    void Open(std::vector<KeyRow> rows, int language);
    // Hides the sheet and gives the keyboard back to where it was (or to the
    // window).
    void Close();
    const std::vector<KeyRow>& Rows() const { return rows_; }

  protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    std::vector<KeyRow> rows_;
    QString title_;
    QString hint_;
    QPointer<QWidget> returnFocus_;
};
