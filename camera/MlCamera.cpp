/*
 * Loads the camera library with dlopen, looks up its six calls and forwards each public call to
 * them. The handle is kept only when every lookup succeeds. IsLoaded therefore guards every
 * forwarder, and each one returns the absent-camera answer when it is false: 0, -1 or nothing.
 * Loading happens once, in the constructor, and the destructor unloads the library.
 */
#include "camera/MlCamera.h"

#include <dlfcn.h>

#include <climits>
#include <cstdio>

namespace {

// Turns the untyped dlsym result into the typed function pointer. A missing symbol leaves `out`
// null and makes this return false.
template <typename Fn>
bool Resolve(void* handle, const char* name, Fn& out) {
    out = reinterpret_cast<Fn>(dlsym(handle, name));
    return out != nullptr;
}

}  // namespace

MlCamera::MlCamera(const std::string& libraryPath) {
    // RTLD_NOW resolves all of the library's references at load time, so a broken dependency fails
    // here rather than on a later call.
    void* handle = dlopen(libraryPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        std::printf("%s:%d %s\n", "MlCamera::MlCamera", __LINE__, dlerror());
        return;
    }
    // The && chain stops at the first call that is missing. If that happens the library is closed
    // again and handle_ stays null, so IsLoaded is false and the pointers are never used.
    const bool complete = Resolve(handle, "ML_StartPreview", startPreview_) &&
                          Resolve(handle, "ML_GetVideoFrame", getVideoFrame_) &&
                          Resolve(handle, "ML_StopPreview", stopPreview_) &&
                          Resolve(handle, "ML_SendGetKeyStatus", getKeyStatus_) &&
                          Resolve(handle, "ML_SendGetDeviceValue", getDeviceValue_) &&
                          Resolve(handle, "ML_SendSetDeviceValue", setDeviceValue_);
    if (!complete) {
        std::printf("%s:%d incomplete library %s\n", "MlCamera::MlCamera", __LINE__,
                    libraryPath.c_str());
        dlclose(handle);
        return;
    }
    handle_ = handle;
}

MlCamera::~MlCamera() {
    if (handle_ != nullptr) {
        dlclose(handle_);
    }
}

int MlCamera::StartPreview(const std::string& address) const {
    return IsLoaded() ? startPreview_(address.c_str()) : 0;
}

int MlCamera::GetVideoFrame(int preview, unsigned char* buffer, std::size_t capacity) const {
    if (!IsLoaded() || preview == 0 || buffer == nullptr || capacity == 0) {
        return 0;
    }
    // The library takes an int length, so capacity is clamped to INT_MAX. A 16-byte buffer passes
    // 16.
    int length = capacity > INT_MAX ? INT_MAX : static_cast<int>(capacity);
    const int bytes = getVideoFrame_(preview, buffer, &length);
    // A size beyond the buffer would mean the library overran it; never trust it.
    return bytes > 0 && static_cast<std::size_t>(bytes) <= capacity ? bytes : 0;
}

void MlCamera::StopPreview(int preview) const {
    if (IsLoaded() && preview != 0) {
        stopPreview_(preview);
    }
}

int MlCamera::SendGetKeyStatus(const std::string& address) const {
    return IsLoaded() ? getKeyStatus_(address.c_str()) : 0;
}

int MlCamera::SendGetDeviceValue(const std::string& address, int valueId) const {
    // -1 when the library is absent, so a caller cannot mistake it for a real reading such as a
    // brightness of 0.
    return IsLoaded() ? getDeviceValue_(address.c_str(), valueId) : -1;
}

void MlCamera::SendSetDeviceValue(const std::string& address, int valueId, int value) const {
    if (IsLoaded()) {
        setDeviceValue_(address.c_str(), valueId, value);
    }
}
