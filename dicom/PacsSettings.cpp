/*
 * Reads the [Pacs] section into PacsSettings and checks the host, port and both AE titles,
 * recording only the first problem found.
 */
#include "dicom/PacsSettings.h"

#include <algorithm>
#include <cctype>

#include "store/IniFile.h"
#include "store/SysConfig.h"
#include "store/WifiCameraAddress.h"

bool IsValidAeTitle(std::string_view title) {
    // The last test rejects a title made only of spaces, such as "   ", which passes the character
    // test.
    return !title.empty() && title.size() <= 16 &&
           std::all_of(title.begin(), title.end(),
                       [](char c) { return c >= 0x20 && c <= 0x7E && c != '\\'; }) &&
           title.find_first_not_of(' ') != std::string_view::npos;
}

bool IsValidHostName(std::string_view host) {
    if (IsDottedIPv4(host)) {
        return true;
    }
    if (host.empty() || host.size() > 253) {
        return false;
    }
    // Walks the dot-separated labels. After a trailing dot the loop runs once more, so "pacs."
    // ends with an empty label and fails; a leading dot and "a..b" fail the same way.
    std::size_t start = 0;
    while (start <= host.size()) {
        std::size_t dot = host.find('.', start);
        if (dot == std::string_view::npos) {
            dot = host.size();
        }
        const std::string_view label = host.substr(start, dot - start);
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-' ||
            !std::all_of(label.begin(), label.end(), [](char c) {
                return std::isalnum(static_cast<unsigned char>(c)) || c == '-';
            })) {
            return false;
        }
        start = dot + 1;
    }
    return true;
}

PacsSettings ReadPacsSettings(const IniFile& ini) {
    PacsSettings settings;
    settings.enabled = ini.GetInt(kPacsSection, "Enabled", 0) != 0;
    settings.autoSend = ini.GetInt(kPacsSection, "AutoSend", 0) != 0;
    settings.host = ini.GetString(kPacsSection, "Host").value_or("");
    // Missing keys keep the struct defaults: port 104, calling title ORVEX, and both switches off.
    settings.port = ini.GetInt(kPacsSection, "Port", settings.port);
    settings.calledAet = ini.GetString(kPacsSection, "CalledAet").value_or("");
    settings.callingAet = ini.GetString(kPacsSection, "CallingAet").value_or(settings.callingAet);
    // The checks run even when Enabled is 0, so problem can be set on disabled settings; Usable
    // needs both enabled and no problem.
    if (!IsValidHostName(settings.host)) {
        settings.problem = "the archive's host name is missing or not valid";
    } else if (settings.port < 1 || settings.port > 65535) {
        settings.problem = "the archive's port is not between 1 and 65535";
    } else if (!IsValidAeTitle(settings.calledAet)) {
        settings.problem = "the archive's AE title (CalledAet) is missing or not valid";
    } else if (!IsValidAeTitle(settings.callingAet)) {
        settings.problem = "our AE title (CallingAet) is not valid";
    }
    return settings;
}

PacsSettings LoadPacsSettings() {
    return ReadPacsSettings(IniFile::Load(SettingsFilePath()));
}
