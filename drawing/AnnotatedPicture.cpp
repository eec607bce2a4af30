/*
 * Blends a premultiplied stroke layer onto a picture and encodes the result in the format named by
 * the target file's extension. BlendLayer produces the Format_RGB32 image that EncodeForPath
 * requires. EncodeForPath sends JPEG through libjpeg-turbo directly, and PNG and BMP through Qt's
 * image writer into a memory buffer.
 */
#include "drawing/AnnotatedPicture.h"

#include <turbojpeg.h>

#include <QBuffer>
#include <QImageWriter>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

namespace {

// A dot counts only after the last slash, so "/a.b/c" has no extension. "X.JPG" gives "jpg", and a
// name ending in a dot gives an empty string.
std::string Extension(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return {};
    }
    std::string extension = path.substr(dot + 1);
    for (char& c : extension) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return extension;
}

// libjpeg-turbo straight from the 32-bit rows, 4:2:0.
std::optional<std::string> EncodeJpeg(const QImage& picture) {
    // The compressor handle is destroyed by tjDestroy on every return path.
    const std::unique_ptr<void, int (*)(tjhandle)> compressor(tjInitCompress(), tjDestroy);
    if (!compressor) {
        return std::nullopt;
    }
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    // Each 32-bit pixel is read as blue, green, red and an unused byte, which is how Format_RGB32
    // lies in memory on a little-endian machine. The image's own row stride is passed, so the rows
    // are not copied first.
    const int failed = tjCompress2(compressor.get(), picture.constBits(), picture.width(),
                                   static_cast<int>(picture.bytesPerLine()), picture.height(),
                                   TJPF_BGRX, &jpeg, &size, TJSAMP_420, kAnnotatedJpegQuality, 0);
    std::optional<std::string> bytes;
    if (failed == 0 && jpeg != nullptr) {
        bytes.emplace(reinterpret_cast<const char*>(jpeg), size);
    }
    // The buffer is freed whatever the result, because the bytes have already been copied into the
    // string.
    tjFree(jpeg);
    return bytes;
}

std::optional<std::string> EncodeWithQt(const QImage& picture, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    // A failed write gives nothing. On success, the buffer holds the whole encoded file.
    if (!writer.write(picture)) {
        return std::nullopt;
    }
    return bytes.toStdString();
}

}  // namespace

QImage BlendLayer(const QImage& picture, const QImage& layer) {
    // The layer must match the picture's size exactly and be premultiplied; otherwise the result
    // is a null image.
    if (picture.isNull() || picture.size() != layer.size() ||
        layer.format() != QImage::Format_ARGB32_Premultiplied) {
        return {};
    }
    // The picture is converted only when it is not already RGB32. A failed conversion shows up as
    // a null `source` below.
    const QImage source = picture.format() == QImage::Format_RGB32
                              ? picture
                              : picture.convertToFormat(QImage::Format_RGB32);
    QImage blended(picture.size(), QImage::Format_RGB32);
    if (source.isNull() || blended.isNull()) {
        return {};
    }
    const auto width = static_cast<std::size_t>(blended.width());
    for (int y = 0; y < blended.height(); ++y) {
        auto* out = reinterpret_cast<std::uint32_t*>(blended.scanLine(y));
        const auto* in = reinterpret_cast<const std::uint32_t*>(layer.constScanLine(y));
        // Each output row starts as a copy of the picture's row, and the marks are then laid over
        // it.
        std::memcpy(out, source.constScanLine(y), width * 4);
        // Source-over of premultiplied marks, done here rather than by
        // QPainter: most of a layer is transparent, and is skipped two pixels
        // at a time.
        for (std::size_t x = 0; x < width; ++x) {
            // At even x with a neighbour, the two layer pixels are read as one 64-bit word. If
            // both are all zero (fully transparent), both are skipped.
            if (x + 1 < width && (x & 1) == 0) {
                std::uint64_t pair;
                std::memcpy(&pair, in + x, sizeof pair);
                if (pair == 0) {
                    ++x;
                    continue;
                }
            }
            const std::uint32_t mark = in[x];
            const std::uint32_t alpha = mark >> 24;
            if (alpha == 0) {
                continue;
            }
            // An opaque premultiplied mark is already its final colour, so it replaces the pixel.
            if (alpha == 255) {
                out[x] = mark;
                continue;
            }
            // Each channel becomes over + under × (255 − alpha) / 255, rounded, and capped at 255.
            // For alpha 128, over 128 and under 200: keep is 127, (200×127+127)/255 = 100, so the
            // result is 228. The alpha byte is set to opaque.
            const std::uint32_t keep = 255 - alpha;
            std::uint32_t result = 0xFF000000;
            for (const int shift : {0, 8, 16}) {
                const std::uint32_t under = (out[x] >> shift) & 0xFF;
                const std::uint32_t over = (mark >> shift) & 0xFF;
                result |= std::min<std::uint32_t>(255, over + (under * keep + 127) / 255) << shift;
            }
            out[x] = result;
        }
    }
    return blended;
}

std::optional<std::string> EncodeForPath(const QImage& picture, const std::string& path) {
    // Only RGB32 images (what BlendLayer returns) are encoded. Any other format, or an unknown
    // extension, gives nothing.
    if (picture.format() != QImage::Format_RGB32) {
        return std::nullopt;
    }
    const std::string extension = Extension(path);
    if (extension == "jpg" || extension == "jpeg") {
        return EncodeJpeg(picture);
    }
    if (extension == "png") {
        return EncodeWithQt(picture, "png");
    }
    if (extension == "bmp") {
        return EncodeWithQt(picture, "bmp");
    }
    return std::nullopt;
}
