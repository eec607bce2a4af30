/*
 * Reads, edits and writes a small INI file while keeping its other lines byte for byte. Load reads
 * a bounded regular file, and Parse splits it into lines that each keep their own ending.
 * FindSection and FindKey locate a header and a key by case-insensitive name, and the getters read
 * through them. SetString replaces a key in place, inserts it at the end of its section, or
 * appends a new section. Text joins the lines back, and Save writes them through
 * WriteFileAtomically.
 */
#include "store/IniFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "store/SafeFile.h"

namespace {

std::string_view Trim(std::string_view s) {
    // Only spaces, tabs and carriage returns are trimmed.
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!s.empty() && isSpace(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && isSpace(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

// Only ASCII letters fold; any other byte, UTF-8 ones included, must match exactly.
bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) {
            return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        };
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

// The name of a "[Section]" line, or nullopt for any other line.
std::optional<std::string_view> SectionName(std::string_view line) {
    line = Trim(line);
    // Text after the closing bracket is ignored, so "[A] x" names A; "[A" with no closing bracket
    // is not a header.
    if (line.size() < 2 || line.front() != '[') {
        return std::nullopt;
    }
    const auto close = line.find(']');
    if (close == std::string_view::npos) {
        return std::nullopt;
    }
    // "[]" gives an empty name.
    return Trim(line.substr(1, close - 1));
}

// Cuts a UTF-8 string after `count` characters without splitting a character.
std::string CutCharacters(std::string_view s, size_t count) {
    size_t i = 0;
    size_t chars = 0;
    while (i < s.size() && chars < count) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The lead byte sets the width: 0xC0 and up is two, 0xE0 three, 0xF0 four, anything else
        // one. A character cut short at the end is clamped to the string.
        size_t width = 1;
        if (c >= 0xF0) {
            width = 4;
        } else if (c >= 0xE0) {
            width = 3;
        } else if (c >= 0xC0) {
            width = 2;
        }
        i = std::min(s.size(), i + width);
        ++chars;
    }
    return std::string(s.substr(0, i));
}

constexpr std::string_view kBom = "\xEF\xBB\xBF";

// Everything left in `fd`, or nullopt with errno set when reading fails or
// passes `limit` bytes (EFBIG: the file grew meanwhile).
std::optional<std::string> ReadUpTo(int fd, size_t limit) {
    std::string bytes;
    char chunk[4096];
    for (;;) {
        const ssize_t n = read(fd, chunk, sizeof chunk);
        if (n == 0) {
            return bytes;
        }
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return std::nullopt;
        }
        bytes.append(chunk, static_cast<size_t>(n));
        if (bytes.size() > limit) {
            errno = EFBIG;
            return std::nullopt;
        }
    }
}

// The whole of a regular file of at most `limit` bytes, or nullopt with errno
// set (EINVAL: not a regular file, EFBIG: larger). O_NONBLOCK keeps a FIFO in
// the file's place from blocking the open.
std::optional<std::string> ReadSmallFile(const std::string& path, size_t limit) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return std::nullopt;
    }
    std::optional<std::string> text;
    struct stat st {};
    if (fstat(fd, &st) == 0) {
        if (!S_ISREG(st.st_mode)) {
            errno = EINVAL;
        } else if (static_cast<size_t>(st.st_size) > limit) {
            errno = EFBIG;
        } else {
            text = ReadUpTo(fd, limit);
        }
    }
    // errno is saved around close so the caller sees the open, stat or read error rather than
    // close's.
    const int error = errno;
    close(fd);
    errno = error;
    return text;
}

}  // namespace

IniFile IniFile::Load(const std::string& path, LoadResult* result) {
    const std::optional<std::string> text = ReadSmallFile(path, kMaxFileBytes);
    LoadResult outcome = LoadResult::Read;
    if (!text) {
        // Only a missing file passes quietly. Any other failure is printed and reported as
        // Refused, and both cases yield an empty IniFile.
        outcome = errno == ENOENT ? LoadResult::Missing : LoadResult::Refused;
        if (outcome == LoadResult::Refused) {
            std::printf("%s:%d %s: %s\n", "IniFile::Load", __LINE__, path.c_str(),
                        errno == EFBIG    ? "larger than a settings file can be"
                        : errno == EINVAL ? "not a regular file"
                                          : std::strerror(errno));
        }
    }
    if (result) {
        *result = outcome;
    }
    return text ? Parse(*text) : IniFile{};
}

IniFile IniFile::Parse(std::string_view text) {
    IniFile file;
    while (!text.empty()) {
        const auto newline = text.find('\n');
        Line line;
        // A last line without a newline keeps an empty ending, so Text reproduces the file
        // exactly.
        if (newline == std::string_view::npos) {
            line.text = std::string(text);
            text = {};
        } else {
            // "a=1\r\n" gives the text "a=1" and the ending "\r\n"; a lone '\r' inside a line
            // stays in its text.
            const bool crlf = newline > 0 && text[newline - 1] == '\r';
            line.text = std::string(text.substr(0, crlf ? newline - 1 : newline));
            line.ending = crlf ? "\r\n" : "\n";
            text.remove_prefix(newline + 1);
        }
        file.lines_.push_back(std::move(line));
    }
    return file;
}

