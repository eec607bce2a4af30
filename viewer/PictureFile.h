#pragma once
// Reading stored pictures by the bytes of their path: the file is read
// whole, and its format is told by its content, not by its name.

#include <QByteArray>
#include <QImage>
#include <optional>
#include <string>

// Far beyond any camera's picture file; a larger one is not read.
inline constexpr qint64 kMaxPictureFileBytes = 256 << 20;

// The file's bytes, or nothing when it cannot be read, is not a regular
// file or is larger than `limit`.
std::optional<QByteArray> ReadFileBytes(const std::string& path, qint64 limit);

// Whether the bytes begin as a JPEG file does.
bool LooksLikeJpeg(const QByteArray& bytes);

// The decoded picture in Format_RGB32 (alpha dropped), or a null image.
QImage DecodePicture(const QByteArray& bytes);
