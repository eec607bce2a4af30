/*
 * Builds the drawing panel's eight buttons, the pen picker and a hidden text-style widget, and
 * turns clicks, shortcuts and pen picks into calls on the CDrawingMode. That mode is held through
 * a QPointer, so commands do nothing once it is gone. Commands end an open text box first, so its
 * text is added before the tool, zoom or strokes change. EnterPage and LeavePage frame a visit:
 * the first prepares the annotation and syncs the lens button, and the second offers to save
 * before the strokes are cleared. Saves and page changes are posted as window messages to the
 * browser and the parent.
 */
#include "drawing/MnDrawDlg.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPainter>
#include <QShortcut>
#include <functional>

#include "drawing/DrawPanelLayout.h"
#include "drawing/DrawWnd.h"
#include "drawing/PenPicker.h"
#include "ui/MyButton.h"
#include "ui/Pages.h"
#include "ui/WindowMessage.h"

namespace {

// The pictures of the buttons, by identifier from IdPen; the text button has none.
const char* const kButtonPictures[] = {"DR_PEN",  "DR_SV",  "DR_OBS", "DR_UD",
                                       "CT_ZOUT", "CT_ZIN", "PB_RT",  nullptr};
constexpr int kLeftStrip = 2;  // left to the default background

}  // namespace

CMnDrawDlg::CMnDrawDlg(CDrawingMode* drawing, QObject* browser, QWidget* parent)
    : QWidget(parent), drawing_(drawing), browser_(browser) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The commands follow the order of kButtonPictures and of ButtonId from IdPen, so commands[i]
    // belongs to buttons_[i]: 0 pen, 1 save, 2 lens, and so on up to 7 text.
    const std::array<std::function<void()>, 8> commands = {
        [this] { OnPen(); },    [this] { OnSave(); },    [this] { OnLens(); },
        [this] { OnUndo(); },   [this] { OnZoomOut(); }, [this] { OnZoomIn(); },
        [this] { OnReturn(); }, [this] { OnText(); }};
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        auto* button = new CMyButton(this);
        // The text button has no picture, so SetImages is skipped for it.
        if (kButtonPictures[i] != nullptr) {
            const QString name = QString::fromLatin1(kButtonPictures[i]);
            button->SetImages(name + QStringLiteral("_N.png"), name + QStringLiteral("_F.png"));
        }
        button->SetBackColor(0xFF000000);
        // The buttons never take keyboard focus, so clicking them leaves the keys where they were.
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QAbstractButton::clicked, this, commands[i]);
        buttons_[i] = button;
    }
    // The text button is hidden; the text tool is reached through the T shortcut.
    Button(IdText)->hide();
    picker_ = new CDrawWnd(this);
    textStylePicker_ = new QWidget(this);
    textStylePicker_->hide();

    // Keys while the page is shown: Ctrl+Z takes a stroke back, T picks the
    // text tool (an open text box keeps both for its own editing).
    connect(new QShortcut(QKeySequence::Undo, this), &QShortcut::activated, this,
            &CMnDrawDlg::OnUndo);
    connect(new QShortcut(QKeySequence(Qt::Key_T), this), &QShortcut::activated, this,
            &CMnDrawDlg::OnText);
    LayOut();
}

CMyButton* CMnDrawDlg::Button(int id) const {
    // Identifiers map to slots by subtracting IdPen: IdLens 1016 gives slot 2. Anything outside
    // 1014 to 1021 gives nullptr.
    const int index = id - IdPen;
    return index >= 0 && index < static_cast<int>(buttons_.size())
               ? buttons_[static_cast<std::size_t>(index)]
               : nullptr;
}

void CMnDrawDlg::EnterPage() {
    if (!drawing_) {
        return;
    }
    drawing_->PrepareAnnotation();
    // Tools are kept from visit to visit, so the lens button is set from the tool the drawing mode
    // still has.
    Button(IdLens)->SetHeld(drawing_->GetTool() == CDrawingMode::ToolLens ? 1 : 0);
}

bool CMnDrawDlg::LeavePage() {
    if (!drawing_) {
        return true;
    }
    // The open text box is ended first, so its text counts among the unsaved changes.
    drawing_->EndTextBox();
    if (drawing_->HasUnsavedChanges()) {
        QMessageBox question(QMessageBox::Question, QCoreApplication::applicationName(),
                             QStringLiteral("Save the drawing?"),
                             QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, this);
        question.setDefaultButton(QMessageBox::Yes);
        question.setEscapeButton(QMessageBox::Cancel);
        const int answer = question.exec();
        // The page stays on Cancel, or on Yes when OnSave returns 0. No falls through and the
        // strokes are dropped.
        if (answer == QMessageBox::Cancel || (answer == QMessageBox::Yes && OnSave() == 0)) {
            return false;
        }
    }
    drawing_->ClearStrokes();
    return true;
}

void CMnDrawDlg::ChooseTool(int tool) {
    drawing_->SetTool(tool);
    Button(IdLens)->SetHeld(tool == CDrawingMode::ToolLens ? 1 : 0);
}

