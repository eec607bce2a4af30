#pragma once
// Geometry of the home screen's four tiles and their labels, from the client size.

#include <QRect>
#include <array>

inline constexpr int kHomeTileCount = 4;

struct HomeTile {
    QRect tile;   // the picture, S × S
    QRect label;  // the caption's layout rectangle
};

struct HomeLayout {
    std::array<HomeTile, kHomeTileCount> tiles;
    QRect patient;        // the current patient's line
    int labelPoints = 0;  // caption size in points
};

// Tiles of size S = max(100, width / 10), gaps of S / 2, centred across, their tops at
// (height − S) / 2 − 50; each label 25 px wider on both sides, starting F below its
// tile, 5F high, with F = S / 12 points. The patient's line spans the labels,
// 2F below them and 3F high.
HomeLayout ComputeHomeLayout(const QRect& client);

// The page a tile opens: patients, preview, playback, settings.
inline constexpr int HomeTilePage(int tile) {
    return tile + 1;
}

// What a key does on the home screen: ← and → move the focus frame (from none
// to the first or the last tile, and round), Enter opens the framed tile, 1 to
// 4 open a tile directly. `focus` is the framed tile, -1 for none.
struct HomeKeyResult {
    int focus = -1;
    int open = -1;      // the tile to open, -1 for none
    bool used = false;  // the key is one of the home screen's
};
HomeKeyResult HomeKey(int key, int focus);
