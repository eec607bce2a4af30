// The send queue's job files: what is queued once, what again, what survives
// a restart or a moved data folder, what is never queued, and the start-up's
// reconciliation of files without a job.

#include "dicom/SendQueue.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <filesystem>
#include <fstream>
#include <limits>

#include "dicom/PatientIdentity.h"
#include "store/MediaPaths.h"
#include "tests/common/TempProgramFolder.h"

namespace {

// Each test gets a fresh TempProgramFolder and a queue on SendQueue::DefaultFolder(). Members are
// built in declaration order, so program_ exists before queue_ asks for that folder. The tests
// treat it as pacsqueue inside the program folder, as the AutoSendSince and moved-folder tests
// show.
class SendQueueTest : public ::testing::Test {
  protected:
    // One patient folder, Ann, holds one 4-byte picture. Its name carries the day 20240305, which
    // the study tests group by. The 4 bytes reappear as Size=4 in the hand-written older job file.
    void SetUp() override {
        std::filesystem::create_directory(program_ / "patientdata/Ann");
        picture_ = (program_ / "patientdata/Ann/VX20240305101112.jpg").string();
        program_.Write("patientdata/Ann/VX20240305101112.jpg", "jpeg");
    }
    // The result of JobOf is dereferenced unchecked, so call this only after picture_ has been
    // enqueued.
    SendJob Job() const { return *queue_.JobOf(picture_); }

