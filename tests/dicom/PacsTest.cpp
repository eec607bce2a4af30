// Sending to and asking a real archive: Orthanc on 127.0.0.1, started by the
// tests with a temporary folder. What it stored is read back over its HTTP
// interface.

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "dicom/DicomObject.h"
#include "dicom/PacsLink.h"
#include "dicom/PacsSender.h"
#include "dicom/SendQueue.h"
#include "dicom/Uid.h"
#include "dicom/Worklist.h"
#include "tests/common/LocalPacs.h"
#include "tests/common/TempProgramFolder.h"
#include "tests/common/ToolRunner.h"
#include "tests/common/WaitFor.h"
#include "tests/dicom/DicomFixtures.h"

namespace {

using namespace std::chrono_literals;

// One timing is shared by every sender here, including those in forked children and those started
// after a kill.
const PacsSender::Timing kQuickRetry{50ms, 200ms, 10};

class PacsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Without a running Orthanc the tests are skipped, not failed.
        if (!pacs_.Running()) {
            GTEST_SKIP() << "Orthanc did not start (scripts/install-deps installs it)";
        }
        // patientdata/Ann inside the program folder is where queued files must live. A file
        // outside it is refused, as the stray picture below shows.
        std::filesystem::create_directory(program_ / "patientdata/Ann");
    }
    std::string Media(const std::string& name) const {
        return (program_ / "patientdata/Ann" / name).string();
    }
    // Pictures VX2024030510000N.jpg of patient Ann, queued.
    std::vector<std::string> QueuePictures(int count, int width = 320, int height = 240) {
        std::vector<std::string> files;
        for (int i = 0; i < count; ++i) {
            files.push_back(Media("VX2024030510000" + std::to_string(i) + ".jpg"));
            EXPECT_FALSE(MakeJpeg(files.back(), width, height).empty());
            std::string error;
            EXPECT_TRUE(queue_.Enqueue(files.back(), "Ann", &error)) << error;
        }
        return files;
    }
    // A file without a job counts as not in the state.
    bool AllIn(const std::vector<std::string>& files, SendState state) const {
        return std::all_of(files.begin(), files.end(), [&](const std::string& file) {
            const auto job = queue_.JobOf(file);
            return job && job->state == state;
        });
    }

    TempProgramFolder program_;
    LocalPacs pacs_;
    // The queue is kept in a folder, so a forked child that opens the same folder shares its jobs
    // with this object.
    SendQueue queue_{SendQueue::DefaultFolder()};
};

TEST_F(PacsTest, ArchiveHoldsThePictureAndRecordingUnchanged) {
    const std::string picture = Media("VX20240305100000.jpg");
    const std::string recording = Media("VX20240305100100.mp4");
    const std::string jpeg = MakeJpeg(picture, 640, 480);
    ASSERT_TRUE(MakeRecording(recording, 30));
    // Birth date and accession number are left empty. The study UID is shared by both objects.
    DicomSubject subject{{"Doe^Ann", "A-1", "", "F"}, NewDicomUid(), NewDicomUid(), "", ""};

    PacsAssociation association(LoopbackSettings(pacs_.DicomPort()));
    std::string error;
    ASSERT_EQ(association.OpenForStorage(&error), PacsAssociation::Outcome::Done) << error;
    for (const std::string& file : {picture, recording}) {
        // A new instance UID for each object makes the archive keep two instances instead of one.
        subject.sopInstanceUid = NewDicomUid();
        auto object = MakeDicomObject(file, subject, &error);
        ASSERT_TRUE(object) << error;
        EXPECT_EQ(association.Store(*object->getDataset(), &error), PacsAssociation::Outcome::Done)
            << error;
    }
    // Closing first ensures both stores are finished before the archive is read back.
    association.Close();

    const auto instances = pacs_.Instances();
    ASSERT_EQ(instances.size(), 2u);
    for (const std::string& id : instances) {
        EXPECT_EQ(pacs_.Tag(id, "PatientName"), "Doe^Ann");
        EXPECT_EQ(pacs_.Tag(id, "PatientID"), "A-1");
        EXPECT_EQ(pacs_.Tag(id, "Modality"), "ES");
        EXPECT_EQ(pacs_.Tag(id, "StudyInstanceUID"), subject.studyUid);
        std::string fragments = PixelFragments(pacs_.File(id));
        if (pacs_.Tag(id, "SOPClassUID") == kVlEndoscopicImage) {
            // Cuts off the pad byte when the JPEG's length is odd; for an even length nothing
            // changes.
            fragments.resize(jpeg.size());  // the even-length pad
            EXPECT_EQ(fragments, jpeg);
        } else {
            EXPECT_EQ(pacs_.Tag(id, "SOPClassUID"), kVideoEndoscopicImage);
            const std::string stream = (program_ / "stored.h264").string();
            std::ofstream(stream, std::ios::binary) << fragments;
            // The stored stream must have as many frames as the original recording, whatever that
            // count is.
            EXPECT_EQ(ProbeVideo(stream)["nb_read_frames"],
                      ProbeVideo(recording)["nb_read_frames"]);
        }
    }
}

