// The WiFi camera library's protocol pieces on bytes alone: addresses, answer
// heads, numbers, chunked encoding and the multipart stream, fed in pieces of
// every size the network may cut them into.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "ext/ml_camera/Connection.h"
#include "ext/ml_camera/HttpMessage.h"
#include "ext/ml_camera/MultipartParser.h"

namespace ml_camera {
namespace {

// Copies each character of the text into a byte, so the broken chunked inputs can be passed to
// Decode as a pointer and length.
std::vector<std::uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

// By this table, a missing port means 80, a port must be 1 to 65535 with no leading zero or
// trailing characters, and the host must be four dotted numbers without leading zeros, so host
// names and empty text are refused.
TEST(Protocol, CameraAddresses) {
    const struct {
        const char* text;
        bool taken;
        int port;
    } cases[] = {
        {"127.0.0.1", true, 80},          {"127.0.0.1:8554", true, 8554},
        {"127.0.0.1:65535", true, 65535}, {"127.0.0.1:0", false, 0},
        {"127.0.0.1:65536", false, 0},    {"127.0.0.1:", false, 0},
        {"127.0.0.1:080", false, 0},      {"127.0.0.1:80x", false, 0},
        {"127.0.0.01", false, 0},         {"127.0.0", false, 0},
        {"localhost", false, 0},          {"", false, 0},
    };
    for (const auto& c : cases) {
        const std::optional<CameraAddress> address = ParseCameraAddress(c.text);
        EXPECT_EQ(address.has_value(), c.taken) << c.text;
        // The port and host are compared only when an address was both expected and returned, so a
        // wrongly accepted text fails once, on has_value, instead of also on a port of 0.
        if (address && c.taken) {
            // sin_port is kept in network byte order, so ntohs turns it back into the number
            // written after the colon.
            EXPECT_EQ(ntohs(address->socket.sin_port), c.port) << c.text;
            EXPECT_EQ(address->host, "127.0.0.1");
        }
    }
    // A null text yields no address instead of being read.
    EXPECT_FALSE(ParseCameraAddress(nullptr));
}

// Header names match in any letter case, and the value loses the two spaces before it and the one
// after it, while the boundary parameter keeps no surrounding space.
TEST(Protocol, AnswerHeads) {
    const std::string head =
        "HTTP/1.1 200 OK\r\ncontent-TYPE:  multipart/x-mixed-replace;boundary=ffmpeg \r\n"
        "TRANSFER-ENCODING: chunked\r\nContent-length: 12\r\n\r\n";
    // The head ends just after the blank line, so appending "body" must not move the returned
    // index.
    ASSERT_EQ(FindHeadEnd(head + "body"), head.size());
    const std::optional<HttpHead> parsed = ParseResponseHead(head);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->status, 200);
    EXPECT_TRUE(parsed->chunked);
    EXPECT_EQ(parsed->contentType, "multipart/x-mixed-replace;boundary=ffmpeg");
    EXPECT_EQ(parsed->contentLength, 12u);

