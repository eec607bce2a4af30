#pragma once
// Steering the fake WiFi camera library (FakeMlBrightness.c) from a test.

#include <dlfcn.h>

#include <vector>

// The fake library's own controls, reached by opening the same module the code
// under test loads.
class FakeWifiLibrary {
  public:
    FakeWifiLibrary() : handle_(dlopen(FAKE_ML_BRIGHTNESS, RTLD_NOW | RTLD_LOCAL)) {
        reset_ = reinterpret_cast<void (*)(int, int)>(dlsym(handle_, "fake_reset"));
        reads_ = reinterpret_cast<int (*)()>(dlsym(handle_, "fake_reads"));
        writes_ = reinterpret_cast<int (*)(int*, int)>(dlsym(handle_, "fake_writes"));
    }
    ~FakeWifiLibrary() { dlclose(handle_); }
    FakeWifiLibrary(const FakeWifiLibrary&) = delete;
    FakeWifiLibrary& operator=(const FakeWifiLibrary&) = delete;
    bool Loaded() const { return reset_ && reads_ && writes_; }

    void Reset(int level, int readDelayMs = 0) { reset_(level, readDelayMs); }
    int Reads() const { return reads_(); }
    std::vector<int> Writes() const {
        std::vector<int> values(64);
        values.resize(static_cast<std::size_t>(writes_(values.data(), 64)));
        return values;
    }

  private:
    void* handle_;
    void (*reset_)(int, int) = nullptr;
    int (*reads_)() = nullptr;
    int (*writes_)(int*, int) = nullptr;
};
