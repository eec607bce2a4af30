// The device and format choice: the maker's-camera rules, the list of every
// format, reading a row back, and the dialog's run without and with the user.

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

#include "capture/UVCCapture.h"
#include "capture/UVCSrcSelDlg.h"
#include "capture/VirtualBackend.h"
#include "ui/MyListCtrl.h"

namespace {

// A maker's camera (vidPid 3822058F) with two MJPG modes; VideoMode 0 is expected to pick 1280x960
// and VideoMode 1 to pick 640x480.
VirtualCameraSpec MakerA() {
    return {"Otoscope A", "3822058F", {{kFormatMjpg, 1280, 960, 30}, {kFormatMjpg, 640, 480, 30}}};
}
// The second maker's camera (vidPid 636B0C45); each case passes its own format list, so the size
// rules can be tested one at a time.
VirtualCameraSpec MakerB(std::vector<StreamFormat> formats) {
    return {"Endoscope B", "636B0C45", std::move(formats)};
}
// No vidPid and no MJPG mode, so it never qualifies as a maker's camera; it is only chosen through
// the user's answer.
VirtualCameraSpec Other() {
    return {"Other Cam", "", {{kFormatYuy2, 640, 480, 30}, {kFormatRgb24, 320, 240, 15}}};
}

// Unlike the fixtures in the other capture tests, this keeps no pointer to the backend, because
// these tests never change camera state after building it.
std::unique_ptr<CUVCCapture> CaptureOf(std::vector<VirtualCameraSpec> cams) {
    return std::make_unique<CUVCCapture>(std::make_unique<VirtualBackend>(std::move(cams)));
}

TEST(UVCDeviceChoice, MakerCamerasAreChosenByTheirRules) {
    // 960x960 comes first in the list, yet the expected choice is 1280x720, so for camera B the
    // preference between sizes decides, not list order.
    const std::vector<StreamFormat> bWide = {{kFormatMjpg, 960, 960, 30},
                                             {kFormatMjpg, 1280, 720, 30}};
    // With VideoMode 1, 400x400 is expected even though it is listed last.
    const std::vector<StreamFormat> bAll = {
        {kFormatMjpg, 960, 720, 30}, {kFormatMjpg, 1280, 720, 30}, {kFormatMjpg, 400, 400, 30}};
    // The YUY2 400x400 mode is skipped and MJPG 960x720 is taken at VideoMode 0, so only MJPG
    // modes are weighed.
    const std::vector<StreamFormat> bLast = {{kFormatYuy2, 400, 400, 30},
                                             {kFormatMjpg, 960, 720, 30}};
    // 640x480 MJPG is acceptable for camera A but not for camera B, so this camera yields no
    // choice at all.
    const std::vector<StreamFormat> bNone = {{kFormatYuy2, 400, 400, 30},
                                             {kFormatMjpg, 640, 480, 30}};
    const struct {
        const char* what;
        std::vector<VirtualCameraSpec> cams;
        int videoMode;
        bool found;
        int index, width, height;
    } cases[] = {
        {"A, VideoMode 0", {MakerA()}, 0, true, 0, 1280, 960},
        {"A, VideoMode 1", {MakerA()}, 1, true, 0, 640, 480},
        {"B: 1280x720 before 960x960", {MakerB(bWide)}, 0, true, 0, 1280, 720},
        {"B: 400x400 first of all", {MakerB(bAll)}, 1, true, 0, 400, 400},
        {"B: only MJPG counts", {MakerB(bLast)}, 0, true, 0, 960, 720},
        {"B offering none of the sizes", {MakerB(bNone)}, 0, false, -1, 0, 0},
        {"both, B later wins", {MakerA(), MakerB(bWide)}, 0, true, 1, 1280, 720},
        {"both, A later wins", {MakerB(bWide), MakerA()}, 1, true, 1, 640, 480},
        {"another camera only", {Other()}, 0, false, -1, 0, 0},
        {"no camera", {}, 0, false, -1, 0, 0},
    };
    // A fresh capture for each case, so slots and enumeration from one case cannot leak into the
    // next.
    for (const auto& c : cases) {
        auto capture = CaptureOf(c.cams);
        UVCScanResult r = ScanCameras(*capture, c.videoMode);
        EXPECT_EQ(r.found, c.found) << c.what;
        EXPECT_EQ(r.choice.index, c.index) << c.what;
        EXPECT_EQ(r.choice.width, c.width) << c.what;
        EXPECT_EQ(r.choice.height, c.height) << c.what;
        // Format, rate and name are only meaningful when a camera was found; otherwise the choice
        // keeps its defaults of index -1 and zero size.
        if (c.found) {
            EXPECT_EQ(r.choice.format, kFormatMjpg) << c.what;
            EXPECT_EQ(r.choice.frameRate, 30) << c.what;
            EXPECT_EQ(r.choice.name, c.cams[c.index].name) << c.what;
        }
        // ScanCameras has to release every slot it opened while probing formats, whatever the
        // outcome, so each of the kMaxDevices slots must end with no device.
        for (int i = 0; i < CUVCCapture::kMaxDevices; ++i) {
            EXPECT_EQ(capture->Slot(i)->device, nullptr) << c.what << ": slots left released";
        }
    }
}

// The camera chosen last time is found again by its serial number, also on
// another port (a virtual camera's port is its place in the list), and only
// in a format it still offers; a maker's camera still comes first.
TEST(UVCDeviceChoice, TheRememberedCameraIsChosenByItsSerialNumber) {
    // The remembered mode; the YUY2 mode beside it in each camera keeps the choice from being just
    // the only mode on offer.
    const StreamFormat mjpg = {kFormatMjpg, 1280, 720, 30};
    // The fourth field is the camera's serial number; the name and vidPid stay the same, so only
    // serial and list position separate the cases.
    auto withSerial = [&](std::string serial) {
        return VirtualCameraSpec{
            "Scope", "1234ABCD", {{kFormatYuy2, 640, 480, 30}, mjpg}, std::move(serial)};
    };
    // Remembered on port virtual-0; the cameras below put it elsewhere.
    const DeviceInfo known = {"Scope", "1234ABCD", "", "SN-7", "virtual-0"};
    // Same port and vidPid as the camera in the "remembered without serial" case, which is still
    // expected to yield no choice: a port match alone does not bring the camera back here.
    const DeviceInfo knownWithoutSerial = {"Scope", "1234ABCD", "", "", "virtual-0"};
    const struct {
        const char* what;
        std::vector<VirtualCameraSpec> cams;
        RememberedCamera remembered;
        int index;  // -1: nothing chosen, the user is asked
    } cases[] = {
        {"same serial, another port", {Other(), withSerial("SN-7")}, {known, mjpg}, 1},
        {"same serial, same port", {withSerial("SN-7")}, {known, mjpg}, 0},
        {"another serial", {withSerial("SN-8")}, {known, mjpg}, -1},
        {"camera without serial", {withSerial("")}, {known, mjpg}, -1},
        {"nothing remembered", {withSerial("SN-7")}, {}, -1},
        {"remembered without serial", {withSerial("")}, {knownWithoutSerial, mjpg}, -1},
        {"format no longer offered",
         {withSerial("SN-7")},
         {known, {kFormatMjpg, 1920, 1080, 30}},
         -1},
        {"a maker's camera comes first", {withSerial("SN-7"), MakerA()}, {known, mjpg}, 1},
    };
    // VideoMode 0 is passed in every case, so only the remembered camera and the maker's rules can
    // cause a choice.
    for (const auto& c : cases) {
        auto capture = CaptureOf(c.cams);
        const UVCScanResult r = ScanCameras(*capture, 0, c.remembered);
        EXPECT_EQ(r.found, c.index >= 0) << c.what;
        EXPECT_EQ(r.choice.index, c.index) << c.what;
        // In the maker's case the choice is MakerA, whose format follows the maker's rules, so the
        // remembered format is only checked when the Scope camera itself is chosen.
        if (r.found && c.cams[c.index].vidPid == "1234ABCD") {
            EXPECT_EQ(r.choice.name, "Scope") << c.what;
            EXPECT_EQ((StreamFormat{r.choice.format, r.choice.width, r.choice.height,
                                    r.choice.frameRate}),
                      mjpg)
                << c.what;
        }
    }
}

TEST(UVCDeviceChoice, ListsEveryFormatOfEveryCamera) {
    auto capture = CaptureOf(
        {Other(), MakerA(), {"Odd", "", {{kFormatRgb32, 8, 8, 5}, {kFormatNone, 8, 8, 5}}}});
    // Every camera's formats are listed as rows, whether or not a maker's camera was found.
    UVCScanResult r = ScanCameras(*capture, 0);
    // Five rows, not six: Odd's kFormatNone mode is dropped. The index column is the camera's
    // position in the list, and YUY2 is shown as "YUV422".
    ASSERT_EQ(r.rows.size(), 5u);
    const std::vector<std::string> want[] = {
        {"Other Cam", "0", "YUV422", "640", "480", "30"},
        {"Other Cam", "0", "RGB24", "320", "240", "15"},
        {"Otoscope A", "1", "MJPG", "1280", "960", "30"},
        {"Otoscope A", "1", "MJPG", "640", "480", "30"},
        {"Odd", "2", "RGB32", "8", "8", "5"},
    };
    for (std::size_t i = 0; i < r.rows.size(); ++i) {
        const UVCListRow& row = r.rows[i];
        EXPECT_EQ((std::vector<std::string>{row.name, row.index, row.format, row.width, row.height,
                                            row.frameRate}),
                  want[i]);
    }
}

TEST(UVCDeviceChoice, RowsReadBack) {
    const struct {
        const char* text;
        int value;
    } numbers[] = {{"", 0},
                   {"0", 0},
                   {"1280", 1280},
                   {"-5", -5},
                   {"-", 0},
                   {"12a", -1},
                   {" 1", -1},
                   {"+1", -1},
                   {"1.5", -1},
                   {"--1", -1},
                   {"99999999999", 2147483647}};
    // Empty text and a lone "-" read as 0. Any other malformed text, including a leading space,
    // "+" or a decimal point, reads as -1. Too large a value is clamped to 2147483647.
    for (const auto& n : numbers) {
        EXPECT_EQ(ParseListNumber(n.text), n.value) << '"' << n.text << '"';
    }
    UVCChoice c = ChoiceFromRow({"Cam", "1", "MJPG", "1280", "720", "30"});
    EXPECT_EQ(c.index, 1);
    EXPECT_EQ(c.name, "Cam");
    EXPECT_EQ(c.format, kFormatMjpg);
    EXPECT_EQ(c.width, 1280);
    EXPECT_EQ(c.height, 720);
    EXPECT_EQ(c.frameRate, 30);
    // Name matching is exact and case-sensitive: "mjpg" and unknown names such as "H264" map to
    // code 0, just like "Unknown".
    for (auto [name, code] : {std::pair{"YUV422", 3},
                              {"RGB24", 1},
                              {"RGB32", 2},
                              {"Unknown", 0},
                              {"mjpg", 0},
                              {"H264", 0}}) {
        EXPECT_EQ(ChoiceFromRow({"", "0", name, "1", "1", "1"}).format, code) << name;
    }
    // An index cell that does not parse gives index -1, so a damaged row can never select camera
    // 0.
    EXPECT_EQ(ChoiceFromRow({"", "x1", "MJPG", "64O", "480", "30"}).index, -1);
}

// The dialog with its two questions answered by the test.
class ScriptedDlg : public CUVCSrcSelDlg {
  public:
    using CUVCSrcSelDlg::CUVCSrcSelDlg;
    // The answer AskOpenOtherDevice returns in place of asking the user.
    bool answerYes = false;
    // How many times the dialog asked whether to open a camera that is not a maker's; the tests
    // expect 0 or 1.
    int asked = 0;
    int reminded = 0;
    bool everShown = false;

