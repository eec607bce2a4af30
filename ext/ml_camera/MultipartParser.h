#pragma once
// Splits a multipart/x-mixed-replace body into its parts as bytes arrive, in
// pieces of any size. A part's end comes from its Content-Length when it has
// one (any letter case), else from the next boundary. Parts larger than the
// limit are skipped without being held, so memory stays bounded whatever the
// server sends.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ml_camera {

class MultipartParser {
  public:
    // Receives each complete part body; the bytes are valid during the call.
    using Sink = std::function<void(const std::uint8_t* body, std::size_t size)>;

    // `boundary` without leading "--" (StreamBoundary).
    MultipartParser(std::string_view boundary, std::size_t maxPartSize, Sink sink);

    void Feed(const std::uint8_t* data, std::size_t size);
    // Bytes held for parts not complete yet.
    std::size_t Buffered() const { return bytes_.size() - unread_; }

  private:
    enum class State { Delimiter, Headers, Body, Skip };
    // One step over the unread bytes; false when more bytes are needed.
    bool Step();
    bool FindDelimiter(const std::uint8_t* p, std::size_t available);
    bool ReadHeaderLine(const std::uint8_t* p, std::size_t available);
    bool ReadBody(const std::uint8_t* p, std::size_t available);
    void Consume(std::size_t bytes) { unread_ += bytes; }

    const std::string delimiter_;  // "--" + boundary, at the start of a line
    const std::size_t maxPartSize_;
    const Sink sink_;

    std::vector<std::uint8_t> bytes_;  // bytes_[unread_..] are not parsed yet
    std::size_t unread_ = 0;
    State state_ = State::Delimiter;
    std::optional<std::size_t> partLength_;
    std::size_t headerBytes_ = 0;
    std::size_t searched_ = 0;  // body bytes already searched for the delimiter
    std::size_t skipLeft_ = 0;
};

}  // namespace ml_camera
