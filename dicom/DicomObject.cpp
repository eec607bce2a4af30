/*
 * Builds DICOM file objects from recorded media files without decoding them. MakeDicomObject picks
 * a builder from both the media kind and the extension. MakePicture reads the whole JPEG, checks
 * its baseline frame header and takes the size and colour layout from it; MakeRecording takes
 * these from the stream ReadH264Stream returns. Both builders call PutCommon for the patient,
 * study, series and time attributes and PutEncapsulated to store the bytes as a single fragment.
 * AcquisitionTime chooses the time from the file name, else from the last write, else now, and
 * accepts each only with a four-digit year.
 */
#include "dicom/DicomObject.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcpixel.h>
#include <dcmtk/dcmdata/dcpixseq.h>
#include <dcmtk/dcmdata/dcpxitem.h>
#include <dcmtk/dcmdata/dcsequen.h>
#include <sys/stat.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>

#include "dicom/H264Stream.h"
#include "store/MediaListing.h"
#include "store/Utf8.h"

namespace {

std::string FormatLocal(std::time_t time, const char* format) {
    std::tm local{};
    localtime_r(&time, &local);
    std::array<char, 32> text{};
    // The array is zeroed, so text that does not fit yields an empty string rather than garbage.
    std::strftime(text.data(), text.size(), format, &local);
    return text.data();
}

// Whether the local time's year has DICOM's four digits (a file's time may be
// anything a hand or a broken clock set).
bool HasDicomYear(std::time_t time) {
    std::tm local{};
    // tm_year counts from 1900, so the accepted years are 1900 to 9999.
    return localtime_r(&time, &local) != nullptr && local.tm_year >= 0 &&
           local.tm_year + 1900 <= 9999;
}

// The frame header of a baseline JPEG.
struct JpegFrame {
    int width = 0;
    int height = 0;
    int components = 0;
    bool subsampled = false;  // any chroma component smaller than the luma
};

std::uint16_t BigEndian16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] << 8 | p[1]);
}

// Walks the marker segments up to the frame header. Only baseline (SOF0) with
// 8-bit samples fits the JPEG Baseline transfer syntax.
bool ReadJpegFrame(const std::vector<std::uint8_t>& jpeg, JpegFrame* frame, std::string* error) {
    // Every JPEG starts with the two bytes FF D8.
    if (jpeg.size() < 4 || jpeg[0] != 0xFF || jpeg[1] != 0xD8) {
        *error = "the picture is not a JPEG file";
        return false;
    }
    std::size_t at = 2;
    // Each segment is FF, a marker, then a big-endian length that counts its own two bytes, so the
    // next segment starts at at + 2 + length.
    while (at + 4 <= jpeg.size()) {
        if (jpeg[at] != 0xFF) {
            break;
        }
        const std::uint8_t marker = jpeg[at + 1];
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        const std::size_t length = BigEndian16(&jpeg[at + 2]);
        // A length below 2 or one that runs past the end stops the walk and reports a damaged
        // header.
        if (length < 2 || at + 2 + length > jpeg.size()) {
            break;
        }
        const std::uint8_t* segment = &jpeg[at + 4];
        // The SOF0 body holds the precision, the height, the width and the component count, then 3
        // bytes per component; the precision must be 8.
        if (marker == 0xC0) {
            if (length < 8 || segment[0] != 8) {
                break;
            }
            frame->height = BigEndian16(segment + 1);
            frame->width = BigEndian16(segment + 3);
            frame->components = segment[5];
            // The length must cover every component's 3 bytes; for example, 3 components need at
            // least 8 + 9 = 17.
            if (length < 8u + 3u * frame->components || frame->width == 0 || frame->height == 0 ||
                (frame->components != 1 && frame->components != 3)) {
                break;
            }
            // segment[7] is the first component's sampling byte. Any other component whose byte
            // differs marks the picture as subsampled.
            const std::uint8_t luma = segment[7];
            for (int c = 1; c < frame->components; ++c) {
                frame->subsampled = frame->subsampled || segment[7 + 3 * c] != luma;
            }
            return true;
        }
        // The other SOF markers are non-baseline frames; C4, C8 and CC are not frame headers and
        // are skipped. Reaching the scan (DA) before any SOF0 means there is no baseline frame.
        if ((marker >= 0xC1 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 &&
             marker != 0xCC) ||
            marker == 0xDA) {
            *error = "the picture is not a baseline JPEG";
            return false;
        }
        at += 2 + length;
    }
    *error = "the picture's JPEG header is damaged";
    return false;
}

bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>* bytes, std::string* error) {
    // Opening at the end lets tellg give the size directly.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        *error = "the file cannot be opened";
        return false;
    }
    const std::streamsize size = in.tellg();
    // The cap keeps the padded size within the Uint32 that PutEncapsulated passes to DCMTK.
    if (size <= 0 || size > 0x7FFFFFF0) {
        *error = size <= 0 ? "the file is empty" : "the file is too large";
        return false;
    }
    bytes->resize(static_cast<std::size_t>(size));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes->data()), size)) {
        *error = "the file cannot be read";
        return false;
    }
    return true;
}

void Put(DcmDataset& data, const DcmTagKey& tag, const std::string& value) {
    data.putAndInsertString(tag, value.c_str());
}

// Patient, study, series, equipment and SOP common attributes both kinds share.
void PutCommon(DcmDataset& data, const DicomSubject& subject, const char* sopClass,
               std::time_t taken) {
    // The date and time are computed once, so the study, content and acquisition values agree.
    const std::string date = DicomDate(taken);
    const std::string time = DicomTime(taken);
    Put(data, DCM_SpecificCharacterSet, "ISO_IR 192");
    Put(data, DCM_ImageType, "ORIGINAL\\PRIMARY");
    Put(data, DCM_SOPClassUID, sopClass);
    Put(data, DCM_SOPInstanceUID, subject.sopInstanceUid);
    Put(data, DCM_StudyDate, date);
    Put(data, DCM_StudyTime, time);
    Put(data, DCM_ContentDate, date);
    Put(data, DCM_ContentTime, time);
    // The acquisition DateTime is YYYYMMDDHHMMSS, the date followed by the time.
    Put(data, DCM_AcquisitionDateTime, date + time);
    // Accession numbers are cut to 16 bytes, and names and IDs to 64, on character boundaries.
    Put(data, DCM_AccessionNumber, DicomValueText(subject.accessionNumber, 16));
    Put(data, DCM_Modality, "ES");
    Put(data, DCM_Manufacturer, "ORVEX");
    Put(data, DCM_ReferringPhysicianName, "");
    Put(data, DCM_PatientName, DicomValueText(subject.patient.name, 64));
    Put(data, DCM_PatientID, DicomValueText(subject.patient.id, 64));
    Put(data, DCM_PatientBirthDate, subject.patient.birthDate);
    Put(data, DCM_PatientSex, subject.patient.sex);
    Put(data, DCM_StudyInstanceUID, subject.studyUid);
    Put(data, DCM_SeriesInstanceUID, subject.seriesUid);
    Put(data, DCM_StudyID, "");
    Put(data, DCM_SeriesNumber, "1");
    Put(data, DCM_InstanceNumber, "");
    Put(data, DCM_PatientOrientation, "");
    data.insertEmptyElement(DCM_AcquisitionContextSequence);
    // Both kinds are 8-bit unsigned samples: 8 allocated, 8 stored, high bit 7.
    data.putAndInsertUint16(DCM_BitsAllocated, 8);
    data.putAndInsertUint16(DCM_BitsStored, 8);
    data.putAndInsertUint16(DCM_HighBit, 7);
    data.putAndInsertUint16(DCM_PixelRepresentation, 0);
    // "01" marks the pixels as lossily compressed, which JPEG Baseline and H.264 both are.
    Put(data, DCM_LossyImageCompression, "01");
}

