// The settings page's model: the round trip through the settings record, what
// clicks mark, what the two dialogs' answers do, and where the rows lie.

#include "settings/SettingsModel.h"

#include <gtest/gtest.h>

#include <tuple>

namespace {

// Gathers the six fields under test into a tuple, so one EXPECT_EQ compares them all and prints
// both sides on failure.
auto Fields(const Profile& p) {
    return std::tuple(p.VideoMode, p.Language, p.ScreenRation, p.ImageRotary, p.DualScreen, p.WIFI);
}

// Aggregate initialisation fills Profile's members in declaration order, so the arguments follow
// that order, the same one Fields uses.
Profile MakeProfile(int videoMode, int language, int ratio, int rotary, int dual, int wifi) {
    return {videoMode, language, ratio, rotary, dual, wifi};
}

bool Marked(const SettingsModel& model, int group, int option) {
    return model.GetGroups()[static_cast<std::size_t>(group)]
        .options[static_cast<std::size_t>(option)]
        .marked;
}

QPoint Centre(const SettingsModel& model, int group, int option) {
    return model.GetGroups()[static_cast<std::size_t>(group)]
        .options[static_cast<std::size_t>(option)]
        .rect.center();
}

// The record after loading `stored` and saving it back unchanged.
Profile RoundTrip(const Profile& stored) {
    SettingsModel model;
    model.LoadFromProfile(stored);
    // saved starts as a copy of stored, so any field SaveToProfile does not write keeps its stored
    // value.
    Profile saved = stored;
    model.SaveToProfile(saved);
    return saved;
}

TEST(SettingsModel, RecordToMarksAndBack) {
    const struct {
        const char* name;
        Profile stored;
        Profile saved;
    } kCases[] = {
        {"defaults", MakeProfile(0, 0, 0, 0, 0, 0), MakeProfile(0, 0, 0, 0, 0, 0)},
        {"16:9", MakeProfile(0, 0, 1, 0, 0, 0), MakeProfile(0, 0, 1, 0, 0, 0)},
        {"4:3", MakeProfile(0, 0, 2, 0, 0, 0), MakeProfile(0, 0, 2, 0, 0, 0)},
        {"mirror", MakeProfile(0, 0, 0, 1, 0, 0), MakeProfile(0, 0, 0, 1, 0, 0)},
        {"flip", MakeProfile(0, 0, 0, 2, 0, 0), MakeProfile(0, 0, 0, 2, 0, 0)},
        {"mirror and flip", MakeProfile(0, 0, 0, 3, 0, 0), MakeProfile(0, 0, 0, 3, 0, 0)},
        {"dual screen 3", MakeProfile(0, 0, 0, 0, 3, 0), MakeProfile(0, 0, 0, 0, 3, 0)},
        {"WiFi", MakeProfile(0, 0, 0, 0, 0, 1), MakeProfile(0, 0, 0, 0, 0, 1)},
        // -1 also means WiFi: it marks neither option and is kept, not turned into USB.
        {"WiFi -1", MakeProfile(0, 0, 0, 0, 0, -1), MakeProfile(0, 0, 0, 0, 0, -1)},
        {"ratio 7", MakeProfile(0, 0, 7, 0, 0, 0), MakeProfile(0, 0, 7, 0, 0, 0)},
        // VideoMode does not follow the Language mark; any high-speed value stays.
        {"high speed", MakeProfile(1, 0, 0, 0, 0, 0), MakeProfile(1, 0, 0, 0, 0, 0)},
        {"high speed 5", MakeProfile(5, 0, 0, 0, 0, 0), MakeProfile(5, 0, 0, 0, 0, 0)},
        {"German", MakeProfile(0, 7, 0, 0, 0, 0), MakeProfile(0, 7, 0, 0, 0, 0)},
        {"language 12", MakeProfile(0, 12, 0, 0, 0, 0), MakeProfile(0, 12, 0, 0, 0, 0)},
        {"all at once", MakeProfile(1, 3, 2, 3, 5, 1), MakeProfile(1, 3, 2, 3, 5, 1)},
    };
    // Every case saves exactly what it loaded, including values no option marks (ratio 7, WiFi -1,
    // language 12, video mode 5), so loading and saving never narrows a field.
    for (const auto& c : kCases) {
        EXPECT_EQ(Fields(RoundTrip(c.stored)), Fields(c.saved)) << c.name;
    }
}

TEST(SettingsModel, MarksFollowTheRecord) {
    SettingsModel model;
    // Ratio 7 marks none of the three ratio options. Rotary 3 marks both mirror (1) and flip (2),
    // as the round trip's cases pair them. Layout 3 marks dual screen on, and WiFi -1 marks
    // neither option.
    model.LoadFromProfile(MakeProfile(0, 0, 7, 3, 3, -1));
    for (int k = 0; k < 3; ++k) {
        EXPECT_FALSE(Marked(model, GroupRatio, k)) << k;
    }
    EXPECT_TRUE(Marked(model, GroupRotary, 0));
    EXPECT_TRUE(Marked(model, GroupRotary, 1));
    EXPECT_TRUE(Marked(model, GroupDual, 0));
    EXPECT_FALSE(Marked(model, GroupDual, 1));
    EXPECT_FALSE(Marked(model, GroupWifi, 0));
    EXPECT_FALSE(Marked(model, GroupWifi, 1));
    // Loading leaves the Language option unmarked; a click marks it until the list answers.
    EXPECT_FALSE(Marked(model, GroupLanguage, 0));
    EXPECT_EQ(model.LayoutNumber(), 3);

    // A language outside the table reads English.
    model.LoadFromProfile(MakeProfile(0, 9, 0, 0, 0, 0));
    EXPECT_EQ(model.GetGroups()[GroupLanguage].title, "Language");
    EXPECT_EQ(model.GetGroups()[GroupVideo].options[1].text, "Hi-Speed");
}

// One target of a click: an option, or a point beside every option.
struct Target {
    int group;
    int option;  // -1: the group's title; -2: just right of the option 0
};

// QRect::right() is the last pixel inside, so right() + 1 lies just outside option 0, at its
// vertical centre.
QPoint PointOf(const SettingsModel& model, Target t) {
    const SettingGroup& group = model.GetGroups()[static_cast<std::size_t>(t.group)];
    if (t.option == -1) {
        return group.titleRect.center();
    }
    if (t.option == -2) {
        const QRect& r = group.options[0].rect;
        return {r.right() + 1, r.center().y()};
    }
    return Centre(model, t.group, t.option);
}

// On a model laid out for 1920 × 1080, ratio, dual, WiFi and video keep exactly one mark whatever
// is clicked, and rotary options toggle independently. Titles and gaps change nothing. Language
// and dual clicks return an OptionAction for the caller to answer and leave the record's values
// unchanged.
TEST(SettingsModel, ClicksMarkByTheRowsKind) {
    const Profile start = MakeProfile(0, 0, 0, 0, 0, 0);
    const struct {
        const char* name;
        std::vector<Target> clicks;
        Profile saved;
        std::optional<OptionAction> lastAction;
    } kCases[] = {
        {"16:9", {{GroupRatio, 1}}, MakeProfile(0, 0, 1, 0, 0, 0), std::nullopt},
        {"4:3 then 16:9",
         {{GroupRatio, 2}, {GroupRatio, 1}},
         MakeProfile(0, 0, 1, 0, 0, 0),
         std::nullopt},
        {"mirror twice", {{GroupRotary, 0}, {GroupRotary, 0}}, start, std::nullopt},
        {"mirror and flip",
         {{GroupRotary, 0}, {GroupRotary, 1}},
         MakeProfile(0, 0, 0, 3, 0, 0),
         std::nullopt},
        {"a title", {{GroupRatio, -1}}, start, std::nullopt},
        {"beside an option", {{GroupRatio, -2}}, start, std::nullopt},
        {"WiFi on", {{GroupWifi, 0}}, MakeProfile(0, 0, 0, 0, 0, 1), std::nullopt},
        {"high speed", {{GroupVideo, 1}}, MakeProfile(1, 0, 0, 0, 0, 0), std::nullopt},
        {"language", {{GroupLanguage, 0}}, start, OptionAction{GroupLanguage, 0}},
        {"dual screen on", {{GroupDual, 0}}, start, OptionAction{GroupDual, 0}},
        {"dual screen off", {{GroupDual, 1}}, start, OptionAction{GroupDual, 1}},
    };
    for (const auto& c : kCases) {
        SettingsModel model;
        model.LoadFromProfile(start);
        // Layout places the rects that PointOf reads and Click tests, so it comes before any
        // click.
        model.Layout({1920, 1080});
        std::optional<OptionAction> action;
        for (const Target& t : c.clicks) {
            // Only the last click's action is kept and compared.
            action = model.Click(PointOf(model, t));
        }
        EXPECT_EQ(action, c.lastAction) << c.name;
        Profile saved = start;
        model.SaveToProfile(saved);
        EXPECT_EQ(Fields(saved), Fields(c.saved)) << c.name;
        for (const int g : {GroupRatio, GroupDual, GroupWifi, GroupVideo}) {
            int marks = 0;
            for (int k = 0; k < model.GetGroups()[static_cast<std::size_t>(g)].count; ++k) {
                marks += Marked(model, g, k) ? 1 : 0;
            }
            EXPECT_EQ(marks, 1) << c.name << ": row " << g;
        }
    }
}

// Once a click has marked the Language option, LanguageChosen clears that mark in every case. A
// row inside the table switches the language and retitles the groups, while nullopt or 8 keeps
// language 0.
TEST(SettingsModel, LanguageListAnswers) {
    const struct {
        const char* name;
        std::optional<int> chosen;
        int language;
        const char* ratioTitle;
    } kCases[] = {
        {"German", 7, 7, "Bildschirmverhältnis"},
        {"the current one again", 0, 0, "Screen Ratio"},
        {"no row or cancelled", std::nullopt, 0, "Screen Ratio"},
        {"outside the table", 8, 0, "Screen Ratio"},
    };
    for (const auto& c : kCases) {
        SettingsModel model;
        model.LoadFromProfile(MakeProfile(0, 0, 0, 0, 0, 0));
        model.Layout({1920, 1080});
        ASSERT_EQ(model.Click(Centre(model, GroupLanguage, 0)), (OptionAction{GroupLanguage, 0}));
        ASSERT_TRUE(Marked(model, GroupLanguage, 0));
        model.LanguageChosen(c.chosen);
        EXPECT_EQ(model.Language(), c.language) << c.name;
        EXPECT_EQ(model.GetGroups()[GroupRatio].title, QString::fromUtf8(c.ratioTitle)) << c.name;
        EXPECT_FALSE(Marked(model, GroupLanguage, 0)) << c.name;
    }
    // The new language's own name shows on the Language option.
    SettingsModel model;
    model.LanguageChosen(6);
    EXPECT_EQ(model.GetGroups()[GroupLanguage].options[0].text, QString::fromUtf8("Русский язык"));
}

// LayoutChosen decides dual screen: layout 4 turns it on, layout 0 (S1) counts as off, and a
// cancel keeps the stored layout and its mark. The off option with answer 0 stores 0, and
// DualScreen is always saved as the layout number.
TEST(SettingsModel, ChooserAnswersDecideOnAndOff) {
    const struct {
        const char* name;
        int stored;
        Target click;
        std::optional<int> chosen;  // the chooser's answer; nullopt: cancelled
        int layout;
        bool on;
    } kCases[] = {
        {"on, layout 4", 0, {GroupDual, 0}, 4, 4, true},
        {"on, layout S1 is off", 3, {GroupDual, 0}, 0, 0, false},
        {"on, cancelled from off", 0, {GroupDual, 0}, std::nullopt, 0, false},
        {"on, cancelled from 3", 3, {GroupDual, 0}, std::nullopt, 3, true},
        {"off", 3, {GroupDual, 1}, 0, 0, false},
    };
    for (const auto& c : kCases) {
        SettingsModel model;
        model.LoadFromProfile(MakeProfile(0, 0, 0, 0, c.stored, 0));
        model.Layout({1920, 1080});
        model.Click(PointOf(model, c.click));
        model.LayoutChosen(c.chosen);
        EXPECT_EQ(model.LayoutNumber(), c.layout) << c.name;
        EXPECT_EQ(Marked(model, GroupDual, 0), c.on) << c.name;
        EXPECT_EQ(Marked(model, GroupDual, 1), !c.on) << c.name;
        // Only DualScreen is read back, so the other fields need no starting values.
        Profile saved;
        model.SaveToProfile(saved);
        EXPECT_EQ(saved.DualScreen, c.layout) << c.name;
    }
}

// For three client sizes the rows keep fixed sizes (titles 240 × 60, options 220 × 60) and are
// centred. Going from 1920 × 1080 to 1280 × 720, the first title moves by (320, 180), half the
// size change. At 1024 × 600, centring would put it at y = 20 − 60 = −40, so the whole block
// shifts down by 40: the title lands at 0 and Hi-Speed at 435 + 40 = 475.
TEST(SettingsModel, EveryRowOnScreen) {
    const struct {
        QSize client;
        QRect firstTitle;
        QRect lastOption;  // Video's "Hi-Speed"
    } kCases[] = {
        {{1920, 1080}, {510, 200, 240, 60}, {1010, 675, 220, 60}},
        {{1280, 720}, {190, 20, 240, 60}, {690, 495, 220, 60}},
        // A 1024 x 600 tablet: the rows would start above the top edge.
        {{1024, 600}, {62, 0, 240, 60}, {562, 475, 220, 60}},
    };
    for (const auto& c : kCases) {
        SettingsModel model;
        model.Layout(c.client);
        const QRect client(QPoint(0, 0), c.client);
        // The return button is taken as an 80 × 80 square at ReturnButtonPos.
        const QRect returnButton(model.ReturnButtonPos(), QSize(80, 80));
        EXPECT_EQ(model.GetGroups()[GroupLanguage].titleRect, c.firstTitle) << c.client.height();
        EXPECT_EQ(model.GetGroups()[GroupVideo].options[1].rect, c.lastOption) << c.client.height();
        EXPECT_TRUE(client.contains(returnButton)) << c.client.height();
        // Starting at -1 lets the first title begin at row 0, as it does at 1024 × 600.
        int previousBottom = -1;
        for (const SettingGroup& group : model.GetGroups()) {
            EXPECT_TRUE(client.contains(group.titleRect)) << c.client.height();
            // Each title must start below the previous one's bottom, so the groups stack downward
            // in GetGroups order without overlapping.
            EXPECT_GT(group.titleRect.top(), previousBottom) << c.client.height();
            previousBottom = group.titleRect.bottom();
            for (int k = 0; k < group.count; ++k) {
                const QRect& r = group.options[static_cast<std::size_t>(k)].rect;
                EXPECT_TRUE(client.contains(r)) << c.client.height() << " " << k;
                // No option may overlap the return button, at any of the three sizes.
                EXPECT_FALSE(r.intersects(returnButton)) << c.client.height() << " " << k;
            }
        }
    }
}

}  // namespace
