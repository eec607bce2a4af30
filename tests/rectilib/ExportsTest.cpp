// The library's interface: exactly the six functions, exported by name with C linkage.

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

extern "C" int RectilibHeaderSizeFromC(void);

namespace {

bool IsSanitizerSymbol(const std::string& name) {
    for (const char* prefix : {"__asan", "___asan", "__odr_asan", "__ubsan", "__sanitizer"}) {
        if (name.rfind(prefix, 0) == 0) {
            return true;
        }
    }
    return false;
}

TEST(Exports, OnlyTheSixFunctionsAreExported) {
    const std::string command =
        std::string("nm -D --defined-only '") + ORVEX_PROGRAM_DIR + "/libRectilib.so'";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::set<std::string> exported;
    char line[512];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        char type = 0;
        char name[400] = {};
        if (std::sscanf(line, "%*s %c %399s", &type, name) == 2 && !IsSanitizerSymbol(name)) {
            exported.insert(std::string(name) + " " + type);
        }
    }
    ASSERT_EQ(pclose(pipe), 0) << command;
    const std::set<std::string> expected = {
        "RLB_CreatDewapMap T",     "RLB_CteatDewapMap180 T",  "RLB_GetTextHAngle T",
        "RLB_CreatDewap2Map360 T", "RLB_CreatDewap2Map180 T", "RLB_CreateDewap2Map T",
    };
    EXPECT_EQ(exported, expected);
}

TEST(Exports, HeaderCompilesAsCWithTheSameLayout) {
    EXPECT_EQ(RectilibHeaderSizeFromC(), 48);
}

}  // namespace
