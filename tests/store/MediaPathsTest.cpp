/*
 * Tests how media paths are built from the program folder and the data folder. Patient folders lie
 * under patientdata, and media names carry the zero-padded local time, with a counter when a name
 * is taken. The tests also cover which patient names are accepted, creating one patient folder,
 * and the names of marked copies. The folders are process-wide state, set through SetAppFolder,
 * SetDataFolder or by creating a TempProgramFolder, whose path GetDataFolder then reports.
 */
#include "store/MediaPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "tests/common/TempProgramFolder.h"

namespace fs = std::filesystem;

namespace {

// Local time is read through TZ, so the tests pin it to UTC.
std::time_t UtcTime(int year, int month, int day, int hour, int minute, int second) {
    // With TZ set to UTC, the local time the names use has the same fields as those passed in, so
    // 08:05:03 shows up as 080503.
    setenv("TZ", "UTC", 1);
    tzset();
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    // timegm reads the fields as UTC, with no daylight saving guess.
    return timegm(&t);
}

// One byte is enough to make the name taken for the next MakeMediaFileName call.
void Touch(const std::string& path) {
    std::ofstream(path) << "x";
}

}  // namespace

TEST(MediaPaths, MediaRootHasOneSeparatorAndNoneTrailing) {
    // The trailing slash is dropped, so every later path joins with a single slash.
    SetAppFolder("/opt/App/");
    EXPECT_EQ(GetAppFolder(), "/opt/App");
    EXPECT_EQ(GetPatientDataFolder(), "/opt/App/patientdata");
    EXPECT_EQ(PatientFolder("default"), "/opt/App/patientdata/default");
}

TEST(MediaPaths, NamesCarryTheZeroPaddedLocalTime) {
    TempProgramFolder folder;
    const std::string root = GetPatientDataFolder() + "/default/";
    // The format is the patient folder, then VX, then fourteen zero-padded digits of year to
    // second, then .jpg when the flag is true and .mp4 when it is false.
    EXPECT_EQ(MakeMediaFileName(true, "default", UtcTime(2019, 4, 19, 8, 5, 3)),
              root + "VX20190419080503.jpg");
    EXPECT_EQ(MakeMediaFileName(false, "default", UtcTime(2019, 1, 1, 9, 9, 7)),
              root + "VX20190101090907.mp4");
}

TEST(MediaPaths, PictureAndRecordingInOneSecondDifferOnlyInExtension) {
    TempProgramFolder folder;
    fs::create_directory(folder / "patientdata/Anna Müller");
    const auto now = UtcTime(2024, 12, 31, 23, 59, 59);
    const std::string picture = MakeMediaFileName(true, "Anna Müller", now);
    // The picture exists on disk, yet the recording gets no counter: a taken .jpg does not block
    // the .mp4 name.
    Touch(picture);
    const std::string recording = MakeMediaFileName(false, "Anna Müller", now);
    EXPECT_EQ(picture.substr(0, picture.size() - 4), recording.substr(0, recording.size() - 4));
    EXPECT_TRUE(recording.ends_with("/Anna Müller/VX20241231235959.mp4"));
}

TEST(MediaPaths, ANameTakenInTheSameSecondGetsACounter) {
    TempProgramFolder folder;
    fs::create_directory(folder / "patientdata/default");
    const auto now = UtcTime(2020, 2, 29, 12, 0, 0);
    const std::string stem = GetPatientDataFolder() + "/default/VX20200229120000";
    std::vector<std::string> names;
    for (int i = 0; i < 3; ++i) {
        // Each call sees the file the previous call touched, so the second name gets _1 and the
        // third gets _2.
        names.push_back(MakeMediaFileName(true, "default", now));
        Touch(names.back());
    }
    EXPECT_EQ(names, (std::vector<std::string>{stem + ".jpg", stem + "_1.jpg", stem + "_2.jpg"}));
}

