#pragma once
// A GET request to the camera and the head of its answer, and the small
// requests for the key status and the device values.

#include <optional>
#include <string>
#include <string_view>

#include "ext/ml_camera/Connection.h"
#include "ext/ml_camera/HttpMessage.h"

namespace ml_camera {

struct HttpAnswer {
    Connection connection;
    HttpHead head;
    std::string rest;  // bytes that came after the head
};

// Connects, sends GET `path` and reads the answer's head, all before the
// deadline. Nothing when any step fails or the answer is not HTTP.
std::optional<HttpAnswer> Get(const CameraAddress& address, std::string_view path,
                              Clock::time_point deadline);

// GET `path` answered by 200 and a decimal number as the body, all before the
// deadline; nothing otherwise.
std::optional<int> GetNumber(const CameraAddress& address, std::string_view path,
                             Clock::time_point deadline);

}  // namespace ml_camera
