// libml_camera.so as the program meets it: its exports, and its six calls
// against our simulator, ffmpeg and odd servers, all on 127.0.0.1.

#include <gtest/gtest.h>
#include <signal.h>
#include <turbojpeg.h>

#include <chrono>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "ext/ml_camera/ml_camera.h"
#include "tests/common/NetworkCamera.h"
#include "tests/common/ToolRunner.h"
#include "tests/common/WaitFor.h"
#include "tests/ext/ml_camera/CannedServer.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A bounded call may take its limit plus scheduling delays on a loaded machine.
constexpr milliseconds kSlack(1000);

struct Picture {
    int width = 0;
    int height = 0;
    int subsampling = -1;  // TJSAMP_*
    int number = 0;        // the simulator's picture number; 0 for other servers
    std::size_t size = 0;
    bool decodes = false;
};

// Reads a JPEG's size and subsampling, then decodes it in full, so the tests learn whether the
// library handed over a whole picture.
Picture Inspect(const unsigned char* jpeg, std::size_t size) {
    Picture p;
    p.size = size;
    tjhandle tj = tjInitDecompress();
    int colourspace = 0;
    // The turbojpeg calls take a non-const pointer, though they only read the bytes.
    auto* data = const_cast<unsigned char*>(jpeg);
    if (tjDecompressHeader3(tj, data, size, &p.width, &p.height, &p.subsampling, &colourspace) ==
        0) {
        std::vector<unsigned char> rgb(static_cast<std::size_t>(p.width) * p.height * 3);
        // A pitch of 0 means rows of width x 3 bytes; with TJFLAG_STOPONWARNING a truncated
        // picture counts as not decoding.
        p.decodes = tjDecompress2(tj, data, size, rgb.data(), p.width, 0, p.height, TJPF_RGB,
                                  TJFLAG_STOPONWARNING) == 0;
    }
    tjDestroy(tj);
    // Only the first 64 bytes are searched; the number starts 7 bytes after "camsim ", the length
    // of that marker, and stays 0 when the marker is absent.
    const std::string head(reinterpret_cast<const char*>(jpeg), std::min<std::size_t>(size, 64));
    if (const std::size_t at = head.find("camsim "); at != std::string::npos) {
        p.number = std::atoi(head.c_str() + at + 7);
    }
    return p;
}

// Pictures of `preview` until `count` arrived, `enough` holds or `limit` passed.
template <typename Enough>
std::vector<Picture> TakePictures(int preview, std::size_t count, Enough enough,
                                  milliseconds limit = milliseconds(15000)) {
    std::vector<unsigned char> buffer(ML_FRAME_BUFFER_SIZE);
    std::vector<Picture> pictures;
    const auto until = Clock::now() + limit;
    // Stops at count pictures, at the time limit, or once the newest picture satisfies enough, so
    // the picture that ends the wait is kept in the result.
    while (pictures.size() < count && Clock::now() < until &&
           (pictures.empty() || !enough(pictures.back()))) {
        int length = ML_FRAME_BUFFER_SIZE;
        // Polled in a tight loop; only a positive return holds a picture, its size being the
        // return value.
        const int got = ML_GetVideoFrame(preview, buffer.data(), &length);
        // The length goes in as the buffer size and must come back unchanged, since the size is
        // reported only through the return value.
        EXPECT_EQ(length, ML_FRAME_BUFFER_SIZE) << "the length is not written";
        if (got > 0) {
            pictures.push_back(Inspect(buffer.data(), static_cast<std::size_t>(got)));
        }
    }
    return pictures;
}

std::vector<Picture> TakePictures(int preview, std::size_t count) {
    // No stop condition: only the count or the time limit ends the wait.
    return TakePictures(preview, count, [](const Picture&) { return false; });
}

NetworkCamera Simulator(const std::vector<std::string>& arguments) {
    return NetworkCamera::Simulator(WIFI_CAMSIM, arguments);
}

TEST(MlCameraLibrary, ExportsExactlyTheSixCalls) {
    ORVEX_EXPORTS_CHECKED_IN_PLAIN_BUILD();
    const std::set<std::string> exported =
        ExportedSymbols(std::string(ORVEX_PROGRAM_DIR) + "/libml_camera.so");
    const std::set<std::string> expected = {
        "ML_StartPreview T",     "ML_GetVideoFrame T",      "ML_StopPreview T",
        "ML_SendGetKeyStatus T", "ML_SendGetDeviceValue T", "ML_SendSetDeviceValue T",
    };
    EXPECT_EQ(exported, expected);
}

