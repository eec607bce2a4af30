/*
 * Holds the six settings rows built from kGroupSpecs and converts between them and a Profile.
 * LoadFromProfile sets marks, language and layout number, then reloads texts. Layout places titles
 * and options for a client size, and Click applies a row's kind to the option under a point.
 * LanguageChosen and LayoutChosen take the dialogs' results. SaveToProfile writes back only what
 * is marked, so a row with nothing marked keeps its stored value.
 */
#include "settings/SettingsModel.h"

#include <algorithm>

#include "settings/LangText.h"

namespace {

// Each row: its title text, kind, options with their texts, and the action
// value of its options.
struct GroupSpec {
    int titleId;
    GroupKind kind;
    int count;
    // Text identifiers of the first count options; the remaining entries stay 0 and are never
    // read.
    std::array<int, kMaxSettingOptions> textIds;
    // Copied into every option slot of the row. Above 0, it makes a click on an Exclusive option
    // ask for an action; only Dual Screen has one.
    int action;
};

// The order must follow SettingGroupId, since rows and specs are both looked up by that index.
constexpr std::array<GroupSpec, kSettingGroupCount> kGroupSpecs = {{
    {32, GroupKind::Action, 1, {33}, 0},             // Language: the language's own name
    {48, GroupKind::Exclusive, 3, {49, 50, 51}, 0},  // Screen Ratio: Auto, 16:9, 4:3
    {64, GroupKind::Toggles, 2, {65, 66}, 0},        // Image Rotary: Mirror, Flip
    {80, GroupKind::Exclusive, 2, {81, 82}, 5},      // Dual Screen: On, Off
    {96, GroupKind::Exclusive, 2, {97, 98}, 0},      // WI-FI: On, Off
    {16, GroupKind::Exclusive, 2, {17, 18}, 0},      // Video: Hi-Quality, Hi-Speed
}};

// The smallest cell width; rows are a quarter of a cell high.
constexpr int kMinCellWidth = 240;
// The block is centred as for the five rows above Video, which keep their
// places on every screen; the Video row goes below them.
constexpr int kCentredRows = GroupVideo;

}  // namespace

SettingsModel::SettingsModel() {
    for (int g = 0; g < kSettingGroupCount; ++g) {
        const GroupSpec& spec = kGroupSpecs[static_cast<std::size_t>(g)];
        SettingGroup& group = groups_[static_cast<std::size_t>(g)];
        group.kind = spec.kind;
        group.count = spec.count;
        for (SettingOption& option : group.options) {
            option.action = spec.action;
        }
    }
    // Texts load in language 0 until LoadFromProfile sets the record's language.
    LoadTexts();
}

void SettingsModel::LoadFromProfile(const Profile& profile) {
    auto& ratio = groups_[GroupRatio].options;
    // ScreenRation 0 to 2 marks Auto, 16:9 or 4:3; any other value marks none, and SaveToProfile
    // then keeps the stored value.
    for (int k = 0; k < 3; ++k) {
        ratio[static_cast<std::size_t>(k)].marked = profile.ScreenRation == k;
    }
    auto& rotary = groups_[GroupRotary].options;
    // Bit 0 is Mirror and bit 1 is Flip, so ImageRotary 3 marks both.
    rotary[0].marked = (profile.ImageRotary & 1) != 0;
    rotary[1].marked = (profile.ImageRotary & 2) != 0;
    layout_ = profile.DualScreen;
    // A layout_ above 0 marks On, 0 marks Off, and a negative one marks neither.
    MarkDualScreen();
    auto& wifi = groups_[GroupWifi].options;
    // A negative WIFI marks neither option, and SaveToProfile then leaves it unchanged.
    wifi[0].marked = profile.WIFI > 0;
    wifi[1].marked = profile.WIFI == 0;
    auto& video = groups_[GroupVideo].options;
    video[0].marked = profile.VideoMode == 0;
    video[1].marked = profile.VideoMode != 0;
    language_ = profile.Language;
    // Texts must reload after language_ changes; doing so also unmarks Language.
    LoadTexts();
}

void SettingsModel::SaveToProfile(Profile& profile) const {
    profile.Language = language_;
    const auto& ratio = groups_[GroupRatio].options;
    for (int k = 0; k < 3; ++k) {
        if (ratio[static_cast<std::size_t>(k)].marked) {
            profile.ScreenRation = k;
            break;
        }
    }
    const auto& rotary = groups_[GroupRotary].options;
    // Mirror and Flip give 1 + 2 = 3 when both are marked.
    profile.ImageRotary = (rotary[0].marked ? 1 : 0) + (rotary[1].marked ? 2 : 0);
    profile.DualScreen = layout_;
    const auto& wifi = groups_[GroupWifi].options;
    if (wifi[0].marked) {
        profile.WIFI = 1;
    } else if (wifi[1].marked) {
        profile.WIFI = 0;
    }
    // Any value but 0 means high speed: a stored one is kept as it is.
    const auto& video = groups_[GroupVideo].options;
    if (video[0].marked) {
        profile.VideoMode = 0;
    } else if (video[1].marked && profile.VideoMode == 0) {
        profile.VideoMode = 1;
    }
}

