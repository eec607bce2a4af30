#pragma once
// Making the 208 x 117 thumbnail of a stored file, off the interface thread.
// The picture is scaled to 117 rows at its own proportions and centred: a
// picture narrower than 16:9 leaves transparent bands at both sides, a wider
// one is cut at both sides. JPEG content (whatever the name says) is scaled
// while it is decoded; other pictures are decoded whole, then scaled; a
// recording gives its first picture, decoded small.

#include <QImage>
#include <atomic>
#include <cstdint>
#include <string>

#include "store/MediaListing.h"

struct ThumbPlacement {
    int x = 0;      // left edge in the thumbnail, negative when cut
    int width = 0;  // scaled width: picture width x 117 / picture height
};

// x = (208 - width) / 2 rounded towards minus infinity: a 4:3 picture gives
// width 156 at x 26, a 16:9 one 208 at 0.
ThumbPlacement PlaceThumb(int pictureWidth, int pictureHeight);

// The thumbnail of a picture (32-bit B, G, R, A in memory, rows `stride` bytes
// apart), in Format_ARGB32_Premultiplied; null for an empty picture.
QImage ComposeThumb(const std::uint8_t* bgra, int width, int height, int stride);

// The thumbnail of a picture file's content; null when it cannot be decoded.
QImage MakePictureThumb(const QByteArray& bytes);

// The thumbnail of a stored file of that kind; null when it cannot be read or
// `interrupt` was set meanwhile.
QImage MakeThumb(const std::string& path, MediaKind kind, const std::atomic<bool>& interrupt);
