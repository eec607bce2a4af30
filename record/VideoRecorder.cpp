#include "record/VideoRecorder.h"

#include <libyuv/convert_from_argb.h>

#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <system_error>
#include <utility>

#include "record/DiskRoom.h"
#include "record/FirstFrameReader.h"
#include "record/Mp4Writer.h"
#include "record/PlainMp4.h"
#include "record/RecordSlots.h"
#include "store/MediaPaths.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kTick = std::chrono::milliseconds(1000 / Mp4Writer::kTicksPerSecond);
constexpr auto kIdlePoll = std::chrono::milliseconds(1);
constexpr int kMaxSide = 8192;

}  // namespace

// What the encoder thread shares with the recorder. The thread holds its own
// reference, so a thread that outlives Stop's bounded wait still has it.
// Files whose encoder has ended, kept until the owner takes them; an encoder
// thread that outlives its recorder still has somewhere to put its file.
struct FinishedFiles {
    std::mutex lock;
    std::vector<std::string> files;
};

struct RecorderSession {
    std::string fileName;
    std::shared_ptr<FinishedFiles> finished;
    CVideoRecorder::Size size;
    Clock::time_point started;  // set before the session is named, then read-only
    RecordSlots slots;
    std::unique_ptr<Mp4Writer> writer;
    std::atomic<bool> running{true};
    std::atomic<bool> hasData{false};
    std::atomic<bool> failed{false};  // the encoder left its loop on an error
    std::atomic<int> systemError{0};  // then the errno of the failed file operation
    std::atomic<int> rewritten{0};    // how far the plain-MP4 rewrite has read, 0 to 1000
    std::mutex lock;  // guards `written` and `done` and wakes the encoder's sleep early
    std::condition_variable changed;
    bool written = false;  // the encoder has ended and the file is complete
    bool done = false;     // and rewritten as a plain MP4 (or left as it was)

    // Sleeps until `deadline` or until the recording is stopped.
    void SleepUntil(Clock::time_point deadline) {
        std::unique_lock guard(lock);
        changed.wait_until(guard, deadline, [this] { return !running; });
    }
};

namespace {

// Gives the newest handed-over picture to the writer, which scales a
// 1280 x 720 picture up to the recording size. False when no new picture is
// waiting or it could not be taken.
bool TakeNewest(RecorderSession& s) {
    RecordSlot* slot = s.slots.AcquireNewest();
    if (!slot) {
        return false;
    }
    const bool taken = s.writer->SetPicture(slot->buffer.get(), slot->width, slot->height);
    s.slots.ReleaseRead(slot);
    return taken;
}

// A normally ended recording becomes a plain MP4; until then (and when that
// fails, or the copy would take the disk's last room) the fragmented file
// stays, which plays as well.
void MakePlain(const std::string& file, std::atomic<int>* progress) {
    struct stat info {};
    std::string error = "the copy would leave the disk almost full";
    if (stat(file.c_str(), &info) != 0 ||
        (RecordingRoomLeft(file, static_cast<std::uint64_t>(info.st_size)) &&
         RewriteAsPlainMp4(file, &error, progress))) {
        return;
    }
    std::printf("%s:%d %s: not rewritten: %s\n", "CVideoRecorder::MakePlain", __LINE__,
                file.c_str(), error.c_str());
}

// The encoder thread: one picture per tick of the file's time base. Each
// picture is stamped with the tick of the moment it is encoded, so the file
// plays at the pace it was recorded even when encoding is slow.
void EncodeLoop(const std::shared_ptr<RecorderSession>& s) {
    Mp4Writer& writer = *s->writer;
    Clock::time_point origin;
    int64_t tick = -1;
    while (s->running) {
        if (!s->hasData) {
            s->SleepUntil(Clock::now() + kIdlePoll);
            continue;
        }
        TakeNewest(*s);  // none new: the last picture is repeated
        const auto now = Clock::now();
        if (tick < 0) {
            origin = now;
        }
        tick = std::max<int64_t>(tick + 1, (now - origin) / kTick);
        // The recording ends while the disk still has room to finish the file.
        if (!RecordingRoomLeft(s->fileName)) {
            std::printf("%s:%d %s: the disk is almost full\n", "CVideoRecorder::EncodeLoop",
                        __LINE__, s->fileName.c_str());
            s->systemError = ENOSPC;
            s->failed = true;
            break;
        }
        if (!writer.Encode(tick)) {
            const int error = writer.SystemError();
            std::printf("%s:%d %s: %s\n", "CVideoRecorder::EncodeLoop", __LINE__,
                        s->fileName.c_str(), error != 0 ? std::strerror(error) : "encoder error");
            s->systemError = error;
            s->failed = true;
            break;
        }
        s->SleepUntil(origin + (tick + 1) * kTick);
    }
    // A picture handed over just before the stop is still written.
    if (tick >= 0) {
        if (TakeNewest(*s)) {
            writer.Encode(tick + 1);
        }
    }
    const bool finished = writer.Finish();
    {
        std::lock_guard guard(s->lock);
        s->written = true;
    }
    s->changed.notify_all();
    if (finished) {
        MakePlain(s->fileName, &s->rewritten);
    }
    // Handed out before it counts as done, so whoever waited for that finds it.
    if (access(s->fileName.c_str(), F_OK) == 0) {
        std::lock_guard guard(s->finished->lock);
        s->finished->files.push_back(s->fileName);
    }
    s->rewritten = 1000;  // final, rewritten or not
    {
        std::lock_guard guard(s->lock);
        s->done = true;
    }
    s->changed.notify_all();
}

// The encoder thread: the recording, then the memory its session held (the
// encoder and the hand-over slots) goes back to the system. When recordings
// follow each other, the next encoder thread starts while this one still
// rewrites its file, so it allocates from another malloc arena, and this one's
// freed megabytes would otherwise stay with the process for good.
void EncoderThread(std::shared_ptr<RecorderSession> s) {
    EncodeLoop(s);
    s.reset();  // the last reference unless Stop waited for the file
    malloc_trim(0);
}

}  // namespace

