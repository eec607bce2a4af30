#pragma once
// The settings page without widgets: its rows of options with their marks, the
// language and the dual-screen layout number, read from and written to the
// settings record's Profile, the texts of the current language, where every
// row lies on the page and what a click does.

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <array>
#include <optional>

#include "store/SysConfig.h"

// The rows from top to bottom.
enum SettingGroupId : int {
    GroupLanguage = 0,
    GroupRatio,
    GroupRotary,
    GroupDual,
    GroupWifi,
    GroupVideo,
    kSettingGroupCount,
};

// Exclusive: a click marks one option and unmarks the others. Toggles: a click
// inverts one option. Action: a click marks the option and asks for its action.
enum class GroupKind { Exclusive, Toggles, Action };

inline constexpr int kMaxSettingOptions = 4;

struct SettingOption {
    QString text;
    bool marked = false;
    int action = 0;  // above 0: a click asks for the option's action
    QRect rect;
};

struct SettingGroup {
    QString title;
    GroupKind kind = GroupKind::Exclusive;
    int count = 0;
    std::array<SettingOption, kMaxSettingOptions> options;
    QRect titleRect;
};

// The action a click asks for: run it once the click has been handled.
struct OptionAction {
    int group;
    int option;
    bool operator==(const OptionAction&) const = default;
};

class SettingsModel {
  public:
    using Groups = std::array<SettingGroup, kSettingGroupCount>;

    SettingsModel();

    // Marks, language and layout number from the record; then the texts.
    void LoadFromProfile(const Profile& profile);
    // Writes the page's values into the record. A row with no option marked
    // keeps the stored value.
    void SaveToProfile(Profile& profile) const;
    // Every title and option text in the current language; unmarks Language.
    void LoadTexts();

    // Places every title, option and the Return button on a client area.
    void Layout(QSize client);
    QPoint ReturnButtonPos() const { return returnPos_; }

    // A click at `point`: marks the option under it by its row's kind and
    // returns the action it asks for. A click beside every option changes nothing.
    std::optional<OptionAction> Click(QPoint point);

    // The language list closed with OK and a row, or with no row or cancelled
    // (nullopt). Language is unmarked in every case.
    void LanguageChosen(std::optional<int> language);
    // The dual-screen chooser closed with OK and a layout number ("Off" is
    // layout 0), or was cancelled (nullopt). "On" and "Off" then follow the
    // layout number.
    void LayoutChosen(std::optional<int> layout);

    const Groups& GetGroups() const { return groups_; }
    int Language() const { return language_; }
    int LayoutNumber() const { return layout_; }

  private:
    void MarkDualScreen();

    Groups groups_;
    int language_ = 0;
    int layout_ = 0;
    QPoint returnPos_;
};