void CMnDrawDlg::OnPen() {
    if (!drawing_) {
        return;
    }
    drawing_->EndTextBox();
    picker_->show();
    textStylePicker_->hide();
    ChooseTool(CDrawingMode::ToolPen);
}

void CMnDrawDlg::OnText() {
    if (!drawing_) {
        return;
    }
    drawing_->EndTextBox();
    ChooseTool(CDrawingMode::ToolText);
    if (parentWidget() != nullptr) {
        parentWidget()->setFocus();
    }
    QMessageBox::information(this, QCoreApplication::applicationName(),
                             QStringLiteral("[Enter Key] will finish!"));
}

void CMnDrawDlg::OnLens() {
    if (!drawing_) {
        return;
    }
    drawing_->EndTextBox();
    // The lens button toggles. Pressing it while the lens is chosen leaves no tool, and presses
    // then draw nothing until another tool is chosen.
    ChooseTool(drawing_->GetTool() == CDrawingMode::ToolLens ? CDrawingMode::ToolNone
                                                             : CDrawingMode::ToolLens);
}

void CMnDrawDlg::OnUndo() {
    if (!drawing_) {
        return;
    }
    drawing_->EndTextBox();
    drawing_->UndoStroke();
}

void CMnDrawDlg::OnZoomOut() {
    if (drawing_) {
        drawing_->EndTextBox();
        drawing_->SetZoom(false);
    }
}

void CMnDrawDlg::OnZoomIn() {
    if (drawing_) {
        drawing_->EndTextBox();
        drawing_->SetZoom(true);
    }
}

int CMnDrawDlg::OnSave() {
    if (!drawing_) {
        return 0;
    }
    std::string reason;
    // Only Saved returns 1; Failed shows a message and returns 0, and Nothing returns 0 silently.
    switch (drawing_->SaveAnnotated(&reason)) {
        case CDrawingMode::SaveOutcome::Saved:
            // A new or replaced marked copy is on disk, so the browser is told to refresh its
            // thumbnails.
            PostWindowMessage(browser_, WM_REFRESH_THUMB);
            return 1;
        case CDrawingMode::SaveOutcome::Failed:
            QMessageBox::warning(this, QCoreApplication::applicationName(),
                                 QStringLiteral("The drawing was not saved: %1.")
                                     .arg(QString::fromStdString(reason)));
            return 0;
        case CDrawingMode::SaveOutcome::Nothing:
            break;
    }
    return 0;
}

void CMnDrawDlg::OnReturn() {
    if (drawing_) {
        drawing_->EndTextBox();
        // The page change is posted to the parent rather than done here.
        PostWindowMessage(parentWidget(), WM_SHOW_PAGE, 0, PagePlayback);
    }
}

void CMnDrawDlg::OnPenPicked(int kind) {
    // Each pick reads the chosen value back from the picker and switches to its tool: an
    // eraser-size pick chooses the eraser, every other pick chooses the pen.
    switch (kind) {
        case PickColour:
            drawing_->SetPenColour(picker_->Colour());
            ChooseTool(CDrawingMode::ToolPen);
            break;
        case PickShape:
            drawing_->SetPenShape(picker_->Shape());
            ChooseTool(CDrawingMode::ToolPen);
            break;
        case PickEraserSize:
            drawing_->SetEraserSize(picker_->EraserSize());
            ChooseTool(CDrawingMode::ToolEraser);
            break;
        case PickPenSize:
            drawing_->SetPenSize(picker_->PenSize());
            ChooseTool(CDrawingMode::ToolPen);
            break;
        default:
            break;
    }
}

void CMnDrawDlg::customEvent(QEvent* event) {
    const WindowMessage* message = WindowMessage::Of(event);
    if (message == nullptr) {
        QWidget::customEvent(event);
        return;
    }
    // Of window messages only WM_PEN_PICKED is handled; its wParam is the PickKind.
    if (message->message() == WM_PEN_PICKED && drawing_) {
        drawing_->EndTextBox();
        OnPenPicked(static_cast<int>(message->wParam()));
    }
}

void CMnDrawDlg::LayOut() {
    const DrawPanelLayout layout = LayOutDrawPanel(size());
    Button(IdPen)->setGeometry(layout.pen);
    Button(IdText)->setGeometry(layout.text);
    Button(IdLens)->setGeometry(layout.lens);
    Button(IdUndo)->setGeometry(layout.undo);
    Button(IdZoomOut)->setGeometry(layout.zoomOut);
    Button(IdZoomIn)->setGeometry(layout.zoomIn);
    Button(IdSave)->setGeometry(layout.save);
    Button(IdReturn)->setGeometry(layout.back);
    // The picker and the hidden text-style widget share one rectangle.
    picker_->setGeometry(layout.picker);
    textStylePicker_->setGeometry(layout.picker);
}

void CMnDrawDlg::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayOut();
}

void CMnDrawDlg::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // WA_OpaquePaintEvent is set, so the whole panel is painted here: the left strip in the
    // palette's window colour, the rest black.
    painter.fillRect(QRect(0, 0, kLeftStrip, height()), palette().window());
    painter.fillRect(rect().adjusted(kLeftStrip, 0, 0, 0), Qt::black);
}
