// Pictures and recordings as DICOM objects: the bytes go in unchanged, the
// tags say what they are and whose, and unusable files give a reason.

#include "dicom/DicomObject.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <gtest/gtest.h>

#include <ctime>
#include <fstream>

#include "dicom/Uid.h"
#include "tests/common/TempProgramFolder.h"
#include "tests/common/ToolRunner.h"
#include "tests/dicom/DicomFixtures.h"

namespace {

// Each call makes fresh UIDs, so no two subjects share a study or an instance UID. The patient
// part is name, id, birth date and sex, which the tag checks below expect back.
DicomSubject Subject() {
    return {
        {"Doe^Jane", "P-17", "19800102", "F"}, NewDicomUid(), NewDicomUid(), "ACC1", NewDicomUid()};
}

// The status is ignored, so a missing tag gives an empty string, and that string fails any
// comparison with an expected value.
std::string TagOf(DcmFileFormat& file, const DcmTagKey& tag) {
    OFString value;
    file.getDataset()->findAndGetOFStringArray(tag, value);
    return value.c_str();
}

// The object written as a DICOM file, as a peer would receive it.
std::string Saved(DcmFileFormat& file, const std::string& path) {
    // Saving in the syntax the object was built with makes DCMTK write the encapsulated pixel data
    // as it holds it, instead of converting it.
    const E_TransferSyntax syntax = file.getDataset()->getOriginalXfer();
    EXPECT_TRUE(file.saveFile(path.c_str(), syntax).good());
    return ReadBytes(path);
}

class DicomObjectTest : public ::testing::Test {
  protected:
    TempProgramFolder program_;
    // Each test gets its own TempProgramFolder, and every file it makes lives there.
    std::string Path(const std::string& name) const { return (program_ / name).string(); }
};

TEST_F(DicomObjectTest, PictureKeepsItsJpegBytesAndSaysWhoseItIs) {
    // The name carries the acquisition moment, 2024-03-05 10:11:12, which the content date and
    // time tags must repeat.
    const std::string jpeg = MakeJpeg(Path("VX20240305101112.jpg"), 320, 240);
    ASSERT_FALSE(jpeg.empty());
    const DicomSubject subject = Subject();
    std::string error;
    auto object = MakeDicomObject(Path("VX20240305101112.jpg"), subject, &error);
    ASSERT_TRUE(object) << error;

    const std::string saved = Saved(*object, Path("pic.dcm"));
    std::string fragments = PixelFragments(saved);
    // DICOM values have an even length, so an odd-length JPEG is stored with one zero byte added.
    // For example, 12345 JPEG bytes come back as 12346 bytes ending in '\0', and that byte is
    // dropped before the comparison.
    if (jpeg.size() % 2 == 1) {
        ASSERT_EQ(fragments.back(), '\0');
        fragments.pop_back();
    }
    EXPECT_EQ(fragments, jpeg);
    EXPECT_EQ(TagOf(*object, DCM_SOPClassUID), kVlEndoscopicImage);
    EXPECT_EQ(TagOf(*object, DCM_SOPInstanceUID), subject.sopInstanceUid);
    EXPECT_EQ(TagOf(*object, DCM_PatientName), "Doe^Jane");
    EXPECT_EQ(TagOf(*object, DCM_PatientID), "P-17");
    EXPECT_EQ(TagOf(*object, DCM_PatientBirthDate), "19800102");
    EXPECT_EQ(TagOf(*object, DCM_Modality), "ES");
    EXPECT_EQ(TagOf(*object, DCM_SpecificCharacterSet), "ISO_IR 192");
    EXPECT_EQ(TagOf(*object, DCM_StudyInstanceUID), subject.studyUid);
    EXPECT_EQ(TagOf(*object, DCM_ContentDate), "20240305");
    EXPECT_EQ(TagOf(*object, DCM_ContentTime), "101112");
    EXPECT_EQ(TagOf(*object, DCM_Rows), "240");
    EXPECT_EQ(TagOf(*object, DCM_Columns), "320");
    EXPECT_EQ(TagOf(*object, DCM_PhotometricInterpretation), "YBR_FULL_422");

    // DCMTK's own dump reads the file back, with the JPEG Baseline syntax.
    const ToolResult dump = RunTool({"dcmdump", "-q", Path("pic.dcm")});
    EXPECT_EQ(dump.exitCode, 0);
    EXPECT_NE(dump.output.find("JPEGBaseline"), std::string::npos) << dump.output;
    const ToolResult verify = RunTool({"dciodvfy", Path("pic.dcm")});
    // An exit code of -1 means dciodvfy could not be run, so the check applies only where the tool
    // is installed.
    if (verify.exitCode != -1) {
        EXPECT_EQ(verify.output.find("Error"), std::string::npos) << verify.output;
    }
}

TEST_F(DicomObjectTest, RecordingCarriesEveryPictureOfItsStream) {
    ASSERT_TRUE(MakeRecording(Path("VX20240305101500.mp4"), 25));
    std::string error;
    auto object = MakeDicomObject(Path("VX20240305101500.mp4"), Subject(), &error);
    ASSERT_TRUE(object) << error;
    EXPECT_EQ(TagOf(*object, DCM_SOPClassUID), kVideoEndoscopicImage);
    EXPECT_EQ(TagOf(*object, DCM_NumberOfFrames), "25");
    // FrameTime is milliseconds per frame, so 50.0000 means 20 pictures a second.
    EXPECT_EQ(TagOf(*object, DCM_FrameTime), "50.0000");

    const std::string saved = Saved(*object, Path("video.dcm"));
    // The fragments are written as a raw H.264 stream, so that ffprobe counts the frames without
    // any knowledge of DICOM.
    std::ofstream(Path("stream.h264"), std::ios::binary) << PixelFragments(saved);
    const auto probe = ProbeVideo(Path("stream.h264"));
    // count guards at(), which would throw on the empty map a failed probe returns. The empty
    // string then fails the comparison instead.
    EXPECT_EQ(probe.count("codec_name") ? probe.at("codec_name") : "", "h264");
    EXPECT_EQ(probe.count("nb_read_frames") ? probe.at("nb_read_frames") : "", "25");
    const ToolResult dump = RunTool({"dcmdump", "-q", Path("video.dcm")});
    EXPECT_EQ(dump.exitCode, 0);
}

// Files that cannot become an object unchanged: a reason, never an object.
TEST_F(DicomObjectTest, UnusableFilesAreRefusedWithAReason) {
    MakeJpeg(Path("whole.jpg"));
    const std::string jpeg = ReadBytes(Path("whole.jpg"));
    // The first 100 bytes of a valid JPEG give a truncated file, which must be called damaged.
    program_.Write("half.jpg", jpeg.substr(0, 100));
    program_.Write("empty.jpg", "");
    program_.Write("text.mp4", "not a recording");
    // ImageMagick's -interlace JPEG writes a progressive JPEG, which the baseline check must
    // refuse.
    ASSERT_EQ(RunTool({"convert", Path("whole.jpg"), "-interlace", "JPEG", Path("progressive.jpg")})
                  .exitCode,
              0);
    ASSERT_EQ(RunTool({"convert", Path("whole.jpg"), Path("picture.png")}).exitCode, 0);
    const struct {
        const char* name;
        const char* reason;
    } cases[] = {
        {"half.jpg", "damaged"},
        {"empty.jpg", "empty"},
        {"missing.jpg", "cannot be opened"},
        {"progressive.jpg", "not a baseline JPEG"},
        {"picture.png", "only JPEG pictures and MP4 recordings"},
        {"text.mp4", "cannot be read"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(MakeDicomObject(Path(c.name), Subject(), &error)) << c.name;
        // Refusing is not enough: the error must also contain the case's reason.
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
    }
}

// max counts UTF-8 bytes. The ü in "Müller" takes two bytes, so a limit of 2 keeps only "M" rather
// than a split character, and a limit of 3 gives "Mü".
TEST(DicomValueTextTest, KeepsValuesWithinTheirBoundsAndOneValue) {
    const struct {
        std::string in;
        std::size_t max;
        std::string out;
    } cases[] = {
        {"Doe^Jane", 64, "Doe^Jane"},
        {"a\\b", 64, "a b"},  // a backslash would start a second value
        {"line\nbreak", 64, "line break"},
        {"Müller", 2, "M"},  // never half a character
        {"Müller", 3, "Mü"},
        {std::string("x\xff"), 8, "x?"},  // not UTF-8
        {"王小明", 64, "王小明"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DicomValueText(c.in, c.max), c.out) << c.in;
    }
}

TEST(DicomUidTest, NewUidsAreValidAndDistinct) {
    const std::string a = NewDicomUid();
    EXPECT_TRUE(IsValidDicomUid(a)) << a;
    EXPECT_NE(a, NewDicomUid());
    // rfind from position 0 is a prefix test: the UID must start with "2.25.".
    EXPECT_EQ(a.rfind("2.25.", 0), 0u);
    // In order: empty, an empty component, a component with a leading zero, a trailing dot, a
    // letter, and a non-numeric final part.
    for (const char* bad : {"", "1..2", "1.02", "1.2.", "1.a", "2.25.x"}) {
        EXPECT_FALSE(IsValidDicomUid(bad)) << bad;
    }
    // 65 characters is one more than a DICOM UID may hold.
    EXPECT_FALSE(IsValidDicomUid(std::string(65, '1')));
}

TEST_F(DicomObjectTest, AcquisitionTimeComesFromTheNameElseTheFile) {
    std::tm parts{};
    parts.tm_year = 2024 - 1900;
    // tm_mon counts from zero, so 2 is March. tm_isdst of -1 lets mktime decide daylight saving,
    // so the expected value is the name's moment read in local time.
    parts.tm_mon = 2;
    parts.tm_mday = 5;
    parts.tm_hour = 10;
    parts.tm_min = 11;
    parts.tm_sec = 12;
    parts.tm_isdst = -1;
    const std::time_t named = std::mktime(&parts);
    EXPECT_EQ(AcquisitionTime("/x/VX20240305101112.jpg"), named);
    // A suffix such as _3 after the 14 digits still yields the moment in the name.
    EXPECT_EQ(AcquisitionTime("/x/VX20240305101112_3.jpg"), named);
    program_.Write("other.jpg", "x");
    // Five seconds of slack allow for coarse file times. Files written from here on have times at
    // or after before.
    const std::time_t before = std::time(nullptr) - 5;
    EXPECT_GE(AcquisitionTime(Path("other.jpg")), before);
    // A name that is no real moment (found by fuzzing: year 0 gave a date of
    // five digits) and a file time beyond DICOM's years give the file's time
    // or now, always a date of eight digits.
    for (const char* name :
         {"VX00001341086988.jpg", "VX20241399250000.jpg", "VX99991231235999.jpg"}) {
        program_.Write(name, "x");
        EXPECT_GE(AcquisitionTime(Path(name)), before) << name;
    }
    // 400 billion seconds after 1970 is more than 12,000 years ahead, past DICOM's four-digit
    // years.
    const timespec far[2] = {{400'000'000'000, 0}, {400'000'000'000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, Path("other.jpg").c_str(), far, 0), 0);
    EXPECT_EQ(DicomDate(AcquisitionTime(Path("other.jpg"))).size(), 8u);
}

}  // namespace
