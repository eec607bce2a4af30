#include "ext/decode/Player.h"

#include <algorithm>

extern "C" {
#include <libavutil/avutil.h>
}

namespace decode {

namespace {

// A picture due longer ago than this (a slow machine) is shown at once and
// the clock rebased, so playback slows down instead of rushing to catch up.
constexpr std::chrono::milliseconds kMaxLate{250};

struct PacketDeleter {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};

}  // namespace

Player::Player(Source source, std::unique_ptr<Interrupt> interrupt, decode_callback_fn callback)
    : interrupt_(std::move(interrupt)), source_(std::move(source)), callback_(callback) {}

std::shared_ptr<Player> Player::Start(Source source, std::unique_ptr<Interrupt> interrupt,
                                      decode_callback_fn callback) {
    auto player = std::make_shared<Player>(std::move(source), std::move(interrupt), callback);
    player->thread_ = std::thread([self = player] { self->Run(); });
    return player;
}

Player::~Player() {
    Close();
}

void Player::Pause() {
    std::unique_lock lock(lock_);
    paused_ = true;
    if (std::this_thread::get_id() != thread_.get_id()) {
        changed_.wait(lock, [this] { return !inCallback_; });
    }
}

void Player::Restart() {
    {
        std::lock_guard lock(lock_);
        paused_ = false;
    }
    changed_.notify_all();
}

bool Player::Seek(int milliseconds) {
    if (source_.live) {
        return false;
    }
    {
        std::lock_guard lock(lock_);
        seekTo_ = std::max(milliseconds, 0);
    }
    changed_.notify_all();
    return true;
}

void Player::Close() {
    {
        std::lock_guard lock(lock_);
        stopping_ = true;
    }
    interrupt_->Stop();
    changed_.notify_all();
    if (!thread_.joinable()) {
        return;
    }
    if (std::this_thread::get_id() == thread_.get_id()) {
        thread_.detach();  // it holds the player until it ends
    } else {
        thread_.join();
    }
}

void Player::Run() {
    std::unique_ptr<AVPacket, PacketDeleter> packet(av_packet_alloc());
    if (!packet) {
        return;
    }
    // A file that ended waits for a seek back into it until it is closed.
    while (PlayToEnd(packet.get()) && !source_.live && WaitForSeek()) {
    }
}

bool Player::PlayToEnd(AVPacket* packet) {
    AVCodecContext* codec = source_.codec.get();
    for (;;) {
        TakeSeek();
        if (av_read_frame(source_.input.get(), packet) < 0) {
            break;
        }
        const bool ours = packet->stream_index == source_.stream;
        const int sent = ours ? avcodec_send_packet(codec, packet) : 0;
        av_packet_unref(packet);
        // A damaged packet is skipped; a full decoder (EAGAIN) gives pictures first.
        if (ours && (sent >= 0 || sent == AVERROR(EAGAIN)) && !DeliverDecoded()) {
            return false;
        }
        if (interrupt_->Stopped()) {
            return false;
        }
    }
    // Drained only when no seek came meanwhile: a seek flushes the decoder.
    if (!interrupt_->Stopped() && !SeekPending() && avcodec_send_packet(codec, nullptr) >= 0) {
        return DeliverDecoded();
    }
    return !interrupt_->Stopped();
}

bool Player::WaitForSeek() {
    std::unique_lock lock(lock_);
    changed_.wait(lock, [this] { return stopping_ || seekTo_.has_value(); });
    return !stopping_;
}

bool Player::SeekPending() {
    std::lock_guard lock(lock_);
    return seekTo_.has_value();
}

void Player::TakeSeek() {
    int milliseconds = 0;
    {
        std::lock_guard lock(lock_);
        if (!seekTo_) {
            return;
        }
        milliseconds = *seekTo_;
        seekTo_.reset();
        // The picture there is shown even while paused, so the user sees where.
        showOnce_ = paused_;
    }
    const AVStream* stream = source_.input->streams[source_.stream];
    const std::int64_t start = stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;
    const std::int64_t target = start + av_rescale_q(milliseconds, {1, 1000}, stream->time_base);
    // The key picture at or before the point; the pictures up to it are decoded
    // and dropped. A failed seek plays on from where the input stands.
    av_seek_frame(source_.input.get(), source_.stream, target, AVSEEK_FLAG_BACKWARD);
    avcodec_flush_buffers(source_.codec.get());
    skipBefore_ = target;
    started_ = false;  // the clock starts again at the first picture shown
}

bool Player::DeliverDecoded() {
    // One frame record for every picture: the decoder hands its buffers over
    // by reference and takes them back at the unref.
    if (!decoded_) {
        decoded_.reset(av_frame_alloc());
        if (!decoded_) {
            return false;
        }
    }
    AVFrame* picture = decoded_.get();
    // A seek asked for meanwhile leaves the rest to the decoder's flush.
    while (!SeekPending() && avcodec_receive_frame(source_.codec.get(), picture) >= 0) {
        const bool delivered = Deliver(picture);
        av_frame_unref(picture);
        if (!delivered) {
            return false;
        }
    }
    return true;
}

bool Player::Deliver(const AVFrame* picture) {
    const std::int64_t pts = picture->best_effort_timestamp;
    if (pts != AV_NOPTS_VALUE && pts < skipBefore_) {
        return true;  // before the point a seek asked for
    }
    if (!converter_.Convert(picture, rgb_)) {
        return !interrupt_->Stopped();
    }
    // The picture's time from the stream's start; a live stream is passed on
    // as it arrives.
    const AVStream* stream = source_.input->streams[source_.stream];
    const std::int64_t start = stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;
    const auto at = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
        pts == AV_NOPTS_VALUE ? 0.0
                              : static_cast<double>(pts - start) * av_q2d(stream->time_base)));

    std::unique_lock lock(lock_);
    if (!started_) {
        origin_ = Clock::now() - at;
        started_ = true;
    }
    while (!stopping_) {
        if (showOnce_) {
            showOnce_ = false;
            break;  // the picture a seek during a pause went to
        }
        if (seekTo_) {
            return true;  // a newer point is asked for: this picture is not shown
        }
        if (paused_) {
            changed_.wait(lock, [this] { return stopping_ || !paused_ || seekTo_.has_value(); });
            // Resume with this picture now: the pause does not count as played time.
            origin_ = Clock::now() - at;
            continue;
        }
        const Clock::time_point now = Clock::now();
        if (source_.live || origin_ + at <= now) {
            if (now - (origin_ + at) > kMaxLate) {
                origin_ = now - at;
            }
            break;
        }
        changed_.wait_until(lock, origin_ + at,
                            [this] { return stopping_ || paused_ || seekTo_.has_value(); });
    }
    if (stopping_) {
        return false;
    }
    inCallback_ = true;
    lock.unlock();
    const decode_callback record{picture->width, picture->height, rgb_.data()};
    callback_(&record);
    lock.lock();
    inCallback_ = false;
    lock.unlock();
    changed_.notify_all();
    return true;
}

}  // namespace decode
