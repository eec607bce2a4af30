/*
 * Converts each B, G, R, A picture to I420 with libyuv into one reused buffer, then hands it to
 * Mp4Writer. Picture i is encoded with timestamp i, and Finish closes the file. Any failing step
 * returns false.
 */
#include "tests/common/TestRecording.h"

#include <libyuv/convert_from_argb.h>

#include "record/Mp4Writer.h"

bool WriteRecording(const std::string& path, int width, int height,
                    const std::vector<std::vector<std::uint8_t>>& pictures) {
    std::unique_ptr<Mp4Writer> writer = Mp4Writer::Create(path, width, height);
    if (!writer) {
        return false;
    }
    // The writer takes packed I420 with chroma at half size (even sizes).
    const int chromaWidth = width / 2;
    const int chromaHeight = height / 2;
    // The Y, U and V planes lie back to back; 640×480 gives 307200 + 2 × 320 × 240 = 460800 bytes.
    std::vector<std::uint8_t> i420(static_cast<size_t>(width) * height +
                                   2 * static_cast<size_t>(chromaWidth) * chromaHeight);
    std::uint8_t* y = i420.data();
    std::uint8_t* u = y + static_cast<size_t>(width) * height;
    std::uint8_t* v = u + static_cast<size_t>(chromaWidth) * chromaHeight;
    for (size_t i = 0; i < pictures.size(); ++i) {
        // libyuv's ARGB is B, G, R, A in memory, which matches the pictures; each row is width × 4
        // bytes.
        libyuv::ARGBToI420(pictures[i].data(), width * 4, y, width, u, chromaWidth, v, chromaWidth,
                           width, height);
        if (!writer->SetPicture(i420.data(), width, height) ||
            !writer->Encode(static_cast<int64_t>(i))) {
            return false;
        }
    }
    return writer->Finish();
}