TEST_F(PacsTest, QueueWaitsWhileTheArchiveIsDownThenSendsEachOnce) {
    // Stopped before queueing, so every first attempt fails.
    pacs_.Stop();
    const auto files = QueuePictures(3);
    std::atomic<int> changes{0};
    // The callback counts outcomes. Failed attempts while the archive is down must not call it, so
    // changes stays 0.
    PacsSender sender(queue_, LoopbackSettings(pacs_.DicomPort()), kQuickRetry, [&] { ++changes; });
    // Nothing listens: the worker tries, fails and keeps every job waiting.
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(AllIn(files, SendState::Waiting));
    EXPECT_EQ(changes, 0);

    ASSERT_TRUE(pacs_.Start());
    // The worker tells of each outcome just after recording it.
    ASSERT_TRUE(WaitFor([&] { return AllIn(files, SendState::Sent) && changes >= 3; }, 20s));
    EXPECT_EQ(pacs_.Instances().size(), 3u);
    // A picture taken later is queued, the worker woken, and it goes out; a
    // file outside the media root is not taken.
    const std::string later = Media("VX20240305110000.jpg");
    MakeJpeg(later);
    program_.Write("stray.jpg", "jpeg");
    std::string error;
    // stray.jpg sits directly in the program folder, outside patientdata/Ann, so it is refused and
    // gets no job.
    EXPECT_FALSE(queue_.Enqueue((program_ / "stray.jpg").string(), "patientdata", &error));
    ASSERT_TRUE(queue_.Enqueue(later, "Ann", &error)) << error;
    // Wake tells the running worker about the job just queued.
    sender.Wake();
    ASSERT_TRUE(WaitFor(
        [&] {
            const auto job = queue_.JobOf(later);
            return job && job->state == SendState::Sent;
        },
        20s));
    EXPECT_EQ(pacs_.Instances().size(), 4u);
    EXPECT_FALSE(queue_.JobOf((program_ / "stray.jpg").string()));
}

TEST_F(PacsTest, RejectingArchiveFailsTheJobsWithItsReason) {
    const auto files = QueuePictures(2);
    // An unknown called AE title makes Orthanc reject the association. That ends the jobs as
    // Failed rather than leaving them Waiting.
    PacsSender sender(queue_, LoopbackSettings(pacs_.DicomPort(), "NOT_ORTHANC"), kQuickRetry, {});
    ASSERT_TRUE(WaitFor([&] { return AllIn(files, SendState::Failed); }, 20s));
    const std::string error = queue_.JobOf(files[0])->error;
    EXPECT_NE(error.find("rejected"), std::string::npos) << error;
    // The reason the archive gave for the rejection is carried into the job's error text.
    EXPECT_NE(error.find("Called AE Title Not Recognized"), std::string::npos) << error;
    EXPECT_TRUE(pacs_.Instances().empty());
}

