/*
 * Scales the picture to the snapshot size when it differs, encodes it in memory, then hands the
 * bytes to an atomic file write.
 */
#include "live/Snapshot.h"

#include <QBuffer>
#include <QByteArray>
#include <QFileInfo>
#include <QImageWriter>
#include <cerrno>
#include <string_view>

#include "live/VideoLayout.h"
#include "store/SafeFile.h"

bool WriteSnapshot(const QImage& picture, const std::string& path) {
    if (picture.isNull() || path.empty()) {
        errno = EINVAL;
        return false;
    }
    const PictureSize size = SnapshotSize(picture.width(), picture.height());
    // Scaling ignores the aspect ratio, so the size SnapshotSize picks is met exactly.
    const QImage saved = size.width == picture.width() && size.height == picture.height()
                             ? picture
                             : picture.scaled(size.width, size.height, Qt::IgnoreAspectRatio,
                                              Qt::SmoothTransformation);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Qt names the format "jpeg", so a ".jpg" suffix is mapped to it; any other suffix passes
    // through lowercased.
    const QByteArray format = QFileInfo(QString::fromStdString(path)).suffix().toLower().toLatin1();
    QImageWriter writer(&buffer, format == "jpg" ? QByteArray("jpeg") : format);
    if (!writer.write(saved)) {
        // errno 0 marks an encoding failure, as distinct from errors in writing the file.
        errno = 0;
        return false;
    }
    return WriteFileAtomically(path, std::string_view(bytes.constData(), bytes.size()), false);
}
