#pragma once
// The short start-up chime, played asynchronously. Where no sound device can
// be opened nothing is heard and nothing is reported.

#include <cstdint>
#include <thread>
#include <vector>

class StartupSound {
  public:
    static constexpr int kSampleRate = 44100;

    StartupSound() = default;
    ~StartupSound();  // waits for the chime (under a second) to end
    StartupSound(const StartupSound&) = delete;
    StartupSound& operator=(const StartupSound&) = delete;

    // Starts playing on a worker thread and returns at once.
    void Play();

    // The chime: mono 16-bit samples at kSampleRate, two soft tones that fade.
    static std::vector<int16_t> MakeChime();

  private:
    std::thread player_;
};
