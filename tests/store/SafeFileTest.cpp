#include "store/SafeFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>

#include "store/MediaPaths.h"
#include "tests/common/FileSizeLimit.h"
#include "tests/common/TempProgramFolder.h"

namespace fs = std::filesystem;

namespace {
// Everything in the folder, so a left-over temporary file shows up.
std::vector<std::string> Listing(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}
}  // namespace

TEST(SafeFile, WritesNewFilesAndNeverReplacesAnExistingOne) {
    TempProgramFolder folder;
    const std::string path = (folder / "picture.jpg").string();
    ASSERT_TRUE(WriteFileAtomically(path, "first", false));
    EXPECT_FALSE(WriteFileAtomically(path, "second", false));
    EXPECT_EQ(folder.Read("picture.jpg"), "first");
    EXPECT_EQ(Listing(folder.Path()), (std::vector<std::string>{"patientdata", "picture.jpg"}));
}

TEST(SafeFile, ReplacesWhenAskedAndLeavesNoTemporaryFile) {
    TempProgramFolder folder;
    folder.Write("syscfg.ini", "old");
    ASSERT_TRUE(WriteFileAtomically((folder / "syscfg.ini").string(), "new", true));
    EXPECT_EQ(folder.Read("syscfg.ini"), "new");
    EXPECT_EQ(Listing(folder.Path()), (std::vector<std::string>{"patientdata", "syscfg.ini"}));
}

TEST(SafeFile, FailuresAreReportedAndCleanedUp) {
    TempProgramFolder folder;
    EXPECT_FALSE(WriteFileAtomically((folder / "missing/file.jpg").string(), "x", false));
    // A folder in the way of the name cannot be replaced by a file.
    fs::create_directory(folder / "blocked");
    EXPECT_FALSE(WriteFileAtomically((folder / "blocked").string(), "x", true));
    EXPECT_EQ(Listing(folder.Path()), (std::vector<std::string>{"blocked", "patientdata"}));
}

// The files take the user's umask like any other file: a user who keeps
// files private gets private pictures.
TEST(SafeFile, NewFilesFollowTheUmask) {
    TempProgramFolder folder;
    const mode_t saved = umask(077);
    const bool written = WriteFileAtomically((folder / "private.jpg").string(), "x", false) &&
                         WriteFileAtomically((folder / "syscfg.ini").string(), "y", true);
    umask(saved);
    ASSERT_TRUE(written);
    for (const char* name : {"private.jpg", "syscfg.ini"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(fs::status(folder / name).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write);
    }
}

// errno tells why a write failed, for the words the live view shows.
TEST(SafeFile, FailuresLeaveTheirCauseInErrno) {
    TempProgramFolder folder;
    folder.Write("file", "x");
    const struct {
        std::string path;
        int error;
        const char* reason;
    } cases[] = {
        {(folder / "missing/a.jpg").string(), ENOENT, "the patient folder is missing"},
        {(folder / "file/a.jpg").string(), ENOTDIR, "the patient folder is missing"},
        {(folder / "file").string(), EEXIST, "a file of that name exists"},
        {(folder / std::string(256, 'n')).string(), ENAMETOOLONG, "the file name is too long"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        errno = 0;
        EXPECT_FALSE(WriteFileAtomically(c.path, "bytes", false));
        EXPECT_EQ(errno, c.error);
        EXPECT_EQ(SaveFailureReason(errno), c.reason);
    }
    {
        const FileSizeLimit limit(4);
        errno = 0;
        EXPECT_FALSE(WriteFileAtomically((folder / "big.jpg").string(), "more than four", false));
        EXPECT_EQ(errno, EFBIG);
    }
    EXPECT_EQ(SaveFailureReason(ENOSPC), "disk full");
    EXPECT_EQ(SaveFailureReason(EROFS), "the patient folder cannot be written");
    EXPECT_EQ(Listing(folder.Path()), (std::vector<std::string>{"file", "patientdata"}));
}

// A file replaced in place keeps the permissions its owner gave it.
TEST(SafeFile, ReplacingKeepsThePermissions) {
    TempProgramFolder folder;
    folder.Write("syscfg.ini", "old");
    fs::permissions(folder / "syscfg.ini", fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_TRUE(WriteFileAtomically((folder / "syscfg.ini").string(), "new", true));
    EXPECT_EQ(folder.Read("syscfg.ini"), "new");
    EXPECT_EQ(fs::status(folder / "syscfg.ini").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

// A file the program made is written again as an entry: whatever stands at
// the name (a link to a file elsewhere among them) is replaced, never followed.
TEST(SafeFile, ReplacingAnEntryNeverWritesThroughALink) {
    TempProgramFolder folder;
    folder.Write("outside.jpg", "not ours");
    fs::create_symlink(folder / "outside.jpg", folder / "copy_m.jpg");
    ASSERT_TRUE(ReplaceEntryAtomically((folder / "copy_m.jpg").string(), "marked"));
    EXPECT_FALSE(fs::is_symlink(folder / "copy_m.jpg"));
    EXPECT_EQ(folder.Read("copy_m.jpg"), "marked");
    EXPECT_EQ(folder.Read("outside.jpg"), "not ours");
    ASSERT_TRUE(ReplaceEntryAtomically((folder / "copy_m.jpg").string(), "again"));
    EXPECT_EQ(folder.Read("copy_m.jpg"), "again");
    EXPECT_FALSE(ReplaceEntryAtomically((folder / "patientdata").string(), "x"));
    EXPECT_TRUE(fs::is_directory(folder / "patientdata"));
    EXPECT_EQ(Listing(folder.Path()),
              (std::vector<std::string>{"copy_m.jpg", "outside.jpg", "patientdata"}));
}
