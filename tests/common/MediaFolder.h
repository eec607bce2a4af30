#pragma once
// A program folder whose default patient holds pictures, recordings and
// damaged files with chosen last-write times, for the browser's tests. Its
// interface pictures are the build's.

#include <fcntl.h>
#include <sys/stat.h>

#include <QColor>
#include <QImage>
#include <QSize>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/common/Pictures.h"
#include "tests/common/TempProgramFolder.h"
#include "tests/common/TestRecording.h"

class MediaFolder {
  public:
    MediaFolder() {
        std::filesystem::create_directories(folder_);
        std::filesystem::create_directory_symlink(ORVEX_PROGRAM_DIR "/src", temp_ / "src");
    }

    const std::filesystem::path& Folder() const { return folder_; }
    std::string Path(const std::string& name) const { return (folder_ / name).string(); }

    // A picture of one colour in `format` ("JPG", "PNG", "BMP"), whatever the name says.
    std::string Picture(const std::string& name, QSize size, QColor colour, std::time_t written,
                        const char* format = "JPG") const {
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(colour);
        picture.save(QString::fromStdString(Path(name)), format);
        return Stamp(name, written);
    }
    // A recording of two pictures of one colour.
    std::string Recording(const std::string& name, QSize size, std::time_t written) const {
        const auto picture = SolidPicture(size.width(), size.height(), 40, 160, 220);
        WriteRecording(Path(name), size.width(), size.height(), {picture, picture});
        return Stamp(name, written);
    }
    // A file that no decoder reads.
    std::string Damaged(const std::string& name, std::time_t written) const {
        std::ofstream(Path(name)) << "not a picture";
        return Stamp(name, written);
    }

  private:
    std::string Stamp(const std::string& name, std::time_t written) const {
        const timespec times[2] = {{written, 0}, {written, 0}};
        utimensat(AT_FDCWD, Path(name).c_str(), times, 0);
        return Path(name);
    }

    TempProgramFolder temp_;
    std::filesystem::path folder_ = temp_ / "patientdata" / "default";
};
