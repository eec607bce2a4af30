/*
 * Keeps send jobs as small key=value files in one folder, one per media file, named by a hash of
 * the file's "patientdata/<patient>/<name>" path, so a file maps to the same job in every run.
 * Queue makes or refreshes a job with a fresh queued time. Waiting lists the waiting jobs oldest
 * first, and Finish writes an outcome only if the job is still the one that was sent. mutex_
 * serialises each read-modify-write of a job file. AutoSendSince and Reconcile queue files that
 * reached the patient folders without a job.
 */
#include "dicom/SendQueue.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "dicom/DicomObject.h"
#include "dicom/PatientIdentity.h"
#include "dicom/Uid.h"
#include "store/MediaListing.h"
#include "store/MediaPaths.h"
#include "store/PatientStore.h"
#include "store/SafeFile.h"

namespace {

constexpr char kJobExtension[] = ".job";
constexpr char kAutoSendSinceFile[] = "autosend-since";
constexpr char kMediaRoot[] = "patientdata";
// A job file is a few hundred bytes; anything larger is not ours.
constexpr std::streamsize kMaxJobBytes = 64 * 1024;

// FNV-1a: a file's job name stays the same from run to run.
std::string HashName(const std::string& text) {
    // These are the 64-bit FNV-1a offset basis and prime; the hash is printed as 16 hex digits,
    // and name has one more byte for the terminator.
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : text) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    }
    char name[17];
    std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(hash));
    return name;
}

// Wall-clock nanoseconds; Queue stamps each job with it, which orders Waiting and tells Finish
// whether the job was queued again.
std::int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Any other text gives None, which makes Read drop the job.
SendState StateFromName(const std::string& name) {
    for (const SendState state : {SendState::Waiting, SendState::Sent, SendState::Failed}) {
        if (name == SendStateName(state)) {
            return state;
        }
    }
    return SendState::None;
}

// "patientdata/<patient>/<name>" from the last three parts of `path`, or empty
// when they are not of that form. The patient and file names hold no '/', so
// these are the media root's parts whatever folder held it.
std::string RelativeName(const std::string& path) {
    // Example: "/x/patientdata/Ann/a.jpg" collects "a.jpg", "Ann" and "patientdata" from the end
    // and gives "patientdata/Ann/a.jpg". "Ann/a.jpg" stops at two parts and gives empty, and a
    // trailing '/' yields an empty last part, which is rejected below.
    std::vector<std::string> parts;
    std::size_t end = path.size();
    while (parts.size() < 3 && end > 0) {
        const std::size_t slash = path.rfind('/', end - 1);
        const std::size_t begin = slash == std::string::npos ? 0 : slash + 1;
        parts.push_back(path.substr(begin, end - begin));
        if (slash == std::string::npos) {
            break;
        }
        end = slash;
    }
    if (parts.size() != 3 || parts[2] != kMediaRoot) {
        return {};
    }
    for (const std::string& part : {parts[0], parts[1]}) {
        if (part.empty() || part == "." || part == "..") {
            return {};
        }
    }
    return std::string(kMediaRoot) + "/" + parts[1] + "/" + parts[0];
}

// One value per line: line breaks inside a value would start another key.
std::string OneLine(std::string text) {
    std::replace(text.begin(), text.end(), '\n', ' ');
    std::replace(text.begin(), text.end(), '\r', ' ');
    return text;
}

}  // namespace

const char* SendStateName(SendState state) {
    switch (state) {
        case SendState::Waiting:
            return "waiting";
        case SendState::Sent:
            return "sent";
        case SendState::Failed:
            return "failed";
        case SendState::None:
            break;
    }
    return "none";
}

SendQueue::SendQueue(std::string folder) : folder_(std::move(folder)) {}

std::string SendQueue::DefaultFolder() {
    return GetDataFolder() + "/pacsqueue";
}

// Two files whose names hash alike share one job name, so callers compare the stored job's
// RelativeName with the file's before trusting it.
std::string SendQueue::JobName(const std::string& file) const {
    return HashName(RelativeName(file)) + kJobExtension;
}

