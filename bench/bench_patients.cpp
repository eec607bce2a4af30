// The patient panel with 1,000 patients: listing the media root (birth times
// included) and filling the panel's rows, as each showing of the Patient page
// does. Deleting a patient of 1,000 pictures (200 KB) and 100 recordings
// (4 MB) against the peer `rm -rf` of the same tree, in wall time and in the
// CPU time of the deleting thread or process; the tree is made anew, untimed,
// before each deletion, its blocks allocated as a written file's are.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "patients/MnUsrDlg.h"
#include "store/MediaPaths.h"
#include "store/PatientStore.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kPatients = 1000;
constexpr int kPictures = 1000;
constexpr int kRecordings = 100;
constexpr off_t kPictureBytes = 200 * 1024;
constexpr off_t kRecordingBytes = 4 * 1024 * 1024;

// A program folder of its own in the temporary folder, removed at the end.
class ProgramFolder {
  public:
    ProgramFolder() {
        std::string pattern = (fs::temp_directory_path() / "orvex-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        path_ = pattern;
        fs::create_directory(path_ / "patientdata");
        SetAppFolder(path_.string());
    }
    ~ProgramFolder() { fs::remove_all(path_); }
    ProgramFolder(const ProgramFolder&) = delete;
    ProgramFolder& operator=(const ProgramFolder&) = delete;
    fs::path MediaRoot() const { return path_ / "patientdata"; }

  private:
    fs::path path_;
};

void MakeFile(const fs::path& path, off_t bytes) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || posix_fallocate(fd, 0, bytes) != 0) {
        std::abort();
    }
    close(fd);
}

// Made, then flushed to disk, so that the timed deletion does not also pay for
// writing out what the making left in the journal.
fs::path MakeFullPatient(const ProgramFolder& folder) {
    const fs::path patient = folder.MediaRoot() / "Anna";
    fs::create_directory(patient);
    for (int i = 0; i < kPictures; ++i) {
        MakeFile(patient / ("VX20240101" + std::to_string(100000 + i) + ".jpg"), kPictureBytes);
    }
    for (int i = 0; i < kRecordings; ++i) {
        MakeFile(patient / ("VX20240102" + std::to_string(100000 + i) + ".mp4"), kRecordingBytes);
    }
    const int fd = open(patient.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    syncfs(fd);
    close(fd);
    return patient;
}

void MakePatients(const ProgramFolder& folder) {
    for (int i = 0; i < kPatients; ++i) {
        fs::create_directory(folder.MediaRoot() / ("Patient " + std::to_string(i)));
    }
}

void BM_ListPatients(benchmark::State& state) {
    const ProgramFolder folder;
    MakePatients(folder);
    for (auto _ : state) {
        benchmark::DoNotOptimize(ListPatients());
    }
}
BENCHMARK(BM_ListPatients)->Unit(benchmark::kMillisecond);

void BM_LoadPatientsIntoPanel(benchmark::State& state) {
    const ProgramFolder folder;
    MakePatients(folder);
    CMnUsrDlg panel({[](const std::string&) { return true; }, [] { return std::string(); }});
    panel.resize(1920, 1080);
    panel.show();
    for (auto _ : state) {
        panel.LoadPatients("Patient 500");
        QApplication::processEvents();  // the rows are laid out and painted
    }
}
BENCHMARK(BM_LoadPatientsIntoPanel)->Unit(benchmark::kMillisecond);

double CpuMs(const rusage& usage) {
    const auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// The wall time of a deletion follows the disk's other work, so the CPU time
// the deletion itself takes (cpu_ms) is counted too.
void BM_DeletePatient(benchmark::State& state) {
    const ProgramFolder folder;
    double cpuMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        MakeFullPatient(folder);
        state.ResumeTiming();
        rusage before{};
        rusage after{};
        getrusage(RUSAGE_THREAD, &before);
        if (!DeletePatient("Anna")) {
            state.SkipWithError("the patient was not deleted");
        }
        getrusage(RUSAGE_THREAD, &after);
        cpuMs += CpuMs(after) - CpuMs(before);
    }
    state.counters["cpu_ms"] = benchmark::Counter(cpuMs, benchmark::Counter::kAvgIterations);
}
// A fixed number of rounds each: a round makes 600 MB of files.
BENCHMARK(BM_DeletePatient)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_Peer_RmRf(benchmark::State& state) {
    const ProgramFolder folder;
    double cpuMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string patient = MakeFullPatient(folder).string();
        state.ResumeTiming();
        char* argv[] = {const_cast<char*>("rm"), const_cast<char*>("-rf"),
                        const_cast<char*>(patient.c_str()), nullptr};
        pid_t pid = 0;
        int status = 0;
        rusage usage{};
        if (posix_spawnp(&pid, "rm", nullptr, nullptr, argv, environ) != 0 ||
            wait4(pid, &status, 0, &usage) != pid || status != 0) {
            state.SkipWithError("rm -rf failed");
        }
        cpuMs += CpuMs(usage);
    }
    state.counters["cpu_ms"] = benchmark::Counter(cpuMs, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_Peer_RmRf)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
