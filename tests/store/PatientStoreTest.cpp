// The patient folders: the name check for new names (nothing made outside the
// media root, nothing that would not come back from the settings file), the
// listing order, renaming without merging, and deletion that never follows a
// link.

#include "store/PatientStore.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "store/MediaPaths.h"
#include "store/SysConfig.h"
#include "tests/common/TempProgramFolder.h"
#include "tests/common/TreeSnapshot.h"
#include "tests/common/Undeletable.h"
#include "tests/common/WaitFor.h"

namespace fs = std::filesystem;

namespace {

// Collects each entry's name in list order, so an order can be compared as plain strings; an empty
// list gives an empty vector.
std::vector<std::string> Names(const std::vector<PatientEntry>& entries) {
    std::vector<std::string> names;
    for (const PatientEntry& entry : entries) {
        names.push_back(entry.name);
    }
    return names;
}

// Birth time of the entry itself in nanoseconds (AT_SYMLINK_NOFOLLOW reads a link's own time, not
// its target's), e.g. 5 s and 7 ns gives 5'000'000'007; 0 means the time is unknown, which the
// listing test takes as a file system that keeps none.
std::int64_t BirthNs(const fs::path& path) {
    struct statx stx {};
    // statx can succeed and still leave the birth time unfilled, so the mask bit must be checked
    // as well as the return value.
    if (statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BTIME, &stx) != 0 ||
        (stx.stx_mask & STATX_BTIME) == 0) {
        return 0;
    }
    return static_cast<std::int64_t>(stx.stx_btime.tv_sec) * 1'000'000'000 + stx.stx_btime.tv_nsec;
}

}  // namespace

