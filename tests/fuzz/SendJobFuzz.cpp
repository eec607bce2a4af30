// The send queue's job files as a crash, a full disk or a hand may have left
// them, read through the queue itself: a job it hands to the sender names a
// file and carries the instance, study and series UIDs it was queued with.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "dicom/SendQueue.h"
#include "dicom/Uid.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/fuzz/FuzzTempFolder.h"

namespace {

const std::string& QueueFolder() {
    static const FuzzTempFolder folder("queue");
    return folder.Path();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Reading may move a job to another name: each input starts on an empty queue.
    for (const auto& entry : std::filesystem::directory_iterator(QueueFolder())) {
        std::filesystem::remove(entry.path());
    }
    std::ofstream(QueueFolder() + "/input.job", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    SendQueue queue(QueueFolder());
    for (const SendJob& job : queue.Waiting()) {
        FUZZ_CHECK(!job.file.empty());
        FUZZ_CHECK(job.state == SendState::Waiting);
        FUZZ_CHECK(IsValidDicomUid(job.sopInstanceUid));
        FUZZ_CHECK(IsValidDicomUid(job.studyUid));
        FUZZ_CHECK(IsValidDicomUid(job.seriesUid));
    }
    return 0;
}
