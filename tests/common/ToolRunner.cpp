/*
 * Spawns external tools for the tests with posix_spawnp, which searches PATH and passes on this
 * environment, with standard input taken from /dev/null. RunTool captures standard output through
 * a pipe and waits for the exit. StartProgram leaves the child running and returns its pid for the
 * caller to end and reap. ProbeVideo, ExportedSymbols and DecodePictureAt parse what RunTool
 * captured from ffprobe, nm and ffmpeg.
 */
#include "tests/common/ToolRunner.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>

extern char** environ;

namespace {

// The pointers point into the given strings, so argv must outlive the result. The list ends with
// the null that exec requires.
std::vector<char*> ArgvOf(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const std::string& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    return args;
}

// The tool reads nothing: ffmpeg would otherwise take the test's standard
// input for its keyboard commands.
void NoInput(posix_spawn_file_actions_t* actions) {
    posix_spawn_file_actions_addopen(actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
}

}  // namespace

ToolResult RunTool(const std::vector<std::string>& argv) {
    ToolResult result;
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    NoInput(&actions);
    // Only standard output goes to the pipe; standard error stays the test's own.
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    pid_t pid = -1;
    auto args = ArgvOf(argv);
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes its write end before reading; otherwise read would never see end of file,
    // because the parent would still hold a writer.
    close(pipeFds[1]);
    if (rc == 0) {
        char buffer[4096];
        ssize_t n;
        // Reads until the child closes its output. exitCode becomes -1 when the child was ended by
        // a signal. When the spawn fails, result stays as ToolResult starts it.
        while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0) {
            result.output.append(buffer, static_cast<size_t>(n));
        }
        int status = 0;
        waitpid(pid, &status, 0);
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    close(pipeFds[0]);
    return result;
}

int StartProgram(const std::vector<std::string>& argv) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    NoInput(&actions);
    pid_t pid = -1;
    auto args = ArgvOf(argv);
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

// ffprobe prints one key=value line per field, so "codec_name=h264" becomes fields["codec_name"] =
// "h264". -count_frames decodes the stream to fill nb_read_frames. When ffprobe fails, the map is
// empty.
std::map<std::string, std::string> ProbeVideo(const std::string& path) {
    const ToolResult probe = RunTool(
        {"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
         "stream=codec_name,width,height,time_base,nb_read_frames:format=format_name,duration",
         "-of", "default=noprint_wrappers=1", path});
    std::map<std::string, std::string> fields;
    if (probe.exitCode != 0) {
        return fields;
    }
    std::istringstream lines(probe.output);
    std::string line;
    while (std::getline(lines, line)) {
        const auto eq = line.find('=');
        if (eq != std::string::npos) {
            fields[line.substr(0, eq)] = line.substr(eq + 1);
        }
    }
    return fields;
}

std::set<std::string> ExportedSymbols(const std::string& library) {
    const ToolResult nm = RunTool({"nm", "-D", "--defined-only", library});
    std::set<std::string> exported;
    if (nm.exitCode != 0) {
        return exported;
    }
    std::istringstream lines(nm.output);
    std::string address, type, name;
    // Each nm line is read as three words, so "0000000000001130 T foo" gives "foo T";
    // --defined-only means every line has an address.
    while (lines >> address >> type >> name) {
        exported.insert(name + " " + type);
    }
    return exported;
}

// One frame at `seconds` is written to standard output as raw bgra, width × height × 4 bytes. On
// failure the result is empty.
std::string DecodePictureAt(const std::string& path, double seconds) {
    const ToolResult result =
        RunTool({"ffmpeg", "-v", "error", "-ss", std::to_string(seconds), "-i", path, "-frames:v",
                 "1", "-f", "rawvideo", "-pix_fmt", "bgra", "-"});
    return result.exitCode == 0 ? result.output : std::string();
}
