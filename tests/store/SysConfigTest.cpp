/*
 * Tests the settings file syscfg.ini: LoadSettings fills a SysConfig from it, falls back to
 * defaults when a value or the whole file is missing or unusable, and makes the loaded patient's
 * folder under patientdata. SaveSettings writes only the sections its flags choose, keeping every
 * other byte of the file, and returns false without touching the file when that is not a regular,
 * writable file. Each test builds a fresh TempProgramFolder; the false argument gives one without
 * a media root.
 */
#include "store/SysConfig.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "tests/common/TempProgramFolder.h"

namespace fs = std::filesystem;

// Defaults are -1 for the camera index and data format and 0 for the profile values, and the
// "default" patient folder is made even without a file.
TEST(SysConfig, MissingFileGivesDefaultsAndMakesTheDefaultFolder) {
    TempProgramFolder folder;
    SysConfig config;
    LoadSettings(config);
    EXPECT_EQ(config.patientName, "default");
    EXPECT_EQ(config.uvcConfig.index, -1);
    EXPECT_EQ(config.uvcConfig.dataformat, -1);
    EXPECT_EQ(config.uvcConfig.name, "");
    EXPECT_EQ(config.profile.Language, 0);
    EXPECT_EQ(config.profile.WIFI, 0);
    EXPECT_TRUE(fs::is_directory(folder / "patientdata/default"));
    EXPECT_FALSE(fs::exists(folder / "syscfg.ini"));  // reading never creates the file
}

// Defaults still apply, but no patientdata folder is created.
TEST(SysConfig, WithoutMediaRootNothingIsCreated) {
    TempProgramFolder folder(false);
    SysConfig config;
    LoadSettings(config);
    EXPECT_EQ(config.patientName, "default");
    EXPECT_FALSE(fs::exists(folder / "patientdata"));
}

// Section and key names are read regardless of case ([uvcconfig], Name, [PATIENT]); numbers take
// their leading digits ("960px" gives 960), no digits or an empty value give 0, and a minus sign
// is kept; values keep inner spaces; each Port is read within its own section.
TEST(SysConfig, FileValuesAreReadAsTheProfileFunctionsWould) {
    TempProgramFolder folder;
    folder.Write("syscfg.ini",
                 "[uvcconfig]\nINDEX=4\nName=USB Camera\ndataformat=abc\nwidth=1280\n"
                 "height=960px\nserial=SN 0042\nPort=1-2.3\n"
                 "[PATIENT]\nname=Anna Müller\n[Profile]\nlanguage=3\n"
                 "ImageRotary=3\nDualScreen=\nScreenRation=-2\nVideoMode=1\nWIFI=7\n"
                 "[WifiCamera]\nAddress=127.0.0.1\nPort=8554\n");
    SysConfig config;
    LoadSettings(config);
    EXPECT_EQ(config.uvcConfig.index, -1);  // written, never read back
    EXPECT_EQ(config.uvcConfig.name, "USB Camera");
    EXPECT_EQ(config.uvcConfig.dataformat, 0);  // not a number
    EXPECT_EQ(config.uvcConfig.width, 1280);
    EXPECT_EQ(config.uvcConfig.height, 960);
    EXPECT_EQ(config.uvcConfig.framerate, 0);  // missing
    EXPECT_EQ(config.uvcConfig.vidpid, "");    // missing
    EXPECT_EQ(config.uvcConfig.serial, "SN 0042");
    EXPECT_EQ(config.uvcConfig.port, "1-2.3");
    EXPECT_EQ(config.patientName, "Anna Müller");
    EXPECT_EQ(config.profile.Language, 3);
    EXPECT_EQ(config.profile.ImageRotary, 3);
    EXPECT_EQ(config.profile.DualScreen, 0);
    EXPECT_EQ(config.profile.ScreenRation, -2);  // no range test here
    EXPECT_EQ(config.profile.VideoMode, 1);
    EXPECT_EQ(config.profile.WIFI, 7);
    EXPECT_EQ(config.wifiCamera.LibraryAddress(), "127.0.0.1:8554");
    // Loading makes the folder of the patient it read.
    EXPECT_TRUE(fs::is_directory(folder / "patientdata/Anna Müller"));
}

