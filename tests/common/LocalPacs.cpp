/*
 * Runs Orthanc as a child process for the tests and reads its contents back over HTTP. The
 * constructor makes a temporary folder, picks two different free loopback ports, writes
 * orthanc.json there (storage, index and worklist database all inside that folder) and can start
 * the server. Start launches Orthanc with that file and polls GET /system until it answers. Stop,
 * Stall and Resume signal the child through pid_. Get is a minimal HTTP/1.0 client over a loopback
 * socket, which Instances, Tag and File build on; JsonString picks one string out of the replies.
 * The destructor stops the server before it deletes the folder.
 */
#include "tests/common/LocalPacs.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>

#include "tests/common/NetworkCamera.h"
#include "tests/common/ToolRunner.h"
#include "tests/common/WaitFor.h"

namespace {

constexpr char kWorklistPlugin[] = "/usr/share/orthanc/plugins/libModalityWorklists.so";

}  // namespace

// When mkdtemp fails the object stays empty: folder_ unset, both ports 0 and pid_ -1, so Running()
// is false.
LocalPacs::LocalPacs(bool start, const std::string& aeTitle) : aeTitle_(aeTitle) {
    // mkdtemp rewrites the trailing XXXXXX in place, hence the writable string and pattern.data().
    std::string pattern = (std::filesystem::temp_directory_path() / "orvex-pacs-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        return;
    }
    folder_ = pattern;
    // The worklist folder exists before the configuration points the worklist plugin at it.
    std::filesystem::create_directory(WorklistFolder());
    httpPort_ = FreeLocalPort();
    dicomPort_ = FreeLocalPort();
    // FreeLocalPort releases its port before returning, so two calls can give the same number; it
    // is asked again until the DICOM port differs from the HTTP port.
    while (dicomPort_ == httpPort_) {
        dicomPort_ = FreeLocalPort();
    }
    // The folder paths and the AE title are written into the JSON unescaped, so they must not
    // contain a quote or a backslash.
    std::ofstream(folder_ / "orthanc.json")
        << "{\n"
        << "  \"Name\": \"orvex-test\",\n"
        << "  \"StorageDirectory\": \"" << (folder_ / "storage").string() << "\",\n"
        << "  \"IndexDirectory\": \"" << (folder_ / "storage").string() << "\",\n"
        << "  \"HttpPort\": " << httpPort_ << ",\n"
        << "  \"DicomPort\": " << dicomPort_ << ",\n"
        << "  \"DicomAet\": \"" << aeTitle_ << "\",\n"
        << "  \"DicomCheckCalledAet\": true,\n"
        << "  \"RemoteAccessAllowed\": false,\n"
        << "  \"AuthenticationEnabled\": false,\n"
        << "  \"DicomAlwaysAllowStore\": true,\n"
        << "  \"DicomAlwaysAllowFind\": true,\n"
        << "  \"DicomAlwaysAllowFindWorklist\": true,\n"
        << "  \"HttpCompressionEnabled\": false,\n"
        << "  \"Plugins\": [\"" << kWorklistPlugin << "\"],\n"
        << "  \"Worklists\": {\"Enable\": true, \"Database\": \"" << WorklistFolder().string()
        << "\"}\n"
        << "}\n";
    if (start) {
        Start();
    }
}

LocalPacs::~LocalPacs() {
    Stop();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

bool LocalPacs::Start() {
    // Stopping first means a second Start replaces the running server instead of leaving the old
    // one running.
    Stop();
    const std::string log = (folder_ / "orthanc.log").string();
    pid_ = StartProgram({"Orthanc", "--logfile=" + log, (folder_ / "orthanc.json").string()});
    const bool answering = pid_ > 0 && WaitFor(
                                           [&] {
                                               bool ok = false;
                                               Get("/system", &ok);
                                               // The wait ends as soon as /system answers or the
                                               // child has exited (waitpid non-zero), so an Orthanc
                                               // that dies at once does not hold the test for the
                                               // whole 30 s.
                                               return ok || waitpid(pid_, nullptr, WNOHANG) != 0;
                                           },
                                           std::chrono::seconds(30));
    // answering is also true when the child exited, so only this final successful GET counts as
    // started.
    bool ok = false;
    Get("/system", &ok);
    if (!answering || !ok) {
        Stop();
        return false;
    }
    return true;
}

void LocalPacs::Stop() {
    if (pid_ <= 0) {
        return;
    }
    kill(pid_, SIGTERM);
    kill(pid_, SIGCONT);  // a stalled server takes the signal only once it goes on
    int status = 0;
    // Up to 10 s is allowed for a clean exit, then SIGKILL and a blocking waitpid, so the child is
    // reaped in either case.
    if (!WaitFor([&] { return waitpid(pid_, &status, WNOHANG) != 0; }, std::chrono::seconds(10))) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
    }
    pid_ = -1;
}

