#pragma once
// What the clinic's archive has of each listed file, as the browser marks it,
// and the link through which the main window answers and queues files again.
// The browser knows nothing of DICOM: without a link it marks nothing.

#include <functional>
#include <string>

// NoPatient: a file of the default patient, which is never sent.
enum class SendMark { None, Waiting, Sent, Failed, NoPatient };

struct SendStatus {
    SendMark mark = SendMark::None;
    std::string error;  // the archive's or our words, for a failed file
};

struct ArchiveLink {
    std::function<SendStatus(const std::string& path)> status;
    // Queues the file again; its mark follows when the worker has it. Empty
    // when queued, else why not in plain words.
    std::function<std::string(const std::string& path)> sendAgain;
    // A listed file was written again (a picture drawn on): queued as new
    // files are, when sending them by itself is on.
    std::function<void(const std::string& path)> saved;

    explicit operator bool() const { return status && sendAgain && saved; }
};

// The mark's word on the thumbnail ("sent"), empty for None.
const char* SendMarkText(SendMark mark);
