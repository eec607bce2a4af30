// The six calls of decode.h over a table of open players.

#include <climits>
#include <exception>
#include <map>
#include <memory>
#include <mutex>

#include "ext/decode/Player.h"
#include "ext/decode/decode.h"

namespace {

// Guards the table and the next handle. A player is taken out of the table
// before it is closed, so a close never runs under this lock.
std::mutex tableLock;
// Open players by handle; shared ownership lets a call keep using a player it found after the lock
// is dropped, even if decode_close removes it meanwhile.
std::map<int, std::shared_ptr<decode::Player>> players;
int nextHandle = 0;

// Null for an unknown or already closed handle.
std::shared_ptr<decode::Player> Find(int handle) {
    std::lock_guard guard(tableLock);
    const auto found = players.find(handle);
    return found == players.end() ? nullptr : found->second;
}

}  // namespace

extern "C" {

// Opens the file only to read its length in seconds; the source is released on return, and a live
// or undecodable source gives 0.
int decode_getlength(const char* path) {
    if (!path) {
        return 0;
    }
    decode::Interrupt interrupt;
    const decode::Source source = decode::OpenSource(path, interrupt);
    return source.codec && !source.live ? decode::LengthSeconds(source.input.get(), source.stream)
                                        : 0;
}

int decode_open(const char* path, decode_callback_fn callback) {
    if (!path || !callback) {
        return -1;
    }
    // On the heap because the player takes it over together with the source that was opened with
    // it.
    auto interrupt = std::make_unique<decode::Interrupt>();
    decode::Source source = decode::OpenSource(path, *interrupt);
    if (!source.codec) {
        return -1;
    }
    std::shared_ptr<decode::Player> player;
    try {
        player = decode::Player::Start(std::move(source), std::move(interrupt), callback);
    } catch (const std::exception&) {
        return -1;  // no memory or no thread
    }
    std::lock_guard guard(tableLock);
    const int handle = nextHandle;
    // Wraps to 0 at INT_MAX instead of overflowing.
    nextHandle = nextHandle == INT_MAX ? 0 : nextHandle + 1;
    players.emplace(handle, std::move(player));
    return handle;
}

int decode_pause(int handle) {
    const std::shared_ptr<decode::Player> player = Find(handle);
    if (!player) {
        return -1;
    }
    // Waits until a callback in progress has returned, unless it is called from the decode thread
    // itself.
    player->Pause();
    return 0;
}

int decode_restart(int handle) {
    const std::shared_ptr<decode::Player> player = Find(handle);
    if (!player) {
        return -1;
    }
    player->Restart();
    return 0;
}

int decode_seek(int handle, int milliseconds) {
    const std::shared_ptr<decode::Player> player = Find(handle);
    // -1 for an unknown handle or when the player refuses, as it does for a live source.
    return player && player->Seek(milliseconds) ? 0 : -1;
}

int decode_close(int handle) {
    std::shared_ptr<decode::Player> player;
    {
        std::lock_guard guard(tableLock);
        const auto found = players.find(handle);
        if (found == players.end()) {
            return -1;
        }
        player = std::move(found->second);
        players.erase(found);
    }
    // Stops the decode thread and joins it, or detaches it when called from that thread, such as
    // from inside the callback.
    player->Close();
    return 0;
}

}  // extern "C"
