#pragma once
// The USB camera controller's library (libACamDll.so), loaded at run time from
// the program folder, as a table of its five calls. The controller link takes
// the table from this loader, or from a test's fake.

#include <functional>
#include <memory>
#include <string>

struct AcamCalls {
    std::function<int()> initialize;
    std::function<int(int mode, int reserved)> configureI2C;
    std::function<int(int address, int length, unsigned char* buffer)> readFromI2C;
    std::function<int(int address, int length, unsigned char* buffer)> writeToI2C;
    std::function<void()> unInitialize;
};

// The library's file name in the program folder.
inline constexpr const char* kAcamLibraryName = "libACamDll.so";

// The table of the library at `libraryPath`, which stays loaded as long as the
// table lives. Null when the library is missing or lacks any of the five calls:
// the link then finds no controller.
std::shared_ptr<const AcamCalls> LoadAcamDll(const std::string& libraryPath);