// Encapsulated pixel data: an empty offset table, then the bytes as one
// fragment (padded to even length, as every DICOM value is).
bool PutEncapsulated(DcmDataset& data, E_TransferSyntax syntax, const std::uint8_t* bytes,
                     std::size_t size) {
    // After putOriginalRepresentation the pixel data owns fragments, and after insert the dataset
    // owns pixels. On failure only fragments exists, and deleting it frees the items inserted into
    // it.
    auto* fragments = new DcmPixelSequence(DcmTag(DCM_PixelData, EVR_OB));
    // An empty first item is the basic offset table.
    fragments->insert(new DcmPixelItem(DcmTag(DCM_Item, EVR_OB)));
    auto* fragment = new DcmPixelItem(DcmTag(DCM_Item, EVR_OB));
    fragments->insert(fragment);
    Uint8* target = nullptr;
    // Odd sizes gain a zero pad byte; for example, 1001 bytes become 1002.
    const std::size_t padded = size + (size & 1);
    if (fragment->createUint8Array(static_cast<Uint32>(padded), target).bad() ||
        target == nullptr) {
        delete fragments;
        return false;
    }
    std::memcpy(target, bytes, size);
    if (padded != size) {
        target[size] = 0;
    }
    auto* pixels = new DcmPixelData(DCM_PixelData);
    pixels->putOriginalRepresentation(syntax, nullptr, fragments);
    data.insert(pixels, true);
    // This makes the dataset's original transfer syntax match the encapsulated bytes it now holds.
    data.updateOriginalXfer();
    return true;
}

std::unique_ptr<DcmFileFormat> MakePicture(const std::string& path, const DicomSubject& subject,
                                           std::string* error) {
    std::vector<std::uint8_t> jpeg;
    JpegFrame frame;
    // Whichever step fails has already filled *error.
    if (!ReadWholeFile(path, &jpeg, error) || !ReadJpegFrame(jpeg, &frame, error)) {
        return nullptr;
    }
    auto file = std::make_unique<DcmFileFormat>();
    DcmDataset& data = *file->getDataset();
    PutCommon(data, subject, kVlEndoscopicImage, AcquisitionTime(path));
    data.putAndInsertUint16(DCM_SamplesPerPixel, static_cast<Uint16>(frame.components));
    if (frame.components == 3) {
        Put(data, DCM_PhotometricInterpretation, frame.subsampled ? "YBR_FULL_422" : "YBR_FULL");
        data.putAndInsertUint16(DCM_PlanarConfiguration, 0);
    } else {
        Put(data, DCM_PhotometricInterpretation, "MONOCHROME2");
    }
    // ReadJpegFrame reads both values as 16 bits, so they always fit.
    data.putAndInsertUint16(DCM_Rows, static_cast<Uint16>(frame.height));
    data.putAndInsertUint16(DCM_Columns, static_cast<Uint16>(frame.width));
    Put(data, DCM_LossyImageCompressionMethod, "ISO_10918_1");
    if (!PutEncapsulated(data, EXS_JPEGProcess1, jpeg.data(), jpeg.size())) {
        *error = "not enough memory for the picture";
        return nullptr;
    }
    return file;
}

std::unique_ptr<DcmFileFormat> MakeRecording(const std::string& path, const DicomSubject& subject,
                                             std::string* error) {
    H264Stream stream;
    if (!ReadH264Stream(path, &stream, error)) {
        return nullptr;
    }
    // Rows and Columns are 16-bit attributes.
    if (stream.width > 0xFFFF || stream.height > 0xFFFF) {
        *error = "the recording's pictures are too large";
        return nullptr;
    }
    auto file = std::make_unique<DcmFileFormat>();
    DcmDataset& data = *file->getDataset();
    PutCommon(data, subject, kVideoEndoscopicImage, AcquisitionTime(path));
    data.putAndInsertUint16(DCM_SamplesPerPixel, 3);
    Put(data, DCM_PhotometricInterpretation, "YBR_PARTIAL_420");
    data.putAndInsertUint16(DCM_PlanarConfiguration, 0);
    data.putAndInsertUint16(DCM_Rows, static_cast<Uint16>(stream.height));
    data.putAndInsertUint16(DCM_Columns, static_cast<Uint16>(stream.width));
    Put(data, DCM_NumberOfFrames, std::to_string(stream.frames));
    // The rate falls back to 30 when it is unknown. For example, 25 fps gives the frame time
    // "40.0000" ms and cine rate 25, and 29.97 fps gives "33.3667" and 30.
    const double fps = stream.fps > 0 ? stream.fps : 30.0;
    char frameTime[32];
    std::snprintf(frameTime, sizeof frameTime, "%.4f", 1000.0 / fps);
    Put(data, DCM_FrameTime, frameTime);
    // The increment pointer names FrameTime as the attribute that spaces the frames.
    data.putAndInsertTagKey(DCM_FrameIncrementPointer, DCM_FrameTime);
    Put(data, DCM_CineRate, std::to_string(static_cast<int>(fps + 0.5)));
    Put(data, DCM_LossyImageCompressionMethod, "ISO_14496_10");
    if (!PutEncapsulated(data, EXS_MPEG4HighProfileLevel4_1, stream.bytes.data(),
                         stream.bytes.size())) {
        *error = "not enough memory for the recording";
        return nullptr;
    }
    return file;
}

}  // namespace