// Every typed name either makes exactly the one folder it names inside the
// media root, or changes nothing anywhere in the program folder. A name made
// comes back unchanged from the settings file.
TEST(PatientStore, NewNamesMakeOneFolderInsideTheMediaRootOrNothing) {
    // Exactly kMaxPatientNameBytes bytes is expected to pass; the case longest + "x", one byte
    // over, is expected to be refused.
    const std::string longest(kMaxPatientNameBytes, 'x');
    std::string twoByteLetters;  // "é" is two bytes
    // 127 two-byte letters make 254 bytes: adding "x" gives 255 and is expected to be made, adding
    // another "é" gives 256 and is expected to be refused, so the limit is checked in bytes, not
    // letters.
    for (int i = 0; i < 127; ++i) {
        twoByteLetters += "\u00e9";
    }
    // Outer spaces, including U+3000 and the no-break space, are expected to be trimmed; control
    // characters, line and paragraph separators, U+202E, the zero-width space and the byte-order
    // mark are refused; a clash with an existing name is found regardless of case, non-ASCII
    // letters included.
    const struct {
        std::string typed;
        PatientChange change;
        // Only read when change is Done; the other cases leave it empty.
        std::string made;
    } cases[] = {
        {"Anna", PatientChange::Done, "Anna"},
        {"  Anna  ", PatientChange::Done, "Anna"},
        {"\t\u3000Anna\u00a0", PatientChange::Done, "Anna"},
        {"张伟", PatientChange::Done, "张伟"},
        {"O'Brien, Mary-Ann", PatientChange::Done, "O'Brien, Mary-Ann"},
        {"-rf", PatientChange::Done, "-rf"},
        {"...", PatientChange::Done, "..."},
        {longest, PatientChange::Done, longest},
        {twoByteLetters + "x", PatientChange::Done, twoByteLetters + "x"},
        {"", PatientChange::Unusable, ""},
        {"   ", PatientChange::Unusable, ""},
        {".", PatientChange::Unusable, ""},
        {"..", PatientChange::Unusable, ""},
        {"../escaped", PatientChange::Unusable, ""},
        {"a/b", PatientChange::Unusable, ""},
        {"/etc", PatientChange::Unusable, ""},
        {"line\nbreak", PatientChange::Unusable, ""},
        {"carriage\rreturn", PatientChange::Unusable, ""},
        {std::string("nul\0x", 5), PatientChange::Unusable, ""},
        {"del\x7f", PatientChange::Unusable, ""},
        {"next\u0085line", PatientChange::Unusable, ""},
        {"Anna\u202exet", PatientChange::Unusable, ""},
        {"zero\u200bwidth", PatientChange::Unusable, ""},
        {"\ufeffAnna", PatientChange::Unusable, ""},
        {"two\u2028lines", PatientChange::Unusable, ""},
        {longest + "x", PatientChange::Unusable, ""},
        {twoByteLetters + "\u00e9", PatientChange::Unusable, ""},
        {std::string(260, 'y'), PatientChange::Unusable, ""},
        {"Bert Meyer", PatientChange::Exists, ""},
        {"  Bert Meyer", PatientChange::Exists, ""},
        {"bert MEYER", PatientChange::Exists, ""},
        {"ÄRZTIN", PatientChange::Exists, ""},
        {"default", PatientChange::Exists, ""},
    };
    // Each case gets a fresh program folder, so a folder made by one case cannot turn a later case
    // into Exists; "ärztin" is stored in lower case so that "ÄRZTIN" tests case folding beyond
    // ASCII.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.typed));
        TempProgramFolder folder;
        for (const char* existing : {"default", "Bert Meyer", "ärztin"}) {
            fs::create_directory(folder / "patientdata" / existing);
        }
        // The snapshot covers the whole program folder, not just patientdata, so a name such as
        // "../escaped" or "/etc" that made anything outside the media root would show up as a
        // difference.
        const TreeSnapshot before = SnapshotTree(folder.Path());

        const PatientResult result = AddPatient(c.typed);

        EXPECT_EQ(result.change, c.change);
        // The expected tree is the old one plus exactly one "folder" entry, so any extra, missing
        // or misnamed entry fails the comparison below.
        TreeSnapshot expected = before;
        if (c.change == PatientChange::Done) {
            EXPECT_EQ(result.name, c.made);
            expected["patientdata/" + c.made] = "folder";
        }
        EXPECT_EQ(SnapshotTree(folder.Path()), expected);
        // Round trip through the settings file: only the Patient section is saved, then read into
        // a fresh record, so names with quotes, commas, a leading dash or dots must survive byte
        // for byte.
        if (c.change == PatientChange::Done) {
            SysConfig saved;
            saved.patientName = result.name;
            ASSERT_TRUE(SaveSettings(saved, SavePatient));
            SysConfig loaded;
            LoadSettings(loaded);
            EXPECT_EQ(loaded.patientName, c.made);
        }
    }
}

// With a folder made by TempProgramFolder(false), which these tests name as having no media root,
// adding reports Failed rather than Unusable, and the unchanged snapshot shows no root was made
// along the way.
TEST(PatientStore, AddingWithoutAMediaRootFailsAndMakesNothing) {
    TempProgramFolder folder(false);
    const TreeSnapshot before = SnapshotTree(folder.Path());
    EXPECT_EQ(AddPatient("Anna").change, PatientChange::Failed);
    EXPECT_EQ(SnapshotTree(folder.Path()), before);
}

// Runs of digits compare by value ("9" before "10", "Bed 2" before "Bed 10"); on equal values the
// form with leading zeros comes first ("07", "Bed 02"); and "bed 1" after "Zoe" shows letters are
// compared with case, upper case first.
TEST(PatientStore, NamesSortAsPeopleReadThem) {
    std::vector<std::string> names = {"Bed 10", "Bed 2", "bed 1", "Anna",   "7",
                                      "07",     "10",    "9",     "Bed 02", "Zoe"};
    SortByName(names);
    EXPECT_EQ(names, (std::vector<std::string>{"07", "7", "9", "10", "Anna", "Bed 02", "Bed 2",
                                               "Bed 10", "Zoe", "bed 1"}));
}