TEST(MlCameraLibrary, SimulatorServesMjpegOnLoopbackOnly) {
    NetworkCamera camera = Simulator({"--size", "320x240"});
    ASSERT_TRUE(camera.Running());
    // ffprobe prints one CSV line of codec, width and height for the stream the simulator serves.
    const ToolResult probe =
        RunTool({"ffprobe", "-v", "error", "-show_entries", "stream=codec_name,width,height", "-of",
                 "csv=p=0", "http://" + camera.Address() + "/stream"});
    EXPECT_EQ(probe.exitCode, 0);
    EXPECT_EQ(probe.output, "mjpeg,320,240\n");
    const ToolResult listening =
        RunTool({"ss", "-ltnH", "sport = :" + std::to_string(camera.Port())});
    EXPECT_NE(listening.output.find(" 127.0.0.1:" + std::to_string(camera.Port()) + " "),
              std::string::npos)
        << listening.output;
    // A single newline at the very end means one line, so the port has no second listener on
    // another address.
    EXPECT_EQ(listening.output.find('\n'), listening.output.size() - 1) << "one listener only";
}

// One row: a camera serving 640 x 480 MJPEG in one chroma subsampling.
struct StreamCase {
    const char* name;
    bool ffmpeg;
    const char* format;  // the simulator's --subsampling, or ffmpeg's pixel format
    int subsampling;     // TJSAMP_* of the pictures
    bool multipartType;  // false: ffmpeg's default content type, which is no picture stream
};

// Lets gtest print a row by its name in failure messages instead of dumping its bytes.
void PrintTo(const StreamCase& c, std::ostream* out) {
    *out << c.name;
}

class StreamTable : public testing::TestWithParam<StreamCase> {};

TEST_P(StreamTable, DeliversWholePicturesInTheServedSubsampling) {
    const StreamCase& c = GetParam();
    NetworkCamera camera = c.ffmpeg ? NetworkCamera::Ffmpeg("640x480", c.format, c.multipartType)
                                    : Simulator({"--size", "640x480", "--subsampling", c.format});
    ASSERT_TRUE(camera.Running());
    const int preview = ML_StartPreview(camera.Address().c_str());
    // Without the multipart content type the library must refuse, so the case ends once 0 is seen.
    if (!c.multipartType) {
        EXPECT_EQ(preview, 0);
        return;
    }
    ASSERT_NE(preview, 0);
    const std::vector<Picture> pictures = TakePictures(preview, 5);
    // Stopped before the assertions, because a failing ASSERT returns at once and would leave the
    // preview running.
    ML_StopPreview(preview);
    ASSERT_EQ(pictures.size(), 5u);
    for (const Picture& p : pictures) {
        EXPECT_EQ(p.width, 640);
        EXPECT_EQ(p.height, 480);
        EXPECT_EQ(p.subsampling, c.subsampling);
        EXPECT_TRUE(p.decodes);
    }
}

// The final lambda names each instance after its row, so runs read as, for example,
// Cameras/StreamTable.DeliversWholePicturesInTheServedSubsampling/Ffmpeg422.
INSTANTIATE_TEST_SUITE_P(
    Cameras, StreamTable,
    testing::Values(StreamCase{"Simulator420", false, "420", TJSAMP_420, true},
                    StreamCase{"Simulator422", false, "422", TJSAMP_422, true},
                    StreamCase{"Simulator444", false, "444", TJSAMP_444, true},
                    StreamCase{"Ffmpeg420", true, "yuvj420p", TJSAMP_420, true},
                    StreamCase{"Ffmpeg422", true, "yuvj422p", TJSAMP_422, true},
                    StreamCase{"Ffmpeg444", true, "yuvj444p", TJSAMP_444, true},
                    StreamCase{"FfmpegWithoutContentType", true, "yuvj420p", TJSAMP_420, false}),
    [](const testing::TestParamInfo<StreamCase>& row) { return row.param.name; });

