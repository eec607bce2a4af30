// The WiFi camera client's reading of what a camera sends: the response head,
// chunked transfer encoding, the stream's boundary, the multipart parts and a
// number as a body. The first byte sets the size of the pieces the bytes
// arrive in, as a network would cut them.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ext/ml_camera/HttpMessage.h"
#include "ext/ml_camera/MultipartParser.h"
#include "tests/fuzz/FuzzCheck.h"

namespace {

constexpr std::size_t kMaxPart = 64 * 1024;
constexpr std::size_t kMaxHeaderBytes = 16 * 1024;

using namespace ml_camera;

// The body with chunked transfer encoding undone; false when it is broken.
bool Dechunk(std::string_view body, std::size_t piece, std::vector<std::uint8_t>& out) {
    ChunkedDecoder decoder;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(body.data());
    for (std::size_t at = 0; at < body.size(); at += piece) {
        const std::size_t size = std::min(piece, body.size() - at);
        if (!decoder.Decode(bytes + at, size, out)) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    const std::size_t piece = 1 + data[0] % 97;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::size_t headEnd = FindHeadEnd(bytes);
    if (headEnd == std::string_view::npos) {
        return 0;
    }
    FUZZ_CHECK(headEnd <= bytes.size());
    const std::optional<HttpHead> head = ParseResponseHead(bytes.substr(0, headEnd));
    if (!head) {
        return 0;
    }
    std::string_view body = bytes.substr(headEnd);
    std::vector<std::uint8_t> dechunked;
    if (head->chunked) {
        if (!Dechunk(body, piece, dechunked)) {
            return 0;
        }
        body = std::string_view(reinterpret_cast<const char*>(dechunked.data()), dechunked.size());
    }
    // The key and value requests answer with a number.
    ParseInt(body);
    ParseSize(body);
    const std::string boundary = StreamBoundary(head->contentType);
    if (boundary.empty()) {
        return 0;
    }
    FUZZ_CHECK(boundary.rfind("--", 0) != 0);
    MultipartParser parser(boundary, kMaxPart, [](const std::uint8_t*, std::size_t partSize) {
        FUZZ_CHECK(partSize <= kMaxPart);
    });
    const auto* body8 = reinterpret_cast<const std::uint8_t*>(body.data());
    for (std::size_t at = 0; at < body.size(); at += piece) {
        parser.Feed(body8 + at, std::min(piece, body.size() - at));
        // Whatever the server sends, what is held stays bounded.
        FUZZ_CHECK(parser.Buffered() <= 2 * (kMaxPart + kMaxHeaderBytes + boundary.size()) + piece);
    }
    return 0;
}