std::optional<IniFile::Range> IniFile::FindSection(std::string_view section) const {
    for (size_t i = 0; i < lines_.size(); ++i) {
        std::string_view text = lines_[i].text;
        // Only the first line can carry kBom. It is skipped for matching but kept in the line's
        // text.
        if (i == 0 && text.starts_with(kBom)) {
            text.remove_prefix(kBom.size());
        }
        const auto name = SectionName(text);
        // The first matching header wins, so a repeated section later in the file is never read or
        // written.
        if (name && EqualNoCase(*name, section)) {
            size_t end = i + 1;
            while (end < lines_.size() && !SectionName(lines_[end].text)) {
                ++end;
            }
            return Range{i, end};
        }
    }
    return std::nullopt;
}

std::optional<size_t> IniFile::FindKey(const Range& range, std::string_view key) const {
    for (size_t i = range.header + 1; i < range.end; ++i) {
        const std::string_view text = lines_[i].text;
        const auto equals = text.find('=');
        // Keys match trimmed and case-insensitively, and the first matching line wins; a line
        // without '=' is skipped.
        if (equals != std::string_view::npos && EqualNoCase(Trim(text.substr(0, equals)), key)) {
            return i;
        }
    }
    return std::nullopt;
}

std::optional<std::string> IniFile::GetString(std::string_view section,
                                              std::string_view key) const {
    const auto range = FindSection(section);
    if (!range) {
        return std::nullopt;
    }
    const auto index = FindKey(*range, key);
    if (!index) {
        return std::nullopt;
    }
    const std::string_view text = lines_[*index].text;
    // Everything after the first '=' is the value, so "a=b=c" reads "b=c".
    return CutCharacters(Trim(text.substr(text.find('=') + 1)), kMaxValueChars);
}

int IniFile::GetInt(std::string_view section, std::string_view key, int defaultValue) const {
    const auto value = GetString(section, key);
    if (!value) {
        return defaultValue;
    }
    // Leading digits with an optional sign; anything else reads 0. A number
    // beyond int is held at int's limit rather than wrapped into a small,
    // plausible value.
    const long number = std::strtol(value->c_str(), nullptr, 10);
    // "12abc" reads 12, "abc" reads 0, and "99999999999" reads INT_MAX.
    return static_cast<int>(std::clamp<long>(number, INT_MIN, INT_MAX));
}

std::string IniFile::NewLineEnding() const {
    for (const Line& line : lines_) {
        if (!line.ending.empty()) {
            return line.ending;
        }
    }
    // A file with no line endings at all gets "\n".
    return "\n";
}

void IniFile::SetString(std::string_view section, std::string_view key, std::string_view value) {
    // The value is cut at its first line break, so it can never start a line of its own.
    value = value.substr(0, value.find_first_of("\r\n"));
    const std::string entry = std::string(key) + "=" + std::string(value);
    const std::string ending = NewLineEnding();

    auto range = FindSection(section);
    if (!range) {
        // A last line without an ending is given one, so the new header starts on its own line.
        if (!lines_.empty() && lines_.back().ending.empty()) {
            lines_.back().ending = ending;
        }
        // Built by appending: GCC 12 at -O3 warns falsely on "[" + std::string (PR 105651).
        std::string header = "[";
        header.append(section).push_back(']');
        lines_.push_back({std::move(header), ending});
        lines_.push_back({entry, ending});
        return;
    }
    if (const auto index = FindKey(*range, key)) {
        // Only the line's text is replaced; its ending stays.
        lines_[*index].text = entry;
        return;
    }
    // After the section's last non-blank line, so blank separators stay below it.
    size_t at = range->end;
    // With lines header, "a=1", "", then the next header, at moves from 3 to 2, and the entry
    // lands before the blank line.
    while (at > range->header + 1 && Trim(lines_[at - 1].text).empty()) {
        --at;
    }
    // When the section ends the file and its last line has no ending, that line gets one so the
    // entry starts on a new line.
    if (lines_[at - 1].ending.empty()) {
        lines_[at - 1].ending = ending;
    }
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), Line{entry, ending});
}

void IniFile::SetInt(std::string_view section, std::string_view key, int value) {
    SetString(section, key, std::to_string(value));
}

std::string IniFile::Text() const {
    std::string text;
    for (const Line& line : lines_) {
        text += line.text;
        text += line.ending;
    }
    return text;
}

bool IniFile::Save(const std::string& path) const {
    // Saving writes Text, so untouched lines, comments and endings go back unchanged.
    return WriteFileAtomically(path, Text(), true);
}
