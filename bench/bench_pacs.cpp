// Sending to the clinic's archive, against a local Orthanc on 127.0.0.1.
// Pictures per second through the whole send path (the queue's job files,
// the DICOM object built from each JPEG, C-STORE, the job marked sent) beside
// DCMTK's storescu sending the same pictures as ready DICOM files in one
// association, at the worker's priority. And building the DICOM object of a 50 MB recording
// (written to a file) beside copying that file.

#include <benchmark/benchmark.h>
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "dicom/DicomObject.h"
#include "dicom/H264Stream.h"
#include "dicom/PacsSender.h"
#include "dicom/SendQueue.h"
#include "dicom/Uid.h"
#include "store/MediaPaths.h"
#include "tests/common/LocalPacs.h"
#include "tests/common/ToolRunner.h"

namespace {

namespace fs = std::filesystem;
constexpr int kPictures = 100;

// A program folder with patient "Bench" holding 100 camera-like 1280 x 960 JPEGs.
struct Setup {
    fs::path folder;
    std::vector<std::string> pictures;
    LocalPacs pacs;

    Setup() {
        folder = fs::temp_directory_path() / ("orvex-bench-pacs-" + std::to_string(getpid()));
        fs::create_directories(folder / "patientdata/Bench");
        SetAppFolder(folder.string());
        RunTool({"ffmpeg", "-nostdin", "-loglevel", "error", "-f", "lavfi", "-i",
                 "testsrc2=size=1280x960:rate=20", "-vf", "noise=alls=12:allf=t", "-frames:v",
                 std::to_string(kPictures), "-q:v", "4",
                 (folder / "patientdata/Bench/VX20240305%06d.jpg").string()});
        for (int i = 1; i <= kPictures; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "VX20240305%06d.jpg", i);
            pictures.push_back((folder / "patientdata/Bench" / name).string());
        }
    }
    ~Setup() { fs::remove_all(folder); }

    PacsSettings Settings() const {
        PacsSettings settings;
        settings.enabled = true;
        settings.host = "127.0.0.1";
        settings.port = pacs.DicomPort();
        settings.calledAet = pacs.AeTitle();
        return settings;
    }
};

Setup& Shared() {
    static Setup setup;
    return setup;
}

