#include "app/StartupSound.h"

#include <alsa/asoundlib.h>

#include <cmath>
#include <numbers>

namespace {

// ALSA reports a missing device on standard error; a silent start is expected.
void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

void PlayOnDefaultDevice(const std::vector<int16_t>& samples) {
    snd_lib_error_set_handler(IgnoreAlsaError);
    snd_pcm_t* pcm = nullptr;
    // Non-blocking open: a missing or busy device fails at once instead of waiting.
    if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) {
        return;
    }
    snd_pcm_nonblock(pcm, 0);
    if (snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, 1,
                           StartupSound::kSampleRate, 1, 200000) == 0) {
        const snd_pcm_sframes_t written = snd_pcm_writei(pcm, samples.data(), samples.size());
        if (written < 0) {
            snd_pcm_recover(pcm, static_cast<int>(written), 1);
        } else {
            snd_pcm_drain(pcm);
        }
    }
    snd_pcm_close(pcm);
}

}  // namespace

StartupSound::~StartupSound() {
    if (player_.joinable()) {
        player_.join();
    }
}

void StartupSound::Play() {
    if (player_.joinable()) {
        return;
    }
    player_ = std::thread([] { PlayOnDefaultDevice(MakeChime()); });
}

std::vector<int16_t> StartupSound::MakeChime() {
    // Two notes a fifth apart (E5, B5), the second entering after 120 ms.
    constexpr double kSeconds = 0.6;
    constexpr double kNotes[2][2] = {{659.25, 0.0}, {987.77, 0.12}};
    const auto count = static_cast<size_t>(kSeconds * kSampleRate);
    std::vector<int16_t> samples(count);
    for (size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        double value = 0.0;
        for (const auto& note : kNotes) {
            const double local = t - note[1];
            if (local >= 0.0) {
                const double attack = std::min(1.0, local / 0.01);
                value += attack * std::exp(-local * 7.0) *
                         std::sin(2.0 * std::numbers::pi * note[0] * local);
            }
        }
        // The tail fades to silence over the last 50 ms so the end does not click.
        const double tail = std::min(1.0, (kSeconds - t) / 0.05);
        samples[i] = static_cast<int16_t>(std::lround(value * tail * 9000.0));
    }
    return samples;
}
