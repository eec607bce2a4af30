/*
 * Tests how IniFile reads and edits settings text. Section and key lookups ignore case, and the
 * first matching key wins. Numbers read with a default and with clamping. Values are cut at a
 * fixed number of characters. Edits change only the lines they touch and keep every other line
 * byte for byte. New lines take the line break the text already uses: CRLF when the file has it, a
 * plain LF otherwise.
 */
#include "store/IniFile.h"

#include <gtest/gtest.h>

#include <climits>

TEST(IniFile, LooksUpNamesWithoutRegardToCase) {
    // Spaces around the key and the value are dropped on reading, so "  language = 3 " is read as
    // "3".
    const IniFile ini =
        IniFile::Parse("[PROFILE]\r\n  language = 3 \r\nLanguage=5\r\n[Other]\r\nx=1\r\n");
    EXPECT_EQ(ini.GetInt("Profile", "LANGUAGE", -1), 3);  // the first key wins
    EXPECT_EQ(ini.GetString("profile", "language"), "3");
    EXPECT_EQ(ini.GetString("Profile", "x"), std::nullopt);  // keys belong to their section
    EXPECT_EQ(ini.GetString("Missing", "x"), std::nullopt);
}

// Empty or non-numeric text reads as 0, not as the default. Text that starts with digits reads
// those digits. Values beyond int clamp to INT_MAX or INT_MIN. Only a missing key gives the
// default, 42 here.
TEST(IniFile, NumbersReadLikeTheProfileFunctions) {
    const IniFile ini = IniFile::Parse(
        "[S]\nempty=\nword=abc\nlead=12px\nneg=-5\nplus=+7\n"
        "huge=4294967298\ntiny=-4294967298\n");
    const struct {
        const char* key;
        int expected;
    } cases[] = {{"empty", 0}, {"word", 0},  {"lead", 12},      {"neg", -5},
                 {"plus", 7},  {"none", 42}, {"huge", INT_MAX}, {"tiny", INT_MIN}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(ini.GetInt("S", c.key, 42), c.expected);
    }
}

TEST(IniFile, ValuesAreCutAt259CharactersWithoutSplittingOne) {
    const std::string ascii(300, 'a');
    std::string wide;
    for (int i = 0; i < 300; ++i) {
        wide += "ü";
    }
    const IniFile ini = IniFile::Parse("[S]\na=" + ascii + "\nw=" + wide + "\n");
    // The cap counts characters, not bytes: 259 two-byte letters come to 518 bytes, and no letter
    // is cut in half.
    EXPECT_EQ(ini.GetString("S", "a")->size(), 259u);
    EXPECT_EQ(ini.GetString("S", "w")->size(), 259u * 2);
}

TEST(IniFile, WritingKeepsEveryOtherLineByteForByte) {
    const std::string original =
        "\xEF\xBB\xBF; written by hand\r\n[Patient]\r\nNAME=Old\r\n\r\n[Custom]\r\nkeep = me  \r\n";
    IniFile ini = IniFile::Parse(original);
    // A key matched without regard to case is rewritten with the new spelling, for example NAME
    // becomes name. A new key goes after the section's last key, before the blank line, and a new
    // section goes at the end.
    ini.SetString("patient", "name", "New");
    ini.SetString("Patient", "extra", "1");
    ini.SetInt("Profile", "Language", 2);
    EXPECT_EQ(ini.Text(),
              "\xEF\xBB\xBF; written by hand\r\n[Patient]\r\nname=New\r\nextra=1\r\n\r\n"
              "[Custom]\r\nkeep = me  \r\n[Profile]\r\nLanguage=2\r\n");
}

TEST(IniFile, AValueCannotAddLines) {
    IniFile ini;
    // Everything from the first line break on is dropped, so only "Eve" is kept.
    ini.SetString("Patient", "name", "Eve\n[Profile]\nWIFI=1");
    EXPECT_EQ(ini.Text(), "[Patient]\nname=Eve\n");
}

TEST(IniFile, AppendsToAFileWithoutFinalLineBreak) {
    IniFile ini = IniFile::Parse("[A]\nx=1");
    // A line break is added after "x=1" before the new key is written.
    ini.SetString("A", "y", "2");
    ini.SetString("B", "z", "3");
    EXPECT_EQ(ini.Text(), "[A]\nx=1\ny=2\n[B]\nz=3\n");
}
