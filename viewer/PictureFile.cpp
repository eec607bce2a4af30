/*
 * Reads a stored picture file whole and decodes it by its content. ReadFileBytes checks the file
 * through one descriptor before reading from it, DecodePicture turns the bytes into a Format_RGB32
 * image, and UndecodableReason words the failure when decoding gives a null image, by comparing
 * how the bytes begin with the name's extension. None of these functions keeps state between
 * calls.
 */
#include "viewer/PictureFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <QBuffer>
#include <QImageReader>

#include "store/MediaListing.h"

std::optional<QByteArray> ReadFileBytes(const std::string& path, qint64 limit,
                                        std::string* problem) {
    std::string why;
    // Not blocking: a pipe put in a picture's place is not waited on.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    struct stat st {};
    // The type and size are taken from the opened descriptor, so they describe the same file that
    // is then read. errno here still holds the code of whichever of open or fstat failed.
    if (fd < 0 || fstat(fd, &st) != 0) {
        why = UnreadableReason(errno);
    } else if (!S_ISREG(st.st_mode)) {
        why = "it is not a regular file";
    } else if (st.st_size > limit) {
        // The limit is shown in whole megabytes, so 256 << 20 reads as "256 MB".
        why = "it is larger than " + std::to_string(limit >> 20) + " MB";
    }
    if (!why.empty()) {
        if (fd >= 0) {
            close(fd);
        }
        if (problem != nullptr) {
            *problem = std::move(why);
        }
        return std::nullopt;
    }
    QByteArray data(static_cast<qsizetype>(st.st_size), Qt::Uninitialized);
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t n = read(fd, data.data() + done, static_cast<size_t>(data.size() - done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;  // an error, or the file shrank: what was read stays
        }
        done += n;
    }
    close(fd);
    // Cutting the buffer to the count read means a short read never leaves uninitialized bytes in
    // the result.
    data.truncate(done);
    return data;
}

bool LooksLikeJpeg(const QByteArray& bytes) {
    return bytes.startsWith("\xFF\xD8\xFF");
}

std::string UndecodableReason(const std::string& path, const QByteArray& bytes) {
    // Only the last four characters are compared, upper-cased, so "a.jpg" counts as .JPG, while a
    // ".jpeg" name matches none and gets the damaged wording.
    const auto extension = QString::fromStdString(path).right(4).toUpper();
    if (extension == QStringLiteral(".JPG") && !LooksLikeJpeg(bytes)) {
        return "not a JPEG file";
    }
    if (extension == QStringLiteral(".PNG") && !bytes.startsWith("\x89PNG")) {
        return "not a PNG file";
    }
    if (extension == QStringLiteral(".BMP") && !bytes.startsWith("BM")) {
        return "not a BMP file";
    }
    return "the picture is damaged";
}

QImage DecodePicture(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    const QImage picture = reader.read();
    return picture.isNull() ? QImage() : picture.convertToFormat(QImage::Format_RGB32);
}
