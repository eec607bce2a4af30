#pragma once
// The program's command line, read before any window system is touched, so
// that --help, --version and a mistyped option answer on a machine without a
// display. No Qt here.

#include <string>

struct CommandLine {
    enum class Action { Run, Help, Version, Unknown };
    Action action = Action::Run;
    std::string unknown;  // the first argument not understood (Action::Unknown)
};

// Reads argv[1..argc-1]. --help/-h and --version win over the rest in that
// order; --verbose is accepted (the diagnostic lines go to the terminal); an
// argument that is neither one of ours nor one of Qt's own options
// (-platform xcb, -style fusion, ...; left for QApplication) is Unknown.
CommandLine ParseCommandLine(int argc, const char* const* argv);

// The usage: the options and where the data folder (empty: none found) and
// its settings file are.
std::string UsageText(const std::string& dataFolder);

// "ORVEX <version>", with the git description when built from a checkout.
std::string VersionText();
