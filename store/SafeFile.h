#pragma once
// Writing files the user cares about so that a crash or power cut never leaves
// half a file: the bytes go to a temporary file in the same folder, are synced,
// and only then take the final name.

#include <string>
#include <string_view>

// Writes `bytes` to `path`. With replaceExisting the new file is renamed over an
// old one; without it the file takes the name only if no file of that name
// exists (an existing file is never replaced, and false is returned). A new
// file's mode is 0666 less the umask. The temporary file is removed on every
// failure, and errno then says why (EEXIST for a name already taken).
//
// Replacing follows a symbolic link to the file it names, which is replaced in
// its own folder (the link stays a link) and keeps its permissions. A target
// that is not a regular file is refused (EINVAL), and so is one without write
// permission (EACCES): a read-only file stays as it is.
bool WriteFileAtomically(const std::string& path, std::string_view bytes, bool replaceExisting);

// Writes `bytes` to `path` and renames it over whatever entry has that name:
// a symbolic link there is replaced itself, its target never touched (a
// folder there fails with EISDIR). For files the program made and owns, such
// as a marked copy saved again. A new file's mode is 0666 less the umask; on
// failure nothing changed and errno says why.
bool ReplaceEntryAtomically(const std::string& path, std::string_view bytes);

// Creates a new file "<stem>.<pid>-<n>" for writing and returns its descriptor
// (-1 with errno set on failure); `path` receives its name. A name left over
// from an earlier crash is skipped. Its mode is 0666 less the user's umask, as
// for any file the program makes, so media are no more readable by others
// than the user allows.
int CreateTemporary(const std::string& stem, std::string& path);

// The folder part of `path`: "." for a bare name, "/" for a file in the root.
std::string ParentFolder(const std::string& path);

// Flushes a folder's entries to disk, so that a file just created or renamed
// in it keeps its name after a power cut. Failures are ignored.
void SyncFolder(const std::string& folder);