// Newest first; equal birth times, and a file system that keeps none, by name.
TEST(PatientStore, NewestFirstThenByName) {
    // The middle field is the birth time: 300 "c" comes first, "a" and "d" tie at 200 and fall
    // back to name order, and 100 "b" comes last.
    std::vector<PatientEntry> withTimes = {
        {"b", 100, false}, {"c", 300, false}, {"a", 200, false}, {"d", 200, false}};
    SortNewestFirst(withTimes);
    EXPECT_EQ(Names(withTimes), (std::vector<std::string>{"c", "a", "d", "b"}));

    // All times are 0, as BirthNs gives when none is kept, so only the name order remains.
    std::vector<PatientEntry> withoutTimes = {
        {"Carl", 0, false}, {"Anna", 0, false}, {"Bert", 0, false}};
    SortNewestFirst(withoutTimes);
    EXPECT_EQ(Names(withoutTimes), (std::vector<std::string>{"Anna", "Bert", "Carl"}));
}

// On disk: folders and links to folders are patients, files and links to files
// are not; the folder made last comes first whatever its name.
TEST(PatientStore, ListsFoldersAndLinkedFoldersNewestFirst) {
    TempProgramFolder folder;
    const fs::path root = folder / "patientdata";
    fs::create_directory(root / "zeta");
    if (BirthNs(root / "zeta") == 0) {
        GTEST_SKIP() << "the file system keeps no birth times; the order by name is tested above";
    }
    // The kernel's clock for file times moves in ticks: make "alpha" in a later one.
    ASSERT_TRUE(WaitFor([&] {
        // Each try keeps "alpha" only if its birth time is strictly later than zeta's; otherwise
        // it is removed so the next try makes it anew.
        fs::create_directory(root / "alpha");
        if (BirthNs(root / "alpha") > BirthNs(root / "zeta")) {
            return true;
        }
        fs::remove(root / "alpha");
        return false;
    }));
    // Of the entries added below, only the link to a folder counts; the files, the link to a file
    // and the dangling link must not, which leaves exactly alpha, zeta and linked.
    fs::create_directory(folder / "elsewhere");
    folder.Write("notes.txt", "x");
    folder.Write("patientdata/readme.txt", "x");
    fs::create_directory_symlink(folder / "elsewhere", root / "linked");
    fs::create_symlink(folder / "notes.txt", root / "file-link");
    fs::create_symlink(folder / "missing", root / "dangling");

    const std::vector<PatientEntry> patients = ListPatients();

    std::vector<std::string> names = Names(patients);
    // Gives the index of a name, or names.size() when it is absent.
    const auto at = [&](const std::string& name) {
        return std::find(names.begin(), names.end(), name) - names.begin();
    };
    ASSERT_EQ(names.size(), 3u);
    EXPECT_LT(at("alpha"), at("zeta"));
    // Being under 3 proves "linked" is present and makes the index safe to use on patients below.
    ASSERT_LT(at("linked"), 3);
    EXPECT_TRUE(patients[static_cast<std::size_t>(at("linked"))].symlink);
    EXPECT_FALSE(patients[static_cast<std::size_t>(at("alpha"))].symlink);
}

// A missing media root gives an empty list rather than an error.
TEST(PatientStore, WithoutAMediaRootThereAreNoPatients) {
    TempProgramFolder folder(false);
    EXPECT_TRUE(ListPatients().empty());
}

// A folder whose name is not UTF-8 is listed, counted and deleted by its
// exact bytes; its near twin stays.
TEST(PatientStore, ANameThatIsNotUtf8IsHandledByItsBytes) {
    TempProgramFolder folder;
    const std::string name = "M\xfcller";  // Latin-1, as an old system wrote it
    const std::string twin = "M\xfdller";
    // The two names differ in a single byte, and neither is valid UTF-8.
    fs::create_directory(folder / "patientdata" / name);
    fs::create_directory(folder / "patientdata" / twin);
    folder.Write("patientdata/" + name + "/VX20240101120000.jpg", "picture");

    std::vector<std::string> listed = Names(ListPatients());
    SortByName(listed);
    EXPECT_EQ(listed, (std::vector<std::string>{name, twin}));
    // IsValidPatientName accepts a name already on disk even though it is not UTF-8.
    EXPECT_TRUE(IsValidPatientName(name));
    EXPECT_EQ(CountPatientFiles(name), 1);

    // Only the twin remains afterwards, so the name was matched by its exact bytes and not after a
    // conversion that could make the two names equal.
    EXPECT_TRUE(DeletePatient(name));
    EXPECT_EQ(Names(ListPatients()), std::vector<std::string>{twin});
}

