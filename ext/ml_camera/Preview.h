#pragma once
// One picture stream from the camera: a reader thread takes the multipart
// stream apart and keeps the newest complete JPEG picture, which callers copy
// out. Any thread may take pictures and stop the stream.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "ext/ml_camera/Connection.h"
#include "ext/ml_camera/HttpMessage.h"
#include "ext/ml_camera/MultipartParser.h"

namespace ml_camera {

class Preview {
  public:
    // Asks the camera for its stream before the deadline; null unless it
    // answers 200 with a multipart/x-mixed-replace stream.
    static std::shared_ptr<Preview> Open(const CameraAddress& address, Clock::time_point deadline);

    ~Preview();
    Preview(const Preview&) = delete;
    Preview& operator=(const Preview&) = delete;

    // Waits until `deadline` for a picture newer than the last one taken and
    // copies the newest into `buffer`. Its size, or 0 when none came, it does
    // not fit or the stream was stopped.
    std::size_t TakePicture(unsigned char* buffer, std::size_t capacity,
                            Clock::time_point deadline);
    // Ends the reader thread; a caller waiting in TakePicture gets 0 at once.
    void Stop();

  private:
    Preview(Connection connection, const std::string& boundary, bool chunked);
    bool Start(const std::string& firstBytes);
    void ReadLoop();
    // False when the stream has ended (its last chunk or a broken encoding).
    bool Feed(const std::uint8_t* data, std::size_t size);
    void OnPart(const std::uint8_t* body, std::size_t size);

    Connection connection_;
    int wakeFd_ = -1;  // eventfd that ends the reader's wait
    std::optional<ChunkedDecoder> dechunker_;
    std::vector<std::uint8_t> decoded_;  // reader thread only
    MultipartParser parser_;             // reader thread only
    std::vector<std::uint8_t> spare_;    // reader thread only: the next picture is built here
    std::thread reader_;
    std::mutex stopLock_;  // serialises Stop callers around the join

    std::mutex lock_;  // guards the fields below
    std::condition_variable changed_;
    std::vector<std::uint8_t> newest_;
    std::uint64_t sequence_ = 0;        // of newest_
    std::uint64_t taken_ = 0;           // sequence of the picture last taken
    std::atomic<bool> stopped_{false};  // set under lock_, read by the reader without it
};

}  // namespace ml_camera
