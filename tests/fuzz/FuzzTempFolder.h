#pragma once
// A folder of a harness's own under the system's temporary folder, made on
// first use and removed when the program ends.

#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/fuzz/FuzzCheck.h"

class FuzzTempFolder {
  public:
    explicit FuzzTempFolder(const std::string& name) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / ("orvex-fuzz-" + name + "-XXXXXX")).string();
        FUZZ_CHECK(mkdtemp(pattern.data()) != nullptr);
        path_ = pattern;
    }
    ~FuzzTempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    FuzzTempFolder(const FuzzTempFolder&) = delete;
    FuzzTempFolder& operator=(const FuzzTempFolder&) = delete;

    const std::string& Path() const { return path_; }

  private:
    std::string path_;
};
