#pragma once
// The dual-screen chooser: six picture buttons, one per live layout, the
// current one held in its pressed look. A click chooses that layout and
// closes with OK; Escape or closing cancels.

#include <QDialog>
#include <array>

class CMyButton;

inline constexpr int kDualScreenLayouts = 6;

class CDSDlg : public QDialog {
    Q_OBJECT
  public:
    // The buttons are named in `language` (tooltip and accessible name).
    explicit CDSDlg(QWidget* parent = nullptr, int language = 0);

    // Presets the result and holds that layout's button; a number outside
    // 0 to 5 holds none.
    void SetLayout(int layout);
    // The layout chosen or preset, -1 before either.
    int LayoutNumber() const { return layout_; }
    CMyButton* Button(int layout) const;

  private:
    int layout_ = -1;
    std::array<CMyButton*, kDualScreenLayouts> buttons_{};
};