TEST_F(PacsTest, KilledWhileSendingLosesNothingAndDuplicatesNothing) {
    // Twelve large pictures make sending last long enough to kill it partway.
    const auto files = QueuePictures(12, 1280, 960);
    const PacsSettings settings = LoopbackSettings(pacs_.DicomPort());
    // The child runs its own queue and sender on the same queue folder, as a separate program
    // would.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        SendQueue queue(SendQueue::DefaultFolder());
        PacsSender sender(queue, settings, kQuickRetry, {});
        // The worker thread sends during this sleep. _exit ends the child without unwinding or
        // running exit handlers, so the objects it shares with the parent, such as the folders and
        // Orthanc, are not torn down.
        std::this_thread::sleep_for(60s);
        _exit(0);
    }
    // The kill and reap come before the assertion, so the child is never left running when the
    // wait fails.
    const bool midway = WaitFor([&] { return pacs_.Instances().size() >= 3; }, 30s);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    ASSERT_TRUE(midway);

    std::set<std::string> sentBeforeRestart;
    for (const auto& file : files) {
        if (queue_.JobOf(file)->state == SendState::Sent) {
            sentBeforeRestart.insert(file);
        }
    }
    // Some job must still be unsent, or the kill came too late to test a resume.
    EXPECT_LT(sentBeforeRestart.size(), files.size());
    // A new sender on the parent's queue picks up the unsent jobs.
    PacsSender restarted(queue_, settings, kQuickRetry, {});
    ASSERT_TRUE(WaitFor([&] { return AllIn(files, SendState::Sent); }, 30s));
    // The same instance UIDs were used again: the archive holds each picture once.
    const auto instances = pacs_.Instances();
    // One instance per file, each under its job's UID, shows that a file resent after the kill
    // reused its UID instead of getting a new one.
    EXPECT_EQ(instances.size(), files.size());
    std::set<std::string> uids;
    for (const auto& id : instances) {
        uids.insert(pacs_.Tag(id, "SOPInstanceUID"));
    }
    for (const auto& file : files) {
        EXPECT_EQ(uids.count(queue_.JobOf(file)->sopInstanceUid), 1u) << file;
    }
}

