#pragma once
// The name a file is shown under: the viewer's caption and the browser's labels.

#include <QString>
#include <string>

// The text after the path's last '/' (the whole path when there is none).
QString FileNameLabel(const std::string& path);