TEST(MlCameraLibrary, ServersThatSendNoStreamGiveNoPreviewInTime) {
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: ";
    const struct {
        const char* name;
        std::string answer;
        CannedServer::Mode mode;
    } cases[] = {
        {"404", "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n", CannedServer::Mode::Answer},
        {"not HTTP", "SSH-2.0-OpenSSH_9.2\r\n\r\n", CannedServer::Mode::Answer},
        {"a web page", head + "text/html\r\n\r\n<html></html>", CannedServer::Mode::Answer},
        {"closes before the head ends", head + "multipart/x-mixed-rep", CannedServer::Mode::Answer},
        {"silent after accept", "", CannedServer::Mode::Silent},
    };
    // Each case gets a fresh server, and each refusal must come within 1.5 s plus the slack.
    for (const auto& c : cases) {
        CannedServer server(c.answer, c.mode);
        const auto start = Clock::now();
        EXPECT_EQ(ML_StartPreview(server.Address().c_str()), 0) << c.name;
        EXPECT_LT(Clock::now() - start, milliseconds(1500) + kSlack) << c.name;
    }
    // A port from FreeLocalPort with nothing bound to it, then an address that does not parse,
    // then a null pointer; all three must give 0.
    const std::string absent = "127.0.0.1:" + std::to_string(FreeLocalPort());
    EXPECT_EQ(ML_StartPreview(absent.c_str()), 0);
    EXPECT_EQ(ML_StartPreview("not an address"), 0);
    EXPECT_EQ(ML_StartPreview(nullptr), 0);
}

TEST(MlCameraLibrary, OversizedAndTruncatedPicturesAreSkipped) {
    // The simulator spoils pictures 3 and 5; the library must drop both and still go on to picture
    // 8.
    NetworkCamera camera =
        Simulator({"--size", "320x240", "--oversize-at", "3", "--truncate-at", "5"});
    ASSERT_TRUE(camera.Running());
    const int preview = ML_StartPreview(camera.Address().c_str());
    ASSERT_NE(preview, 0);
    const std::vector<Picture> pictures =
        TakePictures(preview, 100, [](const Picture& p) { return p.number >= 8; });
    ML_StopPreview(preview);
    ASSERT_FALSE(pictures.empty());
    EXPECT_GE(pictures.back().number, 8);
    for (const Picture& p : pictures) {
        EXPECT_NE(p.number, 3);
        EXPECT_NE(p.number, 5);
        EXPECT_TRUE(p.decodes) << "picture " << p.number;
        // Every delivered picture fits the library's buffer.
        EXPECT_LE(p.size, std::size_t{ML_FRAME_BUFFER_SIZE});
    }
}

TEST(MlCameraLibrary, SizeChangeMidStreamIsDelivered) {
    // From picture 4 the simulator serves 1280 x 720; reading stops at the first wide picture.
    NetworkCamera camera = Simulator({"--size", "640x480", "--resize-at", "4:1280x720"});
    ASSERT_TRUE(camera.Running());
    const int preview = ML_StartPreview(camera.Address().c_str());
    ASSERT_NE(preview, 0);
    const std::vector<Picture> pictures =
        TakePictures(preview, 100, [](const Picture& p) { return p.width == 1280; });
    ML_StopPreview(preview);
    ASSERT_FALSE(pictures.empty());
    for (const Picture& p : pictures) {
        // Example: picture 3 must be 640 x 480, picture 4 1280 x 720.
        EXPECT_EQ(p.width, p.number < 4 ? 640 : 1280) << "picture " << p.number;
        EXPECT_EQ(p.height, p.number < 4 ? 480 : 720) << "picture " << p.number;
    }
    EXPECT_EQ(pictures.back().height, 720);
}

TEST(MlCameraLibrary, PictureThatDoesNotFitIsNotCopied) {
    NetworkCamera camera = Simulator({"--size", "320x240", "--fps", "10"});
    ASSERT_TRUE(camera.Running());
    const int preview = ML_StartPreview(camera.Address().c_str());
    ASSERT_NE(preview, 0);
    std::vector<unsigned char> buffer(ML_FRAME_BUFFER_SIZE, 0xAA);
    // A 100-byte room is too small for any picture, so over 2 s, about 20 pictures at 10 a second,
    // nothing may be copied, the length stays 100 and the buffer's first byte keeps 0xAA.
    int small = 100;
    bool copied = false;
    const auto until = Clock::now() + milliseconds(2000);
    while (Clock::now() < until) {
        copied |= ML_GetVideoFrame(preview, buffer.data(), &small) != 0;
    }
    EXPECT_FALSE(copied);
    EXPECT_EQ(small, 100);
    EXPECT_EQ(buffer[0], 0xAA);
    // With a full-size buffer the same preview still delivers, so the pictures that did not fit
    // did not end it.
    EXPECT_EQ(TakePictures(preview, 1).size(), 1u);
    ML_StopPreview(preview);
}

