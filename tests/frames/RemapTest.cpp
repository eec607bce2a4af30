// RemapBgra: each output pixel from the source pixel its map entry names, black without one.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "frames/Remap.h"

namespace {

constexpr std::uint32_t kBlack = 0xFF000000;

// A 4 × 3 source whose pixel (column, row) holds 0xFF00RRCC with RR = row, CC = column.
std::vector<std::uint32_t> NumberedSource() {
    std::vector<std::uint32_t> pixels;
    for (std::uint32_t row = 0; row < 3; ++row) {
        for (std::uint32_t column = 0; column < 4; ++column) {
            pixels.push_back(0xFF000000 | row << 8 | column);
        }
    }
    return pixels;
}

const std::uint8_t* Bytes(const std::vector<std::uint32_t>& v) {
    return reinterpret_cast<const std::uint8_t*>(v.data());
}
std::uint8_t* Bytes(std::vector<std::uint32_t>& v) {
    return reinterpret_cast<std::uint8_t*>(v.data());
}

TEST(RemapBgra, CopiesNamedPixelsAndBlackensMissingOnes) {
    const std::vector<std::uint32_t> source = NumberedSource();
    // A 3 × 2 output.
    const std::vector<std::uint16_t> map = {
        3, 2,  // last pixel of the source
        1, 0,  // a source on row 0
        0, 2,  // a source in column 0
        0, 0,  // no source
        4, 1,  // column outside the source
        2, 3,  // row outside the source
    };
    std::vector<std::uint32_t> out(6, 0x12345678);
    RemapBgra(Bytes(source), 4, 3, Bytes(out), 3, 2, map.data());
    const std::vector<std::uint32_t> expected = {0xFF000203, 0xFF000001, 0xFF000200,
                                                 kBlack,     kBlack,     kBlack};
    EXPECT_EQ(out, expected);
}

TEST(RemapBgra, MissingBuffersOrEmptySizesWriteNothing) {
    const std::vector<std::uint32_t> source = NumberedSource();
    const std::vector<std::uint16_t> map(2 * 4, 1);
    struct Case {
        const std::uint8_t* src;
        int srcWidth, srcHeight, dstWidth, dstHeight;
        const std::uint16_t* map;
    };
    const Case cases[] = {
        {nullptr, 4, 3, 2, 2, map.data()},       {Bytes(source), 4, 3, 2, 2, nullptr},
        {Bytes(source), 0, 3, 2, 2, map.data()}, {Bytes(source), 4, -3, 2, 2, map.data()},
        {Bytes(source), 4, 3, 0, 2, map.data()}, {Bytes(source), 4, 3, 2, -1, map.data()},
    };
    for (const Case& c : cases) {
        std::vector<std::uint32_t> out(4, 0x12345678);
        RemapBgra(c.src, c.srcWidth, c.srcHeight, Bytes(out), c.dstWidth, c.dstHeight, c.map);
        EXPECT_EQ(out, std::vector<std::uint32_t>(4, 0x12345678));
    }
}

}  // namespace
