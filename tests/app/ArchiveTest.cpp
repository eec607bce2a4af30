// The main window's archive link: settings that switch it on or leave it off,
// new files queued on disk without waiting for the network, files without a
// patient, the start-up's reconciliation, "Send again", and the worklist list.

#include "app/Archive.h"

#include <gtest/gtest.h>

#include <QListWidget>
#include <atomic>
#include <filesystem>

#include "app/WorklistDlg.h"
#include "dicom/SendQueue.h"
#include "tests/common/NetworkCamera.h"
#include "tests/common/TempProgramFolder.h"
#include "tests/common/WaitFor.h"

namespace {

class ArchiveTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::filesystem::create_directory(program_ / "patientdata/Ann");
        picture_ = (program_ / "patientdata/Ann/VX20240305101112.jpg").string();
        program_.Write("patientdata/Ann/VX20240305101112.jpg", "jpeg");
    }
    void Settings(const std::string& pacs) { program_.Write("syscfg.ini", "[Pacs]\n" + pacs); }
    SendMark MarkOf(Archive& archive) { return MarkOf(archive, picture_); }
    SendMark MarkOf(Archive& archive, const std::string& file) {
        return archive.Link().status(file).mark;
    }

    TempProgramFolder program_;
    std::string picture_;
    const std::string unreachable_ =
        "Host=127.0.0.1\nPort=" + std::to_string(FreeLocalPort()) + "\nCalledAet=ARCHIVE\n";
};

TEST_F(ArchiveTest, OffUnlessEnabledWithUsableSettings) {
    for (const std::string& pacs :
         {std::string(""), "Enabled=0\n" + unreachable_,
          std::string("Enabled=1\nHost=127.0.0.1\nPort=104\nCalledAet=A\\B\n")}) {
        Settings(pacs);
        Archive archive([] {});
        EXPECT_FALSE(archive.On()) << pacs;
        EXPECT_FALSE(archive.Link()) << pacs;
        archive.MediaSaved(picture_);
    }
    EXPECT_FALSE(std::filesystem::exists(SendQueue::DefaultFolder()));
}

TEST_F(ArchiveTest, NewFilesWaitWhileTheArchiveIsAway) {
    Settings("Enabled=1\nAutoSend=1\n" + unreachable_);
    Archive archive([] {});
    ASSERT_TRUE(archive.On());
    archive.MediaSaved(picture_);
    EXPECT_TRUE(WaitFor([&] { return MarkOf(archive) == SendMark::Waiting; }));
}

// The job is on disk when MediaSaved returns, though the archive cannot be
// reached: the live view reports "saved" only after it.
TEST_F(ArchiveTest, NewFilesAreQueuedOnDiskBeforeMediaSavedReturns) {
    Settings("Enabled=1\nAutoSend=1\n" + unreachable_);
    Archive archive([] {});
    EXPECT_EQ(archive.MediaSaved(picture_), "");
    const auto job = SendQueue(SendQueue::DefaultFolder()).JobOf(picture_);
    ASSERT_TRUE(job);
    EXPECT_EQ(job->state, SendState::Waiting);
    // A job that cannot be written is reported to the caller.
    const std::string gone = (program_ / "patientdata/Ann/VX20240305101113.jpg").string();
    EXPECT_EQ(archive.MediaSaved(gone), "the file is missing");
}

// The default patient's files are never sent: not by AutoSend, not by "Send
// again" (which says why), and the browser marks them "no patient".
TEST_F(ArchiveTest, FilesWithoutAPatientAreNeverSent) {
    Settings("Enabled=1\nAutoSend=1\n" + unreachable_);
    std::filesystem::create_directory(program_ / "patientdata/default");
    program_.Write("patientdata/default/VX20240305101112.jpg", "jpeg");
    const std::string unassigned = (program_ / "patientdata/default/VX20240305101112.jpg").string();
    Archive archive([] {});
    EXPECT_EQ(archive.MediaSaved(unassigned), "");
    EXPECT_EQ(archive.Link().status(unassigned).mark, SendMark::NoPatient);
    EXPECT_NE(archive.Link().sendAgain(unassigned).find("no patient"), std::string::npos);
    EXPECT_FALSE(SendQueue(SendQueue::DefaultFolder()).JobOf(unassigned));
    EXPECT_EQ(std::string(SendMarkText(SendMark::NoPatient)), "no patient");
}

