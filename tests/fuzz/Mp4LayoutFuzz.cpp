// The box walk that tells a recording left fragmented (to be made plain at
// start) from a plain MP4, on whatever a patient folder holds under a .mp4
// name: it ends, reads nothing outside the file, and says "fragmented" only
// for a file that names a fragment or the index that announces them.

#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>

#include "record/PlainMp4.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/fuzz/FuzzTempFolder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const FuzzTempFolder folder("mp4");
    const std::string path = folder.Path() + "/input.mp4";
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (IsFragmentedMp4(path)) {
        FUZZ_CHECK(bytes.find("moof") != std::string_view::npos ||
                   bytes.find("mvex") != std::string_view::npos);
    }
    return 0;
}
