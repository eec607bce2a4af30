/*
 * Checks FindNewestPicture on a fresh temporary folder for each test: it returns the full path of
 * the picture file with the latest write time, matching jpg, png and bmp endings in any case, but
 * gives an empty string while the folder holds fewer than two pictures or does not exist.
 */
#include "live/NewestPicture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

class NewestPictureTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The random seed and test name give each test and each run a folder of its own.
        folder_ =
            fs::temp_directory_path() /
            ("orvex-newest-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    // Writes a file and dates it `age` seconds back.
    void Add(const std::string& name, int age) {
        std::ofstream(folder_ / name) << "x";
        // Setting the write time, not waiting, makes the order of files certain.
        fs::last_write_time(folder_ / name,
                            fs::file_time_type::clock::now() - std::chrono::seconds(age));
    }

    fs::path folder_;
};

TEST_F(NewestPictureTest, OnePictureIsNotEnough) {
    Add("VX20190201080503.jpg", 10);
    Add("notes.txt", 0);
    // A folder with a picture ending and a text file do not count, so only one picture is present.
    fs::create_directory(folder_ / "sub.jpg");
    EXPECT_EQ(FindNewestPicture(folder_.string()), "");
}

TEST_F(NewestPictureTest, TwoPicturesGiveTheNewer) {
    Add("old.JPG", 100);
    Add("new.png", 5);
    Add("newest.mp4", 0);
    // A file named just "jpg" has no ending and is not a picture; the mp4 is not a picture either.
    Add("jpg", 0);
    EXPECT_EQ(FindNewestPicture(folder_.string()), (folder_ / "new.png").string());
    Add("later.Bmp", 1);
    EXPECT_EQ(FindNewestPicture(folder_.string()), (folder_ / "later.Bmp").string());
}

TEST_F(NewestPictureTest, MissingFolderGivesNothing) {
    EXPECT_EQ(FindNewestPicture((folder_ / "absent").string()), "");
}

}  // namespace
