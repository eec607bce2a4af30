#pragma once
// The quick-guide pages, one set per interface language: a title in the
// language over a picture of the page it explains, built from the same
// button pictures the program shows.

#include <QImage>
#include <QString>
#include <map>

namespace guide {

inline constexpr int kLanguages = 8;
inline constexpr int kPages = 5;

// The page's file name inside src/LG_<language>: video, play, draw, user, setting.
QString PageFileName(int page);
QImage Page(int language, int page, const std::map<QString, QImage>& pictures);

}  // namespace guide