// At start with AutoSend on, a file that a crash left without a job (or one
// copied in while the program was closed) is queued when it is newer than
// the moment AutoSend was first on; the first start queues nothing old.
TEST_F(ArchiveTest, StartQueuesFilesWithoutAJobSinceAutoSendWasOn) {
    Settings("Enabled=1\nAutoSend=1\n" + unreachable_);
    {
        Archive first([] {});
        ASSERT_TRUE(WaitFor(
            [&] { return std::filesystem::exists(program_ / "pacsqueue/autosend-since"); }));
    }
    EXPECT_FALSE(SendQueue(SendQueue::DefaultFolder()).JobOf(picture_)) << "older than AutoSend";
    const std::string copied = (program_ / "patientdata/Ann/VX20240305101200.jpg").string();
    program_.Write("patientdata/Ann/VX20240305101200.jpg", "jpeg");
    Archive second([] {});
    EXPECT_TRUE(WaitFor([&] { return MarkOf(second, copied) == SendMark::Waiting; }));
    EXPECT_EQ(MarkOf(second, picture_), SendMark::None);
}

TEST_F(ArchiveTest, SendAgainQueuesAlsoWithoutAutoSend) {
    Settings("Enabled=1\nAutoSend=0\n" + unreachable_);
    Archive archive([] {});
    archive.MediaSaved(picture_);
    EXPECT_EQ(MarkOf(archive), SendMark::None);
    EXPECT_EQ(archive.Link().sendAgain(picture_), "");
    EXPECT_TRUE(WaitFor([&] { return MarkOf(archive) == SendMark::Waiting; }));
}

TEST_F(ArchiveTest, WorklistAnswerOfAnArchiveThatIsAway) {
    Settings("Enabled=1\n" + unreachable_);
    Archive archive([] {});
    std::atomic<bool> done{false};
    archive.StartWorklistQuery([&] { done = true; });
    ASSERT_TRUE(WaitFor([&] { return done.load(); }, std::chrono::seconds(15)));
    const Archive::WorklistAnswer answer = archive.TakeWorklistAnswer();
    EXPECT_FALSE(answer.ok);
    EXPECT_NE(answer.error.find("cannot be reached"), std::string::npos) << answer.error;

    WorklistDlg dialog;
    dialog.ShowAnswer(answer);
    EXPECT_EQ(dialog.List()->count(), 0);
    EXPECT_EQ(dialog.Chosen(), nullptr);
}

TEST(WorklistDlgTest, ListsTheEntriesAndGivesTheChosenOne) {
    WorklistEntry jane{
        {"Doe^Jane", "P-17", "19800102", "F"}, "1.2.3", "A1", "Ear examination", "093000"};
    WorklistEntry bare{{"../x", "ID-X", "", ""}, "", "", "", ""};
    EXPECT_EQ(WorklistRowText(jane),
              QStringLiteral("Doe Jane   P-17   1980-01-02   09:30   Ear examination"));
    EXPECT_EQ(WorklistRowText(bare), QStringLiteral("../x   ID-X"));
    WorklistDlg dialog;
    dialog.ShowAnswer({true, "", {jane, bare}});
    ASSERT_EQ(dialog.List()->count(), 2);
    dialog.List()->setCurrentRow(1);
    ASSERT_NE(dialog.Chosen(), nullptr);
    EXPECT_EQ(dialog.Chosen()->patient.id, "ID-X");
}

}  // namespace