    TempProgramFolder program_;
    SendQueue queue_{SendQueue::DefaultFolder()};
    std::string picture_;
    // Receives the failure message of Enqueue and SendAgain, and is streamed into assertion
    // output.
    std::string error_;
};

TEST_F(SendQueueTest, QueuedOnceUntilSentAndSurvivesARestart) {
    ASSERT_TRUE(queue_.Enqueue(picture_, "Ann", &error_)) << error_;
    const SendJob first = Job();
    EXPECT_EQ(first.state, SendState::Waiting);
    // Queuing the same unchanged file again succeeds, but it keeps the first instance UID and adds
    // no second job.
    ASSERT_TRUE(queue_.Enqueue(picture_, "Ann", &error_));
    EXPECT_EQ(Job().sopInstanceUid, first.sopInstanceUid);
    EXPECT_EQ(queue_.Waiting().size(), 1u);

    // A new queue object (a restart) finds the job as it was.
    SendQueue restarted(SendQueue::DefaultFolder());
    // A separate SendQueue on the same folder sees the job, so the queue's state lives in its job
    // files.
    ASSERT_EQ(restarted.Waiting().size(), 1u);
    EXPECT_EQ(restarted.Waiting()[0].sopInstanceUid, first.sopInstanceUid);
    // The change made through restarted is what queue_ reports next, both in Job() and in
    // Waiting().
    EXPECT_TRUE(restarted.MarkSent(first));
    EXPECT_EQ(Job().state, SendState::Sent);
    EXPECT_TRUE(queue_.Waiting().empty());
    // Sent as it is: queuing it again does nothing.
    ASSERT_TRUE(queue_.Enqueue(picture_, "Ann", &error_));
    EXPECT_EQ(Job().state, SendState::Sent);
}

TEST_F(SendQueueTest, OnePatientDayIsOneStudy) {
    // A second file on the same day, 20240305, and one on the next day, 20240306, both taken from
    // the name.
    const std::string second = (program_ / "patientdata/Ann/VX20240305120000.mp4").string();
    const std::string otherDay = (program_ / "patientdata/Ann/VX20240306090000.jpg").string();
    program_.Write("patientdata/Ann/VX20240305120000.mp4", "mp4");
    program_.Write("patientdata/Ann/VX20240306090000.jpg", "jpeg");
    for (const auto& file : {picture_, second, otherDay}) {
        ASSERT_TRUE(queue_.Enqueue(file, "Ann", &error_)) << error_;
    }
    // The same patient and day share both the study and the series. Each file still gets its own
    // instance UID.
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
    // The file is rewritten with other content, 14 bytes instead of 4, after it was marked sent.
    program_.Write("patientdata/Ann/VX20240305101112.jpg", "annotated jpeg");
    ASSERT_TRUE(queue_.Enqueue(picture_, "Ann", &error_));
    const SendJob again = Job();
    EXPECT_EQ(again.state, SendState::Waiting);
    EXPECT_NE(again.sopInstanceUid, sent.sopInstanceUid);
    // The day has not changed, so the new instance stays in the old study.
    EXPECT_EQ(again.studyUid, sent.studyUid);
    // The worker's late answer about the old instance does not hide the new one.
    queue_.MarkSent(sent);
    EXPECT_EQ(Job().state, SendState::Waiting);
}

TEST_F(SendQueueTest, FailedJobsKeepTheirReasonUntilSentAgain) {
    ASSERT_TRUE(queue_.Enqueue(picture_, "Ann", &error_));
    const SendJob job = Job();
    // The reason holds a newline, and the job file keeps one Key=value field per line, as the
    // hand-written file below shows.
    queue_.MarkFailed(job, "status 0xA700 (Refused: Out of resources)\nsecond line");
    EXPECT_EQ(Job().state, SendState::Failed);
    // The newline is stored as a single space.
    EXPECT_EQ(Job().error, "status 0xA700 (Refused: Out of resources) second line");
    EXPECT_TRUE(queue_.Waiting().empty());
    // SendAgain puts a failed job back to waiting and clears its reason. Because the file is
    // unchanged, the instance is reused.
    ASSERT_TRUE(queue_.SendAgain(picture_, "Ann", &error_));
    EXPECT_EQ(Job().state, SendState::Waiting);
    EXPECT_EQ(Job().sopInstanceUid, job.sopInstanceUid);  // unchanged file, same instance
    EXPECT_TRUE(Job().error.empty());
}

TEST_F(SendQueueTest, OnlyFilesOfThePatientAreQueued) {
    // Each of the cases below is refused: a file outside patientdata, Ann's picture claimed for
    // Bob, a file that does not exist, and a path through ".." with ".." as the patient.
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
    // The refusals leave no job behind.
    EXPECT_TRUE(queue_.Waiting().empty());
}

TEST_F(SendQueueTest, DamagedJobFilesAreSkipped) {
    ASSERT_TRUE(queue_.Enqueue(picture_, "Ann", &error_));
    const std::filesystem::path folder = SendQueue::DefaultFolder();
    // A job naming a file outside the data folder, with no instance, study or series.
    std::ofstream(folder / "0000000000000000.job") << "File=/etc/passwd\nState=waiting\n";
    // A 100000-byte file with no line break at all.
    std::ofstream(folder / "1111111111111111.job") << std::string(100000, 'x');
    // Waiting lists neither damaged file and still returns the one real job.
    const auto waiting = queue_.Waiting();
    ASSERT_EQ(waiting.size(), 1u);
    EXPECT_EQ(waiting[0].file, picture_);
}

TEST_F(SendQueueTest, PatientIdentityFallsBackToTheFolderName) {
    // Without a patient.ini, both the name and the ID fall back to the folder name.
    const PatientIdentity plain = ReadPatientIdentity("Ann");
    EXPECT_EQ(plain.name, "Ann");
    EXPECT_EQ(plain.id, "Ann");
    // The fields are given in the order name, ID, birth date and sex, as the checks below read
    // them back.
    ASSERT_TRUE(WritePatientIdentity("Ann", {"Doe^Ann", "ID7", "19990101", "F"}));
    const PatientIdentity filled = ReadPatientIdentity("Ann");
    EXPECT_EQ(filled.name, "Doe^Ann");
    EXPECT_EQ(filled.id, "ID7");
    EXPECT_EQ(filled.birthDate, "19990101");
    EXPECT_EQ(filled.sex, "F");
    // A hand-edited patient.ini with no ID, a year-only birth date and an unexpected sex value. It
    // replaces the whole file that was written above.
    program_.Write("patientdata/Ann/patient.ini", "[Patient]\nBirthDate=1999\nSex=X\n");
    const PatientIdentity edited = ReadPatientIdentity("Ann");
    // Only the fields that are kept are checked: the missing ID falls back to the folder again,
    // and the malformed birth date and sex are read as empty.
    EXPECT_EQ(edited.id, "Ann");
    EXPECT_TRUE(edited.birthDate.empty());
    EXPECT_TRUE(edited.sex.empty());
}

std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Sets a file's last-write time, in ns since 1970.
void SetWritten(const std::string& path, std::int64_t ns) {
    // Splits the nanoseconds into seconds and a remainder, so 1700000000'000000001 becomes
    // {1700000000, 1}. The same value is used for both the access time and the write time.
    const timespec times[2] = {{ns / 1000000000, ns % 1000000000},
                               {ns / 1000000000, ns % 1000000000}};
    // With AT_SYMLINK_NOFOLLOW, a link would get its own time changed. Here it is always called on
    // regular files.
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

TEST_F(SendQueueTest, AMovedDataFolderKeepsItsQueue) {
    ASSERT_TRUE(queue_.Enqueue(picture_, "Ann", &error_)) << error_;
    const SendJob queued = Job();
    // Reads whichever entry the directory iterator yields first, so this relies on the single job
    // being the only file in the queue folder.
    const std::string text = ReadText(
        std::filesystem::path(SendQueue::DefaultFolder()) /
        std::filesystem::directory_iterator(SendQueue::DefaultFolder())->path().filename());
    // The job names its file from patientdata on, with no data-folder prefix.
    EXPECT_TRUE(text.starts_with("File=patientdata/Ann/VX20240305101112.jpg\n"))
        << "named relative to the data folder: " << text;

    // The whole data folder moves; the program is pointed at its new place.
    const std::filesystem::path moved = program_ / "moved";
    std::filesystem::create_directory(moved);
    std::filesystem::rename(program_ / "patientdata", moved / "patientdata");
    // The queue folder moves with the patient data, and SetDataFolder then points the program at
    // the new place.
    std::filesystem::rename(program_ / "pacsqueue", moved / "pacsqueue");
    SetDataFolder(moved.string());
    // DefaultFolder() now resolves inside moved.
    SendQueue restarted(SendQueue::DefaultFolder());
    const std::string picture = (moved / "patientdata/Ann/VX20240305101112.jpg").string();
    const auto waiting = restarted.Waiting();
    ASSERT_EQ(waiting.size(), 1u);
    // The relative name is resolved against the new data folder, and the instance UID survives the
    // move.
    EXPECT_EQ(waiting[0].file, picture);
    EXPECT_EQ(waiting[0].sopInstanceUid, queued.sopInstanceUid);
    ASSERT_TRUE(restarted.MarkSent(waiting[0]));
    EXPECT_EQ(restarted.JobOf(picture)->state, SendState::Sent);
}

// A queue written before jobs named their file relative to the data folder:
// its jobs are sent, and move to their new names on the way.
TEST_F(SendQueueTest, JobsWithAbsoluteNamesOfAnOlderQueueAreKept) {
    ASSERT_TRUE(queue_.Enqueue(picture_, "Ann", &error_)) << error_;
    const SendJob queued = Job();
    const std::filesystem::path folder = SendQueue::DefaultFolder();
    // The queue folder is emptied so that the hand-written file below is its only job.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directory(folder);
    // Reuses the real job's UIDs, under an absolute path with a different prefix. Size=4 matches
    // the 4-byte picture.
    std::ofstream(folder / "00000000000000aa.job")
        << "File=/opt/old place/ORVEX/patientdata/Ann/VX20240305101112.jpg\nPatient=Ann\n"
        << "Instance=" << queued.sopInstanceUid << "\nStudy=" << queued.studyUid
        << "\nSeries=" << queued.seriesUid << "\nSize=4\nQueued=1\nState=waiting\n";
    // The part from patientdata on is mapped onto the current data folder, so waiting[0].file is
    // picture_.
    const auto waiting = queue_.Waiting();
    ASSERT_EQ(waiting.size(), 1u);
    EXPECT_EQ(waiting[0].file, picture_);
    // The old job file is gone once Waiting has read it; the job now lives under its new name.
    EXPECT_FALSE(std::filesystem::exists(folder / "00000000000000aa.job"));
    // JobOf finds the renamed job under the current path, with the same instance.
    ASSERT_TRUE(Job().sopInstanceUid == queued.sopInstanceUid);
    ASSERT_TRUE(queue_.MarkSent(waiting[0]));
    EXPECT_EQ(Job().state, SendState::Sent);
    EXPECT_TRUE(queue_.Waiting().empty());
}

TEST_F(SendQueueTest, FilesOfTheDefaultPatientAreNeverQueued) {
    std::filesystem::create_directory(program_ / "patientdata/default");
    const std::string unassigned = (program_ / "patientdata/default/VX20240305101112.jpg").string();
    program_.Write("patientdata/default/VX20240305101112.jpg", "jpeg");
    EXPECT_FALSE(queue_.Enqueue(unassigned, "default", &error_));
    // The refusal gives "no patient" as its reason, and SendAgain refuses in the same way.
    EXPECT_NE(error_.find("no patient"), std::string::npos) << error_;
    EXPECT_FALSE(queue_.SendAgain(unassigned, "default", &error_));
    EXPECT_FALSE(queue_.JobOf(unassigned));
    // A window from 0 to the largest time takes in every write time. The return is the number of
    // files queued, so 1 means only Ann's picture was queued and the default patient's file was
    // not.
    EXPECT_EQ(queue_.Reconcile(0, std::numeric_limits<std::int64_t>::max()), 1)
        << "only Ann's picture";
    EXPECT_FALSE(queue_.JobOf(unassigned));
}

TEST_F(SendQueueTest, AutoSendSinceIsKeptFromTheFirstStart) {
    // The first call records the time it is given and returns it.
    EXPECT_EQ(queue_.AutoSendSince(1000), 1000) << "recorded at the first start";
    // Later calls, even from a new queue object, return the recorded value and ignore their
    // argument.
    EXPECT_EQ(SendQueue(SendQueue::DefaultFolder()).AutoSendSince(5000), 1000) << "and kept";
    // The record is overwritten with text that is not a number.
    program_.Write("pacsqueue/autosend-since", "yesterday\n");
    // An unreadable record is replaced by the current argument. Files written before 7000
    // therefore stay out rather than being let through from 0.
    EXPECT_EQ(queue_.AutoSendSince(7000), 7000) << "a damaged record lets nothing old out";
    EXPECT_EQ(queue_.AutoSendSince(9000), 7000);
}

// Files without a job are queued at start when written after AutoSend was
// first on and before this start; nothing else changes.
TEST_F(SendQueueTest, ReconcileQueuesOnlyFilesWithoutAJobWrittenSinceAutoSend) {
    // In nanoseconds since 1970. kStart lies one hour, 3600 s, after kSince.
    constexpr std::int64_t kSince = 1700000000'000000000;
    constexpr std::int64_t kStart = kSince + 3600'000000000;
    std::filesystem::create_directory(program_ / "patientdata/Bob");
    std::filesystem::create_directory(program_ / "patientdata/default");
    std::filesystem::create_directory(program_ / "elsewhere");
    const struct {
        const char* file;
        std::int64_t writtenNs;
        bool queued;
    } cases[] = {
        {"Ann/VX20231114230000.jpg", kSince + 1, true},
        {"Bob/VX20231114230001.mp4", kStart - 1, true},
        {"Bob/VX20231114230001.mp4.copy", kSince + 1, false},  // not a media name
        {"Ann/VX20231114220000.jpg", kSince - 1, false},       // older than AutoSend
        {"Ann/VX20231115000000.jpg", kStart + 1, false},       // this run's own
        {"default/VX20231114230002.jpg", kSince + 1, false},   // no patient
        {"Ann/VX20231114230003.jpg", kSince + 1, false},       // failed before: stays failed
    };
    for (const auto& c : cases) {
        // Each file is written and then given its write time, so the times no longer depend on the
        // clock.
        program_.Write(std::string("patientdata/") + c.file, "media");
        SetWritten((program_ / "patientdata" / c.file).string(), c.writtenNs);
    }
    const std::string failed = (program_ / "patientdata/Ann/VX20231114230003.jpg").string();
    // This file gets a job, and that job fails, before Reconcile runs.
    ASSERT_TRUE(queue_.Enqueue(failed, "Ann", &error_));
    ASSERT_TRUE(queue_.MarkFailed(*queue_.JobOf(failed), "refused"));
    // Links are not followed: a file that is a link, a patient that is a link.
    program_.Write("elsewhere/VX20231114230004.jpg", "media");
    // A file link inside Ann and a directory link acting as a patient, Linked. Both point at a
    // file whose write time, kSince + 1, would qualify it.
    std::filesystem::create_symlink(program_ / "elsewhere/VX20231114230004.jpg",
                                    program_ / "patientdata/Ann/VX20231114230004.jpg");
    std::filesystem::create_directory_symlink(program_ / "elsewhere",
                                              program_ / "patientdata/Linked");
    SetWritten((program_ / "elsewhere/VX20231114230004.jpg").string(), kSince + 1);
    // The picture from SetUp is moved before kSince, so it is not among the files queued.
    SetWritten(picture_, kSince - 1);

    // The 2 are Ann's ...230000.jpg and Bob's ...230001.mp4. The tested times show that kSince + 1
    // and kStart - 1 are inside the window, while kSince - 1 and kStart + 1 are outside it.
    EXPECT_EQ(queue_.Reconcile(kSince, kStart), 2);
    for (const auto& c : cases) {
        const auto job = queue_.JobOf((program_ / "patientdata" / c.file).string());
        // A case counts as queued only if it has a job and that job is waiting, so the failed
        // file's existing job counts as not queued.
        EXPECT_EQ(job && job->state == SendState::Waiting, c.queued) << c.file;
    }
    EXPECT_EQ(queue_.JobOf(failed)->state, SendState::Failed);
    EXPECT_EQ(queue_.Waiting().size(), 2u) << "nothing through a link";
    // Every file that qualified now has a job, so a second run finds nothing to queue.
    EXPECT_EQ(queue_.Reconcile(kSince, kStart), 0) << "queued once";
}

}  // namespace
