/*
 * Drives an H.264 encoder and an MP4 muxer over a file the writer opens itself. FFmpeg writes
 * through WriteToFile and SeekInFile, so every byte written is counted. Create runs Open; then
 * SetPicture and Encode alternate for each picture, and each Encode passes the finished packets to
 * the muxer and syncs the file when it grew. Finish drains the encoder, writes the trailer and
 * closes the file. headerBytes_ and completeBytes_ record where the header and the last whole
 * fragment end, so Finish can cut a failed file back to playable data or remove it.
 */
#include "record/Mp4Writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <libyuv/convert.h>
#include <libyuv/scale.h>

#include <cerrno>

#include "store/SafeFile.h"

extern "C" {
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
}

namespace {

constexpr int kBitRate = 4'000'000;
// That is 40 pictures between key pictures, which is 2 s when a picture is encoded at every tick
// of 1/20 s.
constexpr int kGroupOfPictures = 40;
constexpr int kQuantiserMin = 10;
constexpr int kQuantiserMax = 41;
constexpr int kMaxBFrames = 3;
constexpr int kIoBufferBytes = 64 * 1024;
// Fragment at every key picture and at least every half second of video, so
// a cut recording loses at most about half a second.
constexpr const char* kMovFlags = "frag_keyframe+empty_moov+default_base_moof";
constexpr const char* kFragmentMicroseconds = "500000";

std::string AvError(const char* what, int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return std::string(what) + ": " + text;
}

void SetError(std::string* error, const std::string& text) {
    if (error) {
        *error = text;
    }
}

// The state that WriteToFile and SeekInFile share through the AVIO context's opaque pointer;
// CloseFile deletes it.
struct FileIo {
    int fd;
    // Grows only when a whole buffer was written, so it stays at the end of the last complete
    // write.
    int64_t bytesWritten;
    int error;  // errno of the first failed write
};

int WriteToFile(void* opaque, uint8_t* data, int size) {
    auto* file = static_cast<FileIo*>(opaque);
    int done = 0;
    // write may take fewer bytes than asked, so the loop goes on from where it stopped and retries
    // a call that a signal interrupted.
    while (done < size) {
        const ssize_t n = ::write(file->fd, data + done, static_cast<size_t>(size - done));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            if (file->error == 0) {
                file->error = errno;
            }
            // The failure goes back as a negative AVERROR code, which FFmpeg keeps as the I/O
            // context's error that WritePackets and Finish check.
            return AVERROR(errno);
        }
        done += static_cast<int>(n);
    }
    file->bytesWritten += size;
    return size;
}

int64_t SeekInFile(void* opaque, int64_t offset, int whence) {
    auto* file = static_cast<FileIo*>(opaque);
    // AVSEEK_SIZE asks for the file's size without moving, and fstat gives it.
    if (whence & AVSEEK_SIZE) {
        struct stat st {};
        return ::fstat(file->fd, &st) == 0 ? st.st_size : AVERROR(errno);
    }
    // AVSEEK_FORCE is an FFmpeg hint that lseek does not know, so it is masked off.
    const off_t at = ::lseek(file->fd, offset, whence & ~AVSEEK_FORCE);
    return at < 0 ? AVERROR(errno) : at;
}

}  // namespace

std::unique_ptr<Mp4Writer> Mp4Writer::Create(const std::string& path, int width, int height,
                                             std::string* error) {
    // FFmpeg's log level is program-wide; at its default the encoder prints its
    // statistics on standard error at every recording's end. Warnings and
    // errors still show.
    av_log_set_level(AV_LOG_WARNING);
    // The constructor is private, so the writer is made with new here.
    std::unique_ptr<Mp4Writer> writer(new Mp4Writer);
    if (!writer->Open(path, width, height, error)) {
        // The cause is read before CloseFile frees the FileIo that holds a write error. errno is
        // set after CloseFile, since close and unlink may change it.
        const int cause = writer->SystemError();
        // finished_ keeps the destructor's Finish from draining the encoder or writing a trailer
        // on a half-built writer.
        writer->finished_ = true;
        writer->CloseFile(false);
        errno = cause;
        return nullptr;
    }
    return writer;
}

