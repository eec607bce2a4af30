#include "record/PlainMp4.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "record/DiskRoom.h"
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
        // A recording holds pictures only; a file with sound (not one of
        // ours) would lose it.
        if (in->codecpar->codec_type != AVMEDIA_TYPE_VIDEO) {
            return "the file holds more than pictures";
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

// One box of an MP4 file: where its contents lie and its four-letter type.
struct Box {
    std::uint64_t body = 0;  // first byte after the header
    std::uint64_t end = 0;   // first byte after the box
    std::array<char, 4> type{};
    bool Is(const char* name) const { return std::memcmp(type.data(), name, 4) == 0; }
};

// Reads the header of the box at `at`, which must end by `limit`; false when
// there is no whole, sane header there.
bool ReadBox(int fd, std::uint64_t at, std::uint64_t limit, Box* box) {
    unsigned char head[16];
    if (limit < at + 8 || ::pread(fd, head, 8, static_cast<off_t>(at)) != 8) {
        return false;
    }
    const auto bigEndian = [&head](int from, int bytes) {
        std::uint64_t value = 0;
        for (int i = from; i < from + bytes; ++i) {
            value = value << 8 | head[i];
        }
        return value;
    };
    std::uint64_t size = bigEndian(0, 4);
    std::uint64_t header = 8;
    if (size == 1) {  // a 64-bit size follows the type
        if (limit < at + 16 || ::pread(fd, head + 8, 8, static_cast<off_t>(at + 8)) != 8) {
            return false;
        }
        size = bigEndian(8, 8);
        header = 16;
    } else if (size == 0) {  // the box runs to the end
        size = limit - at;
    }
    if (size < header || size > limit - at) {
        return false;
    }
    std::memcpy(box->type.data(), head + 4, 4);
    box->body = at + header;
    box->end = at + size;
    return true;
}

// Whether the boxes in [at, limit) include one of `type`; at most `count` are looked at.
bool HoldsBox(int fd, std::uint64_t at, std::uint64_t limit, const char* type, int count) {
    Box box;
    for (int i = 0; i < count && ReadBox(fd, at, limit, &box); ++i) {
        if (box.Is(type)) {
            return true;
        }
        at = box.end;
    }
    return false;
}

// The file's layout from its top-level boxes: fragments show as a `moof`, or
// as an `mvex` in the index that announces them.
bool FragmentedLayout(int fd, std::uint64_t fileBytes) {
    // A file of ours has its index among the first few boxes; a plain file
    // without it there has nothing fragmented to find further on either.
    constexpr int kTopBoxes = 16;
    constexpr int kIndexBoxes = 64;
    Box box;
    std::uint64_t at = 0;
    for (int i = 0; i < kTopBoxes && ReadBox(fd, at, fileBytes, &box); ++i) {
        if (box.Is("moof")) {
            return true;
        }
        if (box.Is("moov")) {
            return HoldsBox(fd, box.body, box.end, "mvex", kIndexBoxes);
        }
        at = box.end;
    }
    return false;
}

}  // namespace

bool IsFragmentedMp4(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        return false;
    }
    struct stat info {};
    const bool fragmented = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
                            FragmentedLayout(fd, static_cast<std::uint64_t>(info.st_size));
    ::close(fd);
    return fragmented;
}

bool MakeRecordingPlain(const std::string& path, std::atomic<int>* permille) {
    struct stat info {};
    std::string error = "the copy would leave the disk almost full";
    if (::stat(path.c_str(), &info) != 0) {
        return false;
    }
    if (RecordingRoomLeft(path, static_cast<std::uint64_t>(info.st_size)) &&
        RewriteAsPlainMp4(path, &error, permille)) {
        return true;
    }
    std::printf("%s:%d %s: not rewritten: %s\n", "MakeRecordingPlain", __LINE__, path.c_str(),
                error.c_str());
    return false;
}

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
    // The same recording: it keeps its time, and with it its place in the
    // lists and its date, also when it is made plain days later.
    const struct timespec times[2] = {{0, UTIME_OMIT}, opened.st_mtim};
    if (why.empty() && ::utimensat(AT_FDCWD, temp.c_str(), times, 0) != 0) {
        why = std::string("cannot keep the recording's time: ") + std::strerror(errno);
    }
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
