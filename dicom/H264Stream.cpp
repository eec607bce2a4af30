/*
 * Extracts the first video stream of an MP4 as one H.264 Annex B buffer without decoding. The
 * stream must be H.264. Each of its packets goes through the h264_mp4toannexb bitstream filter,
 * and DrainFilter appends every output packet to the buffer and counts it as a picture. The
 * average rate comes from the packets' timestamps. The input, filter and packet are held by owning
 * pointers, so every early return frees them.
 */
#include "dicom/H264Stream.h"

extern "C" {
#include <libavcodec/bsf.h>
#include <libavutil/error.h>
}

#include <algorithm>
#include <memory>

#include "record/FfmpegPtr.h"

namespace {

struct FilterDeleter {
    // av_bsf_free takes the pointer's address and nulls it.
    void operator()(AVBSFContext* c) const { av_bsf_free(&c); }
};
using FilterPtr = std::unique_ptr<AVBSFContext, FilterDeleter>;

std::string FfmpegError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// Appends the filter's output packets to the stream.
int DrainFilter(AVBSFContext* filter, AVPacket* packet, H264Stream* stream) {
    int result = 0;
    // Each packet received counts as one picture in frames.
    while ((result = av_bsf_receive_packet(filter, packet)) == 0) {
        stream->bytes.insert(stream->bytes.end(), packet->data, packet->data + packet->size);
        ++stream->frames;
        av_packet_unref(packet);
    }
    // EAGAIN (the filter wants more input) and EOF (flushed) are normal ends of a drain.
    return result == AVERROR(EAGAIN) || result == AVERROR_EOF ? 0 : result;
}

}  // namespace

bool ReadH264Stream(const std::string& path, H264Stream* stream, std::string* error) {
    *stream = {};
    AVFormatContext* raw = nullptr;
    int result = avformat_open_input(&raw, path.c_str(), nullptr, nullptr);
    if (result < 0) {
        *error = "the recording cannot be read: " + FfmpegError(result);
        return false;
    }
    ffmpeg::InputPtr input(raw);
    // The MP4's header names the stream's codec, size and parameter sets; no
    // picture needs decoding to find them.
    int index = -1;
    // Only the first video stream is examined; if it is not H.264 the call fails, even when a
    // later one is.
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        if (input->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
            index = static_cast<int>(i);
            break;
        }
    }
    if (index < 0 || input->streams[index]->codecpar->codec_id != AV_CODEC_ID_H264) {
        *error = "the recording holds no H.264 video";
        return false;
    }
    const AVStream* video = input->streams[index];
    stream->width = video->codecpar->width;
    stream->height = video->codecpar->height;
    // The stream is nearly the whole file.
    stream->bytes.reserve(
        static_cast<std::size_t>(std::max<std::int64_t>(avio_size(input->pb), 0)));

    AVBSFContext* rawFilter = nullptr;
    if ((result = av_bsf_alloc(av_bsf_get_by_name("h264_mp4toannexb"), &rawFilter)) < 0) {
        *error = "the H.264 rewriter is missing: " + FfmpegError(result);
        return false;
    }
    FilterPtr filter(rawFilter);
    // The filter needs the input parameters, including their extradata, to emit the parameter sets
    // before key pictures.
    avcodec_parameters_copy(filter->par_in, video->codecpar);
    filter->time_base_in = video->time_base;
    if ((result = av_bsf_init(filter.get())) < 0) {
        *error = "the H.264 rewriter cannot start: " + FfmpegError(result);
        return false;
    }

    ffmpeg::PacketPtr packet(av_packet_alloc());
    // The rate from the pictures' own times: first and last start, and the
    // last one's duration.
    std::int64_t first = AV_NOPTS_VALUE;
    std::int64_t end = AV_NOPTS_VALUE;
    while ((result = av_read_frame(input.get(), packet.get())) >= 0) {
        if (packet->stream_index != index) {
            av_packet_unref(packet.get());
            continue;
        }
        // Packets without a pts are still filtered but do not widen the time span.
        if (packet->pts != AV_NOPTS_VALUE) {
            first = first == AV_NOPTS_VALUE ? packet->pts : std::min(first, packet->pts);
            end = end == AV_NOPTS_VALUE ? packet->pts + packet->duration
                                        : std::max(end, packet->pts + packet->duration);
        }
        result = av_bsf_send_packet(filter.get(), packet.get());
        // A successful send leaves the packet blank; the unref frees it after a failed send and
        // readies it for DrainFilter.
        av_packet_unref(packet.get());
        if (result < 0 || (result = DrainFilter(filter.get(), packet.get(), stream)) < 0) {
            *error = "the recording's video cannot be rewritten: " + FfmpegError(result);
            return false;
        }
    }
    // Reading only ends cleanly with EOF; any other error fails the whole read.
    if (result != AVERROR_EOF) {
        *error = "the recording cannot be read to its end: " + FfmpegError(result);
        return false;
    }
    // A null packet flushes the filter, so the final drain collects what it still holds.
    av_bsf_send_packet(filter.get(), nullptr);
    if ((result = DrainFilter(filter.get(), packet.get(), stream)) < 0) {
        *error = "the recording's video cannot be rewritten: " + FfmpegError(result);
        return false;
    }
    if (stream->frames == 0 || stream->width <= 0 || stream->height <= 0) {
        *error = "the recording holds no pictures";
        return false;
    }
    if (first != AV_NOPTS_VALUE && end > first) {
        // For example, 300 pictures spanning pts 0 to 120000 at time base 1/12000 cover 10 s,
        // which gives 30 fps.
        stream->fps =
            stream->frames / (static_cast<double>(end - first) * av_q2d(video->time_base));
    }
    return true;
}
