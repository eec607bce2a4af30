#pragma once
// One open source of libdecode: a thread that reads and decodes it and calls
// the callback once per picture, paced by the pictures' timestamps.

#include <climits>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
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
    // Asks the thread to go on from `milliseconds` (a newer request replaces
    // one not yet taken); while paused one picture is shown from there. False
    // for a live stream.
    bool Seek(int milliseconds);
    // Interrupts blocking input and joins the thread. Called from the callback
    // itself, the thread is left to end by itself.
    void Close();

  private:
    using Clock = std::chrono::steady_clock;

    void Run();
    // Reads and decodes to the end of the input (or the first damage it cannot
    // pass), seeking where asked; false once stopped.
    bool PlayToEnd(AVPacket* packet);
    // After the end of a file: waits for a seek; false once stopped.
    bool WaitForSeek();
    // Moves the input to the key picture at or before a requested point, if
    // one was asked for, and drops the pictures before that point.
    void TakeSeek();
    bool SeekPending();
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
    // Pictures before this time (the stream's time base) are not passed on.
    std::int64_t skipBefore_ = INT64_MIN;

    // Guards paused_, stopping_, inCallback_, seekTo_ and showOnce_; `changed_`
    // signals each change.
    std::mutex lock_;
    std::condition_variable changed_;
    bool paused_ = false;
    bool stopping_ = false;
    bool inCallback_ = false;
    std::optional<int> seekTo_;  // milliseconds from the start, until the thread takes it
    bool showOnce_ = false;      // the first picture after a seek passes a pause
    std::thread thread_;
};

}  // namespace decode
