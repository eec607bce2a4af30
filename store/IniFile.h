#pragma once
// A small reader and writer of INI files with the rules of the classic profile
// functions: "[Section]" headers, "key=value" lines, names compared without
// regard to case, the first matching section and key win, values read up to
// 259 characters. Writing changes only the lines it must; every other line
// (comments, foreign sections, unknown keys) is kept byte for byte.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class IniFile {
  public:
    static constexpr size_t kMaxValueChars = 259;
    // A settings file is a few hundred bytes; anything past this is not one.
    static constexpr size_t kMaxFileBytes = 1024 * 1024;

    enum class LoadResult {
        Read,     // the file was read
        Missing,  // there is no file: an empty one
        Refused,  // unreadable, not a regular file, or larger than kMaxFileBytes: an empty
                  // one, and the file must not be rewritten from it
    };

    // Reads the file, following a symbolic link, without ever reading more than
    // kMaxFileBytes. A missing or refused file gives an empty one; a refused
    // one also writes a diagnostic line.
    static IniFile Load(const std::string& path, LoadResult* result = nullptr);
    static IniFile Parse(std::string_view text);

    // The value, trimmed and cut to kMaxValueChars characters; nullopt when the
    // section or key is missing.
    std::optional<std::string> GetString(std::string_view section, std::string_view key) const;
    // Missing key: defaultValue. A value that does not start with a number: 0.
    // A number beyond int reads as INT_MIN or INT_MAX.
    int GetInt(std::string_view section, std::string_view key, int defaultValue) const;

    // Replaces the key's value in place, or adds the key at the end of its
    // section, or adds the section at the end of the file. A line break in the
    // value ends it, so a value can never add lines of its own.
    void SetString(std::string_view section, std::string_view key, std::string_view value);
    void SetInt(std::string_view section, std::string_view key, int value);

    std::string Text() const;
    // Writes the whole file atomically (temporary file, then rename), through a
    // symbolic link to its target; a read-only file is not replaced (false).
    bool Save(const std::string& path) const;

  private:
    struct Line {
        std::string text;    // without its line ending
        std::string ending;  // "\n", "\r\n" or "" for a last line without one
    };
    struct Range {
        size_t header;  // index of the section line
        size_t end;     // one past the last line of the section
    };

    std::optional<Range> FindSection(std::string_view section) const;
    std::optional<size_t> FindKey(const Range& range, std::string_view key) const;
    std::string NewLineEnding() const;

    std::vector<Line> lines_;
};