// Files, a sub-folder and links: the links go as links, so what they point to
// outside the patient's folder stays whole.
TEST(PatientStore, DeletingRemovesLinksAsLinks) {
    TempProgramFolder folder;
    const fs::path patient = folder / "patientdata/Anna";
    fs::create_directories(patient / "sub");
    fs::create_directory(folder / "sentinel");
    folder.Write("sentinel/keep.txt", "keep");
    folder.Write("patientdata/Anna/VX20240101120000.jpg", "picture");
    folder.Write("patientdata/Anna/VX20240101120001.mp4", "recording");
    folder.Write("patientdata/Anna/sub/old.jpg", "old");
    fs::create_directory_symlink(folder / "sentinel", patient / "to-sentinel");
    fs::create_symlink(folder / "sentinel/keep.txt", patient / "to-file");
    fs::create_directory_symlink(folder / "sentinel", patient / "sub/deeper-link");
    const TreeSnapshot sentinel = SnapshotTree(folder / "sentinel");

    // Six entries: three regular files and three links; the "sub" folder itself is not counted,
    // and no link is followed, or keep.txt would be counted through two of them.
    EXPECT_EQ(CountPatientFiles("Anna"), 6);
    EXPECT_TRUE(DeletePatient("Anna"));

    // symlink_status, so that a link left under the name "Anna" would still count as existing.
    EXPECT_FALSE(fs::exists(fs::symlink_status(patient)));
    EXPECT_EQ(SnapshotTree(folder / "sentinel"), sentinel);
    // The saved snapshot holds keep.txt, so the comparison above is not between two empty trees.
    EXPECT_EQ(sentinel.size(), 1u);
}

// A patient folder that is itself a link is not deleted through: nothing
// changes anywhere and the deletion reports failure.
TEST(PatientStore, ALinkedPatientFolderIsNotDeletedThrough) {
    TempProgramFolder folder;
    fs::create_directory(folder / "home");
    folder.Write("home/letter.txt", "dear");
    fs::create_directory_symlink(folder / "home", folder / "patientdata/Linked");
    const TreeSnapshot before = SnapshotTree(folder.Path());

    // nullopt means the name was refused, which is kept apart from a count of zero.
    EXPECT_EQ(CountPatientFiles("Linked"), std::nullopt);
    EXPECT_FALSE(DeletePatient("Linked"));
    EXPECT_EQ(SnapshotTree(folder.Path()), before);
}

