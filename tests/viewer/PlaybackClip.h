#pragma once
// Real recordings for the playback tests, and our playback decoder.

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

// `count` pictures at 20 a second whose bar moves, so each picture differs.
inline std::string WriteClip(const MediaFolder& media, const std::string& name, int count = 40) {
    std::vector<std::vector<uint8_t>> pictures;
    for (int i = 0; i < count; ++i) {
        pictures.push_back(MovingPicture(kWidth, kHeight, i));
    }
    const std::string path = media.Path(name);
    EXPECT_TRUE(WriteRecording(path, kWidth, kHeight, pictures));
    return path;
}
