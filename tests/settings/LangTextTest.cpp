#include "settings/LangText.h"

#include <gtest/gtest.h>

namespace {

struct Sample {
    int language;
    int id;
    const char* text;
};

// Entries from each language, chosen where a copying slip is most likely: accents,
// CJK, Cyrillic, the leading space of the Russian 112, the last entry of each list.
const Sample kSamples[] = {
    {0, 16, "Video"},
    {0, 275, "Setting"},
    {0, 268, "Adult Mode"},
    {1, 64, "图象旋转"},
    {1, 258, "自动白平衡"},
    {1, 275, "设定"},
    {2, 145, "關於"},
    {2, 267, "幼兒模式"},
    {3, 17, "Alta Qualità"},
    {3, 128, "medico"},
    {3, 274, "Playback"},
    {4, 146, "Rápido Guía"},
    {4, 275, "Antecedentes"},
    {5, 18, "Vitesse élevé"},
    {5, 261, "Dé-zoomer"},
    {5, 267, "Sous - modes"},
    {6, 112, " профиля"},
    {6, 265, "Торопиться/излом"},
    {6, 82, "от"},
    {7, 258, "Breitband"},
    {7, 145, "über"},
    {7, 260, "Vergrößern"},
};

TEST(LangText, SpotChecksEveryLanguage) {
    for (const Sample& s : kSamples) {
        EXPECT_EQ(GetLangText(s.language, s.id), QString::fromUtf8(s.text))
            << "language " << s.language << " id " << s.id;
    }
}

TEST(LangText, IdentifierThirtyThreeIsEachLanguagesOwnName) {
    const char* names[kLanguageCount] = {"English", "简体中文", "繁體中文",     "Italiano",
                                         "Español", "Francais", "Русский язык", "Deutsch"};
    for (int lang = 0; lang < kLanguageCount; ++lang) {
        EXPECT_EQ(GetLangText(lang, 33), QString::fromUtf8(names[lang]));
    }
}

TEST(LangText, OutOfRangeLanguageReadsEnglish) {
    for (int lang : {-1, 8, 1000}) {
        EXPECT_EQ(GetLangText(lang, 273), "Preview");
        EXPECT_EQ(GetLangText(lang, 259), "Mode");
    }
}

TEST(LangText, UnknownIdentifierIsEmptyInEveryLanguage) {
    for (int lang = 0; lang < kLanguageCount; ++lang) {
        for (int id : {99, 0, -1, 276, 144}) {
            EXPECT_TRUE(GetLangText(lang, id).isEmpty()) << lang << " " << id;
        }
    }
}

TEST(LangText, EveryLanguageHoldsTheSameIdentifiers) {
    const int ids[] = {16,  17,  18,  32,  33,  48,  49,  50,  51,  64,  65,  66,  80,  81,
                       82,  96,  97,  98,  112, 113, 128, 129, 145, 146, 257, 258, 259, 260,
                       261, 262, 263, 264, 265, 266, 267, 268, 272, 273, 274, 275};
    for (int lang = 0; lang < kLanguageCount; ++lang) {
        for (int id : ids) {
            EXPECT_FALSE(GetLangText(lang, id).isEmpty()) << lang << " " << id;
        }
    }
}

TEST(LangText, RepeatedTextsStayRepeated) {
    EXPECT_EQ(GetLangText(5, 262), "Ajuster la luminosité à");
    EXPECT_EQ(GetLangText(5, 263), "Ajuster la luminosité à");
    EXPECT_EQ(GetLangText(0, 81), GetLangText(0, 97));
}

}  // namespace