TEST(MediaPaths, UnsafePatientNamesBuildNoPath) {
    TempProgramFolder folder;
    const std::string folderName = "the patient name cannot be a folder name";
    const struct {
        std::string name;
        std::string problem;
    } unsafe[] = {
        {"", "no patient is chosen"},
        {".", folderName},
        {"..", folderName},
        {"../x", folderName},
        {"a/b", folderName},
        {"/etc", folderName},
        {"line\nbreak", folderName},
        {std::string("nul\0x", 5), folderName},
        {"\x7f", folderName},
        {"tab\t", folderName},
        // A folder name holds at most 255 bytes: 86 three-byte letters are 258.
        {std::string(256, 'a'), "the patient name is too long"},
        {[] {
             std::string name;
             for (int i = 0; i < 86; ++i) {
                 name += "张";
             }
             return name;
         }(),
         "the patient name is too long"},
    };
    for (const auto& c : unsafe) {
        SCOPED_TRACE(testing::PrintToString(c.name));
        EXPECT_FALSE(IsValidPatientName(c.name));
        // The assert stops a case before a null pointer would be compared with a std::string.
        ASSERT_NE(PatientNameProblem(c.name), nullptr);
        EXPECT_EQ(PatientNameProblem(c.name), c.problem);
        // A name that is refused gives an empty path and an empty file name, never a path.
        EXPECT_EQ(PatientFolder(c.name), "");
        EXPECT_EQ(MakeMediaFileName(true, c.name), "");
    }
    for (const std::string& name :
         {std::string("default"), std::string("Anna Müller"), std::string("张伟"),
          std::string("O'Brien"), std::string("..."), std::string("-rf"), std::string(255, 'a')}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(IsValidPatientName(name));
        EXPECT_EQ(PatientNameProblem(name), nullptr);
        EXPECT_EQ(PatientFolder(name), GetPatientDataFolder() + "/" + name);
    }
    // The longest name that is taken really makes a folder.
    EXPECT_TRUE(EnsurePatientFolder(PatientFolder(std::string(255, 'a'))));
}

TEST(MediaPaths, EnsurePatientFolderCreatesOneLevelOnce) {
    TempProgramFolder folder;
    const std::string patient = PatientFolder("张伟");
    EXPECT_TRUE(EnsurePatientFolder(patient));
    EXPECT_TRUE(fs::is_directory(patient));
    // The folder now exists, so a second call returns false.
    EXPECT_FALSE(EnsurePatientFolder(patient));

    TempProgramFolder withoutRoot(false);
    // PatientFolder now points under withoutRoot, which has no patientdata folder. Only one level
    // is created, so the call fails and creates no root.
    EXPECT_FALSE(EnsurePatientFolder(PatientFolder("default")));
    EXPECT_FALSE(fs::exists(withoutRoot / "patientdata"));
}

TEST(MediaPaths, TheDataFolderIsTheProgramFolderUntilChosen) {
    TempProgramFolder folder;
    EXPECT_EQ(GetDataFolder(), folder.Path().string());
    // SetDataFolder moves only the data and patient paths. SetAppFolder then makes the data folder
    // follow the program folder again.
    SetDataFolder("/data/ORVEX/");
    EXPECT_EQ(GetDataFolder(), "/data/ORVEX");
    EXPECT_EQ(GetPatientDataFolder(), "/data/ORVEX/patientdata");
    EXPECT_EQ(PatientFolder("Ann"), "/data/ORVEX/patientdata/Ann");
    EXPECT_EQ(GetAppFolder(), folder.Path().string()) << "the program stays where it is";
    SetAppFolder(folder.Path().string());
    EXPECT_EQ(GetDataFolder(), folder.Path().string());
}

TEST(MediaPaths, MarkedCopyNamesKeepTheExtension) {
    const struct {
        const char* original;
        int n;
        const char* copy;
    } cases[] = {
        {"/p/Ann/VX20240305101112.jpg", 1, "/p/Ann/VX20240305101112_m.jpg"},
        {"/p/Ann/VX20240305101112.jpg", 2, "/p/Ann/VX20240305101112_m2.jpg"},
        {"/p/Ann/VX20240305101112_1.PNG", 3, "/p/Ann/VX20240305101112_1_m3.PNG"},
        {"/p/Ann/VX20240305101112_m.bmp", 1, "/p/Ann/VX20240305101112_m_m.bmp"},
        {"/p/A.nn/picture", 1, "/p/A.nn/picture_m"},
    };
    // "_m" and a number go before the file name's last extension, and the number is left out when
    // it is 1. A dot only in a folder name is not treated as an extension, so "_m" is simply
    // appended.
    for (const auto& c : cases) {
        EXPECT_EQ(MarkedCopyName(c.original, c.n), c.copy) << c.original << " " << c.n;
    }
}
