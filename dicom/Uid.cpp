/*
 * Makes new "2.25." UIDs from 128 random bits written in decimal, and checks any UID against the
 * form rules. RandomWords gives four 32-bit words, most significant first, and NewDicomUid divides
 * them by ten as one long number to get the digits.
 */
#include "dicom/Uid.h"

#include <sys/random.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>

namespace {

std::array<std::uint32_t, 4> RandomWords() {
    std::array<std::uint32_t, 4> words{};
    // When getrandom fails or returns fewer than the 16 bytes asked for, every word is taken from
    // std::random_device instead.
    if (getrandom(words.data(), sizeof words, 0) != static_cast<ssize_t>(sizeof words)) {
        std::random_device device;
        for (auto& word : words) {
            word = device();
        }
    }
    return words;
}

}  // namespace

std::string NewDicomUid() {
    // The 128-bit number, most significant word first, divided by ten repeatedly.
    std::array<std::uint32_t, 4> words = RandomWords();
    std::string digits;
    bool nonZero = true;
    // Each pass divides the whole number by 10 with a carried remainder, and that remainder is the
    // next lowest digit. For words {0,0,0,123} the passes give 3, 2 and 1, and reversing them
    // makes "123". The loop always runs at least once, so a zero number still gives "0".
    while (nonZero) {
        std::uint64_t remainder = 0;
        nonZero = false;
        for (auto& word : words) {
            const std::uint64_t value = (remainder << 32) | word;
            word = static_cast<std::uint32_t>(value / 10);
            remainder = value % 10;
            nonZero = nonZero || word != 0;
        }
        digits.push_back(static_cast<char>('0' + remainder));
    }
    std::reverse(digits.begin(), digits.end());
    return "2.25." + digits;
}

bool IsValidDicomUid(std::string_view uid) {
    if (uid.empty() || uid.size() > 64) {
        return false;
    }
    std::size_t start = 0;
    // `<=` lets a trailing dot produce a final empty part, which is refused. For "1.2." the part
    // after the last dot is empty.
    while (start <= uid.size()) {
        std::size_t dot = uid.find('.', start);
        if (dot == std::string_view::npos) {
            dot = uid.size();
        }
        const std::string_view part = uid.substr(start, dot - start);
        if (part.empty() || (part.size() > 1 && part.front() == '0') ||
            !std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            return false;
        }
        start = dot + 1;
    }
    return true;
}
