#pragma once
// What a shared library exports, as "name type" entries read from
// `nm -D --defined-only`; the sanitizers' own hooks are left out.

#include <cstdio>
#include <optional>
#include <set>
#include <string>

inline bool IsSanitizerSymbol(const std::string& name) {
    for (const char* prefix : {"__asan", "___asan", "__odr_asan", "__ubsan", "__sanitizer"}) {
        if (name.rfind(prefix, 0) == 0) {
            return true;
        }
    }
    return false;
}

// No value when nm cannot read the library.
inline std::optional<std::set<std::string>> ExportedSymbols(const std::string& library) {
    const std::string command = "nm -D --defined-only '" + library + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return std::nullopt;
    }
    std::set<std::string> exported;
    char line[512];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        char type = 0;
        char name[400] = {};
        if (std::sscanf(line, "%*s %c %399s", &type, name) == 2 && !IsSanitizerSymbol(name)) {
            exported.insert(std::string(name) + " " + type);
        }
    }
    if (pclose(pipe) != 0) {
        return std::nullopt;
    }
    return exported;
}
