// Whatever a caller passes, no map function writes outside a map of nDstWidth × nDstHeight
// entries, and every entry it writes names a pixel inside the source it was given. Run
// under AddressSanitizer by `make test-asan`; the guard entries catch overruns elsewhere.

#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <sstream>
#include <string>

#include "tests/rectilib/MapFixture.h"

namespace {

struct Function {
    const char* name;
    int (*create)(const TDewapDataFormat*, std::uint16_t*);
    bool ownSize;  // the source is taken to have the output's size
};

const Function kFunctions[] = {
    {"RLB_CreatDewapMap", &RLB_CreatDewapMap, true},
    {"RLB_CteatDewapMap180", &RLB_CteatDewapMap180, true},
    {"RLB_CreatDewap2Map360", &RLB_CreatDewap2Map360, false},
    {"RLB_CreatDewap2Map180", &RLB_CreatDewap2Map180, false},
    {"RLB_CreateDewap2Map", &RLB_CreateDewap2Map, false},
};

class RandomParams {
  public:
    explicit RandomParams(unsigned seed) : random_(seed) {}

    TDewapDataFormat Next() {
        TDewapDataFormat p{};
        p.nEdgeMargin = Pick({0, 1, -1});
        p.nDstWidth = Pick({-3, 0, 1, 2, 3, Uniform(4, 160)});
        p.nDstHeight = Pick({-3, 0, 1, 2, 3, Uniform(4, 160)});
        p.nSrcWidth = Pick({INT_MIN, -1, 0, 1, Uniform(2, 400), 70000, INT_MAX});
        p.nSrcHeight = Pick({INT_MIN, -1, 0, 1, Uniform(2, 400), 70000, INT_MAX});
        p.nOffsetX = Pick({INT_MIN, INT_MAX, -70000, 70000, Uniform(-300, 300)});
        p.nOffsetY = Pick({INT_MIN, INT_MAX, -70000, 70000, Uniform(-300, 300)});
        p.wAngleA = Angle();
        p.wAngleB = Angle();
        p.wRadius = static_cast<std::uint16_t>(Pick({0, 1, Uniform(2, 300), 65535}));
        return p;
    }

  private:
    int Uniform(int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random_);
    }
    // Common values twice as often as the extremes.
    int Pick(std::initializer_list<int> values) {
        const int last = static_cast<int>(values.size()) - 1;
        const int i = Uniform(0, 2 * last + 1);
        return values.begin()[i > last ? last : i];
    }
    std::uint16_t Angle() {
        return static_cast<std::uint16_t>(Uniform(0, 3) == 0 ? Uniform(0, 65535) : Uniform(0, 120));
    }

    std::mt19937 random_;
};

std::string Describe(const TDewapDataFormat& p) {
    std::ostringstream out;
    out << "edge " << p.nEdgeMargin << " src " << p.nSrcWidth << "x" << p.nSrcHeight << " dst "
        << p.nDstWidth << "x" << p.nDstHeight << " offset " << p.nOffsetX << "," << p.nOffsetY
        << " A " << p.wAngleA << " B " << p.wAngleB << " R " << p.wRadius;
    return out.str();
}

// An entry names a source pixel, or is (0, 0), or (column, 0) where the maps allow it.
bool EntryInSource(const Entry& e, long long width, long long height) {
    return (e.column == 0 || e.column < width) && (e.row == 0 || e.row < height);
}

TEST(MapBounds, RandomParametersStayInsideTheMapAndTheSource) {
    RandomParams random(20240611);
    for (int round = 0; round < 2000; ++round) {
        const TDewapDataFormat p = random.Next();
        for (const Function& f : kFunctions) {
            SCOPED_TRACE(std::string(f.name) + " " + Describe(p));
            MapBuffer map(p.nDstWidth, p.nDstHeight);
            const int result = f.create(&p, map.data());
            ASSERT_TRUE(map.GuardsIntact());
            ASSERT_TRUE(result == 0 || result == 1);
            if (result == 0) {
                ASSERT_TRUE(map.Untouched());
                continue;
            }
            ASSERT_TRUE(map.AllWritten());
            const long long width = f.ownSize ? p.nDstWidth : p.nSrcWidth;
            const long long height = f.ownSize ? p.nDstHeight : p.nSrcHeight;
            for (std::size_t i = 0; i < map.size(); ++i) {
                ASSERT_TRUE(EntryInSource(map.AtIndex(i), width, height)) << map.AtIndex(i);
            }
        }
    }
}

}  // namespace