// The program killed (SIGKILL) at the points where a file could be lost: right
// after a picture or a recording was handed over while the archive hangs (it
// takes the connection and never answers), and in the middle of sending.
// After a restart every file is in the archive exactly once, each under the
// instance UID its job was given.
TEST_F(PacsTest, KilledAtAnyPointEveryFileReachesTheArchiveOnce) {
    const PacsSettings settings = LoopbackSettings(pacs_.DicomPort());
    const struct {
        const char* point;
        int pictures;
        bool recording;
        bool stalled;
    } cases[] = {
        {"right after a picture, the archive hanging", 2, false, true},
        {"right after a recording's stop, the archive hanging", 1, true, true},
        {"in the middle of sending", 12, false, false},
    };
    // round keeps names apart between cases. Round 0, picture 3 gives VX20240306121003.jpg, and
    // its recording would be VX20240306121059.mp4.
    int round = 0;
    // The archive is not emptied between cases, so expected counts accumulate.
    std::size_t stored = 0;
    for (const auto& c : cases) {
        std::vector<std::string> files;
        for (int i = 0; i < c.pictures; ++i) {
            files.push_back(Media("VX2024030612" + std::to_string(10 + round) + "0" +
                                  std::to_string(i) + ".jpg"));
            ASSERT_FALSE(MakeJpeg(files.back(), 1280, 960).empty());
        }
        if (c.recording) {
            files.push_back(Media("VX2024030612" + std::to_string(10 + round) + "59.mp4"));
            ASSERT_TRUE(MakeRecording(files.back(), 30));
        }
        ++round;
        if (c.stalled) {
            // With the archive hung, the worker stays stuck on the first file while the rest are
            // handed over.
            pacs_.Stall();
        }
        // The pipe tells the parent when every file has been queued, so the kill lands right after
        // the handover.
        int handedOver[2];
        ASSERT_EQ(pipe(handedOver), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The program: each file queued as the live view hands it over.
            SendQueue queue(SendQueue::DefaultFolder());
            PacsSender sender(queue, settings, kQuickRetry, {});
            for (const std::string& file : files) {
                std::string error;
                if (!queue.Enqueue(file, "Ann", &error)) {
                    // Exiting without writing to the pipe makes the parent's read return 0, and
                    // the case fails on handed.
                    _exit(1);
                }
                sender.Wake();
                if (c.stalled) {
                    // The pause lets the worker take the first file before the next one is queued.
                    std::this_thread::sleep_for(100ms);  // the worker hangs on the first
                }
            }
            [[maybe_unused]] const ssize_t n = write(handedOver[1], "x", 1);
            std::this_thread::sleep_for(60s);
            _exit(0);
        }
        // The parent closes its copy of the write end, so the read sees end of file if the child
        // dies without writing.
        close(handedOver[1]);
        char done = 0;
        const bool handed = read(handedOver[0], &done, 1) == 1;
        close(handedOver[0]);
        bool midway = true;
        if (!c.stalled) {
            // For the sending case the kill waits until this round has added at least one instance
            // beyond the earlier rounds.
            midway = WaitFor([&] { return pacs_.Instances().size() > stored; }, 30s);
        }
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        // The archive is resumed before any assertion can return early, so later rounds and the
        // restarted sender meet a working archive.
        pacs_.Resume();
        ASSERT_TRUE(handed) << c.point;
        ASSERT_TRUE(midway) << c.point;

        PacsSender restarted(queue_, settings, kQuickRetry, {});
        ASSERT_TRUE(WaitFor([&] { return AllIn(files, SendState::Sent); }, 60s)) << c.point;
        stored += files.size();
        const auto instances = pacs_.Instances();
        EXPECT_EQ(instances.size(), stored) << c.point;
        // A multiset counts duplicates, so a file stored twice under one UID would show a count of
        // 2.
        std::multiset<std::string> uids;
        for (const auto& id : instances) {
            uids.insert(pacs_.Tag(id, "SOPInstanceUID"));
        }
        for (const auto& file : files) {
            EXPECT_EQ(uids.count(queue_.JobOf(file)->sopInstanceUid), 1u) << c.point << file;
        }
    }
}

// A worklist entry as the clinic's scheduler would write it.
void WriteWorklistEntry(const LocalPacs& pacs, const std::string& file, const std::string& name,
                        const std::string& id, const std::string& modality, const std::string& date,
                        const std::string& studyUid) {
    // A text dump is turned into a worklist file by dump2dcm, then deleted, so the folder holds
    // only the .wl file.
    const std::string dump = (pacs.WorklistFolder() / (file + ".txt")).string();
    // Patient tags come first, then one scheduled step with modality, station AE ORVEX, date, time
    // and the procedure text.
    std::ofstream(dump) << "(0008,0005) CS [ISO_IR 192]\n"
                        << "(0008,0050) SH [ACC-" << file << "]\n"
                        << "(0010,0010) PN [" << name << "]\n"
                        << "(0010,0020) LO [" << id << "]\n"
                        << "(0010,0030) DA [19800102]\n"
                        << "(0010,0040) CS [F]\n"
                        << "(0020,000d) UI [" << studyUid << "]\n"
                        << "(0040,0100) SQ (Sequence with undefined length)\n"
                        << "(fffe,e000) na (Item with undefined length)\n"
                        << "(0008,0060) CS [" << modality << "]\n"
                        << "(0040,0001) AE [ORVEX]\n"
                        << "(0040,0002) DA [" << date << "]\n"
                        << "(0040,0003) TM [093000]\n"
                        << "(0040,0007) LO [Ear examination]\n"
                        << "(fffe,e00d) na (ItemDelimitationItem)\n"
                        << "(fffe,e0dd) na (SequenceDelimitationItem)\n";
    ASSERT_EQ(RunTool({"dump2dcm", "-q", dump, (pacs.WorklistFolder() / (file + ".wl")).string()})
                  .exitCode,
              0);
    std::filesystem::remove(dump);
}