// Our whole path: each iteration queues the pictures afresh (new instances,
// untimed), then times the worker from its start until all are marked sent.
void BM_SendQueue(benchmark::State& state) {
    Setup& setup = Shared();
    if (!setup.pacs.Running()) {
        state.SkipWithError("Orthanc did not start");
        return;
    }
    int round = 0;
    for (auto _ : state) {
        const std::string queueFolder =
            (setup.folder / ("queue" + std::to_string(round++))).string();
        SendQueue queue(queueFolder);
        std::string error;
        for (const auto& picture : setup.pictures) {
            queue.Enqueue(picture, "Bench", &error);
        }
        std::mutex lock;
        std::condition_variable allSent;
        int changes = 0;
        const auto start = std::chrono::steady_clock::now();
        {
            PacsSender sender(queue, setup.Settings(), {}, [&] {
                const std::lock_guard guard(lock);
                ++changes;
                allSent.notify_all();
            });
            std::unique_lock wait(lock);
            allSent.wait(wait, [&] { return changes >= kPictures; });
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        if (!queue.Waiting().empty() ||
            queue.JobOf(setup.pictures.back())->state != SendState::Sent) {
            state.SkipWithError("not every picture was sent");
        }
        fs::remove_all(queueFolder);
    }
    state.counters["pictures/s"] = benchmark::Counter(
        kPictures * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// The peer: storescu with the same pictures as DICOM files (new instances each
// round, made untimed), one association, JPEG Baseline proposed.
void BM_Storescu(benchmark::State& state) {
    Setup& setup = Shared();
    if (!setup.pacs.Running()) {
        state.SkipWithError("Orthanc did not start");
        return;
    }
    const fs::path dicomFolder = setup.folder / "dcm";
    fs::create_directories(dicomFolder);
    for (auto _ : state) {
        // At the send worker's own low priority, so both wait alike on a busy machine.
        std::vector<std::string> argv = {"nice",
                                         "-n",
                                         "10",
                                         "storescu",
                                         "-xy",
                                         "127.0.0.1",
                                         std::to_string(setup.pacs.DicomPort()),
                                         "-aec",
                                         setup.pacs.AeTitle(),
                                         "-aet",
                                         "ORVEX"};
        const std::string study = NewDicomUid();
        const std::string series = NewDicomUid();
        for (std::size_t i = 0; i < setup.pictures.size(); ++i) {
            DicomSubject subject{{"Bench", "Bench", "", ""}, study, series, "", NewDicomUid()};
            std::string error;
            auto object = MakeDicomObject(setup.pictures[i], subject, &error);
            const std::string file = (dicomFolder / (std::to_string(i) + ".dcm")).string();
            object->saveFile(file.c_str(), object->getDataset()->getOriginalXfer());
            argv.push_back(file);
        }
        const auto start = std::chrono::steady_clock::now();
        const ToolResult sent = RunTool(argv);
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (sent.exitCode != 0) {
            state.SkipWithError("storescu failed");
        }
    }
    state.counters["pictures/s"] = benchmark::Counter(
        kPictures * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// A recording of about 50 MB made like the recorder's (H.264, fragmented MP4).
const std::string& Recording() {
    static const std::string path = [] {
        const std::string file =
            (Shared().folder / "patientdata/Bench/VX20240305120000.mp4").string();
        RunTool({"ffmpeg",    "-nostdin",
                 "-loglevel", "error",
                 "-f",        "lavfi",
                 "-i",        "testsrc2=size=1280x960:rate=20",
                 "-vf",       "noise=alls=20:allf=t",
                 "-t",        "30",
                 "-c:v",      "libx264",
                 "-preset",   "ultrafast",
                 "-b:v",      "14M",
                 "-maxrate",  "14M",
                 "-bufsize",  "4M",
                 "-movflags", "frag_keyframe+empty_moov+default_base_moof",
                 file});
        return file;
    }();
    return path;
}

void BM_RecordingObject(benchmark::State& state) {
    const std::string out = (Shared().folder / "video.dcm").string();
    Recording();  // made before the timing
    const DicomSubject subject{
        {"Bench", "Bench", "", ""}, NewDicomUid(), NewDicomUid(), "", NewDicomUid()};
    for (auto _ : state) {
        std::string error;
        auto object = MakeDicomObject(Recording(), subject, &error);
        if (!object ||
            object->saveFile(out.c_str(), object->getDataset()->getOriginalXfer()).bad()) {
            state.SkipWithError(("no object: " + error).c_str());
            break;
        }
    }
    state.counters["MB"] = static_cast<double>(fs::file_size(Recording())) / 1e6;
}

// The part of it that reads the MP4 and rewrites its stream.
void BM_RecordingStream(benchmark::State& state) {
    for (auto _ : state) {
        H264Stream stream;
        std::string error;
        if (!ReadH264Stream(Recording(), &stream, &error)) {
            state.SkipWithError(error.c_str());
            break;
        }
    }
}

// The file read into memory and written out again: what any user-space
// rewrite of it costs at least.
void BM_ReadWriteRecording(benchmark::State& state) {
    const std::string out = (Shared().folder / "copy.mp4").string();
    for (auto _ : state) {
        std::ifstream in(Recording(), std::ios::binary | std::ios::ate);
        std::string bytes(static_cast<std::size_t>(in.tellg()), '\0');
        in.seekg(0);
        in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        std::ofstream(out, std::ios::binary | std::ios::trunc)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
}

void BM_CopyRecording(benchmark::State& state) {
    const std::string out = (Shared().folder / "copy.mp4").string();
    Recording();
    for (auto _ : state) {
        fs::copy_file(Recording(), out, fs::copy_options::overwrite_existing);
    }
}

}  // namespace

// Alternated, so that a slower minute of the machine hits both.
BENCHMARK(BM_SendQueue)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Storescu)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SendQueue)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Storescu)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordingObject)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyRecording)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadWriteRecording)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordingStream)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordingObject)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyRecording)->Iterations(3)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
