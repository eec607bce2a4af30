#pragma once
// The WiFi camera library (libml_camera.so), loaded at run time from the program
// folder. A missing library, or one that lacks any of the six calls, makes every
// call answer like an absent camera: no preview, no picture, no key, a negative
// device value. The calls may come from several threads at once.

#include <cstddef>
#include <string>

// The library's C interface. An address is "host" or "host:port" text.
extern "C" {
using ML_StartPreviewFn = int (*)(const char* address);
// Copies one complete JPEG picture into `buffer` and returns its size (0: none yet).
// `length` holds the buffer's capacity on entry (kMlFrameBufferSize).
using ML_GetVideoFrameFn = int (*)(int preview, unsigned char* buffer, int* length);
using ML_StopPreviewFn = void (*)(int preview);
using ML_SendGetKeyStatusFn = int (*)(const char* address);
using ML_SendGetDeviceValueFn = int (*)(const char* address, int valueId);
using ML_SendSetDeviceValueFn = void (*)(const char* address, int valueId, int value);
}

inline constexpr std::size_t kMlFrameBufferSize = 2097152;
// The library's file name in the program folder.
inline constexpr const char* kMlCameraLibraryName = "libml_camera.so";

// Device value identifiers.
enum MlDeviceValue : int {
    kMlBrightnessLevel = 4117,     // read: 0 to 100
    kMlSetBrightnessLevel = 4160,  // write
    kMlCameraMode = 4164,          // read: mode number, above 0 when there is one
};

class MlCamera {
  public:
    // Loads `libraryPath`; on any failure the object stays usable and absent.
    explicit MlCamera(const std::string& libraryPath);
    ~MlCamera();
    MlCamera(const MlCamera&) = delete;
    MlCamera& operator=(const MlCamera&) = delete;

    bool IsLoaded() const { return handle_ != nullptr; }

    int StartPreview(const std::string& address) const;
    int GetVideoFrame(int preview, unsigned char* buffer, std::size_t capacity) const;
    void StopPreview(int preview) const;
    int SendGetKeyStatus(const std::string& address) const;
    int SendGetDeviceValue(const std::string& address, int valueId) const;
    void SendSetDeviceValue(const std::string& address, int valueId, int value) const;

  private:
    void* handle_ = nullptr;
    ML_StartPreviewFn startPreview_ = nullptr;
    ML_GetVideoFrameFn getVideoFrame_ = nullptr;
    ML_StopPreviewFn stopPreview_ = nullptr;
    ML_SendGetKeyStatusFn getKeyStatus_ = nullptr;
    ML_SendGetDeviceValueFn getDeviceValue_ = nullptr;
    ML_SendSetDeviceValueFn setDeviceValue_ = nullptr;
};
