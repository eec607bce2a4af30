#pragma once
// Localized interface texts by language index and text identifier.

#include <QString>

inline constexpr int kLanguageCount = 8;

// The live page's words when no USB camera is found.
inline constexpr int kTextNoCamera = 288;

// The text of `id` in `language` (0 to 7; any other index reads English), or an
// empty string when the identifier is not in the table.
QString GetLangText(int language, int id);
