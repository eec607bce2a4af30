#include "record/VideoInput.h"

namespace {

// The containers our recordings and other cameras' clips come in: MP4/MOV and
// MPEG program, transport and elementary streams.
constexpr char kContainers[] = "mov,mpeg,mpegts,mpegvideo";

int Interrupted(void* flag) {
    return static_cast<const std::atomic<bool>*>(flag)->load() ? 1 : 0;
}

}  // namespace

ffmpeg::InputPtr OpenVideoFile(const std::string& path, const std::atomic<bool>* interrupt) {
    if (path.empty() || path.find('\0') != std::string::npos) {
        return nullptr;
    }
    AVFormatContext* context = avformat_alloc_context();
    if (!context) {
        return nullptr;
    }
    if (interrupt) {
        context->interrupt_callback.callback = Interrupted;
        context->interrupt_callback.opaque = const_cast<std::atomic<bool>*>(interrupt);
    }
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    av_dict_set(&options, "format_whitelist", kContainers, 0);
    // "file:" first, so that no part of a name is ever taken for a protocol.
    // On failure avformat_open_input frees the context.
    const int opened = avformat_open_input(&context, ("file:" + path).c_str(), nullptr, &options);
    av_dict_free(&options);
    return opened < 0 ? nullptr : ffmpeg::InputPtr(context);
}

VideoDecoder OpenFirstVideoStream(AVFormatContext* input, bool quick) {
    VideoDecoder result;
    const int index = av_find_best_stream(input, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (index < 0) {
        return result;
    }
    const AVCodecParameters* parameters = input->streams[index]->codecpar;
    const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
    ffmpeg::CodecContextPtr decoder(codec ? avcodec_alloc_context3(codec) : nullptr);
    if (!decoder || avcodec_parameters_to_context(decoder.get(), parameters) < 0) {
        return result;
    }
    if (quick) {
        decoder->thread_count = 1;
        decoder->skip_loop_filter = AVDISCARD_ALL;
        decoder->flags2 |= AV_CODEC_FLAG2_FAST;
    }
    if (avcodec_open2(decoder.get(), codec, nullptr) < 0) {
        return result;
    }
    result.codec = std::move(decoder);
    result.streamIndex = index;
    return result;
}

ffmpeg::FramePtr DecodeFirstPicture(AVFormatContext* input, const VideoDecoder& decoder,
                                    std::int64_t maxBytes) {
    ffmpeg::FramePtr picture(av_frame_alloc());
    ffmpeg::PacketPtr packet(av_packet_alloc());
    if (!picture || !packet || !decoder.codec) {
        return nullptr;
    }
    AVCodecContext* codec = decoder.codec.get();
    while (av_read_frame(input, packet.get()) >= 0) {
        const bool ours = packet->stream_index == decoder.streamIndex;
        const int sent = ours ? avcodec_send_packet(codec, packet.get()) : 0;
        av_packet_unref(packet.get());
        // A damaged packet is skipped; a full decoder (EAGAIN) gives a picture first.
        const bool taken = sent >= 0 || sent == AVERROR(EAGAIN);
        if (ours && taken && avcodec_receive_frame(codec, picture.get()) >= 0) {
            return picture;
        }
        // A file without pictures is not read to its end.
        if (input->pb && avio_tell(input->pb) > maxBytes) {
            return nullptr;
        }
    }
    // End of file: a decoder that holds pictures back gives them now.
    avcodec_send_packet(codec, nullptr);
    if (avcodec_receive_frame(codec, picture.get()) >= 0) {
        return picture;
    }
    return nullptr;
}
