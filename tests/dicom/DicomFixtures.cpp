/*
 * Builds the inputs for the archive tests and reads their results back. MakeJpeg and MakeRecording
 * write picture and recording files through ffmpeg and the recording writer, and ReadBytes loads a
 * whole file. PixelFragments parses DICOM bytes with DCMTK and joins the encapsulated pixel
 * fragments, and LoopbackSettings fills in settings for an archive on the local host.
 */
#include "tests/dicom/DicomFixtures.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcistrmb.h>
#include <dcmtk/dcmdata/dcpixel.h>
#include <dcmtk/dcmdata/dcpixseq.h>
#include <dcmtk/dcmdata/dcpxitem.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "tests/common/Pictures.h"
#include "tests/common/TestRecording.h"
#include "tests/common/ToolRunner.h"

std::string MakeJpeg(const std::string& path, int width, int height) {
    // lavfi with testsrc2 generates a picture without any input file, -frames:v 1 keeps a single
    // frame, and -y overwrites a file left by an earlier run. -nostdin stops ffmpeg from reading
    // the test's standard input.
    const ToolResult made =
        RunTool({"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi",
                 "-i", "testsrc2=size=" + std::to_string(width) + "x" + std::to_string(height),
                 "-frames:v", "1", "-q:v", "3", path});
    // The file is read only after a zero exit, so any failure gives the empty string that callers
    // assert against.
    return made.exitCode == 0 ? ReadBytes(path) : std::string();
}

bool MakeRecording(const std::string& path, int frames, int width, int height) {
    std::vector<std::vector<std::uint8_t>> pictures;
    for (int i = 0; i < frames; ++i) {
        // Each index gives a different picture, so the frames of the recording differ from one
        // another.
        pictures.push_back(MovingPicture(width, height, i));
    }
    return WriteRecording(path, width, height, pictures);
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string PixelFragments(const std::string& dicom) {
    DcmInputBufferStream stream;
    stream.setBuffer(dicom.data(), static_cast<offile_off_t>(dicom.size()));
    // Marks the buffer as the whole stream, so read parses what it has instead of waiting for more
    // data.
    stream.setEos();
    DcmFileFormat file;
    file.transferInit();
    if (file.read(stream).bad()) {
        return {};
    }
    file.transferEnd();
    DcmElement* element = nullptr;
    if (file.getDataset()->findAndGetElement(DCM_PixelData, element).bad()) {
        return {};
    }
    DcmPixelSequence* fragments = nullptr;
    // The encapsulated representation is stored under the syntax the file was read in, so it is
    // looked up by that syntax.
    E_TransferSyntax syntax = file.getDataset()->getOriginalXfer();
    if (static_cast<DcmPixelData*>(element)
            ->getEncapsulatedRepresentation(syntax, nullptr, fragments)
            .bad() ||
        fragments == nullptr) {
        return {};
    }
    std::string bytes;
    // Starts at 1 because item 0 is the basic offset table, which holds no picture bytes.
    for (unsigned long i = 1; i < fragments->card(); ++i) {
        DcmPixelItem* item = nullptr;
        Uint8* data = nullptr;
        if (fragments->getItem(item, i).bad() || item->getUint8Array(data).bad()) {
            return {};
        }
        // The item length includes any padding to an even length, so an odd-sized JPEG comes back
        // with one extra zero byte at the end.
        bytes.append(reinterpret_cast<const char*>(data), item->getLength());
    }
    return bytes;
}

PacsSettings LoopbackSettings(int port, const std::string& calledAet) {
    PacsSettings settings;
    settings.enabled = true;
    settings.autoSend = true;
    settings.host = "127.0.0.1";
    settings.port = port;
    settings.calledAet = calledAet;
    settings.callingAet = "ORVEX";
    return settings;
}