std::string DicomDate(std::time_t time) {
    return FormatLocal(time, "%Y%m%d");
}

std::string DicomTime(std::time_t time) {
    return FormatLocal(time, "%H%M%S");
}

std::time_t AcquisitionTime(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    // Only the last path component is parsed.
    const std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
    std::tm parts{};
    // Only a real moment: a name made by hand ("VX00001341086988") would
    // otherwise give a date of another length than DICOM's eight digits.
    if (name.size() >= 16 && name.compare(0, 2, "VX") == 0 &&
        std::sscanf(name.c_str() + 2, "%4d%2d%2d%2d%2d%2d", &parts.tm_year, &parts.tm_mon,
                    &parts.tm_mday, &parts.tm_hour, &parts.tm_min, &parts.tm_sec) == 6 &&
        parts.tm_year >= 1900 && parts.tm_mon >= 1 && parts.tm_mon <= 12 && parts.tm_mday >= 1 &&
        parts.tm_mday <= 31 && parts.tm_hour >= 0 && parts.tm_hour <= 23 && parts.tm_min >= 0 &&
        parts.tm_min <= 59 && parts.tm_sec >= 0 && parts.tm_sec <= 60) {
        // Converts to struct tm's conventions (years since 1900, months from 0); isdst -1 lets
        // mktime decide on daylight saving.
        parts.tm_year -= 1900;
        parts.tm_mon -= 1;
        parts.tm_isdst = -1;
        const std::time_t time = std::mktime(&parts);
        if (time != -1 && HasDicomYear(time)) {
            return time;
        }
    }
    struct stat st {};
    // A modification time outside the accepted years falls through to the current time.
    return stat(path.c_str(), &st) == 0 && HasDicomYear(st.st_mtime) ? st.st_mtime
                                                                     : std::time(nullptr);
}

std::unique_ptr<DcmFileFormat> MakeDicomObject(const std::string& path, const DicomSubject& subject,
                                               std::string* error) {
    const std::string_view extension =
        std::string_view(path).substr(path.size() < 4 ? 0 : path.size() - 4);
    const MediaKind kind = MediaKindOf(path);
    // The media kind and the extension must agree, so ".jpeg" or ".mov" files are refused.
    if (kind == MediaKind::Picture && (extension == ".jpg" || extension == ".JPG")) {
        return MakePicture(path, subject, error);
    }
    if (kind == MediaKind::Video && (extension == ".mp4" || extension == ".MP4")) {
        return MakeRecording(path, subject, error);
    }
    *error = "only JPEG pictures and MP4 recordings can be sent";
    return nullptr;
}

std::string DicomValueText(std::string_view text, std::size_t maxBytes) {
    std::string value;
    std::size_t at = 0;
    while (at < text.size()) {
        const Utf8Char c = DecodeUtf8(text, at);
        // The budget counts the source character's length even when a one-byte replacement is
        // written, so a multibyte character is never split. For example, "aé b" with maxBytes 4
        // gives "aé ", because 'b' would make 5.
        if (value.size() + c.length > maxBytes) {
            break;
        }
        if (c.code == Utf8Char::kInvalid) {
            value += '?';
        } else if (c.code < 0x20 || c.code == 0x7F || c.code == '\\') {
            value += ' ';
        } else {
            value.append(text.substr(at, c.length));
        }
        at += c.length;
    }
    return value;
}
