#include "record/PlainMp4.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#include "record/FfmpegPtr.h"
#include "record/VideoInput.h"
#include "store/SafeFile.h"

extern "C" {
#include <libavutil/error.h>
}

namespace {

std::string AvError(const char* what, int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return std::string(what) + ": " + text;
}

// The output muxer with the file it writes; closes the file before freeing.
struct Output {
    ffmpeg::OutputPtr muxer;
    ~Output() {
        if (muxer && muxer->pb) {
            avio_closep(&muxer->pb);
        }
    }
};

// Stream-copies every packet of `input` (a file of `inputBytes`) into `url`,
// telling `permille` how far it has read; an empty string on success, else
// why not.
std::string CopyInto(AVFormatContext* input, const std::string& url, std::int64_t inputBytes,
                     std::atomic<int>* permille) {
    Output out;
    AVFormatContext* muxer = nullptr;
    int rc = avformat_alloc_output_context2(&muxer, nullptr, "mp4", url.c_str());
    if (rc < 0 || !muxer) {
        return AvError("no MP4 muxer", rc);
    }
    out.muxer.reset(muxer);
    // Input stream number -> output stream number, -1 for streams left out.
    std::vector<int> map(input->nb_streams, -1);
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        const AVStream* in = input->streams[i];
        if (in->codecpar->codec_type != AVMEDIA_TYPE_VIDEO) {
            continue;
        }
        AVStream* stream = avformat_new_stream(muxer, nullptr);
        if (!stream || avcodec_parameters_copy(stream->codecpar, in->codecpar) < 0) {
            return "cannot create the video stream";
        }
        stream->codecpar->codec_tag = 0;
        stream->time_base = in->time_base;
        stream->avg_frame_rate = in->avg_frame_rate;
        map[i] = stream->index;
    }
    if (muxer->nb_streams == 0) {
        return "the recording holds no video";
    }
    AVDictionary* ioDict = nullptr;
    av_dict_set(&ioDict, "protocol_whitelist", "file", 0);
    rc = avio_open2(&muxer->pb, url.c_str(), AVIO_FLAG_WRITE, nullptr, &ioDict);
    av_dict_free(&ioDict);
    if (rc < 0) {
        return AvError("cannot open the new file", rc);
    }
    AVDictionary* options = nullptr;
    // The index goes before the pictures once they are all written.
    av_dict_set(&options, "movflags", "+faststart", 0);
    av_dict_set(&options, "video_track_timescale",
                std::to_string(muxer->streams[0]->time_base.den).c_str(), 0);
    rc = avformat_write_header(muxer, &options);
    av_dict_free(&options);
    if (rc < 0) {
        return AvError("cannot write the header", rc);
    }
    // The fragmented file starts presenting after the encoder's reorder delay;
    // the plain one starts at 0, so its header duration is the time recorded.
    std::vector<int64_t> shift(input->nb_streams, AV_NOPTS_VALUE);
    ffmpeg::PacketPtr packet(av_packet_alloc());
    if (!packet) {
        return "out of memory";
    }
    for (;;) {
        rc = av_read_frame(input, packet.get());
        if (rc == AVERROR_EOF) {
            break;
        }
        if (rc < 0) {
            return AvError("cannot read the recording", rc);
        }
        const int index = packet->stream_index;
        if (index < 0 || index >= static_cast<int>(map.size()) || map[index] < 0) {
            av_packet_unref(packet.get());
            continue;
        }
        if (shift[index] == AV_NOPTS_VALUE) {
            shift[index] = packet->pts != AV_NOPTS_VALUE ? packet->pts : 0;
        }
        if (packet->pts != AV_NOPTS_VALUE) {
            packet->pts -= shift[index];
        }
        if (packet->dts != AV_NOPTS_VALUE) {
            packet->dts -= shift[index];
        }
        av_packet_rescale_ts(packet.get(), input->streams[index]->time_base,
                             muxer->streams[map[index]]->time_base);
        packet->stream_index = map[index];
        packet->pos = -1;
        if (permille != nullptr && inputBytes > 0) {
            *permille = static_cast<int>(
                std::min<std::int64_t>(1000, avio_tell(input->pb) * 1000 / inputBytes));
        }
        rc = av_interleaved_write_frame(muxer, packet.get());  // takes the packet's data
        if (rc < 0) {
            return AvError("cannot write the new file", rc);
        }
    }
    rc = av_write_trailer(muxer);
    if (rc < 0) {
        return AvError("cannot finish the new file", rc);
    }
    rc = avio_closep(&muxer->pb);
    if (rc < 0) {
        return AvError("cannot close the new file", rc);
    }
    return {};
}

// Whether `path` still names the file `before` describes.
bool StillThere(const std::string& path, const struct stat& before) {
    struct stat now {};
    return ::stat(path.c_str(), &now) == 0 && now.st_dev == before.st_dev &&
           now.st_ino == before.st_ino;
}

// Flushes a file's data to disk; errno says why not.
bool SyncFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool synced = ::fdatasync(fd) == 0;
    const int error = errno;
    ::close(fd);
    errno = error;
    return synced;
}

}  // namespace

bool RewriteAsPlainMp4(const std::string& path, std::string* error, std::atomic<int>* permille) {
    const auto fail = [error](std::string why) {
        if (error) {
            *error = std::move(why);
        }
        return false;
    };
    ffmpeg::InputPtr input = OpenVideoFile(path, nullptr);
    struct stat opened {};
    if (!input || ::stat(path.c_str(), &opened) != 0) {
        return fail("cannot open the recording");
    }
    const auto slash = path.rfind('/');
    std::string temp;
    const int fd = CreateTemporary(ParentFolder(path) + "/." + path.substr(slash + 1), temp);
    if (fd < 0) {
        return fail(std::string("cannot create a temporary file: ") + std::strerror(errno));
    }
    ::close(fd);
    // "file:" first, so that no part of the name is taken for a protocol.
    std::string why = CopyInto(input.get(), "file:" + temp, opened.st_size, permille);
    if (why.empty() && !SyncFile(temp)) {
        why = std::string("cannot sync the new file: ") + std::strerror(errno);
    }
    // A recording deleted (from the browser, say) while it was copied stays
    // deleted: the copy must not bring it back.
    if (why.empty() && !StillThere(path, opened)) {
        why = "the recording was removed meanwhile";
    }
    if (why.empty() && ::rename(temp.c_str(), path.c_str()) != 0) {
        why = std::string("cannot rename the new file: ") + std::strerror(errno);
    }
    if (!why.empty()) {
        ::unlink(temp.c_str());
        return fail(why);
    }
    SyncFolder(ParentFolder(path));
    return true;
}
