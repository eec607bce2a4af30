/*
 * Finds V4L2 node names in a /dev tree and reads the USB identity of a node's camera from a sysfs
 * tree. ListVideoNodes keeps names of the form videoN and sorts them by N. ReadNodeIdentity
 * resolves the node's device link and walks up to the directory holding the USB id files.
 */
#include "capture/V4l2Sysfs.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// The number after "video", or -1 when the rest of the name is not a number.
long NodeNumber(const std::string& name) {
    constexpr std::string_view prefix = "video";
    // "video" alone, another prefix, or more than six digits is refused, so n below stays far
    // inside a long.
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
        name.size() > prefix.size() + 6) {
        return -1;
    }
    long n = 0;
    for (std::size_t i = prefix.size(); i < name.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(name[i]))) {
            return -1;
        }
        n = n * 10 + (name[i] - '0');
    }
    return n;
}

// A sysfs id file holds four hex digits and a newline.
std::string ReadHexId(const fs::path& file) {
    std::ifstream in(file);
    std::string id;
    // Example: "ab12" reads as "AB12"; three digits or a non-hex character gives an empty string.
    if (!(in >> id) || id.size() != 4 ||
        !std::all_of(id.begin(), id.end(), [](unsigned char c) { return std::isxdigit(c); })) {
        return {};
    }
    std::transform(id.begin(), id.end(), id.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return id;
}

}  // namespace

std::vector<std::string> ListVideoNodes(const std::string& devDir) {
    std::vector<std::pair<long, std::string>> found;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(devDir, ec)) {
        std::string name = entry.path().filename().string();
        long n = NodeNumber(name);
        if (n >= 0) {
            found.emplace_back(n, std::move(name));
        }
    }
    // Pairs sort by number first, so video2 comes before video10, which a plain name sort would
    // reverse.
    std::sort(found.begin(), found.end());
    std::vector<std::string> names;
    for (auto& [n, name] : found) {
        names.push_back(std::move(name));
    }
    return names;
}

std::string ReadUsbVidPid(const std::string& sysRoot, const std::string& node) {
    return ReadNodeIdentity(sysRoot, node).vidPid;
}

NodeIdentity ReadNodeIdentity(const std::string& sysRoot, const std::string& node) {
    NodeIdentity identity;
    std::error_code ec;
    const fs::path root = fs::weakly_canonical(sysRoot, ec);
    const fs::path device =
        fs::canonical(fs::path(sysRoot) / "class" / "video4linux" / node / "device", ec);
    if (ec) {
        return identity;
    }
    // The node's device is a USB interface; the ids sit on the USB device
    // above it. Walk up, but never out of the sysfs root.
    for (fs::path dir = device; dir.has_relative_path() && dir != root; dir = dir.parent_path()) {
        if (fs::exists(dir / "idVendor", ec) && fs::exists(dir / "idProduct", ec)) {
            const std::string vendor = ReadHexId(dir / "idVendor");
            const std::string product = ReadHexId(dir / "idProduct");
            if (!vendor.empty() && !product.empty()) {
                // Product before vendor, as the header states. If either id is unreadable, vidPid
                // stays empty, but serial and port are still read.
                identity.vidPid = product + vendor;
            }
            std::ifstream serial(dir / "serial");
            std::getline(serial, identity.serial);
            identity.port = dir.filename().string();
            return identity;
        }
    }
    // No directory with USB ids was found, so the port is the name of the node's own device.
    identity.port = device.filename().string();
    return identity;
}
