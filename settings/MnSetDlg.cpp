/*
 * Draws the settings page from a SettingsModel and passes left clicks to it. The model marks
 * options and may return an action. That action is posted back to the page as WM_SETTING_ACTION,
 * so the language list or the dual-screen chooser runs from customEvent rather than inside the
 * mouse handler. busy_ is set when an action is posted or the not-saved warning is queued, and
 * cleared once either finishes. Return writes the model into the record, calls save_ and posts a
 * request to the parent for the home page.
 */
#include "settings/MnSetDlg.h"

#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "settings/DSDlg.h"
#include "settings/LangText.h"
#include "settings/LgSelDlg.h"
#include "ui/ButtonName.h"
#include "ui/DrawingHelpers.h"
#include "ui/MyButton.h"
#include "ui/Pages.h"
#include "ui/WindowMessage.h"

namespace {

constexpr std::uint32_t kMarkedFill = 0xFF8FC31F;  // green, also the titles' colour
constexpr std::uint32_t kUnmarkedFill = 0xFFDBDBDB;
constexpr int kTextPoints = 16;
constexpr int kCornerRadius = 8;
constexpr int kReturnSize = 80;
constexpr int kReturnName = 331;

}  // namespace

CMnSetDlg::CMnSetDlg(Profile& profile, SaveProfile save, QWidget* parent)
    : QWidget(parent), profile_(profile), save_(std::move(save)), return_(new CMyButton(this)) {
    // paintEvent fills the whole rect white before drawing, so Qt need not clear the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without its picture Return keeps its place as a plain button, never a
    // 0 x 0 one that would leave no way off the page.
    const QString picture = QStringLiteral("USR_RETURN.png");
    if (!LoadPicture(InterfacePicturePath(picture)).isNull()) {
        return_->SetImages(picture, picture);
        return_->SizeToImage();
    } else {
        return_->resize(kReturnSize, kReturnSize);
    }
    connect(return_, &CMyButton::clicked, this, &CMnSetDlg::OnReturn);
}

void CMnSetDlg::LoadFromProfile() {
    model_.LoadFromProfile(profile_);
    NameReturn();
    update();
}

void CMnSetDlg::NameReturn() {
    NameButton(return_, GetLangText(model_.Language(), kReturnName));
}

void CMnSetDlg::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Layout must run before the button moves, because ReturnButtonPos reads the position that
    // Layout stores.
    model_.Layout(size());
    return_->move(model_.ReturnButtonPos());
    update();
}

void CMnSetDlg::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFont font = MakeFont(kFontFamily, kTextPoints);
    // Only the first count options of each group are drawn: a marked one as a green plate, any
    // other as a grey one.
    for (const SettingGroup& group : model_.GetGroups()) {
        DrawTextInRect(painter, group.title, font, QRectF(group.titleRect), TextAlign::Centre,
                       TextAlign::Centre, ColorFromArgb(kMarkedFill));
        for (int k = 0; k < group.count; ++k) {
            const SettingOption& option = group.options[static_cast<std::size_t>(k)];
            const QRect& r = option.rect;
            QPainterPath plate;
            AddRoundRect(plate, r.x(), r.y(), r.width(), r.height(), kCornerRadius, kCornerRadius);
            painter.fillPath(plate, ColorFromArgb(option.marked ? kMarkedFill : kUnmarkedFill));
            DrawTextInRect(painter, option.text, font, QRectF(r), TextAlign::Centre,
                           TextAlign::Centre, Qt::black);
        }
    }
}

void CMnSetDlg::mousePressEvent(QMouseEvent* event) {
    OnClick(event);
}

void CMnSetDlg::mouseDoubleClickEvent(QMouseEvent* event) {
    OnClick(event);
}

void CMnSetDlg::OnClick(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    // The model is asked even while busy_ is set, so marks still change; only the action request
    // is held back.
    const std::optional<OptionAction> action = model_.Click(event->position().toPoint());
    update();
    // The second click of a double click marks again but asks for nothing.
    if (action && !busy_) {
        busy_ = true;
        PostWindowMessage(this, WM_SETTING_ACTION, action->group, action->option);
    }
}

void CMnSetDlg::customEvent(QEvent* event) {
    const WindowMessage* message = WindowMessage::Of(event);
    if (message == nullptr) {
        QWidget::customEvent(event);
        return;
    }
    // busy_ is cleared only after RunAction returns, since exec runs a nested event loop in which
    // further clicks can arrive.
    if (message->message() == WM_SETTING_ACTION) {
        RunAction(static_cast<int>(message->wParam()), static_cast<int>(message->lParam()));
        busy_ = false;
        update();
    }
}

void CMnSetDlg::RunAction(int group, int option) {
    // The result counts as a choice only when the list is accepted with a row; otherwise
    // LanguageChosen gets nullopt and keeps the language. Return is renamed either way.
    if (group == GroupLanguage) {
        CLgSelDlg list(model_.Language(), this);
        const bool ok = list.exec() == QDialog::Accepted && list.Selection() >= 0;
        model_.LanguageChosen(ok ? std::optional(list.Selection()) : std::nullopt);
        NameReturn();
    } else if (group == GroupDual && option == 0) {
        CDSDlg chooser(this, model_.Language());
        chooser.SetLayout(model_.LayoutNumber());
        const bool ok = chooser.exec() == QDialog::Accepted;
        model_.LayoutChosen(ok ? std::optional(chooser.LayoutNumber()) : std::nullopt);
    } else if (group == GroupDual) {
        model_.LayoutChosen(0);  // "Off"
    }
}

// Ignored while an action or the warning is pending, so the page is not left while a dialog is
// still open.
void CMnSetDlg::OnReturn() {
    if (busy_) {
        return;
    }
    // save_ writes the record's Profile section; the page itself touches no file.
    model_.SaveToProfile(profile_);
    if (save_()) {
        PostWindowMessage(parentWidget(), WM_SHOW_PAGE, 0, PageHome);
        return;
    }
    // The record keeps the new values for the rest of the run; the file, written
    // atomically, is as it was. The warning runs outside the button's handler.
    busy_ = true;
    QMetaObject::invokeMethod(this, &CMnSetDlg::WarnNotSaved, Qt::QueuedConnection);
}

// Runs queued from OnReturn, so the home page is requested only after the warning box has closed.
void CMnSetDlg::WarnNotSaved() {
    QMessageBox::warning(this, QStringLiteral("ORVEX"),
                         QStringLiteral("The settings could not be saved to syscfg.ini."));
    busy_ = false;
    PostWindowMessage(parentWidget(), WM_SHOW_PAGE, 0, PageHome);
}
