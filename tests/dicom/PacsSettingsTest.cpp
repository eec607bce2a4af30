// The [Pacs] section: only a checked host, port and AE titles switch sending on.

#include "dicom/PacsSettings.h"

#include <gtest/gtest.h>

#include "store/IniFile.h"

namespace {

TEST(PacsSettingsTest, ValidSettingsAreUsable) {
    // The settings are parsed from text, so no file is needed.
    const PacsSettings settings = ReadPacsSettings(IniFile::Parse(
        "[Pacs]\nEnabled=1\nHost=127.0.0.1\nPort=4242\nCalledAet=ARCHIVE\nAutoSend=1\n"));
    EXPECT_TRUE(settings.Usable()) << settings.problem;
    EXPECT_TRUE(settings.autoSend);
    EXPECT_EQ(settings.port, 4242);
    // No CallingAet is given, so the default title applies.
    EXPECT_EQ(settings.callingAet, "ORVEX");
    // Empty text gives settings that are not usable.
    EXPECT_FALSE(ReadPacsSettings(IniFile::Parse("")).Usable());
}

TEST(PacsSettingsTest, UncheckedValuesKeepSendingOff) {
    // Each case breaks one rule. Seventeen letters is one more than an AE title may hold, a
    // backslash would start a second value, and an empty CallingAet replaces the default.
    const char* cases[] = {
        "Host=pacs.example\nPort=0\nCalledAet=A",
        "Host=pacs.example\nPort=70000\nCalledAet=A",
        "Host=-bad.example\nPort=104\nCalledAet=A",
        "Host=a b\nPort=104\nCalledAet=A",
        "Host=x;rm -rf\nPort=104\nCalledAet=A",
        "Host=pacs\nPort=104\nCalledAet=SEVENTEEN_LETTERS",
        "Host=pacs\nPort=104\nCalledAet=A\\B",
        "Host=pacs\nPort=104\nCalledAet=   ",
        "Host=pacs\nPort=104\nCalledAet=A\nCallingAet=",
        "Host=pacs\nPort=104",
    };
    for (const char* lines : cases) {
        const PacsSettings settings =
            ReadPacsSettings(IniFile::Parse(std::string("[Pacs]\nEnabled=1\n") + lines + "\n"));
        EXPECT_FALSE(settings.Usable()) << lines;
        // A refusal must also give its reason.
        EXPECT_FALSE(settings.problem.empty()) << lines;
    }
}

TEST(PacsSettingsTest, AeTitleAndHostRules) {
    EXPECT_TRUE(IsValidAeTitle("ORVEX"));
    // Exactly 16 characters is the longest title accepted.
    EXPECT_TRUE(IsValidAeTitle("SIXTEEN_LETTERS_"));
    EXPECT_FALSE(IsValidAeTitle(std::string("A\x01")));
    EXPECT_TRUE(IsValidHostName("pacs-1.clinic.local"));
    EXPECT_TRUE(IsValidHostName("127.0.0.5"));
    EXPECT_FALSE(IsValidHostName("pacs..local"));
    // 254 characters is one more than a host name may hold.
    EXPECT_FALSE(IsValidHostName(std::string(254, 'a')));
}

}  // namespace
