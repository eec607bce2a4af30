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
// file or is larger than `limit`; then `problem` (when given) says why in
// plain words ("permission denied").
std::optional<QByteArray> ReadFileBytes(const std::string& path, qint64 limit,
                                        std::string* problem = nullptr);

// Whether the bytes begin as a JPEG file does.
bool LooksLikeJpeg(const QByteArray& bytes);

// The decoded picture in Format_RGB32 (alpha dropped), or a null image.
QImage DecodePicture(const QByteArray& bytes);

// Why the bytes of the picture file at `path` do not decode, in plain words:
// "not a JPEG file" when they are not what the name's extension says, else
// "the picture is damaged".
std::string UndecodableReason(const std::string& path, const QByteArray& bytes);
