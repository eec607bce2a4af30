#include "ext/ml_camera/MultipartParser.h"

#include <cstring>

#include "ext/ml_camera/HttpMessage.h"

namespace ml_camera {

namespace {

// Part headers are a few short lines; more than this is not a picture stream.
constexpr std::size_t kMaxHeaderBytes = 16384;

// Where `what` starts in the bytes, or npos. (An empty buffer may have no address.)
std::size_t Find(const std::uint8_t* p, std::size_t size, std::string_view what) {
    const void* at = size >= what.size() ? memmem(p, size, what.data(), what.size()) : nullptr;
    return at != nullptr ? static_cast<const std::uint8_t*>(at) - p : std::string_view::npos;
}

const std::uint8_t* FindNewline(const std::uint8_t* p, std::size_t size) {
    return size > 0 ? static_cast<const std::uint8_t*>(std::memchr(p, '\n', size)) : nullptr;
}

}  // namespace

MultipartParser::MultipartParser(std::string_view boundary, std::size_t maxPartSize, Sink sink)
    : delimiter_("--" + std::string(boundary)), maxPartSize_(maxPartSize), sink_(std::move(sink)) {}

void MultipartParser::Feed(const std::uint8_t* data, std::size_t size) {
    // Drop parsed bytes once they are the larger half, so moving costs little.
    if (unread_ > 0 && unread_ >= bytes_.size() / 2) {
        bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(unread_));
        unread_ = 0;
    }
    bytes_.insert(bytes_.end(), data, data + size);
    while (Step()) {
    }
}

bool MultipartParser::Step() {
    const std::uint8_t* p = bytes_.data() + unread_;
    const std::size_t available = bytes_.size() - unread_;
    switch (state_) {
        case State::Delimiter:
            return FindDelimiter(p, available);
        case State::Headers:
            return ReadHeaderLine(p, available);
        case State::Body:
            return ReadBody(p, available);
        case State::Skip: {
            const std::size_t skipped = std::min(available, skipLeft_);
            Consume(skipped);
            skipLeft_ -= skipped;
            if (skipLeft_ > 0) {
                return false;
            }
            state_ = State::Delimiter;
            return true;
        }
    }
    return false;
}

bool MultipartParser::FindDelimiter(const std::uint8_t* p, std::size_t available) {
    const std::size_t at = Find(p, available, delimiter_);
    if (at == std::string_view::npos) {
        // Keep only what may be the start of a delimiter.
        const std::size_t keep = std::min(available, delimiter_.size() - 1);
        Consume(available - keep);
        return false;
    }
    // The rest of the delimiter line (blanks, or "--" after the last part).
    const std::size_t lineStart = at + delimiter_.size();
    const std::uint8_t* eol = FindNewline(p + lineStart, available - lineStart);
    if (eol == nullptr) {
        Consume(at);
        if (available - lineStart > kMaxHeaderBytes) {
            Consume(delimiter_.size());  // not a delimiter line: search on
            return true;
        }
        return false;
    }
    Consume(eol - p + 1);
    state_ = State::Headers;
    partLength_.reset();
    headerBytes_ = 0;
    return true;
}

bool MultipartParser::ReadHeaderLine(const std::uint8_t* p, std::size_t available) {
    const std::uint8_t* eol = FindNewline(p, available);
    const std::size_t length = eol != nullptr ? eol - p : available;
    if (headerBytes_ + length > kMaxHeaderBytes) {
        state_ = State::Delimiter;  // not a part head: look for the next part
        return true;
    }
    if (eol == nullptr) {
        return false;
    }
    Consume(length + 1);
    headerBytes_ += length + 1;
    std::string_view line(reinterpret_cast<const char*>(p), length);
    if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    if (line.empty()) {
        searched_ = 0;
        if (partLength_ && *partLength_ > maxPartSize_) {
            skipLeft_ = *partLength_;
            state_ = State::Skip;
        } else {
            state_ = State::Body;
        }
        return true;
    }
    std::string_view name, value;
    if (SplitHeaderLine(line, name, value) && EqualsNoCase(name, "Content-Length")) {
        partLength_ = ParseSize(value);
    }
    return true;
}

bool MultipartParser::ReadBody(const std::uint8_t* p, std::size_t available) {
    if (partLength_) {
        if (available < *partLength_) {
            return false;
        }
        sink_(p, *partLength_);
        Consume(*partLength_);
        state_ = State::Delimiter;
        return true;
    }
    // The part ends before a line that starts with the delimiter; servers that
    // declare their boundary with dashes put more dashes in front of it.
    std::size_t from = searched_ >= delimiter_.size() ? searched_ - delimiter_.size() + 1 : 0;
    for (;;) {
        const std::size_t at = Find(p + from, available - from, delimiter_);
        if (at == std::string_view::npos) {
            break;
        }
        std::size_t lineStart = from + at;
        while (lineStart > 0 && p[lineStart - 1] == '-') {
            --lineStart;
        }
        if (lineStart == 0 || p[lineStart - 1] == '\n') {
            std::size_t size = lineStart == 0 ? 0 : lineStart - 1;
            if (size > 0 && p[size - 1] == '\r') {
                --size;
            }
            if (size <= maxPartSize_) {
                sink_(p, size);
            }
            Consume(lineStart);
            state_ = State::Delimiter;
            return true;
        }
        from += at + 1;
    }
    searched_ = available;
    if (available > maxPartSize_ + delimiter_.size()) {
        state_ = State::Delimiter;  // too large: drop it while looking for the next part
        return true;
    }
    return false;
}

}  // namespace ml_camera