std::string SendQueue::JobPath(const std::string& file) const {
    return folder_ + "/" + JobName(file);
}

std::optional<SendJob> SendQueue::Read(const std::string& jobPath) const {
    std::ifstream in(jobPath, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    // At most kMaxJobBytes are read; a longer file is cut there, and whatever lies beyond is
    // ignored.
    std::string text(static_cast<std::size_t>(kMaxJobBytes), '\0');
    in.read(text.data(), kMaxJobBytes);
    text.resize(static_cast<std::size_t>(in.gcount()));
    SendJob job;
    std::istringstream lines(text);
    std::string line;
    // Lines without '=' and unknown keys are skipped, a repeated key keeps its last value, and a
    // value keeps any further '=' signs.
    while (std::getline(lines, line)) {
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos) {
            continue;
        }
        const std::string key = line.substr(0, equals);
        const std::string value = line.substr(equals + 1);
        if (key == "File") {
            // Relative to the data folder; older queues named it in full.
            const std::string relative = RelativeName(value);
            // The path is rebuilt under the current data folder, so a job stays valid when that
            // folder has moved.
            job.file = relative.empty() ? std::string() : GetDataFolder() + "/" + relative;
        } else if (key == "Patient") {
            job.patient = value;
        } else if (key == "Instance") {
            job.sopInstanceUid = value;
        } else if (key == "Study") {
            job.studyUid = value;
        } else if (key == "Series") {
            job.seriesUid = value;
        } else if (key == "Accession") {
            job.accessionNumber = value;
        } else if (key == "Size") {
            job.size = std::strtoll(value.c_str(), nullptr, 10);
        } else if (key == "Modified") {
            job.mtimeNs = std::strtoll(value.c_str(), nullptr, 10);
        } else if (key == "Queued") {
            job.queuedNs = std::strtoll(value.c_str(), nullptr, 10);
        } else if (key == "State") {
            job.state = StateFromName(value);
        } else if (key == "Error") {
            job.error = value;
        }
    }
    // A damaged job is not sent: its UIDs would not be the ones it was queued with.
    if (job.file.empty() || job.state == SendState::None || !IsValidDicomUid(job.sopInstanceUid) ||
        !IsValidDicomUid(job.studyUid) || !IsValidDicomUid(job.seriesUid)) {
        return std::nullopt;
    }
    return job;
}

bool SendQueue::Write(const SendJob& job, bool durable) {
    if (mkdir(folder_.c_str(), 0700) != 0 && errno != EEXIST) {
        return false;
    }
    std::ostringstream text;
    // Free texts go through OneLine, so a line break cannot add a key when Read parses the file
    // back.
    text << "File=" << OneLine(RelativeName(job.file)) << "\nPatient=" << OneLine(job.patient)
         << "\nInstance=" << job.sopInstanceUid << "\nStudy=" << job.studyUid
         << "\nSeries=" << job.seriesUid << "\nAccession=" << OneLine(job.accessionNumber)
         << "\nSize=" << job.size << "\nModified=" << job.mtimeNs << "\nQueued=" << job.queuedNs
         << "\nState=" << SendStateName(job.state) << "\nError=" << OneLine(job.error) << "\n";
    if (!WriteFileAtomically(JobPath(job.file), text.str(), true)) {
        return false;
    }
    // A new job's name must survive a power cut. An outcome whose rename is
    // lost only costs one more sending under the same instance UID, which the
    // archive takes as the same object, so it does not wait for the folder.
    if (durable) {
        SyncFolder(folder_);
    }
    return true;
}

bool SendQueue::Enqueue(const std::string& file, const std::string& patient, std::string* error) {
    return Queue(file, patient, false, error);
}

bool SendQueue::SendAgain(const std::string& file, const std::string& patient, std::string* error) {
    return Queue(file, patient, true, error);
}

