#include "settings/DSDlg.h"

#include "settings/LangText.h"
#include "ui/ButtonName.h"
#include "ui/DialogUnits.h"
#include "ui/EscapeExemption.h"
#include "ui/MyButton.h"

namespace {

// Each layout's pictures and where its button stands, in dialog units.
struct LayoutButton {
    const char* pictures;  // <name>_N.png and <name>_F.png
    int x;
    int y;
    int name;  // its text in the language table
};

constexpr std::array<LayoutButton, kDualScreenLayouts> kButtons = {{
    {"DS_S1", 45, 25, 340},      // 0: live picture only (top row, left)
    {"DS_S2", 47, 130, 340},     // 1: live picture only (bottom row, left)
    {"DS_1B2", 214, 25, 341},    // 2: live picture left (top row, middle)
    {"DS_2B1", 216, 130, 342},   // 3: live picture right (bottom row, middle)
    {"DS_1IN2", 383, 25, 343},   // 4: stored picture inset (top row, right)
    {"DS_2IN1", 385, 130, 344},  // 5: live picture inset (bottom row, right)
}};

}  // namespace

CDSDlg::CDSDlg(QWidget* parent, int language) : QDialog(parent) {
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
        NameButton(button, GetLangText(language, spec.name));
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