// Each name that is empty or could leave the media root is replaced by "default", and only that
// folder is made.
TEST(SysConfig, PatientNamesThatCouldLeaveTheMediaRootCountAsNone) {
    const std::string names[] = {"", "../x", "a/b", "..", "/tmp/evil"};
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        TempProgramFolder folder;
        folder.Write("syscfg.ini", "[Patient]\nname=" + name + "\n");
        SysConfig config;
        LoadSettings(config);
        EXPECT_EQ(config.patientName, "default");
        EXPECT_FALSE(fs::exists(folder / "x"));
        EXPECT_FALSE(fs::exists(folder / "patientdata/a"));
        std::vector<std::string> patients;
        for (const auto& entry : fs::directory_iterator(folder / "patientdata")) {
            patients.push_back(entry.path().filename().string());
        }
        EXPECT_EQ(patients, std::vector<std::string>{"default"});
    }
}

// The expected text shows the profile fields map in order to VideoMode, Language, ScreenRation,
// ImageRotary, DualScreen and WIFI; the sections come out as UVCConfig, Patient, Profile, with
// "\n" line ends in a new file.
TEST(SysConfig, SavingWritesTheChosenSectionsInOrder) {
    TempProgramFolder folder;
    SysConfig config;
    config.patientName = "Bob";
    config.uvcConfig = {2, "Cam", 5, 1280, 960, 30, "2F3A1B2C", "SN 0042", "1-2.3", 1};
    config.profile = {1, 2, 1, 3, 4, 0};
    ASSERT_TRUE(SaveSettings(config, SaveUVCConfig | SavePatient | SaveProfile));
    EXPECT_EQ(folder.Read("syscfg.ini"),
              "[UVCConfig]\nindex=2\nname=Cam\ndataformat=5\nwidth=1280\nheight=960\n"
              "framerate=30\nvidpid=2F3A1B2C\nserial=SN "
              "0042\nport=1-2.3\n[Patient]\nname=Bob\n[Profile]\nVideoMode=1\nLanguage=2\n"
              "ScreenRation=1\nImageRotary=3\nDualScreen=4\nWIFI=0\n");
}

// The comment line, blank line, CRLF line ends, the [Network] section and the unknown key "Future"
// all stay; Language is changed in place, and the Profile keys the file lacked are added at the
// end of that section in fixed order with the file's own line ends.
TEST(SysConfig, SavingOneSectionKeepsTheRestOfTheFile) {
    TempProgramFolder folder;
    const std::string before =
        "; clinic settings\r\n[UVCConfig]\r\nindex=1\r\nname=Cam\r\n\r\n[Patient]\r\nname=Eve\r\n"
        "[Network]\r\naddress=127.0.0.1\r\n[Profile]\r\nLanguage=1\r\nFuture=yes\r\n";
    folder.Write("syscfg.ini", before);
    SysConfig config;
    LoadSettings(config);
    config.profile.Language = 6;
    config.profile.WIFI = 1;
    ASSERT_TRUE(SaveSettings(config, SaveProfile));
    EXPECT_EQ(
        folder.Read("syscfg.ini"),
        "; clinic settings\r\n[UVCConfig]\r\nindex=1\r\nname=Cam\r\n\r\n[Patient]\r\nname=Eve\r\n"
        "[Network]\r\naddress=127.0.0.1\r\n[Profile]\r\nLanguage=6\r\nFuture=yes\r\n"
        "VideoMode=0\r\nScreenRation=0\r\nImageRotary=0\r\nDualScreen=0\r\nWIFI=1\r\n");
}

// Failure is reported, and the record in memory keeps its values.
TEST(SysConfig, AFileThatCannotBeWrittenIsReportedAndTheRecordKept) {
    TempProgramFolder folder;
    fs::create_directory(folder / "syscfg.ini");  // not replaceable by a file, even for root
    SysConfig config;
    config.patientName = "Kept";
    EXPECT_FALSE(SaveSettings(config, SavePatient));
    EXPECT_EQ(config.patientName, "Kept");
}

