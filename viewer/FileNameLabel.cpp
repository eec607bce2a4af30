/*
 * Returns the text after the last '/', which is empty when the path ends in one.
 */
#include "viewer/FileNameLabel.h"

QString FileNameLabel(const std::string& path) {
    const auto slash = path.rfind('/');
    return QString::fromStdString(slash == std::string::npos ? path : path.substr(slash + 1));
}
