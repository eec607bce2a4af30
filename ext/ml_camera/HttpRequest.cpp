/*
 * Makes single GET exchanges with the camera, each over a new Connection and bounded by one
 * deadline that covers connecting, sending and every receive. Get reads until the head is complete
 * and returns the open connection together with any body bytes already received. GetNumber builds
 * on Get to read a small body, plain or chunked, and parse it as an integer.
 */
#include "ext/ml_camera/HttpRequest.h"

#include <cstdint>
#include <vector>

namespace ml_camera {

namespace {

constexpr std::size_t kMaxHead = 16384;
// A number's answer is short; anything longer is not one.
constexpr std::size_t kMaxNumberAnswer = 4096;

}  // namespace

std::optional<HttpAnswer> Get(const CameraAddress& address, std::string_view path,
                              Clock::time_point deadline) {
    HttpAnswer answer{Connection::Open(address, deadline), {}, {}};
    // "Connection: close" lets a body with neither a length nor chunking end when the camera
    // closes.
    const std::string request = "GET " + std::string(path) + " HTTP/1.1\r\nHost: " + address.host +
                                "\r\nConnection: close\r\n\r\n";
    if (!answer.connection.IsOpen() || !answer.connection.SendAll(request, deadline)) {
        return std::nullopt;
    }
    std::string bytes;
    char buffer[4096];
    std::size_t headEnd = std::string::npos;
    while ((headEnd = FindHeadEnd(bytes)) == std::string::npos) {
        const long got = answer.connection.Receive(buffer, sizeof buffer, deadline);
        // A close, an error, a timeout or more than kMaxHead bytes without an empty line ends the
        // attempt.
        if (got <= 0 || bytes.size() > kMaxHead) {
            return std::nullopt;
        }
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    std::optional<HttpHead> head = ParseResponseHead(std::string_view(bytes).substr(0, headEnd));
    if (!head) {
        return std::nullopt;
    }
    answer.head = std::move(*head);
    // Body bytes that arrived with the head are kept, since the caller must read them before
    // reading the connection.
    answer.rest = bytes.substr(headEnd);
    return answer;
}

std::optional<int> GetNumber(const CameraAddress& address, std::string_view path,
                             Clock::time_point deadline) {
    std::optional<HttpAnswer> answer = Get(address, path, deadline);
    if (!answer || answer->head.status != 200) {
        return std::nullopt;
    }
    const HttpHead& head = answer->head;
    ChunkedDecoder decoder;
    std::vector<std::uint8_t> body;
    // The body ends with its length, its last chunk or the camera closing.
    const auto add = [&](const char* bytes, std::size_t size) {
        const auto* data = reinterpret_cast<const std::uint8_t*>(bytes);
        if (head.chunked) {
            return decoder.Decode(data, size, body);
        }
        body.insert(body.end(), data, data + size);
        return true;
    };
    const auto complete = [&] {
        return head.chunked ? decoder.Finished()
                            : head.contentLength && body.size() >= *head.contentLength;
    };
    // The bytes read along with the head are fed first, so a short answer may already be complete
    // here.
    if (!add(answer->rest.data(), answer->rest.size())) {
        return std::nullopt;
    }
    char buffer[1024];
    while (!complete()) {
        const long got = answer->connection.Receive(buffer, sizeof buffer, deadline);
        // A close is the end of the body only when there is neither a length nor chunking; with
        // either one, a close before the body is complete fails.
        if (got == 0 && !head.chunked && !head.contentLength) {
            break;
        }
        if (got <= 0 || !add(buffer, static_cast<std::size_t>(got)) ||
            body.size() > kMaxNumberAnswer) {
            return std::nullopt;
        }
    }
    // Bytes past Content-Length are cut, so with a length of 2 the body "42" parses even when more
    // bytes followed.
    if (head.contentLength && body.size() > *head.contentLength) {
        body.resize(*head.contentLength);
    }
    return ParseInt(std::string_view(reinterpret_cast<const char*>(body.data()), body.size()));
}

}  // namespace ml_camera
