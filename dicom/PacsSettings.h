#pragma once
// The clinic's archive as the settings file names it, section [Pacs]:
// Enabled, Host, Port, CalledAet, CallingAet (default "ORVEX") and AutoSend.
// Anyone can edit the file, so the host must be a dotted IPv4 address or a
// host name, the port 1 to 65535 and both AE titles valid; otherwise sending
// stays off and `problem` says why.

#include <string>
#include <string_view>

class IniFile;

inline constexpr char kPacsSection[] = "Pacs";

struct PacsSettings {
    bool enabled = false;
    bool autoSend = false;
    std::string host;
    int port = 104;
    std::string calledAet;
    std::string callingAet = "ORVEX";
    std::string problem;  // why the settings cannot be used; empty when they can

    bool Usable() const { return enabled && problem.empty(); }
};

PacsSettings ReadPacsSettings(const IniFile& ini);
// The settings file beside the program.
PacsSettings LoadPacsSettings();

// 1 to 16 characters of printable ASCII without a backslash, not all spaces.
bool IsValidAeTitle(std::string_view title);
// A dotted IPv4 address, or labels of letters, digits and '-' joined by dots
// (at most 253 characters, no label starting or ending with '-').
bool IsValidHostName(std::string_view host);