CVideoRecorder::Size CVideoRecorder::RecordingSizeFor(int width, int height) {
    if (width == 1280 && height == 720) {
        return {1920, 1080};
    }
    return {width, height};
}

CVideoRecorder::CVideoRecorder() : finished_(std::make_shared<FinishedFiles>()) {}

CVideoRecorder::~CVideoRecorder() {
    Stop();
    // The program is closing: give the last file the time to become a plain MP4.
    WaitForLastFile(std::chrono::milliseconds(kCloseWaitMs));
}

int CVideoRecorder::LastFileProgress() const {
    std::shared_ptr<RecorderSession> last;
    {
        std::lock_guard guard(nameLock_);
        last = writing_.lock();
    }
    return last ? last->rewritten.load() : 1000;
}

bool CVideoRecorder::WaitForLastFile(std::chrono::milliseconds wait) {
    std::shared_ptr<RecorderSession> last;
    {
        std::lock_guard guard(nameLock_);
        last = writing_.lock();
    }
    if (!last) {
        return true;
    }
    std::unique_lock guard(last->lock);
    return last->changed.wait_for(guard, wait, [&] { return last->done; });
}

bool CVideoRecorder::SetFileName(const std::string& path) {
    const bool valid = path.find('\0') == std::string::npos;
    std::lock_guard guard(nameLock_);
    fileName_ = valid ? path : std::string();
    return valid;
}

std::string CVideoRecorder::FileName() const {
    std::lock_guard guard(nameLock_);
    return fileName_;
}

bool CVideoRecorder::EncoderFailed() const {
    return session_ && session_->failed;
}

std::string CVideoRecorder::FailureReason() const {
    if (EncoderFailed()) {
        const int error = session_->systemError;
        return error != 0 ? SaveFailureReason(error) : "the encoder stopped";
    }
    return startFailure_;
}

CVideoRecorder::Size CVideoRecorder::RecordingSize() const {
    return session_ ? session_->size : Size{};
}

std::string CVideoRecorder::RunningFile() const {
    std::shared_ptr<RecorderSession> s;
    {
        std::lock_guard guard(nameLock_);
        s = writing_.lock();
    }
    if (!s) {
        return {};
    }
    std::lock_guard guard(s->lock);
    return s->done ? std::string() : s->fileName;
}

int CVideoRecorder::ElapsedSeconds() const {
    std::shared_ptr<RecorderSession> s;
    {
        std::lock_guard guard(nameLock_);
        s = writing_.lock();
    }
    if (!s || !s->running) {
        return -1;
    }
    return static_cast<int>(
        std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - s->started).count());
}