bool Mp4Writer::Open(const std::string& path, int width, int height, std::string* error) {
    // 4:2:0 halves both chroma sizes, so odd sizes are refused; 640 x 480 gives 320 x 240 chroma
    // planes.
    if (width <= 0 || height <= 0 || width % 2 != 0 || height % 2 != 0) {
        SetError(error, "picture size must be positive and even");
        return false;
    }
    AVFormatContext* muxer = nullptr;
    int rc = avformat_alloc_output_context2(&muxer, nullptr, nullptr, path.c_str());
    if (rc < 0 || !muxer) {
        SetError(error, AvError("no container for the file name", rc));
        return false;
    }
    // The muxer is owned from here on, so each later failure frees it with the writer.
    muxer_.reset(muxer);

    // O_EXCL: a recording never replaces an existing file.
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ < 0) {
        fileError_ = errno;
        SetError(error, AvError("cannot create the file", AVERROR(errno)));
        return false;
    }
    path_ = path;
    auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBufferBytes));
    // CloseFile deletes this through io_->opaque; the descriptor itself stays in fd_.
    auto* file = new FileIo{fd_, 0, 0};
    io_ = buffer ? avio_alloc_context(buffer, kIoBufferBytes, 1, file, nullptr, &WriteToFile,
                                      &SeekInFile)
                 : nullptr;
    if (!io_) {
        // Nothing has taken the buffer or the FileIo yet, so both are freed here.
        av_free(buffer);
        delete file;
        SetError(error, "out of memory");
        return false;
    }
    muxer_->pb = io_;
    // With custom I/O the muxer never closes pb itself; CloseFile frees it.
    muxer_->flags |= AVFMT_FLAG_CUSTOM_IO;
    muxer_->flush_packets = 1;  // completed fragments go straight to the file

    // libx264 is tried by name first, else whichever H.264 encoder FFmpeg offers.
    const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
    if (!codec) {
        codec = avcodec_find_encoder(AV_CODEC_ID_H264);
    }
    if (!codec) {
        SetError(error, "no H.264 encoder");
        return false;
    }
    stream_ = avformat_new_stream(muxer_.get(), nullptr);
    encoder_.reset(avcodec_alloc_context3(codec));
    if (!stream_ || !encoder_) {
        SetError(error, "cannot create the video stream");
        return false;
    }
    const AVRational tick{1, kTicksPerSecond};
    encoder_->codec_type = AVMEDIA_TYPE_VIDEO;
    encoder_->pix_fmt = AV_PIX_FMT_YUV420P;
    encoder_->width = width;
    encoder_->height = height;
    encoder_->time_base = tick;
    // A frame rate of 20/1, the inverse of a tick of 1/20 s.
    encoder_->framerate = av_inv_q(tick);
    encoder_->bit_rate = kBitRate;
    encoder_->gop_size = kGroupOfPictures;
    encoder_->qmin = kQuantiserMin;
    encoder_->qmax = kQuantiserMax;
    encoder_->max_b_frames = kMaxBFrames;
    // One encoder thread: the other core stays free for the live picture.
    encoder_->thread_count = 1;
    // Formats with AVFMT_GLOBALHEADER take the codec headers once, in the stream's extradata, and
    // this flag asks the encoder to put them there.
    if (muxer_->oformat->flags & AVFMT_GLOBALHEADER) {
        encoder_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    stream_->time_base = tick;
    stream_->avg_frame_rate = av_inv_q(tick);

    AVDictionary* encoderOptions = nullptr;
    av_dict_set(&encoderOptions, "preset", "ultrafast", 0);
    av_dict_set(&encoderOptions, "tune", "zerolatency", 0);
    rc = avcodec_open2(encoder_.get(), codec, &encoderOptions);
    av_dict_free(&encoderOptions);
    if (rc < 0) {
        SetError(error, AvError("cannot open the encoder", rc));
        return false;
    }
    // The stream takes the opened encoder's parameters, including the extradata the header needs.
    rc = avcodec_parameters_from_context(stream_->codecpar, encoder_.get());
    picture_.reset(av_frame_alloc());
    packet_.reset(av_packet_alloc());
    if (rc < 0 || !picture_ || !packet_) {
        SetError(error, "out of memory");
        return false;
    }
    picture_->format = AV_PIX_FMT_YUV420P;
    picture_->width = width;
    picture_->height = height;
    if (av_frame_get_buffer(picture_.get(), 0) < 0) {
        SetError(error, "out of memory");
        return false;
    }

    AVDictionary* muxerOptions = nullptr;
    av_dict_set(&muxerOptions, "movflags", kMovFlags, 0);
    av_dict_set(&muxerOptions, "frag_duration", kFragmentMicroseconds, 0);
    // "20" matches kTicksPerSecond, so the track counts in the same ticks the pictures are stamped
    // with.
    av_dict_set(&muxerOptions, "video_track_timescale", "20", 0);
    rc = avformat_write_header(muxer_.get(), &muxerOptions);
    av_dict_free(&muxerOptions);
    if (rc < 0) {
        SetError(error, AvError("cannot write the header", rc));
        return false;
    }
    // The flush pushes the buffered header through WriteToFile before its end is measured.
    avio_flush(io_);
    if (io_->error < 0) {
        SetError(error, AvError("cannot write the header", io_->error));
        return false;
    }
    // Until a fragment completes, the file is whole only up to the header's end.
    headerBytes_ = completeBytes_ = BytesWritten();
    if (!SyncIfGrown()) {
        SetError(error, AvError("cannot sync the header", AVERROR(fileError_)));
        return false;
    }
    // Syncing the folder makes the new file's name survive a power cut, as its data does.
    SyncFolder(ParentFolder(path));
    return true;
}

Mp4Writer::~Mp4Writer() {
    Finish();
    CloseFile(true);
}