bool SendQueue::Queue(const std::string& file, const std::string& patient, bool always,
                      std::string* error) {
    // The default patient is refused first, so Queue never makes a job for its files.
    if (patient == kDefaultPatient) {
        *error = kNoPatientReason;
        return false;
    }
    struct stat st {};
    // lstat keeps a symbolic link from counting as a regular file.
    if (lstat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        *error = "the file is missing";
        return false;
    }
    const std::string relative = RelativeName(file);
    if (!IsFileOfPatient(file, patient) || relative.empty()) {
        *error = "the file is not in the patient's folder";
        return false;
    }
    const std::int64_t mtimeNs = std::int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec;
    // The lock covers reading, deciding and writing the job, so two Queue calls, or a Queue and a
    // Finish, cannot interleave on one file.
    const std::lock_guard lock(mutex_);
    std::optional<SendJob> job = Read(JobPath(file));
    if (job && RelativeName(job->file) != relative) {
        job.reset();  // another file with the same job name: start afresh
    }
    const bool changed = job && (job->size != st.st_size || job->mtimeNs != mtimeNs);
    // Enqueue of an unchanged waiting or sent file does nothing; an unchanged failed job is queued
    // again with its old UIDs.
    if (job && !always && !changed &&
        (job->state == SendState::Waiting || job->state == SendState::Sent)) {
        return true;
    }
    // New UIDs are made only for a new job or for a sent file that has changed since, so the
    // archive receives the edited file as another object; a changed waiting or failed job keeps
    // its instance UID. Example: a sent 1000-byte picture saved again as 1200 bytes gets a new
    // instance in the day's study.
    if (!job || (changed && job->state == SendState::Sent)) {
        // The day comes from the file's acquisition time, not from when the file is queued.
        const DayStudy study = StudyOfDay(patient, DicomDate(AcquisitionTime(file)));
        if (study.studyUid.empty()) {
            *error = "the patient's study record cannot be written";
            return false;
        }
        job = SendJob{};
        job->file = GetDataFolder() + "/" + relative;
        job->patient = patient;
        job->sopInstanceUid = NewDicomUid();
        job->studyUid = study.studyUid;
        job->seriesUid = study.seriesUid;
        job->accessionNumber = study.accessionNumber;
    }
    job->size = st.st_size;
    job->mtimeNs = mtimeNs;
    // Every call stamps a fresh queued time, even SendAgain of the same instance, so a Finish from
    // the earlier sending finds a mismatch and leaves this job waiting.
    job->queuedNs = NowNs();
    job->state = SendState::Waiting;
    job->error.clear();
    if (!Write(*job, true)) {
        *error = "the send queue cannot be written";
        return false;
    }
    return true;
}

std::optional<SendJob> SendQueue::JobOf(const std::string& file) const {
    const std::lock_guard lock(mutex_);
    std::optional<SendJob> job = Read(JobPath(file));
    // A job found under the name but recorded for another file counts as none.
    return job && RelativeName(job->file) == RelativeName(file) ? job : std::nullopt;
}

std::vector<SendJob> SendQueue::Waiting() {
    std::vector<SendJob> jobs;
    const std::lock_guard lock(mutex_);
    DIR* dir = opendir(folder_.c_str());
    if (dir == nullptr) {
        return jobs;
    }
    std::vector<std::string> renamed;
    // Job files are names longer than four characters that end in ".job"; unreadable or damaged
    // ones are skipped and left on disk.
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.size() > 4 && name.compare(name.size() - 4, 4, kJobExtension) == 0) {
            std::optional<SendJob> job = Read(folder_ + "/" + name);
            if (!job) {
                continue;
            }
            // A job of an older queue, named by its file's absolute path: it
            // moves to its relative name, where JobOf and the outcome find it,
            // unless a newer job of the file stands there already.
            if (name != JobName(job->file)) {
                // The newer job under the relative name wins: the old file is only deleted, and
                // its job is not listed.
                if (Read(JobPath(job->file))) {
                    renamed.push_back(name);
                    continue;
                }
                // If this write fails, the old file stays for a later round, but its job is still
                // listed.
                if (Write(*job, true)) {
                    renamed.push_back(name);
                }
            }
            if (job->state == SendState::Waiting) {
                jobs.push_back(std::move(*job));
            }
        }
    }
    closedir(dir);
    // Deleting waits until the listing is closed, so the walk does not run over a folder that
    // changes under it.
    for (const std::string& name : renamed) {
        unlink((folder_ + "/" + name).c_str());
    }
    // Jobs are sorted oldest queued first, then by path; a job listed twice ends up next to its
    // copy, which std::unique needs because it removes only neighbours.
    std::sort(jobs.begin(), jobs.end(), [](const SendJob& a, const SendJob& b) {
        return a.queuedNs != b.queuedNs ? a.queuedNs < b.queuedNs : a.file < b.file;
    });
    // A moved job may also have been listed under its new name.
    jobs.erase(std::unique(jobs.begin(), jobs.end(),
                           [](const SendJob& a, const SendJob& b) { return a.file == b.file; }),
               jobs.end());
    return jobs;
}

