#pragma once
// Reading UTF-8 one character at a time. Names on disk are bytes and need not
// be valid UTF-8, so a byte that starts no valid character is reported as such
// and the caller moves on by one byte.

#include <cstddef>
#include <string_view>

struct Utf8Char {
    static constexpr char32_t kInvalid = 0xFFFFFFFF;
    char32_t code = kInvalid;  // kInvalid for a byte that starts no valid character
    std::size_t length = 1;    // bytes taken, 1 for an invalid byte
};

// The character starting at byte `at` (< text.size()). Overlong forms,
// surrogates and values beyond U+10FFFF are invalid.
inline Utf8Char DecodeUtf8(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) {
        return {lead, 1};
    }
    // The lead byte gives the length and the smallest value that needs it.
    std::size_t length = 4;
    char32_t smallest = 0x10000;
    char32_t code = lead & 0x07;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        smallest = 0x80;
        code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        smallest = 0x800;
        code = lead & 0x0F;
    } else if ((lead & 0xF8) != 0xF0) {
        return {};
    }
    if (at + length > text.size()) {
        return {};
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) {
            return {};
        }
        code = (code << 6) | (byte(at + i) & 0x3F);
    }
    if (code < smallest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        return {};
    }
    return {code, length};
}