bool Mp4Writer::SetPicture(const uint8_t* i420, int width, int height) {
    // av_frame_make_writable copies the buffer when the encoder still shares it, so the picture
    // the encoder holds is not overwritten.
    if (width <= 0 || height <= 0 || av_frame_make_writable(picture_.get()) < 0) {
        return false;
    }
    AVFrame* p = picture_.get();
    const uint8_t* y = i420;
    // The planes are packed: at 640 x 480, U starts at byte 307200 and V at 307200 + 76800 =
    // 384000.
    const uint8_t* u = y + static_cast<size_t>(width) * height;
    const uint8_t* v = u + static_cast<size_t>(width / 2) * (height / 2);
    if (width == p->width && height == p->height) {
        libyuv::I420Copy(y, width, u, width / 2, v, width / 2, p->data[0], p->linesize[0],
                         p->data[1], p->linesize[1], p->data[2], p->linesize[2], width, height);
    } else {
        libyuv::I420Scale(y, width, u, width / 2, v, width / 2, width, height, p->data[0],
                          p->linesize[0], p->data[1], p->linesize[1], p->data[2], p->linesize[2],
                          p->width, p->height, libyuv::kFilterBilinear);
    }
    return true;
}

bool Mp4Writer::Encode(int64_t tick) {
    if (failed_ || finished_) {
        return false;
    }
    // The encoder's time base is one tick, so the tick is the timestamp itself.
    picture_->pts = tick;
    if (avcodec_send_frame(encoder_.get(), picture_.get()) < 0) {
        failed_ = true;
        return false;
    }
    ++picturesEncoded_;
    return WritePackets();
}

bool Mp4Writer::WritePackets() {
    for (;;) {
        const int rc = avcodec_receive_packet(encoder_.get(), packet_.get());
        // EAGAIN means the encoder wants more pictures; EOF means nothing is left after draining.
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) {
            break;
        }
        if (rc < 0) {
            failed_ = true;
            return false;
        }
        // Timestamps go from the encoder's tick to the stream's time base, which the muxer may
        // have changed when it wrote the header.
        av_packet_rescale_ts(packet_.get(), encoder_->time_base, stream_->time_base);
        packet_->stream_index = stream_->index;
        const int written = av_write_frame(muxer_.get(), packet_.get());
        av_packet_unref(packet_.get());
        // A failed write inside AVIO is caught through io_->error as well, which a WriteToFile
        // failure sets.
        if (written < 0 || io_->error < 0) {
            failed_ = true;
            return false;
        }
        // The muxer writes whole fragments, so the file now ends after one.
        completeBytes_ = BytesWritten();
    }
    // This syncs at most once per Encode, and not at all when nothing new reached the file.
    return SyncIfGrown();
}

int64_t Mp4Writer::BytesWritten() const {
    return static_cast<const FileIo*>(io_->opaque)->bytesWritten;
}

int Mp4Writer::SystemError() const {
    const int writeError = io_ ? static_cast<const FileIo*>(io_->opaque)->error : 0;
    return writeError != 0 ? writeError : fileError_;
}

bool Mp4Writer::SyncIfGrown() {
    if (BytesWritten() > syncedBytes_) {
        syncedBytes_ = BytesWritten();
        if (::fdatasync(fd_) != 0) {
            fileError_ = errno;
            failed_ = true;
            return false;
        }
    }
    return true;
}

bool Mp4Writer::Finish() {
    if (finished_) {
        // A repeated call gives the same outcome as the first.
        return !failed_ && picturesEncoded_ > 0;
    }
    finished_ = true;
    if (picturesEncoded_ == 0) {
        // A header without pictures is no recording: leave nothing behind.
        CloseFile(false);
        return false;
    }
    // A null frame asks the encoder to flush the pictures it holds back, and WritePackets then
    // writes them.
    if (!failed_ && avcodec_send_frame(encoder_.get(), nullptr) >= 0) {
        WritePackets();
    }
    // The trailer is written even after an encoder error, so the file keeps
    // what was encoded until then.
    const int trailer = av_write_trailer(muxer_.get());
    avio_flush(io_);
    if (trailer < 0 || io_->error < 0) {
        // A write failed (a full disk, say): cut the file after its last whole
        // fragment, so it plays to there without a broken tail. Without one it
        // holds no picture and goes.
        failed_ = true;
        // Say the header ends at byte 900 and no fragment completed: completeBytes_ is still 900,
        // so the file is removed.
        if (completeBytes_ <= headerBytes_) {
            CloseFile(false);
            return false;
        }
        // When the truncation fails, the file is left as it is.
        if (::ftruncate(fd_, completeBytes_) == 0) {
            ::fdatasync(fd_);
        }
    } else {
        SyncIfGrown();
    }
    CloseFile(true);
    return !failed_;
}

void Mp4Writer::CloseFile(bool keep) {
    if (io_) {
        delete static_cast<FileIo*>(io_->opaque);
        // av_freep takes io_->buffer rather than the pointer first allocated, since AVIO may have
        // replaced its buffer.
        av_freep(&io_->buffer);
        avio_context_free(&io_);
    }
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
        // unlink goes by name, so it needs path_, which is set once the file has been created.
        if (!keep) {
            ::unlink(path_.c_str());
        }
    }
}
