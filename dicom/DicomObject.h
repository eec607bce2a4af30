#pragma once
// Pictures and recordings as DICOM objects for the clinic's archive: a JPEG
// picture becomes a VL Endoscopic Image with its JPEG bytes encapsulated as
// they are (JPEG Baseline); an MP4 recording becomes a Video Endoscopic Image
// with its H.264 stream (MPEG-4 AVC). Nothing is decoded or encoded again.

#include <ctime>
#include <memory>
#include <string>
#include <string_view>

#include "dicom/PatientIdentity.h"

class DcmFileFormat;

// A moment as DICOM writes it, in local time: the date (YYYYMMDD) and the
// time of day (HHMMSS).
std::string DicomDate(std::time_t time);
std::string DicomTime(std::time_t time);

inline constexpr char kVlEndoscopicImage[] = "1.2.840.10008.5.1.4.1.1.77.1.1";
inline constexpr char kVideoEndoscopicImage[] = "1.2.840.10008.5.1.4.1.1.77.1.1.1";
inline constexpr char kJpegBaselineSyntax[] = "1.2.840.10008.1.2.4.50";
inline constexpr char kH264Syntax[] = "1.2.840.10008.1.2.4.102";

// Where an object belongs: the patient, the study and series of the day, and
// its own instance UID (kept by the caller so that sending it again replaces
// rather than duplicates).
struct DicomSubject {
    PatientIdentity patient;
    std::string studyUid;
    std::string seriesUid;
    std::string accessionNumber;
    std::string sopInstanceUid;
};

// When the picture or recording was taken: the time in its name
// ("VX20190419153000.jpg", also with "_1" after it) when that is a real
// moment, else its last write, else (a year DICOM cannot write) now.
std::time_t AcquisitionTime(const std::string& path);

// The object for a ".jpg" picture or an ".mp4" recording; null with a reason
// in plain words for anything else or for a file that cannot be used.
std::unique_ptr<DcmFileFormat> MakeDicomObject(const std::string& path, const DicomSubject& subject,
                                               std::string* error);

// A text as a DICOM value: backslashes (which separate values) and control
// characters become spaces, and it is cut to `maxBytes` on a character boundary.
std::string DicomValueText(std::string_view text, std::size_t maxBytes);
