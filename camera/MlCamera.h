#pragma once
// The WiFi camera library (libml_camera.so), loaded at run time from the program
// folder. A missing library, or one that lacks any of the six calls, makes every
// call answer like an absent camera: no preview, no picture, no key, a negative
// device value. The calls may come from several threads at once.

#include <cstddef>
#include <string>

#include "ext/ml_camera/ml_camera.h"

// The library's calls as the loader holds them.
using ML_StartPreviewFn = decltype(&ML_StartPreview);
using ML_GetVideoFrameFn = decltype(&ML_GetVideoFrame);
using ML_StopPreviewFn = decltype(&ML_StopPreview);
using ML_SendGetKeyStatusFn = decltype(&ML_SendGetKeyStatus);
using ML_SendGetDeviceValueFn = decltype(&ML_SendGetDeviceValue);
using ML_SendSetDeviceValueFn = decltype(&ML_SendSetDeviceValue);

inline constexpr std::size_t kMlFrameBufferSize = ML_FRAME_BUFFER_SIZE;
// The library's file name in the program folder.
inline constexpr const char* kMlCameraLibraryName = "libml_camera.so";

// Device value identifiers.
enum MlDeviceValue : int {
    kMlBrightnessLevel = ML_VALUE_BRIGHTNESS,         // read: 0 to 100
    kMlSetBrightnessLevel = ML_VALUE_SET_BRIGHTNESS,  // write
    kMlCameraMode = ML_VALUE_MODE,  // read: mode number, above 0 when there is one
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
