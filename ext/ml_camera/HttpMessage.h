#pragma once
// The pieces of HTTP the camera speaks: a response head, header lines, the
// stream's boundary, chunked transfer encoding and a number as a body. Pure
// functions over bytes, so every odd server can be tried without a socket.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ml_camera {

struct HttpHead {
    int status = 0;
    bool chunked = false;
    std::optional<std::size_t> contentLength;
    std::string contentType;
};

// The position just past the empty line that ends a head ("\r\n\r\n", also
// "\n\n"), or npos while the head is incomplete.
std::size_t FindHeadEnd(std::string_view bytes);

// A response head: status line "HTTP/1.x NNN ..." and its header lines.
// Nothing when the bytes are not an HTTP response.
std::optional<HttpHead> ParseResponseHead(std::string_view head);

// One header line "Name: value": the name and the value without surrounding
// blanks. False when the line has no colon.
bool SplitHeaderLine(std::string_view line, std::string_view& name, std::string_view& value);

bool EqualsNoCase(std::string_view a, std::string_view b);

// The boundary of "multipart/x-mixed-replace; boundary=..." without quotes and
// without leading "--" (servers differ in both); empty for any other type.
std::string StreamBoundary(std::string_view contentType);

// A decimal number with an optional sign and surrounding white space that fits
// the type; nothing otherwise ("abc", "", "99999999999" for an int).
std::optional<int> ParseInt(std::string_view text);
std::optional<std::size_t> ParseSize(std::string_view text);

// Undoes chunked transfer encoding as bytes arrive, in pieces of any size.
class ChunkedDecoder {
  public:
    // Appends the payload carried by `size` encoded bytes to `out`. False when
    // the encoding is broken.
    bool Decode(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out);
    // The last (empty) chunk and its trailer have arrived.
    bool Finished() const { return state_ == State::Done; }

  private:
    enum class State { SizeLine, Data, DataEnd, Trailer, Done };
    // Collects one line; true with `line_` complete.
    bool TakeLine(const std::uint8_t*& data, const std::uint8_t* end);
    bool EndLine();

    State state_ = State::SizeLine;
    std::string line_;
    bool lineDone_ = false;
    std::uint64_t remaining_ = 0;
};

}  // namespace ml_camera
