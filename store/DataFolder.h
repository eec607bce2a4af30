#pragma once
// Where the program keeps its data (the media root "patientdata", the
// settings file and the send queue), chosen once at start, and the leftovers
// of writers killed midway, removed at start. A program folder that holds its
// own "patientdata" is portable and keeps its data; any other program (one
// built by `make`, one installed) keeps it in the user's data folder,
// $XDG_DATA_HOME/ORVEX (~/.local/share/ORVEX), which no build command touches.
// No Qt here.

#include <string>

// The data folder for the program folder `appFolder`, given the environment's
// XDG_DATA_HOME and HOME (null when unset): `appFolder` itself when it holds
// a "patientdata" folder, else "<XDG_DATA_HOME>/ORVEX" when that is an
// absolute path, else "<HOME>/.local/share/ORVEX". Empty when none of these
// gives an absolute folder.
std::string ChooseDataFolder(const std::string& appFolder, const char* xdgDataHome,
                             const char* home);

// Makes the data folder (and missing parents, for the user alone) and its
// media root when they are missing. False, with errno set, when either is not
// a folder afterwards.
bool PrepareDataFolder(const std::string& folder);

// Whether `name` has the form of a temporary file of the safe writer or the
// plain-MP4 rewrite: "." + a file's name + "." + process id + "-" + counter.
bool IsStrayTemporaryName(const std::string& name);

// Removes files named as IsStrayTemporaryName says in the data folder, its
// send queue and every patient folder (real folders only; a link is never
// followed, and only regular files go). The files they were made for stay as
// they are. Call it while no other writer runs (the single-instance lock
// held). Returns how many were removed.
int RemoveStrayTemporaries(const std::string& dataFolder);
