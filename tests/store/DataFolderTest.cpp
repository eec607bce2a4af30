// The data folder: which folder a program folder keeps its data in, making
// it, and the leftovers of killed writers removed at start without touching
// anything else.

#include "store/DataFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "tests/common/TempProgramFolder.h"

namespace {

namespace fs = std::filesystem;

// Lists only the direct entries, by file name, so folder contents can be compared as a set in any
// order.
std::set<std::string> Names(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// Each case calls ChooseDataFolder with the program folder, XDG_DATA_HOME and HOME. A portable
// program folder is used as it is. Otherwise an absolute, non-empty XDG_DATA_HOME is used, then an
// absolute HOME under .local/share. If neither can be used, the result is an empty string.
TEST(DataFolder, PortableProgramFolderElseTheUsersDataFolder) {
    const TempProgramFolder portable;
    // The false argument gives a program folder that the table expects to be treated as not
    // portable.
    const TempProgramFolder built(false);
    // HOME must be absolute to count, so it is built inside the temporary folder.
    const std::string home = (portable / "home").string();
    const struct {
        const char* what;
        std::string appFolder;
        const char* xdg;
        const char* home;
        std::string chosen;
    } cases[] = {
        {"portable", portable.Path().string(), "/x/data", home.c_str(), portable.Path().string()},
        {"XDG_DATA_HOME", built.Path().string(), "/x/data", home.c_str(), "/x/data/ORVEX"},
        {"HOME", built.Path().string(), nullptr, home.c_str(), home + "/.local/share/ORVEX"},
        {"relative XDG_DATA_HOME", built.Path().string(), "data", home.c_str(),
         home + "/.local/share/ORVEX"},
        {"empty XDG_DATA_HOME", built.Path().string(), "", home.c_str(),
         home + "/.local/share/ORVEX"},
        {"neither", built.Path().string(), nullptr, nullptr, ""},
        {"relative HOME", built.Path().string(), nullptr, "home", ""},
    };
    for (const auto& c : cases) {
        // The case's label is streamed into the failure message, so a failing case can be told
        // apart.
        EXPECT_EQ(ChooseDataFolder(c.appFolder, c.xdg, c.home), c.chosen) << c.what;
    }
    // A file called patientdata does not make a folder portable.
    built.Write("patientdata", "");
    // A usable XDG_DATA_HOME decides here, so the null HOME is never needed.
    EXPECT_EQ(ChooseDataFolder(built.Path().string(), "/x/data", nullptr), "/x/data/ORVEX");
}

// PrepareDataFolder creates any missing parents and a patientdata folder. Calling it again leaves
// existing content as it is.
TEST(DataFolder, PreparedOnFirstStartAndKeptAfterwards) {
    const TempProgramFolder temp(false);
    const fs::path data = temp / "share/deeper/ORVEX";
    ASSERT_TRUE(PrepareDataFolder(data.string()));
    EXPECT_TRUE(fs::is_directory(data / "patientdata"));
    // Masking with perms::all compares only the read, write and execute bits, and the test expects
    // owner-only access on the new parent.
    EXPECT_EQ(fs::status(temp / "share").permissions() & fs::perms::all, fs::perms::owner_all)
        << "a new parent is the user's alone";
    temp.Write("share/deeper/ORVEX/patientdata/keep.txt", "kept");
    // A second start must succeed and keep files already there.
    ASSERT_TRUE(PrepareDataFolder(data.string())) << "a second start";
    EXPECT_EQ(temp.Read("share/deeper/ORVEX/patientdata/keep.txt"), "kept");

    temp.Write("file", "");
    // The call fails when the path is a file, when one of its parents is a file, or when the path
    // is relative.
    EXPECT_FALSE(PrepareDataFolder((temp / "file").string()));
    EXPECT_FALSE(PrepareDataFolder((temp / "file/ORVEX").string()));
    EXPECT_FALSE(PrepareDataFolder("relative/ORVEX"));
}

// A stray name has a leading dot, a non-empty name, then a dot, digits, a dash and digits. For
// example, ".syscfg.ini.12-3" matches. "..12-3" and ".12-3" have no name, and "-4" after the
// counter, letters, an underscore or a missing number all fail.
TEST(DataFolder, TemporaryNames) {
    const struct {
        const char* name;
        bool stray;
    } cases[] = {
        {".VX20240305101112.mp4.4711-0", true},
        {".syscfg.ini.12-3", true},
        {".VX20240305101112.jpg.1-22", true},
        {".0123456789abcdef.job.99-1", true},
        {"VX20240305101112.jpg", false},
        {".VX20240305101112.jpg", false},
        {".VX.jpg.12-", false},
        {".VX.jpg.-3", false},
        {".VX.jpg.12_3", false},
        {".VX.jpg.1a-3", false},
        {"..12-3", false},
        {".12-3", false},
        {"syscfg.ini.12-3", false},
        {".VX.jpg.12-3-4", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsStrayTemporaryName(c.name), c.stray) << c.name;
    }
}

// RemoveStrayTemporaries deletes stray temporaries and returns how many it removed. Here there are
// four: two in a patient folder, one at the top and one in pacsqueue.
TEST(DataFolder, StrayTemporariesGoAndNothingElse) {
    const TempProgramFolder data;
    fs::create_directories(data / "patientdata/Ann");
    fs::create_directories(data / "pacsqueue");
    fs::create_directories(data / "elsewhere");
    const std::set<std::string> kept = {"VX20240305101112.mp4", "VX20240305101112.jpg",
                                        "patient.ini", ".hidden", "notes.12-3"};
    for (const std::string& name : kept) {
        data.Write("patientdata/Ann/" + name, "kept");
    }
    for (const char* stray :
         {"patientdata/Ann/.VX20240305101112.mp4.4711-0", "patientdata/Ann/.patient.ini.4711-1",
          ".syscfg.ini.4711-2", "pacsqueue/.0123456789abcdef.job.4711-3"}) {
        data.Write(stray, "half");
    }
    data.Write("syscfg.ini", "[Patient]\n");
    // Not regular files, or reached only through a link: left alone.
    fs::create_directory(data / "patientdata/Ann/.folder.1-1");
    // The test expects this file to survive both where it lies and through the linked patient
    // folder.
    data.Write("elsewhere/.VX20240305101112.jpg.1-1", "not ours");
    fs::create_symlink(data / "elsewhere/.VX20240305101112.jpg.1-1",
                       data / "patientdata/Ann/.VX20240305101112.jpg.1-2");
    fs::create_directory_symlink(data / "elsewhere", data / "patientdata/Linked");

    EXPECT_EQ(RemoveStrayTemporaries(data.Path().string()), 4);
    std::set<std::string> expected = kept;
    expected.insert({".folder.1-1", ".VX20240305101112.jpg.1-2"});
    EXPECT_EQ(Names(data / "patientdata/Ann"), expected);
    EXPECT_TRUE(fs::is_empty(data / "pacsqueue"));
    EXPECT_TRUE(fs::exists(data / "syscfg.ini"));
    EXPECT_FALSE(fs::exists(data / ".syscfg.ini.4711-2"));
    EXPECT_EQ(data.Read("elsewhere/.VX20240305101112.jpg.1-1"), "not ours");
    // A missing data folder removes nothing and returns 0.
    EXPECT_EQ(RemoveStrayTemporaries((data / "missing").string()), 0);
}

}  // namespace