TEST(PatientStore, NamesThatAreNotOneFolderDeleteNothing) {
    TempProgramFolder folder;
    fs::create_directories(folder / "patientdata/Anna");
    folder.Write("patientdata/Anna/a.jpg", "a");
    folder.Write("settings.txt", "x");
    const TreeSnapshot before = SnapshotTree(folder.Path());
    // Empty, a dot, the parent, names that climb out of or back up from a patient folder, and the
    // file system root: each is refused by both the deletion and the count.
    for (const std::string name : {"", ".", "..", "../patientdata", "Anna/..", "/"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(DeletePatient(name));
        EXPECT_EQ(CountPatientFiles(name), std::nullopt);
    }
    EXPECT_EQ(SnapshotTree(folder.Path()), before);
    // A valid name with no folder counts as deleted, since the folder is absent afterwards.
    EXPECT_TRUE(DeletePatient("Nobody"));  // already gone
}

// A file that cannot be deleted: the rest goes, the folder stays with that
// file, and the deletion reports failure.
TEST(PatientStore, AFileThatStaysMakesTheDeletionFail) {
    TempProgramFolder folder;
    fs::create_directories(folder / "patientdata/Anna/sub");
    folder.Write("patientdata/Anna/a.jpg", "a");
    folder.Write("patientdata/Anna/sub/stuck.jpg", "stuck");
    const Undeletable stuck(folder / "patientdata/Anna/sub/stuck.jpg");
    if (!stuck.Works()) {
        GTEST_SKIP() << "NOT TESTED: no way to make a file undeletable here (needs root with "
                        "an ext4-like file system, or a user without root)";
    }
    EXPECT_FALSE(DeletePatient("Anna"));
    // a.jpg is gone, so the deletion went on past the file that stayed.
    EXPECT_FALSE(fs::exists(folder / "patientdata/Anna/a.jpg"));
    EXPECT_TRUE(fs::exists(folder / "patientdata/Anna/sub/stuck.jpg"));
}

// From "Anna" to "ANNA" succeeds even though clashes ignore case, so the patient's own folder is
// no clash; "bert" clashes with Bert; a source name that is not a patient folder, ".." included,
// gives Failed rather than Unusable.
TEST(PatientStore, RenamingNeverMergesTwoPatients) {
    const struct {
        std::string from;
        std::string typed;
        PatientChange change;
        std::string after;  // the folder holding Anna's picture afterwards
    } cases[] = {
        {"Anna", " Anna Meyer ", PatientChange::Done, "Anna Meyer"},
        {"Anna", "ANNA", PatientChange::Done, "ANNA"},
        {"Anna", "Bert", PatientChange::Exists, "Anna"},
        {"Anna", "bert", PatientChange::Exists, "Anna"},
        {"Anna", "../Anna", PatientChange::Unusable, "Anna"},
        {"Anna", "Anna", PatientChange::Unchanged, "Anna"},
        {"Nobody", "Carl", PatientChange::Failed, "Anna"},
        {"..", "Carl", PatientChange::Failed, "Anna"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from + " -> " + c.typed);
        TempProgramFolder folder;
        fs::create_directories(folder / "patientdata/Anna");
        fs::create_directories(folder / "patientdata/Bert");
        folder.Write("patientdata/Anna/a.jpg", "anna");
        folder.Write("patientdata/Bert/b.jpg", "bert");

        // Afterwards Bert's folder must hold just its one file and exactly two patients must
        // exist, so no rename merged folders or left a copy behind.
        EXPECT_EQ(RenamePatient(c.from, c.typed).change, c.change);

        EXPECT_EQ(folder.Read("patientdata/" + c.after + "/a.jpg"), "anna");
        // A snapshot entry is its type followed by its content, as "folder" above.
        EXPECT_EQ(SnapshotTree(folder / "patientdata/Bert"),
                  (TreeSnapshot{{"b.jpg", "file bert"}}));
        EXPECT_EQ(ListPatients().size(), 2u);
    }
}

// None of these files exist; a path reached through the "alias" link to Anna's folder still counts
// as hers, and ".." does not make a file lying directly in the media root belong to a patient.
TEST(PatientStore, AFileBelongsToThePatientWhoseFolderHoldsIt) {
    TempProgramFolder folder;
    fs::create_directories(folder / "patientdata/Anna");
    fs::create_directories(folder / "patientdata/Bert");
    fs::create_directory_symlink(folder / "patientdata/Anna", folder / "alias");
    const std::string root = GetPatientDataFolder();

    EXPECT_TRUE(IsFileOfPatient(root + "/Anna/VX20240101120000.mp4", "Anna"));
    EXPECT_TRUE(IsFileOfPatient((folder / "alias/VX20240101120000.mp4").string(), "Anna"));
    EXPECT_FALSE(IsFileOfPatient(root + "/Bert/VX20240101120000.mp4", "Anna"));
    EXPECT_FALSE(IsFileOfPatient("", "Anna"));
    EXPECT_FALSE(IsFileOfPatient(root + "/VX20240101120000.mp4", ".."));
}