TEST(MlCameraLibrary, UnknownAndStoppedHandlesAnswerNothing) {
    std::vector<unsigned char> buffer(ML_FRAME_BUFFER_SIZE);
    // Stopping handle 0, an unknown handle, or the same handle twice must be harmless.
    ML_StopPreview(0);
    ML_StopPreview(12345);
    // A null length is accepted here because the handle has no picture to report.
    EXPECT_EQ(ML_GetVideoFrame(12345, buffer.data(), nullptr), 0);

    NetworkCamera camera = Simulator({"--size", "320x240"});
    ASSERT_TRUE(camera.Running());
    const int preview = ML_StartPreview(camera.Address().c_str());
    ASSERT_NE(preview, 0);
    EXPECT_EQ(TakePictures(preview, 1).size(), 1u);
    ML_StopPreview(preview);
    ML_StopPreview(preview);
    EXPECT_EQ(ML_GetVideoFrame(preview, buffer.data(), nullptr), 0);
}

TEST(MlCameraLibrary, KeyAnswersThatAreNoPress) {
    // Wraps a body in a 200 answer whose Content-Length matches it.
    const auto answer = [](const std::string& body) {
        return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
               body;
    };
    const struct {
        std::string answer;
        // Only a positive answer counts as a key; an unparsable, negative, overflowing or empty
        // body, or a non-200 status, must read as no press.
        int key;  // 0: no press (0 or negative)
    } cases[] = {
        {answer("abc"), 0},
        {answer("-5"), 0},
        {answer("99999999999"), 0},
        {answer(""), 0},
        {"HTTP/1.1 500 Oops\r\nContent-Length: 1\r\n\r\n1", 0},
        {answer("2"), 2},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1\r\n1\r\n0\r\n\r\n", 1},
        {"HTTP/1.0 200 OK\r\n\r\n2\r\n", 2},  // no length: the body ends when the camera closes
    };
    for (const auto& c : cases) {
        CannedServer server(c.answer);
        const int key = ML_SendGetKeyStatus(server.Address().c_str());
        // Folds 0 and negative returns together, since every no-press case expects 0.
        EXPECT_EQ(key > 0 ? key : 0, c.key) << c.answer;
    }
    CannedServer silent("", CannedServer::Mode::Silent);
    const auto start = Clock::now();
    // A silent camera must produce an error, not a hang; the bound allows about 1 s for each of
    // the two calls, plus the slack.
    EXPECT_LT(ML_SendGetKeyStatus(silent.Address().c_str()), 0);
    EXPECT_LT(ML_SendGetDeviceValue(silent.Address().c_str(), ML_VALUE_MODE), 0);
    EXPECT_LT(Clock::now() - start, 2 * milliseconds(1000) + kSlack);
}

TEST(MlCameraLibrary, KeysAndValuesOfTheSimulator) {
    NetworkCamera camera = Simulator({"--size", "320x240", "--mode", "3"});
    ASSERT_TRUE(camera.Running());
    const std::string address = camera.Address();
    EXPECT_EQ(ML_SendGetKeyStatus(address.c_str()), 0);
    for (const auto& [signal, key] :
         {std::pair{SIGUSR1, ML_KEY_PICTURE}, {SIGUSR2, ML_KEY_RECORD}}) {
        // SIGUSR1 presses the picture key and SIGUSR2 the record key in the simulator; WaitFor
        // polls until the press is read.
        kill(camera.Pid(), signal);
        int got = 0;
        EXPECT_TRUE(WaitFor([&] { return (got = ML_SendGetKeyStatus(address.c_str())) != 0; }));
        EXPECT_EQ(got, key);
        EXPECT_EQ(ML_SendGetKeyStatus(address.c_str()), 0) << "each press is reported once";
    }
    EXPECT_EQ(ML_SendGetDeviceValue(address.c_str(), ML_VALUE_MODE), 3);
    // Brightness is set through its own value number and read back through ML_VALUE_BRIGHTNESS;
    // the unknown value 9999 must give an error.
    ML_SendSetDeviceValue(address.c_str(), ML_VALUE_SET_BRIGHTNESS, 40);
    EXPECT_EQ(ML_SendGetDeviceValue(address.c_str(), ML_VALUE_BRIGHTNESS), 40);
    EXPECT_LT(ML_SendGetDeviceValue(address.c_str(), 9999), 0);

    // Once the simulator is killed, both reads must report an error rather than a value or no
    // press.
    camera.Kill();
    EXPECT_LT(ML_SendGetDeviceValue(address.c_str(), ML_VALUE_MODE), 0);
    EXPECT_LT(ML_SendGetKeyStatus(address.c_str()), 0);
}

}  // namespace
