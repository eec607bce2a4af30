/*
 * Opens the camera's /stream answer and, when it is a 200 multipart stream with a boundary, builds
 * a Preview around its connection. Start feeds the body bytes that came with the head and then
 * starts a reader thread. That thread receives bytes, undoes chunked encoding when the head asked
 * for it, and hands them to the multipart parser. Each part that is a whole JPEG picture replaces
 * newest_ under lock_ and raises sequence_, which wakes TakePicture. Stop sets stopped_, wakes any
 * waiter, writes to the eventfd to end the reader's Receive, and joins the thread.
 */
#include "ext/ml_camera/Preview.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <system_error>

#include "ext/ml_camera/HttpRequest.h"
#include "ext/ml_camera/ml_camera.h"

namespace ml_camera {

namespace {

// Each Receive asks for up to this many bytes, into one buffer allocated once per reader thread.
constexpr std::size_t kReadSize = 256 * 1024;

// A whole JPEG picture: it starts with SOI and ends with EOI (blanks after it
// are allowed). A cut-off picture would show as a grey or torn frame.
bool IsCompleteJpeg(const std::uint8_t* p, std::size_t size) {
    // Trailing CR, LF and NUL bytes are dropped before the end marker is checked: FF D8 … FF D9 0D
    // 0A shrinks by 2 and ends in FF D9, so it passes. Anything under 4 bytes fails.
    while (size > 0 && (p[size - 1] == '\r' || p[size - 1] == '\n' || p[size - 1] == 0)) {
        --size;
    }
    return size >= 4 && p[0] == 0xFF && p[1] == 0xD8 && p[size - 2] == 0xFF && p[size - 1] == 0xD9;
}

}  // namespace

std::shared_ptr<Preview> Preview::Open(const CameraAddress& address, Clock::time_point deadline) {
    std::optional<HttpAnswer> answer = Get(address, "/stream", deadline);
    if (!answer || answer->head.status != 200) {
        return nullptr;
    }
    const std::string boundary = StreamBoundary(answer->head.contentType);
    if (boundary.empty()) {
        std::printf("%s:%d not a picture stream\n", "ml_camera::Preview::Open", __LINE__);
        return nullptr;
    }
    // The constructor is private, so std::make_shared cannot reach it and the pointer is built
    // from new.
    std::shared_ptr<Preview> preview(
        new Preview(std::move(answer->connection), boundary, answer->head.chunked));
    // When Start fails, the pointer is dropped here; the destructor then runs Stop and closes the
    // eventfd if one was opened.
    return preview->Start(answer->rest) ? preview : nullptr;
}

Preview::Preview(Connection connection, const std::string& boundary, bool chunked)
    : connection_(std::move(connection)),
      parser_(boundary, ML_FRAME_BUFFER_SIZE,
              [this](const std::uint8_t* body, std::size_t size) { OnPart(body, size); }) {
    if (chunked) {
        dechunker_.emplace();
    }
}

bool Preview::Start(const std::string& firstBytes) {
    // Stop writes to this descriptor so that Receive on the reader thread wakes up.
    wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd_ < 0) {
        return false;
    }
    // These bytes are fed on the calling thread before the reader starts, so the parser is never
    // used by two threads. The result of Feed is not checked here.
    Feed(reinterpret_cast<const std::uint8_t*>(firstBytes.data()), firstBytes.size());
    try {
        // If the thread cannot be created, reader_ stays not joinable, and the destructor's Stop
        // skips the join.
        reader_ = std::thread(&Preview::ReadLoop, this);
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

Preview::~Preview() {
    // Stop joins the reader before the eventfd is closed, so the reader never waits on a closed
    // descriptor.
    Stop();
    if (wakeFd_ >= 0) {
        close(wakeFd_);
    }
}

void Preview::Stop() {
    {
        // stopped_ is set under lock_ so that a TakePicture caller cannot miss the notify between
        // testing its predicate and starting to wait.
        std::lock_guard guard(lock_);
        stopped_ = true;
        changed_.notify_all();
    }
    // Only one caller at a time writes to the eventfd and joins. A later caller, such as the
    // destructor, finds reader_ no longer joinable.
    std::lock_guard guard(stopLock_);
    if (wakeFd_ >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = write(wakeFd_, &one, sizeof one);
    }
    if (reader_.joinable()) {
        reader_.join();
    }
}

void Preview::ReadLoop() {
    try {
        std::vector<std::uint8_t> buffer(kReadSize);
        for (;;) {
            const long got =
                connection_.Receive(buffer.data(), buffer.size(), kNoDeadline, wakeFd_);
            // The loop ends when Receive returns 0 or less, when Stop has been called, or when
            // Feed reports that the stream has ended.
            if (got <= 0 || stopped_ || !Feed(buffer.data(), static_cast<std::size_t>(got))) {
                return;
            }
        }
    } catch (const std::bad_alloc&) {
        // Out of memory: the stream ends here and the caller sees no more pictures.
    }
}

bool Preview::Feed(const std::uint8_t* data, std::size_t size) {
    if (!dechunker_) {
        parser_.Feed(data, size);
        return true;
    }
    // decoded_ is reused on every call, so its storage is allocated only as it grows.
    decoded_.clear();
    const bool intact = dechunker_->Decode(data, size, decoded_);
    parser_.Feed(decoded_.data(), decoded_.size());
    // The decoded bytes are parsed even when the encoding broke, so parts completed before the
    // break are still delivered.
    return intact && !dechunker_->Finished();
}

void Preview::OnPart(const std::uint8_t* body, std::size_t size) {
    if (!IsCompleteJpeg(body, size)) {
        return;
    }
    // The copy is made outside lock_, and only the swap runs under it, so TakePicture is held up
    // only briefly. Afterwards spare_ holds the previous picture's storage for the next copy.
    spare_.assign(body, body + size);
    std::lock_guard guard(lock_);
    newest_.swap(spare_);
    ++sequence_;
    changed_.notify_all();
}

std::size_t Preview::TakePicture(unsigned char* buffer, std::size_t capacity,
                                 Clock::time_point deadline) {
    std::unique_lock guard(lock_);
    // The predicate guards against spurious wakeups, and the wait returns at the deadline if
    // nothing changes.
    changed_.wait_until(guard, deadline, [this] { return stopped_ || sequence_ != taken_; });
    if (stopped_ || sequence_ == taken_) {
        return 0;
    }
    // taken_ advances before the size check, so a picture that does not fit still counts as taken.
    // With sequence_ 5, taken_ 4 and a 3 MB picture for a 2 MB buffer, the call returns 0 and the
    // next call waits for picture 6.
    taken_ = sequence_;
    if (newest_.size() > capacity) {
        return 0;
    }
    // The copy runs under lock_, so OnPart cannot swap newest_ in the middle of it.
    std::memcpy(buffer, newest_.data(), newest_.size());
    return newest_.size();
}

}  // namespace ml_camera