namespace {

// Reads raw bytes; a missing file gives an empty string.
std::string FileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

// Files in syscfg.ini's place that are no settings file: the program starts
// with the defaults at once (reading stops at a megabyte and never blocks), and
// saving leaves them as they are.
TEST(SysConfig, AFileThatIsNoSettingsFileGivesDefaultsAndIsNeverRewritten) {
    // The /dev/zero link and the FIFO could never be read to an end, and the 2 MiB file holds
    // valid values yet must still give defaults, so an oversized file is refused whole rather than
    // read in part.
    const struct {
        const char* what;
        void (*make)(const fs::path& ini);
    } cases[] = {
        {"a link to /dev/zero", [](const fs::path& ini) { fs::create_symlink("/dev/zero", ini); }},
        {"a FIFO", [](const fs::path& ini) { ASSERT_EQ(mkfifo(ini.c_str(), 0644), 0); }},
        {"2 MiB of settings",
         [](const fs::path& ini) {
             std::ofstream out(ini, std::ios::binary);
             out << "[Profile]\nLanguage=3\n[Patient]\nname=Eve\n";
             out << std::string(2 * 1024 * 1024, ';') << "\n";
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempProgramFolder folder;
        const fs::path ini = folder / "syscfg.ini";
        c.make(ini);
        const auto before = fs::symlink_status(ini).type();
        // Only a regular file is read here: is_regular_file follows the link to the character
        // device, and reading the FIFO would block.
        const std::string text = fs::is_regular_file(ini) ? FileText(ini) : "";

        SysConfig config;
        LoadSettings(config);
        EXPECT_EQ(config.patientName, "default");
        EXPECT_EQ(config.profile.Language, 0);

        config.profile.Language = 5;
        // Saving fails and leaves the entry's type, and for the large file its bytes, unchanged.
        EXPECT_FALSE(SaveSettings(config, SaveProfile));
        EXPECT_EQ(fs::symlink_status(ini).type(), before);
        if (!text.empty()) {
            EXPECT_EQ(FileText(ini), text);
        }
    }
}

// A settings file kept elsewhere behind a link is updated there; the link stays.
TEST(SysConfig, ALinkedSettingsFileIsWrittenThroughToItsTarget) {
    // Loading reads through the link; saving updates the target in place and adds a whole Profile
    // section at its end, while the link itself and the target's other sections stay.
    TempProgramFolder folder;
    fs::create_directory(folder / "shared");
    const fs::path target = folder / "shared/clinic.ini";
    std::ofstream(target) << "[Patient]\nname=Eve\n[Clinic]\nroom=3\n";
    fs::create_symlink(target, folder / "syscfg.ini");

    SysConfig config;
    LoadSettings(config);
    EXPECT_EQ(config.patientName, "Eve");
    config.profile.Language = 4;
    ASSERT_TRUE(SaveSettings(config, SaveProfile));

    EXPECT_TRUE(fs::is_symlink(folder / "syscfg.ini"));
    EXPECT_EQ(fs::read_symlink(folder / "syscfg.ini"), target);
    EXPECT_EQ(FileText(target),
              "[Patient]\nname=Eve\n[Clinic]\nroom=3\n[Profile]\nVideoMode=0\nLanguage=4\n"
              "ScreenRation=0\nImageRotary=0\nDualScreen=0\nWIFI=0\n");
    std::vector<std::string> shared;
    for (const auto& entry : fs::directory_iterator(folder / "shared")) {
        shared.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(shared, std::vector<std::string>{"clinic.ini"}) << "no temporary file stays";
}

// A settings file made read-only stays as it is, even for root, whose rename
// into a writable folder would otherwise replace it.
TEST(SysConfig, AReadOnlySettingsFileIsNotReplaced) {
    // Owner and group may only read; the save fails, and both the content and the mode stay as
    // they were.
    TempProgramFolder folder;
    const std::string before = "[Profile]\nLanguage=2\n";
    folder.Write("syscfg.ini", before);
    fs::permissions(folder / "syscfg.ini", fs::perms::owner_read | fs::perms::group_read);

    SysConfig config;
    LoadSettings(config);
    EXPECT_EQ(config.profile.Language, 2);
    config.profile.Language = 7;
    EXPECT_FALSE(SaveSettings(config, SaveProfile));
    EXPECT_EQ(folder.Read("syscfg.ini"), before);
    EXPECT_EQ(fs::status(folder / "syscfg.ini").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::group_read);
}