std::vector<std::string> CVideoRecorder::TakeFinishedFiles() {
    std::lock_guard guard(finished_->lock);
    return std::exchange(finished_->files, {});
}

bool CVideoRecorder::Start(int width, int height) {
    if (session_) {
        return false;
    }
    const std::string fileName = FileName();
    const auto fail = [&](std::string reason, const char* detail) {
        std::printf("%s:%d %s: %s\n", "CVideoRecorder::Start", __LINE__, fileName.c_str(), detail);
        startFailure_ = std::move(reason);
        // Released by name too: a thread asking for the running file may hold
        // the session for a moment after this Start has given it up.
        std::lock_guard guard(nameLock_);
        writing_.reset();
        return false;
    };
    if (fileName.empty()) {
        return fail("there is no file name", "no file name");
    }
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
        return fail("the picture size cannot be recorded", "picture size out of range");
    }
    // Under the disk's margin the recording would end at its first picture.
    const std::size_t slash = fileName.rfind('/');
    if (!RecordingRoomLeft(slash == std::string::npos ? "." : fileName.substr(0, slash + 1))) {
        return fail(SaveFailureReason(ENOSPC), "the disk is almost full");
    }
    auto s = std::make_shared<RecorderSession>();
    s->fileName = fileName;
    s->finished = finished_;
    s->size = {width, height};
    s->started = Clock::now();
    {
        // Named before the file is made.
        std::lock_guard guard(nameLock_);
        writing_ = s;
    }
    if (!s->slots.Allocate(2 * static_cast<size_t>(width) * height)) {
        return fail("out of memory", "no memory for the hand-over slots");
    }
    std::string error;
    s->writer = Mp4Writer::Create(fileName, width, height, &error);
    if (!s->writer) {
        const int cause = errno;
        const std::string detail = cause != 0 ? error + " (" + std::strerror(cause) + ")" : error;
        return fail(cause != 0 ? SaveFailureReason(cause) : "the encoder cannot be set up",
                    detail.c_str());
    }
    try {
        encoder_ = std::thread(EncoderThread, s);
    } catch (const std::system_error&) {
        // The writer, never given a picture, removes its file.
        return fail("the encoder cannot be started", "no encoder thread");
    }
    startFailure_.clear();
    session_ = std::move(s);
    return true;
}

void CVideoRecorder::Stop() {
    if (!session_) {
        return;
    }
    const std::shared_ptr<RecorderSession> s = std::move(session_);
    s->hasData = false;
    bool written = false;
    bool done = false;
    {
        std::unique_lock guard(s->lock);
        s->running = false;
        s->changed.notify_all();
        written = s->changed.wait_for(guard, std::chrono::milliseconds(kStopWaitMs),
                                      [&] { return s->written; });
        done = s->done;
    }
    if (done) {
        encoder_.join();
    } else {
        // The thread keeps its own reference to the session and ends on its
        // own; the caller (the video thread) does not wait for the rewrite.
        if (!written) {
            std::printf("%s:%d encoder still finishing\n", "CVideoRecorder::Stop", __LINE__);
        }
        encoder_.detach();
    }
}

bool CVideoRecorder::PutFrame(const uint8_t* bgra, int width, int height) {
    RecorderSession* s = session_.get();
    if (!s || s->failed || !bgra || !(RecordingSizeFor(width, height) == s->size)) {
        return false;
    }
    RecordSlot* slot = s->slots.AcquireForWrite();
    if (!slot) {
        return false;
    }
    // Only the colour conversion runs here; the encoder thread scales.
    uint8_t* y = slot->buffer.get();
    uint8_t* u = y + static_cast<size_t>(width) * height;
    uint8_t* v = u + static_cast<size_t>(width / 2) * (height / 2);
    libyuv::ARGBToI420(bgra, 4 * width, y, width, u, width / 2, v, width / 2, width, height);
    s->slots.CommitWrite(slot, width, height);
    s->hasData = true;
    return true;
}

int CVideoRecorder::ReadFirstFrame(const std::string& path, std::unique_ptr<uint8_t[]>* pixels,
                                   int* width, int* height) {
    return ::ReadFirstFrame(path, pixels, width, height);
}
