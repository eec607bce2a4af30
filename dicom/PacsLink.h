#pragma once
// One conversation with the clinic's archive over DICOM (DCMTK's association
// code, no TLS): storing objects in one association, and asking the modality
// worklist who is scheduled. Every wait is bounded by `timeoutSeconds`.

#include <memory>
#include <string>
#include <vector>

#include "dicom/PacsSettings.h"

class DcmDataset;
struct T_ASC_Network;
struct T_ASC_Association;

class PacsAssociation {
  public:
    enum class Outcome {
        Done,         // stored, or worklist answered
        Unreachable,  // no connection, or it broke off: worth trying again later
        Refused,      // the archive said no (association rejected, failure status)
    };

    explicit PacsAssociation(const PacsSettings& settings, int timeoutSeconds = 10);
    ~PacsAssociation();
    PacsAssociation(const PacsAssociation&) = delete;
    PacsAssociation& operator=(const PacsAssociation&) = delete;

    // Opens an association proposing picture and recording storage.
    Outcome OpenForStorage(std::string* error);
    // Opens an association proposing the modality worklist query.
    Outcome OpenForWorklist(std::string* error);

    // Sends one object built by MakeDicomObject with C-STORE and waits for the
    // archive's answer. Done only for a success or warning status.
    Outcome Store(DcmDataset& object, std::string* error);

    // Runs a C-FIND with `query`; each answer's identifier is handed back.
    Outcome Find(DcmDataset& query, std::vector<std::unique_ptr<DcmDataset>>* answers,
                 std::string* error);

    // Releases the association (or aborts it when release fails).
    void Close();

  private:
    struct Context {
        const char* sopClass;
        const char* syntax;
    };
    Outcome Open(const std::vector<Context>& contexts, std::string* error);
    Outcome Broken(const std::string& what, const std::string& reason, std::string* error);

    const PacsSettings settings_;
    const int timeoutSeconds_;
    T_ASC_Network* network_ = nullptr;
    T_ASC_Association* association_ = nullptr;
    unsigned short messageId_ = 0;
};