void SettingsModel::LoadTexts() {
    for (int g = 0; g < kSettingGroupCount; ++g) {
        const GroupSpec& spec = kGroupSpecs[static_cast<std::size_t>(g)];
        SettingGroup& group = groups_[static_cast<std::size_t>(g)];
        group.title = GetLangText(language_, spec.titleId);
        for (int k = 0; k < spec.count; ++k) {
            group.options[static_cast<std::size_t>(k)].text =
                GetLangText(language_, spec.textIds[static_cast<std::size_t>(k)]);
        }
    }
    // Language is marked by Click only for the time its list is open, so reloading texts always
    // clears it.
    groups_[GroupLanguage].options[0].marked = false;
}

void SettingsModel::Layout(QSize client) {
    const int width = client.width();
    const int height = client.height();
    // For a 1920 x 1080 client: cell = max(240, 240) = 240 and rowHeight = 60; x0 = (1920 - 720 -
    // 80) / 2 - 50 = 510; y0 = (1080 - 5 x 88) / 2 - 120 = 200; rows then step 95 apart.
    const int cell = std::max(width / 8, kMinCellWidth);
    const int rowHeight = cell / 4;
    // On screens too small for the block it starts at the edge, never above or
    // left of it.
    const int x0 = std::max(0, (width - 3 * cell - 80) / 2 - 50);
    const int y0 = std::max(0, (height - kCentredRows * (rowHeight + 28)) / 2 - 2 * rowHeight);
    for (int g = 0; g < kSettingGroupCount; ++g) {
        SettingGroup& group = groups_[static_cast<std::size_t>(g)];
        const int y = y0 + g * (rowHeight + 35);
        group.titleRect = QRect(x0, y, cell, rowHeight);
        // With cell 240, three options are (480 - 60) / 3 = 140 wide and 30 apart, two are 220
        // wide and 40 apart, and one is 360 wide.
        int optionWidth = (2 * cell - 60) / 3;
        int gap = 30;
        if (group.count == 1) {
            optionWidth = 3 * cell / 2;
        } else if (group.count == 2) {
            optionWidth = cell - 20;
            gap = 40;
        }
        for (int k = 0; k < group.count; ++k) {
            group.options[static_cast<std::size_t>(k)].rect =
                QRect(x0 + cell + k * (optionWidth + gap), y, optionWidth, rowHeight);
        }
    }
    // Return sits 200 pixels in from the right and bottom edges, whatever the cell size.
    returnPos_ = QPoint(width - 200, height - 200);
}

std::optional<OptionAction> SettingsModel::Click(QPoint point) {
    for (int g = 0; g < kSettingGroupCount; ++g) {
        SettingGroup& group = groups_[static_cast<std::size_t>(g)];
        for (int k = 0; k < group.count; ++k) {
            SettingOption& option = group.options[static_cast<std::size_t>(k)];
            if (!option.rect.contains(point)) {
                continue;
            }
            switch (group.kind) {
                case GroupKind::Exclusive:
                    for (SettingOption& other : group.options) {
                        other.marked = false;
                    }
                    option.marked = true;
                    // Only options whose action is above 0 ask for one; in kGroupSpecs that is
                    // Dual Screen's On and Off.
                    if (option.action > 0) {
                        return OptionAction{g, k};
                    }
                    return std::nullopt;
                case GroupKind::Toggles:
                    // A Toggles click never asks for an action; the marks are read only when
                    // saving.
                    option.marked = !option.marked;
                    return std::nullopt;
                case GroupKind::Action:
                    // The mark shows while the dialog runs, and LanguageChosen clears it
                    // afterwards.
                    option.marked = true;
                    return OptionAction{g, k};
            }
        }
    }
    return std::nullopt;
}

void SettingsModel::LanguageChosen(std::optional<int> language) {
    // A choice outside 0 to 7, or the language already in use, leaves the texts as they are.
    if (language && *language >= 0 && *language < kLanguageCount && *language != language_) {
        language_ = *language;
        LoadTexts();
    }
    groups_[GroupLanguage].options[0].marked = false;
}

void SettingsModel::LayoutChosen(std::optional<int> layout) {
    if (layout) {
        // On cancel layout_ stays, but the marks are still recomputed, undoing Click's mark: with
        // layout 0, a click on On then a cancel marks Off again.
        layout_ = *layout;
    }
    MarkDualScreen();
}

void SettingsModel::MarkDualScreen() {
    auto& dual = groups_[GroupDual].options;
    dual[0].marked = layout_ > 0;
    dual[1].marked = layout_ == 0;
}