    // Bare LF line ends also end a head: "HTTP/1.0 404 Not Found" is 22 characters and the two LFs
    // make 24.
    EXPECT_EQ(FindHeadEnd("HTTP/1.0 404 Not Found\n\n"), 24u);
    // A head that has no blank line yet is not complete, so npos is returned and the caller has to
    // read more.
    EXPECT_EQ(FindHeadEnd("HTTP/1.0 200 OK\r\nServer: x\r\n"), std::string::npos);
    EXPECT_EQ(ParseResponseHead("HTTP/1.0 404 Not Found\r\n\r\n")->status, 404);
    // A status line without a reason phrase still parses.
    EXPECT_EQ(ParseResponseHead("HTTP/1.1 200\r\n\r\n")->status, 200);
    // Refused are a non-HTTP banner, HTTP/2, a status containing a letter, a two-digit status and
    // empty text.
    for (const char* notHttp : {"SSH-2.0-OpenSSH_9.2\r\n\r\n", "HTTP/2 200\r\n\r\n",
                                "HTTP/1.1 2x0 OK\r\n\r\n", "HTTP/1.1 20 OK\r\n\r\n", ""}) {
        EXPECT_FALSE(ParseResponseHead(notHttp)) << notHttp;
    }
}

// The media type and parameter name match in any case, and quotes and leading dashes around the
// boundary are stripped. Other parameters are skipped, and any type other than
// multipart/x-mixed-replace gives an empty boundary.
TEST(Protocol, StreamBoundaries) {
    const struct {
        const char* contentType;
        const char* boundary;
    } cases[] = {
        {"multipart/x-mixed-replace;boundary=ffmpeg", "ffmpeg"},
        {"Multipart/X-Mixed-Replace; Boundary=\"--myboundary\"", "myboundary"},
        {"multipart/x-mixed-replace; charset=x; boundary=--frame", "frame"},
        {"multipart/x-mixed-replace", ""},
        {"application/octet-stream", ""},
        {"text/html; boundary=x", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StreamBoundary(c.contentType), c.boundary) << c.contentType;
    }
}

// ParseInt allows surrounding whitespace and one sign. It refuses letters, empty text, values
// beyond an int such as 99999999999, fractions, two numbers, hex and a doubled sign.
TEST(Protocol, NumbersInAnswers) {
    EXPECT_EQ(ParseInt("2"), 2);
    EXPECT_EQ(ParseInt(" 42\r\n"), 42);
    EXPECT_EQ(ParseInt("-5"), -5);
    for (const char* bad : {"abc", "", "99999999999", "1.5", "2 2", "0x10", "--1"}) {
        EXPECT_FALSE(ParseInt(bad)) << bad;
    }
    EXPECT_EQ(ParseSize("2097153"), 2097153u);
    // ParseSize is unsigned, so a minus sign is refused rather than wrapped.
    EXPECT_FALSE(ParseSize("-1"));
}

// Encodes `payload` in chunks of 1 to 9 bytes, some with extensions.
std::string Chunked(const std::string& payload) {
    // The fixed seed makes every run cut the payload into the same chunks.
    std::mt19937 random(3);
    std::string out;
    for (std::size_t at = 0; at < payload.size();) {
        // The chunk size is 1 to 9, capped by the bytes still left, so the last chunk may be
        // shorter.
        const std::size_t size = std::min<std::size_t>(1 + random() % 9, payload.size() - at);
        char line[32];
        // About one size line in three is upper-case hex with an extension, so the decoder has to
        // accept both letter cases and skip everything after the semicolon.
        std::snprintf(line, sizeof line, random() % 3 == 0 ? "%zX;ext=1\r\n" : "%zx\r\n", size);
        out += line + payload.substr(at, size) + "\r\n";
        at += size;
    }
    // The zero-size chunk, a trailer line and a blank line end the body, and Finished must become
    // true only after them.
    return out + "0\r\nTrailer: x\r\n\r\n";
}

TEST(Protocol, ChunkedEncodingFedByteByByte) {
    const std::string payload = "--ffmpeg\r\nContent-type: image/jpeg\r\n\r\nbody bytes\r\n";
    const std::string encoded = Chunked(payload);
    ChunkedDecoder decoder;
    std::vector<std::uint8_t> out;
    // Feeding single bytes splits every size line, data run and CR LF across Decode calls.
    for (const char c : encoded) {
        const auto byte = static_cast<std::uint8_t>(c);
        ASSERT_TRUE(decoder.Decode(&byte, 1, out));
    }
    EXPECT_TRUE(decoder.Finished());
    EXPECT_EQ(std::string(out.begin(), out.end()), payload);

    // These fail with a size that is not hex, with data that runs past its declared 3 bytes into
    // an 'X', and with an 18-digit hex size too large for the size type.
    for (const char* broken : {"zz\r\nab\r\n", "3\r\nabcX\r\n", "FFFFFFFFFFFFFFFFFF\r\n"}) {
        ChunkedDecoder bad;
        std::vector<std::uint8_t> ignored;
        const std::vector<std::uint8_t> bytes = Bytes(broken);
        EXPECT_FALSE(bad.Decode(bytes.data(), bytes.size(), ignored)) << broken;
    }
}

struct Collected {
    std::vector<std::string> parts;
    // The sink captures this, so the Collected must outlive any parser that holds it, as each test
    // ensures by declaring it first.
    MultipartParser::Sink Sink() {
        return [this](const std::uint8_t* p, std::size_t n) { parts.emplace_back(p, p + n); };
    }
};

// Builds a stream of `bodies` the way a server variant writes it.
struct StreamStyle {
    const char* name;
    const char* delimiter;   // the line before each part
    const char* lengthName;  // null: no length header
    const char* lineEnd;
};

// Each body follows a delimiter line, a Content-Type line, an optional length line and an empty
// line, and it ends with a line end. A preamble comes first and the closing delimiter carries
// "--".
std::string Stream(const StreamStyle& style, const std::vector<std::string>& bodies) {
    std::string out = "preamble to ignore\r\n";
    for (const std::string& body : bodies) {
        out += std::string(style.delimiter) + style.lineEnd + "Content-Type: image/jpeg" +
               style.lineEnd;
        if (style.lengthName != nullptr) {
            out +=
                std::string(style.lengthName) + ": " + std::to_string(body.size()) + style.lineEnd;
        }
        out += std::string(style.lineEnd) + body + style.lineEnd;
    }
    return out + style.delimiter + "--" + style.lineEnd;
}

TEST(Protocol, MultipartStylesFedInEveryCut) {
    const StreamStyle styles[] = {
        {"ffmpeg", "--ffmpeg", "Content-length", "\r\n"},
        {"no length", "--ffmpeg", nullptr, "\r\n"},
        {"capital length", "--ffmpeg", "CONTENT-LENGTH", "\r\n"},
        {"bare newlines", "--ffmpeg", nullptr, "\n"},
        {"dashes in boundary", "----ffmpeg", "content-length", "\r\n"},
        {"dashes, no length", "----ffmpeg", nullptr, "\r\n"},
    };
    // Bodies with CR LF inside and a near-delimiter.
    const std::vector<std::string> bodies = {"\xFF\xD8 first \r\n-- ffmpe \xFF\xD9", "second",
                                             std::string(300, 'x')};
    for (const StreamStyle& style : styles) {
        const std::string stream = Stream(style, bodies);
        // Piece sizes of 1, 2, 7 and 64 bytes, and then the whole stream, cut delimiters, headers
        // and bodies at every kind of position between Feed calls.
        for (const std::size_t piece :
             {std::size_t{1}, std::size_t{2}, std::size_t{7}, std::size_t{64}, stream.size()}) {
            Collected got;
            // The boundary is always "ffmpeg", even for styles whose delimiter line has extra
            // leading dashes, and the 1024-byte limit stays above the largest 300-byte body.
            MultipartParser parser("ffmpeg", 1024, got.Sink());
            for (std::size_t at = 0; at < stream.size(); at += piece) {
                const std::size_t n = std::min(piece, stream.size() - at);
                parser.Feed(reinterpret_cast<const std::uint8_t*>(stream.data() + at), n);
            }
            // The first body holds a CR LF followed by "-- ffmpe", so a part must not end on a
            // near match, and the line end before each delimiter must not be included in the part.
            EXPECT_EQ(got.parts, bodies) << style.name << ", pieces of " << piece;
        }
    }
}

// A 12288-byte part, three times the limit, is dropped while the parts on both sides of it arrive,
// whether or not it declares its length.
TEST(Protocol, OversizedPartsAreSkippedWithBoundedMemory) {
    constexpr std::size_t kMax = 4096;
    const std::string big(3 * kMax, 'b');
    for (const StreamStyle& style : {StreamStyle{"length", "--ffmpeg", "Content-Length", "\r\n"},
                                     StreamStyle{"no length", "--ffmpeg", nullptr, "\r\n"}}) {
        const std::string stream = Stream(style, {"small", big, "next"});
        Collected got;
        MultipartParser parser("ffmpeg", kMax, got.Sink());
        std::size_t mostHeld = 0;
        for (std::size_t at = 0; at < stream.size(); at += 100) {
            parser.Feed(reinterpret_cast<const std::uint8_t*>(stream.data() + at),
                        std::min<std::size_t>(100, stream.size() - at));
            // Buffered is sampled after every 100-byte feed, and the peak may exceed the limit
            // only by about one feed's worth of slack, never approaching the 12288-byte part.
            mostHeld = std::max(mostHeld, parser.Buffered());
        }
        EXPECT_EQ(got.parts, (std::vector<std::string>{"small", "next"})) << style.name;
        EXPECT_LE(mostHeld, kMax + 200) << style.name;
    }

    // A server that never sends a delimiter is not buffered either.
    Collected got;
    MultipartParser parser("ffmpeg", kMax, got.Sink());
    // One hundred feeds of 10000 dashes give a million bytes that never form a delimiter, yet
    // under 64 of them may stay held.
    const std::vector<std::uint8_t> noise(10000, '-');
    for (int i = 0; i < 100; ++i) {
        parser.Feed(noise.data(), noise.size());
    }
    EXPECT_LT(parser.Buffered(), 64u);
    EXPECT_TRUE(got.parts.empty());
}

TEST(Protocol, OverlongPartHeadsAreDropped) {
    Collected got;
    // The part limit is 1 MiB, so the 20000-byte header line drops "lost" under a separate limit
    // on part heads, and the parser still resynchronises on the next delimiter to deliver "kept".
    MultipartParser parser("b", 1 << 20, got.Sink());
    const std::string stream = "--b\r\nX: " + std::string(20000, 'h') +
                               "\r\n\r\nlost\r\n--b\r\nContent-Length: 4\r\n\r\nkept\r\n--b--\r\n";
    parser.Feed(reinterpret_cast<const std::uint8_t*>(stream.data()), stream.size());
    EXPECT_EQ(got.parts, std::vector<std::string>{"kept"});
}

}  // namespace
}  // namespace ml_camera
