/*
 * MakeThumb sends a recording to the first-frame reader and reads any other file's bytes for
 * MakePictureThumb, which tries the scaling JPEG decoder first and falls back to a whole decode.
 * Each path ends in ComposeThumb: PlaceThumb gives the scaled width and left edge, libyuv
 * box-scales the picture to that width and 117 rows, and only columns inside the 208-pixel
 * thumbnail are copied.
 */
#include "browser/ThumbMaker.h"

#include <libyuv/scale_argb.h>
#include <turbojpeg.h>

#include <algorithm>
#include <memory>
#include <new>

#include "browser/ThumbColumn.h"
#include "record/ScaledFirstFrame.h"
#include "viewer/PictureFile.h"

namespace {

constexpr int kWidth = ThumbColumn::kThumbWidth;
constexpr int kHeight = ThumbColumn::kThumbHeight;
// Far beyond any camera's picture; a damaged header claiming more is not decoded.
constexpr std::int64_t kMaxDecodedBytes = 64 << 20;
// A 1000 x 1 picture would scale to 117000 columns; held to 16384, the scaled pixels take about
// 7.7 MB.
constexpr std::int64_t kMaxScaledWidth = 16384;

struct TjDestroyer {
    // Frees the decoder on every return of JpegThumb.
    void operator()(void* handle) const { tjDestroy(handle); }
};

// The decoder's smallest scaling that still gives at least `need` pixels.
tjscalingfactor SmallestScaling(int width, int height, int needWidth, int needHeight) {
    // Starts from 1/1 at full area, so without a smaller fitting factor the picture is decoded
    // unscaled.
    int count = 0;
    const tjscalingfactor* factors = tjGetScalingFactors(&count);
    tjscalingfactor best{1, 1};
    std::int64_t bestArea = static_cast<std::int64_t>(width) * height;
    for (int i = 0; factors && i < count; ++i) {
        const int w = TJSCALED(width, factors[i]);
        const int h = TJSCALED(height, factors[i]);
        const std::int64_t area = static_cast<std::int64_t>(w) * h;
        // Of the factors meeting both needs, the least area wins: for 4000 x 3000 needing 156 x
        // 117, 1/8 gives 500 x 375.
        if (w >= needWidth && h >= needHeight && area < bestArea) {
            best = factors[i];
            bestArea = area;
        }
    }
    return best;
}

// JPEG decoded straight at (nearly) the thumbnail's size. A damaged end of
// file (a warning) still gives the picture decoded so far.
QImage JpegThumb(const QByteArray& bytes) {
    const std::unique_ptr<void, TjDestroyer> decoder(tjInitDecompress());
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    const auto size = static_cast<unsigned long>(bytes.size());
    int width = 0;
    int height = 0;
    int subsampling = 0;
    int colourspace = 0;
    if (!decoder ||
        tjDecompressHeader3(decoder.get(), data, size, &width, &height, &subsampling,
                            &colourspace) != 0 ||
        width <= 0 || height <= 0) {
        return {};
    }
    const ThumbPlacement place = PlaceThumb(width, height);
    // The width needed is the scaled width, not 208, since a narrow picture fills only part of the
    // thumbnail.
    const tjscalingfactor scaling = SmallestScaling(width, height, place.width, kHeight);
    const int w = TJSCALED(width, scaling);
    const int h = TJSCALED(height, scaling);
    // Four bytes per BGRA pixel, in 64 bits so a huge header cannot overflow it; 4096 x 4096 comes
    // to exactly the 64 MiB limit.
    const std::int64_t bytesNeeded = static_cast<std::int64_t>(w) * h * 4;
    if (bytesNeeded > kMaxDecodedBytes) {
        return {};
    }
    // Zeroed: rows a damaged file leaves undecoded stay black.
    const std::unique_ptr<std::uint8_t[]> pixels(
        new (std::nothrow) std::uint8_t[static_cast<size_t>(bytesNeeded)]());
    if (!pixels) {
        return {};
    }
    // TJPF_BGRA gives the byte order ComposeThumb expects, with rows packed at w x 4 bytes.
    if (tjDecompress2(decoder.get(), data, size, pixels.get(), w, w * 4, h, TJPF_BGRA,
                      TJFLAG_FASTDCT | TJFLAG_FASTUPSAMPLE) != 0 &&
        tjGetErrorCode(decoder.get()) != TJERR_WARNING) {
        return {};
    }
    return ComposeThumb(pixels.get(), w, h, w * 4);
}

QImage VideoThumb(const std::string& path, const std::atomic<bool>& interrupt) {
    const ScaledFrame frame = ReadScaledFirstFrame(path, kHeight, &interrupt);
    return frame.bgra ? ComposeThumb(frame.bgra.get(), frame.width, frame.height, frame.width * 4)
                      : QImage();
}

}  // namespace