  protected:
    // Replaces the real question with a counted, scripted answer, so exec() never blocks waiting
    // on a message box.
    bool AskOpenOtherDevice() override {
        ++asked;
        return answerYes;
    }
    void ShowSelectReminder() override { ++reminded; }
    // Records whether the dialog was ever put on screen; the automatic outcomes must close it
    // without showing it.
    void showEvent(QShowEvent* e) override {
        everShown = true;
        CUVCSrcSelDlg::showEvent(e);
    }
};

// Finds a button by its exact visible text and returns nullptr if none matches.
QPushButton* Button(QWidget& dlg, const QString& text) {
    for (QPushButton* b : dlg.findChildren<QPushButton*>()) {
        if (b->text() == text) {
            return b;
        }
    }
    return nullptr;
}

TEST(UVCSrcSelDlg, MakerCameraClosesWithOkWithoutShowing) {
    auto capture = CaptureOf({Other(), MakerA()});
    ScriptedDlg dlg(capture.get(), 0);
    // MakerA sits at position 1 behind Other, and at VideoMode 0 its 1280x960 mode is chosen with
    // no question and no window.
    EXPECT_EQ(dlg.exec(), QDialog::Accepted);
    EXPECT_FALSE(dlg.everShown);
    EXPECT_EQ(dlg.asked, 0);
    EXPECT_EQ(dlg.Choice().index, 1);
    EXPECT_EQ(dlg.Choice().width, 1280);
}

TEST(UVCSrcSelDlg, OtherCameraAsksAndNoCancels) {
    auto capture = CaptureOf({Other()});
    ScriptedDlg dlg(capture.get(), 0);
    // A "no" answer rejects the dialog straight away, without showing the list.
    EXPECT_EQ(dlg.exec(), QDialog::Rejected);
    EXPECT_EQ(dlg.asked, 1);
    EXPECT_FALSE(dlg.everShown);
    // A camera did exist, so the caller can tell a refusal apart from having no camera at all.
    EXPECT_FALSE(dlg.NothingToChoose());
}

TEST(UVCSrcSelDlg, UserPicksARowAfterTheReminder) {
    auto capture = CaptureOf({Other(), {"Second", "", {{kFormatMjpg, 1280, 720, 30}}}});
    ScriptedDlg dlg(capture.get(), 0);
    dlg.answerYes = true;
    // A zero-delay timer only fires once exec() has started its event loop, by which time the
    // dialog has been shown after the "yes" answer.
    QTimer::singleShot(0, &dlg, [&] {
        EXPECT_TRUE(dlg.isVisible());
        // Two rows from Other plus one from Second.
        EXPECT_EQ(dlg.List()->GetItemCount(), 3);
        // Every column, frame rate included, shows without scrolling sideways.
        const CMyListCtrl& list = *dlg.List();
        // (Even with enough rows for a vertical scroll bar.)
        EXPECT_LE(
            list.horizontalHeader()->length(),
            list.width() - 2 * list.frameWidth() - list.verticalScrollBar()->sizeHint().width());
        EXPECT_FALSE(list.horizontalScrollBar()->isVisible());
        // The OK button must lie fully inside the dialog's width.
        EXPECT_LE(Button(dlg, "OK")->geometry().right(), dlg.width());
        Button(dlg, "OK")->click();  // nothing selected: reminder, stays open
        EXPECT_EQ(dlg.reminded, 1);
        EXPECT_TRUE(dlg.isVisible());
        // Escape is sent straight to the dialog; it must not close it, so leaving the dialog needs
        // OK with a row selected.
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&dlg, &escape);  // Escape does not close it
        EXPECT_TRUE(dlg.isVisible());
        // Row 2 is Second's only mode, which is why the expected index is 1, Second's position in
        // the camera list.
        dlg.List()->SelectItem(2);
        Button(dlg, "OK")->click();
    });
    ASSERT_EQ(dlg.exec(), QDialog::Accepted);
    EXPECT_EQ(dlg.Choice().index, 1);
    EXPECT_EQ(dlg.Choice().name, "Second");
    EXPECT_EQ(dlg.Choice().format, kFormatMjpg);
    EXPECT_EQ(dlg.Choice().width, 1280);
    EXPECT_EQ(dlg.Choice().height, 720);
    EXPECT_EQ(dlg.Choice().frameRate, 30);
}

// With no camera there is nothing to choose: the dialog ends with Cancel at
// once, neither shown nor asking; the caller says there is no camera.
TEST(UVCSrcSelDlg, NoCameraEndsWithoutAskingOrShowing) {
    auto capture = CaptureOf({});
    ScriptedDlg dlg(capture.get(), 0);
    // Answering yes shows that the rejection comes from the empty camera list, not from the user's
    // answer.
    dlg.answerYes = true;
    EXPECT_EQ(dlg.exec(), QDialog::Rejected);
    EXPECT_EQ(dlg.asked, 0);
    EXPECT_FALSE(dlg.everShown);
    // This is the flag that lets the caller report that there is no camera.
    EXPECT_TRUE(dlg.NothingToChoose());
}

}  // namespace
