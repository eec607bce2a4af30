// The library's interface: exactly the six functions, exported by name with C linkage.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tests/common/ToolRunner.h"

// Defined in HeaderC.c, which is compiled as C, and returns sizeof(TDewapDataFormat) as the C
// compiler lays it out.
extern "C" int RectilibHeaderSizeFromC(void);

namespace {

TEST(Exports, OnlyTheSixFunctionsAreExported) {
    ORVEX_EXPORTS_CHECKED_IN_PLAIN_BUILD();
    const std::set<std::string> exported =
        ExportedSymbols(std::string(ORVEX_PROGRAM_DIR) + "/libRectilib.so");
    const std::set<std::string> expected = {
        "RLB_CreatDewapMap T",     "RLB_CteatDewapMap180 T",  "RLB_GetTextHAngle T",
        "RLB_CreatDewap2Map360 T", "RLB_CreatDewap2Map180 T", "RLB_CreateDewap2Map T",
    };
    // Whole strings are compared, each a name plus its type letter, so an extra exported symbol, a
    // missing one or a changed letter all fail.
    EXPECT_EQ(exported, expected);
}

TEST(Exports, HeaderCompilesAsCWithTheSameLayout) {
    // The header must give the record 48 bytes when compiled as C.
    EXPECT_EQ(RectilibHeaderSizeFromC(), 48);
}

}  // namespace
