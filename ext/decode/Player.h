#pragma once
// One open source of libdecode: a thread that reads and decodes it and calls
// the callback once per picture, paced by the pictures' timestamps.

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "ext/decode/Picture.h"
#include "ext/decode/Source.h"
#include "ext/decode/decode.h"

namespace decode {

class Player : public std::enable_shared_from_this<Player> {
  public:
    // Starts playing `source`, which was opened with `interrupt`. The thread
    // holds the player too, so a player closed from its own callback lives
    // until its thread ends.
    static std::shared_ptr<Player> Start(Source source, std::unique_ptr<Interrupt> interrupt,
                                         decode_callback_fn callback);
    Player(Source source, std::unique_ptr<Interrupt> interrupt, decode_callback_fn callback);
    // Stops and joins the thread (see Close).
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // Once Pause returns no callback runs or starts until Restart.
    void Pause();
    // Resumes at playing pace from now: no burst of pictures follows a pause.
    void Restart();
    // Interrupts blocking input and joins the thread. Called from the callback
    // itself, the thread is left to end by itself.
    void Close();

  private:
    using Clock = std::chrono::steady_clock;

    void Run();
    // Decodes what the decoder holds and passes each picture on; false once stopped.
    bool DeliverDecoded();
    // Waits for the picture's time, then calls the callback; false once stopped.
    bool Deliver(const AVFrame* picture);

    // Declared first: closing the source (an RTSP teardown) still asks it.
    std::unique_ptr<Interrupt> interrupt_;
    Source source_;
    const decode_callback_fn callback_;
    FramePtr decoded_;  // the decoder thread's frame record
    PictureConverter converter_;
    std::vector<std::uint8_t> rgb_;
    // The steady time at which the stream's time 0 is due; moved on resume
    // and when decoding falls behind.
    Clock::time_point origin_{};
    bool started_ = false;

    // Guards paused_, stopping_ and inCallback_; `changed_` signals each change.
    std::mutex lock_;
    std::condition_variable changed_;
    bool paused_ = false;
    bool stopping_ = false;
    bool inCallback_ = false;
    std::thread thread_;
};

}  // namespace decode
