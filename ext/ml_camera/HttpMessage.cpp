/*
 * Parses HTTP/1.x responses from the camera without touching a socket. FindHeadEnd finds the end
 * of the head in the bytes gathered so far, ParseResponseHead reads the status line and the three
 * headers the callers use, and StreamBoundary takes the part separator out of a multipart content
 * type. ChunkedDecoder is a state machine that keeps its partial line and the remaining chunk
 * length between Decode calls, so the input may be split at any byte. Numbers go through one
 * from_chars wrapper that accepts the trimmed text only as a whole.
 */
#include "ext/ml_camera/HttpMessage.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace ml_camera {

namespace {

constexpr std::size_t kMaxLine = 256;            // chunk size and trailer lines
constexpr std::uint64_t kMaxChunk = 1ull << 40;  // far beyond any picture; no overflow
constexpr std::string_view kBlanks = " \t\r\n";

std::string_view Trim(std::string_view text) {
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) {
        return {};
    }
    // Text made only of blanks gives an empty view; otherwise both ends are cut, so " 42\r"
    // becomes "42".
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

char Lower(char c) {
    // Lowers ASCII letters only, without depending on the C locale, for header names and tokens.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

template <typename T>
std::optional<T> ParseNumber(std::string_view text) {
    text = Trim(text);
    // from_chars rejects a leading '+', so it is dropped here. A '-' stays, and only signed types
    // accept it.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Trailing characters, as in "12abc", leave `end` short of the text's end and are refused; a
    // value out of range sets `error`.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return Lower(x) == Lower(y); });
}

std::size_t FindHeadEnd(std::string_view bytes) {
    // Each newline is tested for a following "\n" or "\r\n", which covers both "\r\n\r\n" and a
    // bare "\n\n". The result points at the first byte of the body.
    for (std::size_t at = bytes.find('\n'); at != std::string_view::npos;
         at = bytes.find('\n', at + 1)) {
        if (at + 1 < bytes.size() && bytes[at + 1] == '\n') {
            return at + 2;
        }
        if (at + 2 < bytes.size() && bytes[at + 1] == '\r' && bytes[at + 2] == '\n') {
            return at + 3;
        }
    }
    return std::string_view::npos;
}

bool SplitHeaderLine(std::string_view line, std::string_view& name, std::string_view& value) {
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) {
        return false;
    }
    name = Trim(line.substr(0, colon));
    value = Trim(line.substr(colon + 1));
    return true;
}

std::optional<HttpHead> ParseResponseHead(std::string_view head) {
    std::size_t eol = head.find('\n');
    const std::string_view status = Trim(head.substr(0, eol));
    // "HTTP/1.0 200 OK": the version, then three digits.
    if (status.size() < 12 || status.substr(0, 7) != "HTTP/1." || status[8] != ' ') {
        return std::nullopt;
    }
    const std::optional<int> code = ParseInt(status.substr(9, 3));
    // A fourth digit, as in "HTTP/1.1 2000", fails the check that index 12 is a space.
    if (!code || *code < 100 || *code > 999 || (status.size() > 12 && status[12] != ' ')) {
        return std::nullopt;
    }
    HttpHead parsed;
    parsed.status = *code;
    // Each pass takes the line after the previous newline. Lines without a colon, including the
    // empty ones at the end, are skipped, and a repeated header keeps its last value.
    while (eol != std::string_view::npos) {
        const std::size_t start = eol + 1;
        eol = head.find('\n', start);
        std::string_view name, value;
        if (!SplitHeaderLine(head.substr(start, eol - start), name, value)) {
            continue;
        }
        if (EqualsNoCase(name, "Content-Type")) {
            parsed.contentType = std::string(value);
        } else if (EqualsNoCase(name, "Content-Length")) {
            parsed.contentLength = ParseSize(value);
        } else if (EqualsNoCase(name, "Transfer-Encoding")) {
            // Only the end of the value is compared, so "gzip, chunked" counts as chunked.
            parsed.chunked =
                value.size() >= 7 && EqualsNoCase(value.substr(value.size() - 7), "chunked");
        }
    }
    return parsed;
}

std::string StreamBoundary(std::string_view contentType) {
    const std::size_t semicolon = contentType.find(';');
    if (!EqualsNoCase(Trim(contentType.substr(0, semicolon)), "multipart/x-mixed-replace")) {
        return {};
    }
    // Parameters are split at ';' and each one needs an '='. The first parameter named boundary
    // wins.
    std::string_view rest = semicolon == std::string_view::npos ? std::string_view{}
                                                                : contentType.substr(semicolon + 1);
    while (!rest.empty()) {
        const std::size_t next = rest.find(';');
        std::string_view name, value;
        const std::string_view parameter = rest.substr(0, next);
        const std::size_t eq = parameter.find('=');
        rest = next == std::string_view::npos ? std::string_view{} : rest.substr(next + 1);
        if (eq == std::string_view::npos) {
            continue;
        }
        name = Trim(parameter.substr(0, eq));
        value = Trim(parameter.substr(eq + 1));
        if (!EqualsNoCase(name, "boundary")) {
            continue;
        }
        // With both steps, boundary="--frame" yields "frame".
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
            value = value.substr(1, value.size() - 2);
        }
        while (value.substr(0, 2) == "--") {
            value.remove_prefix(2);
        }
        return std::string(value);
    }
    return {};
}