ThumbPlacement PlaceThumb(int pictureWidth, int pictureHeight) {
    // Returning {0, 0} makes ComposeThumb give a null image.
    if (pictureWidth <= 0 || pictureHeight <= 0) {
        return {};
    }
    // A 4000 x 3000 picture gives 4000 x 117 / 3000 = 156.
    const auto width = static_cast<int>(std::clamp<std::int64_t>(
        static_cast<std::int64_t>(pictureWidth) * kHeight / pictureHeight, 1, kMaxScaledWidth));
    // Integer division truncates towards zero, hence the other form for negatives: width 209 gives
    // spare -1 and x -1, where -1 / 2 would give 0.
    const int spare = kWidth - width;
    // Halved towards minus infinity, also when the picture is cut.
    return {spare >= 0 ? spare / 2 : -((-spare + 1) / 2), width};
}

QImage ComposeThumb(const std::uint8_t* bgra, int width, int height, int stride) {
    const ThumbPlacement place = PlaceThumb(width, height);
    if (!bgra || place.width <= 0) {
        return {};
    }
    const std::unique_ptr<std::uint8_t[]> scaled(
        new (std::nothrow) std::uint8_t[static_cast<size_t>(place.width) * kHeight * 4]);
    QImage thumb(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    if (!scaled || thumb.isNull()) {
        return {};
    }
    libyuv::ARGBScale(bgra, stride, width, height, scaled.get(), place.width * 4, place.width,
                      kHeight, libyuv::kFilterBox);
    // The side bands of a narrow picture stay transparent.
    thumb.fill(Qt::transparent);
    // Only the columns that land inside the thumbnail are copied, opaque: the
    // box filter's rounding leaves alpha a little below 255.
    const int first = std::max(0, -place.x);
    // A 300-pixel-wide picture at x -46 copies 208 columns from column 46 on; a 156-pixel one at x
    // 26 copies all 156.
    const int columns = std::min(place.width - first, kWidth - std::max(0, place.x));
    for (int row = 0; row < kHeight; ++row) {
        const auto* from = reinterpret_cast<const std::uint32_t*>(scaled.get()) +
                           static_cast<size_t>(row) * place.width + first;
        auto* to = reinterpret_cast<std::uint32_t*>(thumb.scanLine(row)) + std::max(0, place.x);
        for (int column = 0; column < columns; ++column) {
            // With alpha at 255 any colour is a valid premultiplied pixel.
            to[column] = from[column] | 0xFF000000u;
        }
    }
    return thumb;
}

QImage MakePictureThumb(const QByteArray& bytes) {
    if (LooksLikeJpeg(bytes)) {
        // A JPEG that the fast decoder refuses (CMYK, say) is tried whole below.
        if (QImage thumb = JpegThumb(bytes); !thumb.isNull()) {
            return thumb;
        }
    }
    const QImage picture = DecodePicture(bytes);
    return picture.isNull() ? QImage()
                            : ComposeThumb(picture.constBits(), picture.width(), picture.height(),
                                           static_cast<int>(picture.bytesPerLine()));
}

QImage MakeThumb(const std::string& path, MediaKind kind, const std::atomic<bool>& interrupt) {
    if (kind == MediaKind::Video) {
        return VideoThumb(path, interrupt);
    }
    const std::optional<QByteArray> bytes = ReadFileBytes(path, kMaxPictureFileBytes);
    return bytes ? MakePictureThumb(*bytes) : QImage();
}