bool SendQueue::MarkSent(const SendJob& job) {
    return Finish(job, SendState::Sent, {});
}

bool SendQueue::MarkFailed(const SendJob& job, const std::string& error) {
    return Finish(job, SendState::Failed, error);
}

bool SendQueue::Finish(const SendJob& job, SendState state, const std::string& error) {
    const std::lock_guard lock(mutex_);
    // The job is read again rather than taken from the caller, because Queue may have rewritten it
    // while it was being sent.
    std::optional<SendJob> current = Read(JobPath(job.file));
    // Queued again meanwhile (as a new instance, or "Send again"): that job stands.
    if (!current || RelativeName(current->file) != RelativeName(job.file) ||
        current->sopInstanceUid != job.sopInstanceUid || current->queuedNs != job.queuedNs) {
        return true;
    }
    current->state = state;
    current->error = error;
    return Write(*current, false);
}

// Example: a record of "123\n" gives 123; text after the number, zero, a negative value, or an
// empty or missing file counts as no record.
std::int64_t SendQueue::AutoSendSince(std::int64_t nowNs) {
    const std::string path = folder_ + "/" + kAutoSendSinceFile;
    const std::lock_guard lock(mutex_);
    std::ifstream in(path, std::ios::binary);
    std::string text(32, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    char* end = nullptr;
    const long long since = std::strtoll(text.c_str(), &end, 10);
    if (!text.empty() && since > 0 && (*end == '\0' || *end == '\n')) {
        return since;
    }
    // The first start with sending by itself on (or a damaged record, which
    // must not let every old file out): from now on.
    if ((mkdir(folder_.c_str(), 0700) != 0 && errno != EEXIST) ||
        !WriteFileAtomically(path, std::to_string(nowNs) + "\n", true)) {
        // The message is the only trace of a failed write; now is returned anyway.
        std::printf("%s:%d %s: %s\n", "SendQueue::AutoSendSince", __LINE__, path.c_str(),
                    std::strerror(errno));
    }
    return nowNs;
}

int SendQueue::Reconcile(std::int64_t sinceNs, std::int64_t untilNs) {
    const std::string root = GetPatientDataFolder();
    DIR* dir = opendir(root.c_str());
    if (dir == nullptr) {
        return 0;
    }
    std::vector<std::string> patients;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        struct stat st {};
        // Only real folders with valid names count; the default patient and symbolic links are
        // passed over.
        if (name != kDefaultPatient && IsValidPatientName(name) &&
            lstat((root + "/" + name).c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            patients.push_back(name);
        }
    }
    closedir(dir);
    int queued = 0;
    for (const std::string& patient : patients) {
        for (const MediaFile& file : ListFolderMedia(root + "/" + patient)) {
            // The window excludes both ends, and an existing job in any state, failed included,
            // keeps a file out, so Reconcile never resends a file that already has a state.
            if (file.timeNs <= sinceNs || file.timeNs >= untilNs || JobOf(file.path)) {
                continue;
            }
            std::string error;
            // A failure is printed and the walk goes on to the next file; queued counts only the
            // successes.
            if (Enqueue(file.path, patient, &error)) {
                ++queued;
            } else {
                std::printf("%s:%d %s: %s\n", "SendQueue::Reconcile", __LINE__, file.path.c_str(),
                            error.c_str());
            }
        }
    }
    return queued;
}