void LocalPacs::Stall() {
    if (pid_ > 0) {
        kill(pid_, SIGSTOP);
    }
}

void LocalPacs::Resume() {
    if (pid_ > 0) {
        kill(pid_, SIGCONT);
    }
}

// ok is cleared first, so every early return reports failure. The request is HTTP/1.0, so the
// server closes the connection after its reply, and the recv loop reads until that close. For
// "HTTP/1.1 200 OK\r\n...\r\n\r\nbody", bytes 0–6 are "HTTP/1.", bytes 8–12 are " 200 ", and the
// result is "body". Any other status, no reply, or a reply with no blank line gives an empty
// string.
std::string LocalPacs::Get(const std::string& path, bool* ok) const {
    if (ok != nullptr) {
        *ok = false;
    }
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return {};
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(httpPort_));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string reply;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        const std::string request = "GET " + path + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
        // MSG_NOSIGNAL makes a send to a closed connection return an error instead of raising
        // SIGPIPE in the test process.
        if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) ==
            static_cast<ssize_t>(request.size())) {
            char buffer[65536];
            ssize_t got = 0;
            while ((got = recv(fd, buffer, sizeof buffer, 0)) > 0) {
                reply.append(buffer, static_cast<std::size_t>(got));
            }
        }
    }
    close(fd);
    const std::size_t headerEnd = reply.find("\r\n\r\n");
    if (headerEnd == std::string::npos || reply.compare(0, 7, "HTTP/1.") != 0 ||
        reply.compare(8, 5, " 200 ") != 0) {
        return {};
    }
    if (ok != nullptr) {
        *ok = true;
    }
    return reply.substr(headerEnd + 4);
}

// Each double-quoted string in the reply is taken in order, so ["a","b"] gives a and b. A failed
// or empty reply gives no ids.
std::vector<std::string> LocalPacs::Instances() const {
    const std::string json = Get("/instances");
    std::vector<std::string> ids;
    std::size_t at = 0;
    while ((at = json.find('"', at)) != std::string::npos) {
        const std::size_t end = json.find('"', at + 1);
        if (end == std::string::npos) {
            break;
        }
        ids.push_back(json.substr(at + 1, end - at - 1));
        at = end + 1;
    }
    return ids;
}

std::string LocalPacs::Tag(const std::string& instance, const std::string& name) const {
    return JsonString(Get("/instances/" + instance + "/simplified-tags"), name);
}

std::string LocalPacs::File(const std::string& instance) const {
    return Get("/instances/" + instance + "/file");
}

// The first occurrence of the quoted name anywhere in the text is used, even inside a nested
// object. The spaces and colon after it are skipped, so `"PatientName" : "DOE^J"` gives DOE^J. A
// backslash keeps the next character as it is, so \" gives a quote and \n gives the letter n. An
// unterminated string returns what was read.
std::string JsonString(const std::string& json, const std::string& name) {
    const std::string key = "\"" + name + "\"";
    std::size_t at = json.find(key);
    if (at == std::string::npos) {
        return {};
    }
    at = json.find_first_not_of(" \t\r\n:", at + key.size());
    if (at == std::string::npos || json[at] != '"') {
        return {};  // absent, null or not a string
    }
    std::string value;
    for (++at; at < json.size() && json[at] != '"'; ++at) {
        if (json[at] == '\\' && at + 1 < json.size()) {
            ++at;
        }
        value += json[at];
    }
    return value;
}
