#pragma once
// Writing the displayed picture as a snapshot file.

#include <QImage>
#include <string>

// Saves `picture` under `path` (a 1280 × 720 picture enlarged to 2960 × 1680), as
// JPEG for a ".jpg" name, otherwise in the format the extension names. The file
// appears whole or not at all, and an existing file is never replaced. On
// failure errno says why (0 when the picture could not be encoded).
bool WriteSnapshot(const QImage& picture, const std::string& path);
