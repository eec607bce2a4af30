#pragma once
// A real archive for the tests: Orthanc with its modality worklist plugin,
// started on free ports with a temporary storage folder and configuration,
// no authentication, its HTTP interface answering loopback only. What it
// stored is read back through that interface.

#include <filesystem>
#include <string>
#include <vector>

class LocalPacs {
  public:
    // Prepares the folder and ports; `start` also starts the server.
    explicit LocalPacs(bool start = true, const std::string& aeTitle = "ORTHANC");
    ~LocalPacs();
    LocalPacs(const LocalPacs&) = delete;
    LocalPacs& operator=(const LocalPacs&) = delete;

    // Starts the server (again) and returns once it answers; false when it did not.
    bool Start();
    void Stop();
    bool Running() const { return pid_ > 0; }
    // Stalls the server (SIGSTOP): connections are taken by the system and
    // never answered, as by an archive that hangs. Resume lets it go on.
    void Stall();
    void Resume();

    int DicomPort() const { return dicomPort_; }
    int HttpPort() const { return httpPort_; }
    const std::string& AeTitle() const { return aeTitle_; }
    // Where worklist entries (".wl" files) go.
    std::filesystem::path WorklistFolder() const { return folder_ / "worklist"; }

    // GET on the HTTP interface: the body, or empty with `ok` false.
    std::string Get(const std::string& path, bool* ok = nullptr) const;
    // The ids of the stored instances.
    std::vector<std::string> Instances() const;
    // One tag of an instance by its name ("PatientName"), from its simplified tags.
    std::string Tag(const std::string& instance, const std::string& name) const;
    // The stored DICOM file of an instance.
    std::string File(const std::string& instance) const;

  private:
    std::filesystem::path folder_;
    std::string aeTitle_;
    int dicomPort_ = 0;
    int httpPort_ = 0;
    int pid_ = -1;
};

// The value of `"name" : "value"` in a JSON text (strings only, escapes
// undone for \" and \\); empty when absent.
std::string JsonString(const std::string& json, const std::string& name);
