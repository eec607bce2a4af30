/*
 * The constructor makes the folder with mkdtemp and throws when that fails. It can add
 * patientdata, then passes the folder to SetAppFolder. The destructor deletes the whole tree.
 * Write and Read transfer whole files as raw bytes, named relative to the folder.
 */
#pragma once
// A throw-away program folder for one test: <tmp>/orvex-XXXXXX with an empty
// patientdata/ inside, set as the program folder and removed afterwards.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "store/MediaPaths.h"

class TempProgramFolder {
  public:
    // With withMediaRoot false, no patientdata folder is made inside.
    explicit TempProgramFolder(bool withMediaRoot = true) {
        std::string pattern = (std::filesystem::temp_directory_path() / "orvex-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("cannot make a temporary program folder");
        }
        path_ = pattern;
        if (withMediaRoot) {
            std::filesystem::create_directory(path_ / "patientdata");
        }
        SetAppFolder(path_.string());
    }
    ~TempProgramFolder() {
        std::error_code ignored;
        // Owner permissions are restored on the top folder first, so remove_all can enter a folder
        // a test made read-only. Errors are ignored so the destructor never throws.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    TempProgramFolder(const TempProgramFolder&) = delete;
    TempProgramFolder& operator=(const TempProgramFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

    void Write(const std::string& name, const std::string& bytes) const {
        std::ofstream(path_ / name, std::ios::binary) << bytes;
    }
    // A missing or unreadable file gives an empty string.
    std::string Read(const std::string& name) const {
        std::ifstream in(path_ / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

  private:
    std::filesystem::path path_;
};
