#pragma once

// Opening a stored recording for reading and decoding its first picture, shared
// by the first-frame readers. A file is only ever read as a local MP4 or MPEG
// file: a text file named ".mp4" that holds a playlist cannot make FFmpeg open
// other files or the network.

#include <atomic>
#include <cstdint>
#include <limits>
#include <string>

#include "record/FfmpegPtr.h"

// Opens `path` as a local file in one of the recording containers; null when it
// cannot be opened or is another kind of file. While `interrupt` (when given)
// is set, every blocking read of the input ends at once with an error.
ffmpeg::InputPtr OpenVideoFile(const std::string& path, const std::atomic<bool>* interrupt);

struct VideoDecoder {
    ffmpeg::CodecContextPtr codec;
    int streamIndex = -1;
};

// A decoder for the file's main video stream. `quick` asks for the fastest
// decode of one picture (no loop filter, one thread), for pictures that are
// shown much smaller than they are. An empty codec when there is none.
VideoDecoder OpenFirstVideoStream(AVFormatContext* input, bool quick);

// The first picture of the decoder's stream, or null. Reading stops at the end
// of the file or once `maxBytes` of input passed without a picture.
ffmpeg::FramePtr DecodeFirstPicture(
    AVFormatContext* input, const VideoDecoder& decoder,
    std::int64_t maxBytes = std::numeric_limits<std::int64_t>::max());
