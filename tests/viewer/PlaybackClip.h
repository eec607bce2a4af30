#pragma once
// A real 2 s recording for the playback tests, and our playback decoder.

#include <memory>
#include <string>
#include <vector>

#include "record/DecodeLibrary.h"
#include "tests/common/MediaFolder.h"
#include "tests/common/Pictures.h"
#include "tests/common/TestRecording.h"

inline constexpr int kWidth = 320;
inline constexpr int kHeight = 240;

inline std::shared_ptr<const DecodeLibrary> Library() {
    return std::make_shared<DecodeLibrary>(std::string(ORVEX_PROGRAM_DIR) + "/" +
                                           kDecodeLibraryName);
}

// 40 pictures at 20 a second whose bar moves, so each picture differs.
inline std::string WriteClip(const MediaFolder& media, const std::string& name) {
    std::vector<std::vector<uint8_t>> pictures;
    for (int i = 0; i < 40; ++i) {
        pictures.push_back(MovingPicture(kWidth, kHeight, i));
    }
    const std::string path = media.Path(name);
    EXPECT_TRUE(WriteRecording(path, kWidth, kHeight, pictures));
    return path;
}
