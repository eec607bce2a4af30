/*
 * Sorts the command line into run, help, version or an unknown argument without touching Qt, and
 * builds the usage and version texts. Help and version are only noted during the scan and decided
 * after it, so they win wherever they appear. Qt's own options are recognised so that they are not
 * reported as unknown.
 */
#include "app/CommandLine.h"

#include <array>
#include <string_view>

#include "app/OrvexVersion.h"

namespace {

// Qt's own options that take a value, and those that take none. QApplication
// reads them, so they pass here untouched.
constexpr std::array<std::string_view, 12> kQtOptionsWithValue = {
    "-platform",        "-platformpluginpath", "-platformtheme", "-plugin",
    "-qwindowgeometry", "-qwindowicon",        "-qwindowtitle",  "-session",
    "-display",         "-geometry",           "-style",         "-stylesheet"};
constexpr std::array<std::string_view, 2> kQtFlags = {"-reverse", "-widgetcount"};

// Each entry is stored with one dash: "--style" matches "-style" because dropping its first
// character gives the entry.
bool IsOneOf(std::string_view arg, auto const& options) {
    for (std::string_view option : options) {
        // Qt accepts its options with one dash or two.
        if (arg == option || (arg.size() > 1 && arg[0] == '-' && arg.substr(1) == option)) {
            return true;
        }
    }
    return false;
}

}  // namespace

CommandLine ParseCommandLine(int argc, const char* const* argv) {
    CommandLine line;
    bool help = false;
    bool version = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            help = true;
        } else if (arg == "--version") {
            version = true;
        } else if (IsOneOf(arg, kQtOptionsWithValue) && i + 1 < argc) {
            ++i;  // the value is Qt's too
        } else if (arg != "--verbose" && !IsOneOf(arg, kQtFlags) &&
                   line.action == CommandLine::Action::Run) {
            line.action = CommandLine::Action::Unknown;
            line.unknown = arg;
        }
    }
    if (help) {
        line.action = CommandLine::Action::Help;
    } else if (version) {
        line.action = CommandLine::Action::Version;
    }
    return line;
}

std::string UsageText(const std::string& dataFolder) {
    // An empty folder prints the none text on both the data and the settings lines, rather than a
    // bare "/syscfg.ini".
    const std::string none = "(none: neither XDG_DATA_HOME nor HOME is set)";
    return "Usage: ORVEX [--verbose]\n"
           "       ORVEX --help | --version\n"
           "\n"
           "ORVEX shows the live picture of a USB or WiFi inspection camera and files\n"
           "its pictures and recordings under the patient.\n"
           "\n"
           "Options:\n"
           "  -h, --help     print this help and exit\n"
           "  --version      print the version and exit\n"
           "  --verbose      also write the diagnostic lines to the terminal\n"
           "Qt's own options (-platform, -style, ...) are passed on to Qt.\n"
           "\n"
           "Data folder:    " +
           (dataFolder.empty() ? none : dataFolder) +
           "\n"
           "Settings file:  " +
           (dataFolder.empty() ? none : dataFolder + "/syscfg.ini") + "\n";
}

std::string VersionText() {
    std::string text = "ORVEX " ORVEX_VERSION;
    if (*ORVEX_GIT_DESCRIPTION != '\0') {
        text += " (git " ORVEX_GIT_DESCRIPTION ")";
    }
    return text + "\n";
}
