#pragma once
// What a save of a marked-up picture writes: the unmarked picture with the
// stroke layer blended over it, encoded in the format its file name names.

#include <QImage>
#include <optional>
#include <string>

// The JPEG quality of saved pictures (the usual encoders' default).
inline constexpr int kAnnotatedJpegQuality = 75;

// `picture` (Format_RGB32) with `layer` (premultiplied, the same size) drawn
// over it; a null image when the sizes differ or memory runs out.
QImage BlendLayer(const QImage& picture, const QImage& layer);

// The file bytes for `path` by its extension, case-insensitive: .jpg and
// .jpeg as JPEG, .png as PNG, .bmp as BMP. Nothing for any other name or when
// encoding fails.
std::optional<std::string> EncodeForPath(const QImage& picture, const std::string& path);
