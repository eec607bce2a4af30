#pragma once
// Where the live picture and the newest stored picture go in the live window, and
// the size a snapshot is saved at. Plain geometry, no window code.

struct PixelRect {
    int left = 0;
    int top = 0;
    int right = 0;   // exclusive
    int bottom = 0;  // exclusive
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    bool operator==(const PixelRect&) const = default;
};

struct VideoRects {
    PixelRect main;    // the live picture
    PixelRect second;  // the newest stored picture; empty when the layout has none
};

// Screen ratio: 0 the picture's own aspect, 1 16:9, 2 4:3. Dual screen: 2 side by
// side with the live picture left, 3 live picture right, 4 stored picture inset,
// 5 live picture inset, anything else the live picture alone.
VideoRects ComputeVideoRects(const PixelRect& client, int screenRatio, int dualScreen,
                             int pictureWidth, int pictureHeight);

struct PictureSize {
    int width = 0;
    int height = 0;
    bool operator==(const PictureSize&) const = default;
};

// A 1280 × 720 picture is saved enlarged to 2960 × 1680; any other at its own size.
PictureSize SnapshotSize(int width, int height);