TEST_F(PacsTest, WorklistListsTodaysPatientsAndMakesTheirFolders) {
    // Today's date in DICOM's eight-digit form, used both in the entries and in the query.
    const std::string today = DicomDate(std::time(nullptr));
    WriteWorklistEntry(pacs_, "jane", "Doe^Jane", "P-17", "ES", today, "1.2.826.0.1.17");
    // A name that is a parent path, a CT entry and a future date. Only the two ES entries for
    // today should come back.
    WriteWorklistEntry(pacs_, "hostile", "../x", "ID-X", "ES", today, "1.2.826.0.1.18");
    WriteWorklistEntry(pacs_, "ct", "Other^Modality", "P-20", "CT", today, "1.2.826.0.1.20");
    WriteWorklistEntry(pacs_, "tomorrow", "Later^Day", "P-21", "ES", "20991231", "1.2.826.0.1.21");

    std::vector<WorklistEntry> entries;
    std::string error;
    ASSERT_TRUE(QueryWorklist(LoopbackSettings(pacs_.DicomPort()), today, &entries, &error))
        << error;
    ASSERT_EQ(entries.size(), 2u);
    // Sorting ids in descending order puts "P-17" before "ID-X", since 'P' > 'I', so Jane is
    // first.
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.patient.id > b.patient.id; });
    const WorklistEntry& jane = entries[0];
    EXPECT_EQ(jane.patient.name, "Doe^Jane");
    EXPECT_EQ(jane.patient.birthDate, "19800102");
    EXPECT_EQ(jane.procedure, "Ear examination");

    // The caret in the name becomes a space in the folder name.
    EXPECT_EQ(PatientFolderForEntry(jane, today, &error), "Doe Jane") << error;
    // The identity was stored with the folder and is read back by folder name, with the name still
    // in DICOM form.
    const PatientIdentity identity = ReadPatientIdentity("Doe Jane");
    EXPECT_EQ(identity.name, "Doe^Jane");
    EXPECT_EQ(identity.id, "P-17");
    EXPECT_EQ(identity.sex, "F");
    EXPECT_EQ(StudyOfDay("Doe Jane", today).studyUid, "1.2.826.0.1.17");
    EXPECT_EQ(StudyOfDay("Doe Jane", today).accessionNumber, "ACC-jane");
    // Chosen again: the same folder, found by the id.
    EXPECT_EQ(PatientFolderForEntry(jane, today, &error), "Doe Jane");

    // A name that would leave the media root: the id names the folder.
    EXPECT_EQ(PatientFolderForEntry(entries[1], today, &error), "ID-X") << error;
    // The parent-path name created nothing outside the media root.
    EXPECT_FALSE(std::filesystem::exists(program_ / "x"));
    EXPECT_EQ(ReadPatientIdentity("ID-X").name, "../x");
    WorklistEntry hopeless = entries[1];
    // With both name and id unusable, no folder name is possible: the result is empty with an
    // error, and nothing is created.
    hopeless.patient.id = "../y";
    EXPECT_TRUE(PatientFolderForEntry(hopeless, today, &error).empty());
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(std::filesystem::exists(program_ / "y"));
}

TEST_F(PacsTest, WorklistQueryReportsAnArchiveThatIsDown) {
    // Nothing listens on the port once Orthanc is stopped, so the query must fail with a reason.
    pacs_.Stop();
    std::vector<WorklistEntry> entries;
    std::string error;
    EXPECT_FALSE(QueryWorklist(LoopbackSettings(pacs_.DicomPort()), DicomDate(std::time(nullptr)),
                               &entries, &error));
    EXPECT_NE(error.find("cannot be reached"), std::string::npos) << error;
}

}  // namespace
