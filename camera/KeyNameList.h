#pragma once
// Turns the key names of the settings' [Keys] section into keys the live page
// binds: "F13", "Space", "P", several separated by commas, as Qt names keys.

#include <QKeySequence>
#include <string>
#include <vector>

// The single keys named in `names`, in order. A name that is not one key
// Qt knows (a typo, a chord such as "Ctrl+P, X" read as two) is left out and
// reported once on standard output; empty names are skipped quietly.
std::vector<QKeySequence> ParseKeyNames(const std::string& names);
