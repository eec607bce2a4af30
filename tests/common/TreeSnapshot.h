#pragma once
// A folder tree as it stands: every entry below a folder with its kind and,
// for files, its bytes, for links, their target. Two snapshots compare equal
// only when nothing below the folder was made, removed or changed.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

using TreeSnapshot = std::map<std::string, std::string>;

inline TreeSnapshot SnapshotTree(const std::filesystem::path& top) {
    namespace fs = std::filesystem;
    TreeSnapshot tree;
    if (!fs::exists(top)) {
        return tree;
    }
    for (const auto& entry : fs::recursive_directory_iterator(top)) {
        const std::string name = fs::relative(entry.path(), top).string();
        if (entry.is_symlink()) {
            tree[name] = "link -> " + fs::read_symlink(entry.path()).string();
        } else if (entry.is_directory()) {
            tree[name] = "folder";
        } else {
            std::ifstream in(entry.path(), std::ios::binary);
            tree[name] = "file " + std::string(std::istreambuf_iterator<char>(in),
                                               std::istreambuf_iterator<char>());
        }
    }
    return tree;
}
