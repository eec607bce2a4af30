#include "settings/DSDlg.h"

#include "ui/DialogUnits.h"
#include "ui/EscapeExemption.h"
#include "ui/MyButton.h"

namespace {

// Each layout's pictures and where its button stands, in dialog units.
struct LayoutButton {
    const char* pictures;  // <name>_N.png and <name>_F.png
    int x;
    int y;
};

constexpr std::array<LayoutButton, kDualScreenLayouts> kButtons = {{
    {"DS_S1", 45, 25},      // 0: live picture only (top row, left)
    {"DS_S2", 47, 130},     // 1: live picture only (bottom row, left)
    {"DS_1B2", 214, 25},    // 2 (top row, middle)
    {"DS_2B1", 216, 130},   // 3 (bottom row, middle)
    {"DS_1IN2", 383, 25},   // 4 (top row, right)
    {"DS_2IN1", 385, 130},  // 5 (bottom row, right)
}};

}  // namespace

CDSDlg::CDSDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Dialog"));
    setFixedSize(FromDialogUnits(0, 0, 615, 263).size());
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);
    LetEscapeCancel(this);

    for (int layout = 0; layout < kDualScreenLayouts; ++layout) {
        const LayoutButton& spec = kButtons[static_cast<std::size_t>(layout)];
        auto* button = new CMyButton(this);
        const QString name = QString::fromLatin1(spec.pictures);
        button->SetImages(name + QStringLiteral("_N.png"), name + QStringLiteral("_F.png"));
        button->move(FromDialogUnits(spec.x, spec.y, 0, 0).topLeft());
        button->SizeToImage();
        button->SetHeld(0);
        connect(button, &CMyButton::clicked, this, [this, layout] {
            SetLayout(layout);
            accept();
        });
        buttons_[static_cast<std::size_t>(layout)] = button;
    }
}

void CDSDlg::SetLayout(int layout) {
    layout_ = layout;
    for (int i = 0; i < kDualScreenLayouts; ++i) {
        buttons_[static_cast<std::size_t>(i)]->WriteHeld(i == layout ? 1 : 0);
    }
    update();
}

CMyButton* CDSDlg::Button(int layout) const {
    return layout >= 0 && layout < kDualScreenLayouts ? buttons_[static_cast<std::size_t>(layout)]
                                                      : nullptr;
}
