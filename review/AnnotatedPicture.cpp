/*
 * Turns a picture and an overlay into file bytes: BlendLayer draws the layer over an RGB32 copy of
 * the picture, and EncodeForPath picks an encoder from the path's extension. JPEG goes through
 * libjpeg-turbo, PNG and BMP through Qt's image writer, and any other extension yields nothing.
 * EncodeForPath takes only RGB32, the format BlendLayer returns.
 */
#include "review/AnnotatedPicture.h"

#include <turbojpeg.h>

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>
#include <memory>

namespace {

// Lowercased text after the last dot: "a/b.JPG" gives "jpg", while "dir.x/file", whose dot lies
// before the last slash, gives an empty string.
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
    // The handle is released through tjDestroy on every return.
    const std::unique_ptr<void, int (*)(tjhandle)> compressor(tjInitCompress(), tjDestroy);
    if (!compressor) {
        return std::nullopt;
    }
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    // RGB32 pixels are 0xffRRGGBB words, which lie in memory as B, G, R, X on a little-endian
    // machine; bytesPerLine steps over any row padding.
    const int failed = tjCompress2(compressor.get(), picture.constBits(), picture.width(),
                                   static_cast<int>(picture.bytesPerLine()), picture.height(),
                                   TJPF_BGRX, &jpeg, &size, TJSAMP_420, kAnnotatedJpegQuality, 0);
    std::optional<std::string> bytes;
    if (failed == 0 && jpeg != nullptr) {
        bytes.emplace(reinterpret_cast<const char*>(jpeg), size);
    }
    // The library allocated the output buffer, so it is freed here whether or not compression
    // succeeded.
    tjFree(jpeg);
    return bytes;
}

std::optional<std::string> EncodeWithQt(const QImage& picture, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (!writer.write(picture)) {
        return std::nullopt;
    }
    return bytes.toStdString();
}

}  // namespace

QImage BlendLayer(const QImage& picture, const QImage& layer) {
    if (picture.isNull() || picture.size() != layer.size()) {
        return {};
    }
    // A copy of our own: the caller's picture is never drawn into.
    QImage blended = picture.format() == QImage::Format_RGB32
                         ? picture.copy()
                         : picture.convertToFormat(QImage::Format_RGB32);
    if (blended.isNull()) {
        return {};
    }
    QPainter painter(&blended);
    painter.drawImage(0, 0, layer);
    return blended;
}

std::optional<std::string> EncodeForPath(const QImage& picture, const std::string& path) {
    // Other formats are refused because the JPEG path reads the raw rows as BGRX.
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
