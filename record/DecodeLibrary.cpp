/*
 * Wraps a decoder library opened with dlopen: the constructor resolves its entry points into
 * function pointers, and each public method checks the load and its arguments before calling
 * through them.
 */
#include "record/DecodeLibrary.h"

#include <dlfcn.h>

#include <cstdio>

namespace {

// Looks `name` up in the loaded library and casts it to the pointer type of `out`; false when the
// symbol is absent.
template <typename Fn>
bool Resolve(void* handle, const char* name, Fn& out) {
    out = reinterpret_cast<Fn>(dlsym(handle, name));
    return out != nullptr;
}

// A path with a NUL inside would be cut short by the C call: refused.
bool Usable(const std::string& path) {
    return !path.empty() && path.find('\0') == std::string::npos;
}

}  // namespace

// RTLD_NOW makes dlopen resolve every symbol the library needs at once, so an unmet dependency
// fails here and not at the first decode call.
DecodeLibrary::DecodeLibrary(const std::string& libraryPath) {
    // Never unloaded: FFmpeg's one-time network set-up (done by the first RTSP
    // stream) keeps its state for the life of the process.
    void* handle = dlopen(libraryPath.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (handle == nullptr) {
        std::printf("%s:%d %s\n", "DecodeLibrary::DecodeLibrary", __LINE__, dlerror());
        return;
    }
    // The && chain stops at the first required call that is missing.
    const bool complete =
        Resolve(handle, "decode_getlength", getLength_) && Resolve(handle, "decode_open", open_) &&
        Resolve(handle, "decode_pause", pause_) && Resolve(handle, "decode_restart", restart_) &&
        Resolve(handle, "decode_close", close_);
    if (!complete) {
        std::printf("%s:%d incomplete library %s\n", "DecodeLibrary::DecodeLibrary", __LINE__,
                    libraryPath.c_str());
        dlclose(handle);
        return;
    }
    // decode_seek is looked up only once the other five are present; when it is absent seek_ stays
    // null, and CanSeek reports that.
    Resolve(handle, "decode_seek", seek_);
    // handle_ is set last, so IsLoaded stays false on each failed path above.
    handle_ = handle;
}

DecodeLibrary::~DecodeLibrary() {
    if (handle_ != nullptr) {
        dlclose(handle_);
    }
}

int DecodeLibrary::GetLength(const std::string& path) const {
    return IsLoaded() && Usable(path) ? getLength_(path.c_str()) : 0;
}

int DecodeLibrary::Open(const std::string& path, decode_callback_fn callback) const {
    return IsLoaded() && Usable(path) && callback ? open_(path.c_str(), callback) : -1;
}

void DecodeLibrary::Pause(int decoder) const {
    if (IsLoaded() && decoder >= 0) {
        pause_(decoder);
    }
}

void DecodeLibrary::Restart(int decoder) const {
    if (IsLoaded() && decoder >= 0) {
        restart_(decoder);
    }
}

bool DecodeLibrary::Seek(int decoder, int milliseconds) const {
    // Only a return of 0 from decode_seek counts as success.
    return IsLoaded() && CanSeek() && decoder >= 0 && seek_(decoder, milliseconds) == 0;
}

void DecodeLibrary::Close(int decoder) const {
    if (IsLoaded() && decoder >= 0) {
        close_(decoder);
    }
}
