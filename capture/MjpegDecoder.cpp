#include "capture/MjpegDecoder.h"

#include <jpeglib.h>

#include <csetjmp>
#include <new>

namespace {

constexpr int kBandRows = 16;  // 16 rows of a 1280-wide picture: 60 KB, well inside the cache

struct ErrorJump {
    jpeg_error_mgr manager;  // first, so libjpeg's pointer to it is a pointer to this
    std::jmp_buf jump;
};

[[noreturn]] void OnError(j_common_ptr info) {
    std::longjmp(reinterpret_cast<ErrorJump*>(info->err)->jump, 1);
}

// A warning means damaged data (a cut picture, stray bytes): the picture is
// dropped as with TJFLAG_STOPONWARNING, not shown partly grey.
void OnMessage(j_common_ptr info, int level) {
    if (level < 0) {
        OnError(info);
    }
}

}  // namespace

struct MjpegDecoder::Bands {
    jpeg_decompress_struct info{};
    ErrorJump error{};
    std::unique_ptr<JSAMPLE[]> rows;
    std::size_t rowsBytes = 0;
};

MjpegDecoder::MjpegDecoder() : bands_(new (std::nothrow) Bands) {
    if (bands_) {
        bands_->info.err = jpeg_std_error(&bands_->error.manager);
        bands_->error.manager.error_exit = OnError;
        bands_->error.manager.emit_message = OnMessage;
        if (setjmp(bands_->error.jump) != 0) {
            bands_.reset();  // out of memory while creating it
            return;
        }
        jpeg_create_decompress(&bands_->info);
    }
}

MjpegDecoder::~MjpegDecoder() {
    if (bands_) {
        jpeg_destroy_decompress(&bands_->info);
    }
}

bool MjpegDecoder::DecodeBands(const std::uint8_t* jpeg, std::size_t size, const BandStart& start,
                               const BandSink& band) {
    if (!bands_ || !jpeg || size == 0 || size > 0x7fffffff) {
        return false;
    }
    jpeg_decompress_struct& info = bands_->info;
    // libjpeg reports errors by a jump back here; only its own calls jump, so
    // no C++ frame is skipped.
    if (setjmp(bands_->error.jump) != 0) {
        jpeg_abort_decompress(&info);
        return false;
    }
    jpeg_mem_src(&info, jpeg, static_cast<unsigned long>(size));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
        jpeg_abort_decompress(&info);
        return false;
    }
    info.out_color_space = JCS_EXT_BGR;
    const auto width = static_cast<int>(info.image_width);
    const std::size_t stride = static_cast<std::size_t>(width) * 3;
    if (!start(width, static_cast<int>(info.image_height))) {
        jpeg_abort_decompress(&info);
        return false;
    }
    if (bands_->rowsBytes < stride * kBandRows) {
        bands_->rows.reset(new (std::nothrow) JSAMPLE[stride * kBandRows]);
        bands_->rowsBytes = bands_->rows ? stride * kBandRows : 0;
        if (!bands_->rows) {
            jpeg_abort_decompress(&info);
            return false;
        }
    }
    JSAMPROW rows[kBandRows];
    for (int i = 0; i < kBandRows; ++i) {
        rows[i] = bands_->rows.get() + stride * i;
    }
    jpeg_start_decompress(&info);
    while (info.output_scanline < info.output_height) {
        const auto first = static_cast<int>(info.output_scanline);
        int got = 0;
        while (got < kBandRows && info.output_scanline < info.output_height) {
            const auto read =
                static_cast<int>(jpeg_read_scanlines(&info, rows + got, kBandRows - got));
            if (read == 0) {  // only a suspending source stops without an error
                jpeg_abort_decompress(&info);
                return false;
            }
            got += read;
        }
        band(first, got, bands_->rows.get());
    }
    jpeg_finish_decompress(&info);
    return true;
}
