#include "store/MediaListing.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "tests/common/TempProgramFolder.h"

namespace fs = std::filesystem;

namespace {

// Local time in Central Europe, daylight saving from the last Sunday of March
// (02:00 becomes 03:00) to the last Sunday of October, without tzdata.
constexpr char kCentralEurope[] = "CET-1CEST,M3.5.0,M10.5.0/3";

class MediaListing : public testing::Test {
  protected:
    void SetUp() override {
        if (const char* tz = std::getenv("TZ")) {
            saved_ = tz;
        }
        setenv("TZ", kCentralEurope, 1);
        tzset();
    }
    void TearDown() override {
        if (saved_) {
            setenv("TZ", saved_->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

    static std::tm Fields(int year, int month, int day, int hour, int minute, int second) {
        std::tm t{};
        t.tm_year = year - 1900;
        t.tm_mon = month - 1;
        t.tm_mday = day;
        t.tm_hour = hour;
        t.tm_min = minute;
        t.tm_sec = second;
        t.tm_isdst = -1;
        return t;
    }
    static std::time_t Utc(int year, int month, int day, int hour, int minute, int second) {
        std::tm t = Fields(year, month, day, hour, minute, second);
        return timegm(&t);
    }
    static std::time_t Local(int year, int month, int day, int hour, int minute, int second) {
        std::tm t = Fields(year, month, day, hour, minute, second);
        return std::mktime(&t);
    }

    // Makes a file with the given last-write time.
    static std::string Make(const fs::path& path, std::time_t written, long nanoseconds = 0) {
        std::ofstream(path) << "x";
        const timespec times[2] = {{written, nanoseconds}, {written, nanoseconds}};
        utimensat(AT_FDCWD, path.c_str(), times, 0);
        return path.string();
    }

    static std::vector<std::string> Paths(const std::vector<MediaFile>& files) {
        std::vector<std::string> paths;
        for (const MediaFile& f : files) {
            paths.push_back(f.path);
        }
        return paths;
    }

    std::optional<std::string> saved_;
    TempProgramFolder temp_;
    const fs::path root_ = temp_ / "patientdata";
};

TEST(MediaKindOf, TheLastFourCharactersDecide) {
    const struct {
        const char* path;
        MediaKind kind;
    } cases[] = {
        {"/p/x.PNG", MediaKind::Picture},
        {"/p/y.jpg", MediaKind::Picture},
        {"/p/a.Bmp", MediaKind::Picture},
        {".jpg", MediaKind::Picture},
        {"/p/z.jpeg", MediaKind::None},
        {"/p/w.mpeg", MediaKind::Video},
        {"/p/b.Mp4", MediaKind::Video},
        {"/p/v.txt", MediaKind::None},
        {"/p/noext", MediaKind::None},
        {"jpg", MediaKind::None},
        {"", MediaKind::None},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MediaKindOf(c.path), c.kind) << c.path;
    }
}

// Times and date keys are local: the spring day has no 02:00 to 02:59, the
// autumn day has 02:30 twice, and midnight in summer is 22:00 UTC.
TEST_F(MediaListing, TimeTextsAndDateKeys) {
    const struct {
        std::time_t time;
        const char* text;
        int key;
    } cases[] = {
        {Local(2019, 4, 19, 8, 5, 3), "2019/04/19 08:05:03", 20190419},
        {Local(2019, 4, 19, 23, 59, 59), "2019/04/19 23:59:59", 20190419},
        {Local(2019, 4, 20, 0, 0, 0), "2019/04/20 00:00:00", 20190420},
        {Utc(2024, 3, 31, 0, 59, 59), "2024/03/31 01:59:59", 20240331},
        {Utc(2024, 3, 31, 1, 0, 0), "2024/03/31 03:00:00", 20240331},
        {Utc(2024, 10, 27, 0, 30, 0), "2024/10/27 02:30:00", 20241027},
        {Utc(2024, 10, 27, 1, 30, 0), "2024/10/27 02:30:00", 20241027},
        {Utc(2024, 10, 26, 22, 0, 0), "2024/10/27 00:00:00", 20241027},
        {0, "1970/01/01 01:00:00", 19700101},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MediaTimeText(c.time), c.text) << c.time;
        EXPECT_EQ(MediaDateKey(c.time), c.key) << c.time;
    }
    // A file time whose year has no key (found by fuzzing: the key overflowed).
    for (const std::time_t beyond :
         {std::time_t{400'000'000'000}, std::time_t{1} << 55, -(std::time_t{1} << 55)}) {
        EXPECT_EQ(MediaDateKey(beyond), 0) << beyond;
    }
}

// Pictures and recordings only, regular files only; newest first, files of
// one second by their nanoseconds, files of the same moment by name.
TEST_F(MediaListing, FolderListsMediaNewestFirst) {
    const fs::path folder = root_ / "default";
    fs::create_directory(folder);
    const std::string x = Make(folder / "x.PNG", Local(2024, 5, 1, 10, 0, 0));
    const std::string y = Make(folder / "y.jpg", Local(2024, 5, 1, 11, 0, 0));
    const std::string w = Make(folder / "w.mpeg", Local(2024, 5, 1, 9, 0, 0));
    const std::string b = Make(folder / "b.mp4", Local(2024, 5, 1, 9, 0, 0));
    const std::string later = Make(folder / "a.jpg", Local(2024, 5, 1, 9, 0, 0), 500);
    Make(folder / "z.jpeg", Local(2024, 5, 1, 12, 0, 0));
    Make(folder / "v.txt", Local(2024, 5, 1, 12, 0, 0));
    fs::create_directory(folder / "sub.jpg");
    fs::create_symlink(y, folder / "link.jpg");
    ASSERT_EQ(mkfifo((folder / "pipe.jpg").c_str(), 0600), 0);

    const std::vector<MediaFile> files = ListFolderMedia(folder.string());
    EXPECT_EQ(Paths(files), (std::vector<std::string>{y, x, later, b, w}));
    ASSERT_EQ(files.size(), 5u);
    EXPECT_EQ(files[0].kind, MediaKind::Picture);
    EXPECT_EQ(files[4].kind, MediaKind::Video);
    EXPECT_EQ(files[0].time, Local(2024, 5, 1, 11, 0, 0));
    EXPECT_EQ(files[0].size, 1);

    EXPECT_TRUE(ListFolderMedia((root_ / "missing").string()).empty());
}

// Every patient's files of 19 April 2019 in local time: 23:59:59 that day in,
// midnight after it out; a linked patient folder counts as the patient list
// shows it; files beside the patient folders, links to files and dangling
// links are not looked at.
TEST_F(MediaListing, DateSpanListsEveryPatientNewestFirst) {
    fs::create_directory(root_ / "Anna");
    fs::create_directory(root_ / "Bert");
    const std::string a1 = Make(root_ / "Anna" / "a1.jpg", Local(2019, 4, 19, 0, 0, 0));
    const std::string a2 = Make(root_ / "Anna" / "a2.mp4", Local(2019, 4, 19, 23, 59, 59));
    Make(root_ / "Anna" / "a3.jpg", Local(2019, 4, 20, 0, 0, 0));
    Make(root_ / "Anna" / "a4.jpg", Local(2019, 4, 18, 23, 59, 59));
    const std::string b1 = Make(root_ / "Bert" / "b1.png", Local(2019, 4, 19, 12, 0, 0));
    Make(root_ / "loose.jpg", Local(2019, 4, 19, 12, 0, 0));
    const fs::path outside = temp_ / "outside";
    fs::create_directory(outside);
    Make(outside / "o.jpg", Local(2019, 4, 19, 12, 0, 1));
    fs::create_directory_symlink(outside, root_ / "Linked");
    fs::create_symlink(outside / "o.jpg", root_ / "file-link");
    fs::create_directory_symlink(temp_ / "gone", root_ / "Dangling");
    const std::string linked = (root_ / "Linked" / "o.jpg").string();

    EXPECT_EQ(Paths(ListMediaByDate(root_.string(), 20190419, 20190420)),
              (std::vector<std::string>{a2, linked, b1, a1}));
    EXPECT_TRUE(ListMediaByDate(root_.string(), 20190419, 20190419).empty());
}

// A file that is gone counts as deleted; a path that became a folder with
// files in it is not deleted and says so.
TEST_F(MediaListing, DeletingAndRefreshing) {
    const fs::path folder = root_ / "default";
    fs::create_directory(folder);
    MediaFile file;
    file.path = Make(folder / "a.jpg", Local(2024, 5, 1, 10, 0, 0));
    EXPECT_TRUE(RefreshMediaFile(file));
    EXPECT_EQ(file.time, Local(2024, 5, 1, 10, 0, 0));
    std::ofstream(file.path, std::ios::app) << "more";
    EXPECT_TRUE(RefreshMediaFile(file));
    EXPECT_EQ(file.size, 5);

    fs::create_hard_link(file.path, folder / "b.jpg");
    EXPECT_TRUE(IsSameFile(file.path, (folder / "b.jpg").string()));
    EXPECT_FALSE(IsSameFile(file.path, Make(folder / "c.jpg", 0)));

    EXPECT_TRUE(DeleteMediaFile(file.path));
    EXPECT_FALSE(fs::exists(file.path));
    EXPECT_FALSE(RefreshMediaFile(file));
    EXPECT_TRUE(DeleteMediaFile(file.path));

    const fs::path folderInstead = folder / "d.jpg";
    fs::create_directory(folderInstead);
    Make(folderInstead / "inside.jpg", 0);
    EXPECT_FALSE(DeleteMediaFile(folderInstead.string()));
    EXPECT_TRUE(fs::exists(folderInstead / "inside.jpg"));
}

}  // namespace
