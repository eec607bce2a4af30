// The main window's archive link: settings that switch it on or leave it off,
// new files handed over without waiting, "Send again", and the worklist list.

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
    SendMark MarkOf(Archive& archive) { return archive.Link().status(picture_).mark; }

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

TEST_F(ArchiveTest, SendAgainQueuesAlsoWithoutAutoSend) {
    Settings("Enabled=1\nAutoSend=0\n" + unreachable_);
    Archive archive([] {});
    archive.MediaSaved(picture_);
    archive.Link().sendAgain(picture_);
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
