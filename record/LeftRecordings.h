#pragma once
// Recordings a killed program left as they were being written: fragmented
// MP4s, which play, but whose header gives no length. No Qt here.

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The recordings of every patient folder of the media root (files named as
// the recorder names them, "VX….mp4"; folders that are links are left alone)
// last written before `beforeNs`, so none of this run's, that are fragmented
// and not `skip`ped become plain MP4s, as a finished recording does
// (MakeRecordingPlain), one after the other. Stops between files once `stop`
// is set. Returns the files made plain.
std::vector<std::string> MakeLeftRecordingsPlain(
    std::int64_t beforeNs, const std::function<bool(const std::string&)>& skip,
    const std::atomic<bool>& stop);