std::optional<int> ParseInt(std::string_view text) {
    return ParseNumber<int>(text);
}

std::optional<std::size_t> ParseSize(std::string_view text) {
    return ParseNumber<std::size_t>(text);
}

bool ChunkedDecoder::TakeLine(const std::uint8_t*& data, const std::uint8_t* end) {
    // A line finished by the previous call is dropped here rather than at once, so EndLine can
    // still read it after TakeLine returns.
    if (lineDone_) {
        line_.clear();
        lineDone_ = false;
    }
    const auto* newline = static_cast<const std::uint8_t*>(std::memchr(data, '\n', end - data));
    const std::uint8_t* stop = newline != nullptr ? newline : end;
    line_.append(reinterpret_cast<const char*>(data), stop - data);
    data = newline != nullptr ? newline + 1 : end;
    // Without a newline, the bytes so far stay in line_ and the next Decode call continues the
    // line.
    lineDone_ = newline != nullptr;
    return lineDone_;
}

bool ChunkedDecoder::EndLine() {
    const std::string_view line = Trim(line_);
    // The line is trimmed, so a trailing '\r' never matters.
    switch (state_) {
        case State::SizeLine: {
            // Hexadecimal size, optionally followed by ";extension".
            const std::string_view digits = Trim(line.substr(0, line.find(';')));
            std::uint64_t size = 0;
            const auto [end, error] =
                std::from_chars(digits.data(), digits.data() + digits.size(), size, 16);
            if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() ||
                size > kMaxChunk) {
                return false;
            }
            remaining_ = size;
            // A size of zero marks the last chunk; trailer lines follow until an empty one.
            state_ = size == 0 ? State::Trailer : State::Data;
            return true;
        }
        case State::DataEnd:
            state_ = State::SizeLine;
            // The CRLF after a chunk's data must give an empty line; any other line means the
            // encoding is broken.
            return line.empty();
        case State::Trailer:
            if (line.empty()) {
                state_ = State::Done;
            }
            return true;
        // Lines are never collected in the Data or Done states, so reaching here means the
        // encoding is broken.
        default:
            return false;
    }
}

bool ChunkedDecoder::Decode(const std::uint8_t* data, std::size_t size,
                            std::vector<std::uint8_t>& out) {
    const std::uint8_t* const end = data + size;
    // For "5\r\nhello\r\n0\r\n\r\n", the line "5" sets remaining_ to 5 and the five data bytes go
    // to `out`. The empty line then returns to SizeLine, "0" enters Trailer and the final empty
    // line ends in Done. Any bytes after Done are ignored.
    while (data < end && state_ != State::Done) {
        if (state_ == State::Data) {
            const auto take = static_cast<std::size_t>(
                std::min<std::uint64_t>(remaining_, static_cast<std::uint64_t>(end - data)));
            out.insert(out.end(), data, data + take);
            data += take;
            remaining_ -= take;
            if (remaining_ == 0) {
                state_ = State::DataEnd;
            }
            continue;
        }
        if (!TakeLine(data, end)) {
            // An incomplete line is accepted unless it already exceeds kMaxLine, which bounds the
            // memory a line can take across calls.
            return line_.size() <= kMaxLine;
        }
        if (line_.size() > kMaxLine || !EndLine()) {
            return false;
        }
    }
    return true;
}

}  // namespace ml_camera
