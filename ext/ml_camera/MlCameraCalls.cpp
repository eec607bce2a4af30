// The library's six calls. Previews live in one table of shared pointers: a
// call holds its preview while it uses it, so a stop from another thread never
// frees what a caller still reads. No exception leaves a call.

#include <chrono>
#include <climits>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "ext/ml_camera/HttpRequest.h"
#include "ext/ml_camera/Preview.h"
#include "ext/ml_camera/ml_camera.h"

namespace {

using ml_camera::CameraAddress;
using ml_camera::Clock;
using ml_camera::Preview;
using std::chrono::milliseconds;

// Each deadline is counted from Clock::now() when the call begins.
constexpr milliseconds kStartLimit(1500);
constexpr milliseconds kRequestLimit(1000);
constexpr milliseconds kPictureWait(100);

// Maps handles to previews. A caller gets its own shared_ptr copy, so a preview lives until the
// last user lets it go.
class PreviewTable {
  public:
    ~PreviewTable() {
        // The library is being unloaded: no reader thread may run on.
        for (auto& entry : previews_) {
            entry.second->Stop();
        }
    }

    int Add(std::shared_ptr<Preview> preview) {
        std::lock_guard guard(lock_);
        do {
            // Handles run 1 to INT_MAX and then wrap to 1, so 0 (the failure value) and negative
            // handles are never given out. Handles still in the table are skipped: from INT_MAX
            // with 1 taken, the next handle is 2.
            next_ = next_ == INT_MAX ? 1 : next_ + 1;
        } while (previews_.count(next_) != 0);
        previews_.emplace(next_, std::move(preview));
        return next_;
    }
    std::shared_ptr<Preview> Find(int handle) {
        std::lock_guard guard(lock_);
        const auto found = previews_.find(handle);
        // The shared_ptr returned is a copy, so the preview stays alive while the caller uses it,
        // even if Remove runs at the same time.
        return found != previews_.end() ? found->second : nullptr;
    }
    std::shared_ptr<Preview> Remove(int handle) {
        std::lock_guard guard(lock_);
        const auto found = previews_.find(handle);
        if (found == previews_.end()) {
            return nullptr;
        }
        // The entry leaves the table under the lock, but Stop runs later in the caller, outside
        // it, so a join never blocks other handles' calls.
        std::shared_ptr<Preview> preview = std::move(found->second);
        previews_.erase(found);
        return preview;
    }

  private:
    std::mutex lock_;  // guards previews_ and next_
    std::map<int, std::shared_ptr<Preview>> previews_;
    int next_ = 0;
};

PreviewTable& Previews() {
    // A function-local static is built at the first call, and that construction is thread-safe in
    // C++11.
    static PreviewTable table;
    return table;
}

std::optional<int> Request(const char* address, const std::string& path) {
    const std::optional<CameraAddress> camera = ml_camera::ParseCameraAddress(address);
    if (!camera) {
        // An address that does not parse makes no request; callers turn the empty result into -1.
        return std::nullopt;
    }
    return ml_camera::GetNumber(*camera, path, Clock::now() + kRequestLimit);
}

}  // namespace

extern "C" int ML_StartPreview(const char* address) {
    try {
        const std::optional<CameraAddress> camera = ml_camera::ParseCameraAddress(address);
        if (!camera) {
            std::printf("%s:%d refused address\n", "ML_StartPreview", __LINE__);
            return 0;
        }
        std::shared_ptr<Preview> preview = Preview::Open(*camera, Clock::now() + kStartLimit);
        // A successful Add always returns a handle of 1 or more, so 0 means only that the stream
        // did not start.
        return preview ? Previews().Add(std::move(preview)) : 0;
    } catch (...) {
        return 0;
    }
}

extern "C" int ML_GetVideoFrame(int preview, unsigned char* buffer, int* length) {
    try {
        const std::shared_ptr<Preview> stream = Previews().Find(preview);
        if (!stream || buffer == nullptr) {
            return 0;
        }
        // A length of zero or less, null, or ML_FRAME_BUFFER_SIZE or more means the full
        // ML_FRAME_BUFFER_SIZE. Only a smaller positive length is used as it is.
        const int capacity = length != nullptr && *length > 0 && *length < ML_FRAME_BUFFER_SIZE
                                 ? *length
                                 : ML_FRAME_BUFFER_SIZE;
        return static_cast<int>(stream->TakePicture(buffer, static_cast<std::size_t>(capacity),
                                                    Clock::now() + kPictureWait));
    } catch (...) {
        return 0;
    }
}

extern "C" void ML_StopPreview(int preview) {
    try {
        // Remove takes the handle out of the table first, so later calls with it find nothing,
        // while a caller already holding the preview sees Stop make TakePicture return 0.
        if (const std::shared_ptr<Preview> stream = Previews().Remove(preview)) {
            stream->Stop();
        }
    } catch (...) {
    }
}

extern "C" int ML_SendGetKeyStatus(const char* address) {
    try {
        return Request(address, "/key").value_or(-1);
    } catch (...) {
        return -1;
    }
}

extern "C" int ML_SendGetDeviceValue(const char* address, int valueId) {
    try {
        return Request(address, "/value?id=" + std::to_string(valueId)).value_or(-1);
    } catch (...) {
        return -1;
    }
}

extern "C" void ML_SendSetDeviceValue(const char* address, int valueId, int value) {
    try {
        // With valueId 4160 and value 50 the path is "/value?id=4160&set=50". The answer is
        // discarded.
        Request(address, "/value?id=" + std::to_string(valueId) + "&set=" + std::to_string(value));
    } catch (...) {
    }
}
