// The send queue's job files: what is queued once, what again, what survives
// a restart, and what is never queued.

#include "dicom/SendQueue.h"

#include <gtest/gtest.h>
#include <utime.h>

#include <filesystem>

#include "dicom/PatientIdentity.h"
#include "store/MediaPaths.h"
#include "tests/common/TempProgramFolder.h"

namespace {

class SendQueueTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::filesystem::create_directory(program_ / "patientdata/Ann");
        picture_ = (program_ / "patientdata/Ann/VX20240305101112.jpg").string();
        program_.Write("patientdata/Ann/VX20240305101112.jpg", "jpeg");
    }
    SendJob Job() const { return *queue_.JobOf(picture_); }

    TempProgramFolder program_;
    SendQueue queue_{SendQueue::DefaultFolder()};
    std::string picture_;
    std::string error_;
};

TEST_F(SendQueueTest, QueuedOnceUntilSentAndSurvivesARestart) {
    ASSERT_TRUE(queue_.Enqueue(picture_, "Ann", &error_)) << error_;
    const SendJob first = Job();
    EXPECT_EQ(first.state, SendState::Waiting);
    ASSERT_TRUE(queue_.Enqueue(picture_, "Ann", &error_));
    EXPECT_EQ(Job().sopInstanceUid, first.sopInstanceUid);
    EXPECT_EQ(queue_.Waiting().size(), 1u);

    // A new queue object (a restart) finds the job as it was.
    SendQueue restarted(SendQueue::DefaultFolder());
    ASSERT_EQ(restarted.Waiting().size(), 1u);
    EXPECT_EQ(restarted.Waiting()[0].sopInstanceUid, first.sopInstanceUid);
    EXPECT_TRUE(restarted.MarkSent(first));
    EXPECT_EQ(Job().state, SendState::Sent);
    EXPECT_TRUE(queue_.Waiting().empty());
    // Sent as it is: queuing it again does nothing.
    ASSERT_TRUE(queue_.Enqueue(picture_, "Ann", &error_));
    EXPECT_EQ(Job().state, SendState::Sent);
}

TEST_F(SendQueueTest, OnePatientDayIsOneStudy) {
    const std::string second = (program_ / "patientdata/Ann/VX20240305120000.mp4").string();
    const std::string otherDay = (program_ / "patientdata/Ann/VX20240306090000.jpg").string();
    program_.Write("patientdata/Ann/VX20240305120000.mp4", "mp4");
    program_.Write("patientdata/Ann/VX20240306090000.jpg", "jpeg");
    for (const auto& file : {picture_, second, otherDay}) {
        ASSERT_TRUE(queue_.Enqueue(file, "Ann", &error_)) << error_;
    }
    EXPECT_EQ(queue_.JobOf(second)->studyUid, Job().studyUid);
    EXPECT_EQ(queue_.JobOf(second)->seriesUid, Job().seriesUid);
    EXPECT_NE(queue_.JobOf(otherDay)->studyUid, Job().studyUid);
    EXPECT_NE(queue_.JobOf(second)->sopInstanceUid, Job().sopInstanceUid);
    // The day's study is kept beside the patient, so later days and restarts agree.
    EXPECT_EQ(StudyOfDay("Ann", "20240305").studyUid, Job().studyUid);
}

TEST_F(SendQueueTest, AnnotatedAfterSendingIsANewInstance) {
    ASSERT_TRUE(queue_.Enqueue(picture_, "Ann", &error_));
    const SendJob sent = Job();
    queue_.MarkSent(sent);
    program_.Write("patientdata/Ann/VX20240305101112.jpg", "annotated jpeg");
    ASSERT_TRUE(queue_.Enqueue(picture_, "Ann", &error_));
    const SendJob again = Job();
    EXPECT_EQ(again.state, SendState::Waiting);
    EXPECT_NE(again.sopInstanceUid, sent.sopInstanceUid);
    EXPECT_EQ(again.studyUid, sent.studyUid);
    // The worker's late answer about the old instance does not hide the new one.
    queue_.MarkSent(sent);
    EXPECT_EQ(Job().state, SendState::Waiting);
}

TEST_F(SendQueueTest, FailedJobsKeepTheirReasonUntilSentAgain) {
    ASSERT_TRUE(queue_.Enqueue(picture_, "Ann", &error_));
    const SendJob job = Job();
    queue_.MarkFailed(job, "status 0xA700 (Refused: Out of resources)\nsecond line");
    EXPECT_EQ(Job().state, SendState::Failed);
    EXPECT_EQ(Job().error, "status 0xA700 (Refused: Out of resources) second line");
    EXPECT_TRUE(queue_.Waiting().empty());
    ASSERT_TRUE(queue_.SendAgain(picture_, "Ann", &error_));
    EXPECT_EQ(Job().state, SendState::Waiting);
    EXPECT_EQ(Job().sopInstanceUid, job.sopInstanceUid);  // unchanged file, same instance
    EXPECT_TRUE(Job().error.empty());
}

TEST_F(SendQueueTest, OnlyFilesOfThePatientAreQueued) {
    program_.Write("outside.jpg", "jpeg");
    std::filesystem::create_directory(program_ / "patientdata/Bob");
    const struct {
        std::string file;
        std::string patient;
    } cases[] = {
        {(program_ / "outside.jpg").string(), "Ann"},
        {picture_, "Bob"},
        {(program_ / "patientdata/Ann/gone.jpg").string(), "Ann"},
        {(program_ / "patientdata/Ann/../Ann/VX20240305101112.jpg").string(), ".."},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(queue_.Enqueue(c.file, c.patient, &error_)) << c.file;
    }
    EXPECT_TRUE(queue_.Waiting().empty());
}

TEST_F(SendQueueTest, DamagedJobFilesAreSkipped) {
    ASSERT_TRUE(queue_.Enqueue(picture_, "Ann", &error_));
    const std::filesystem::path folder = SendQueue::DefaultFolder();
    std::ofstream(folder / "0000000000000000.job") << "File=/etc/passwd\nState=waiting\n";
    std::ofstream(folder / "1111111111111111.job") << std::string(100000, 'x');
    const auto waiting = queue_.Waiting();
    ASSERT_EQ(waiting.size(), 1u);
    EXPECT_EQ(waiting[0].file, picture_);
}

TEST_F(SendQueueTest, PatientIdentityFallsBackToTheFolderName) {
    const PatientIdentity plain = ReadPatientIdentity("Ann");
    EXPECT_EQ(plain.name, "Ann");
    EXPECT_EQ(plain.id, "Ann");
    ASSERT_TRUE(WritePatientIdentity("Ann", {"Doe^Ann", "ID7", "19990101", "F"}));
    const PatientIdentity filled = ReadPatientIdentity("Ann");
    EXPECT_EQ(filled.name, "Doe^Ann");
    EXPECT_EQ(filled.id, "ID7");
    EXPECT_EQ(filled.birthDate, "19990101");
    EXPECT_EQ(filled.sex, "F");
    program_.Write("patientdata/Ann/patient.ini", "[Patient]\nBirthDate=1999\nSex=X\n");
    const PatientIdentity edited = ReadPatientIdentity("Ann");
    EXPECT_EQ(edited.id, "Ann");
    EXPECT_TRUE(edited.birthDate.empty());
    EXPECT_TRUE(edited.sex.empty());
}

}  // namespace
