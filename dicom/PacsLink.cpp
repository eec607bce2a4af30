/*
 * Manages one DICOM association with the configured archive. Open creates the network object once
 * and keeps it across associations, proposes presentation contexts, requests the association and
 * classifies the result as Done, Refused (the archive said no) or Unreachable (the transport
 * failed). OpenForStorage and OpenForWorklist are the two sets of proposals. Store sends one
 * C-STORE and Find one modality worklist C-FIND over the open association, so each needs a
 * successful Open first. A transport failure goes through Broken, which aborts and destroys the
 * association, while Close releases it in an orderly way.
 */
#include "dicom/PacsLink.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <dcmtk/dcmnet/assoc.h>
#include <dcmtk/dcmnet/dimse.h>
#include <dcmtk/dcmnet/diutil.h>

#include <cstring>

#include "dicom/DicomObject.h"

namespace {

constexpr long kMaxPduBytes = 116794;

// The archive's own words for a failed operation: the status, its meaning
// and the error comment it sent, if any.
std::string StatusText(unsigned short status, const char* meaning, DcmDataset* detail) {
    char code[16];
    // For example, status 0xA700 gives "status 0xA700 (meaning)", followed by the archive's
    // comment if it sent one.
    std::snprintf(code, sizeof code, "0x%04X", status);
    std::string text = std::string("status ") + code + " (" + meaning + ")";
    OFString comment;
    if (detail != nullptr && detail->findAndGetOFString(DCM_ErrorComment, comment).good() &&
        !comment.empty()) {
        text += ": " + std::string(comment.c_str());
    }
    return text;
}

// Statuses 0x0000 (success) and 0xB000 to 0xBFFF (stored with a warning).
bool IsStored(unsigned short status) {
    // The mask keeps the top hex digit; for example, 0xB007 & 0xF000 is 0xB000.
    return status == STATUS_Success || (status & 0xF000) == 0xB000;
}

}  // namespace

PacsAssociation::PacsAssociation(const PacsSettings& settings, int timeoutSeconds)
    : settings_(settings), timeoutSeconds_(timeoutSeconds) {}

PacsAssociation::~PacsAssociation() {
    // The association is closed before the network it runs on is dropped.
    Close();
    if (network_ != nullptr) {
        ASC_dropNetwork(&network_);
    }
}

PacsAssociation::Outcome PacsAssociation::OpenForStorage(std::string* error) {
    // Each class is offered a single transfer syntax, so an archive that wants another syntax
    // leaves that class unaccepted.
    return Open({{kVlEndoscopicImage, kJpegBaselineSyntax}, {kVideoEndoscopicImage, kH264Syntax}},
                error);
}

PacsAssociation::Outcome PacsAssociation::OpenForWorklist(std::string* error) {
    // The worklist is offered in both explicit and implicit little endian; Find looks the context
    // up by class alone, so either acceptance works.
    return Open(
        {{UID_FINDModalityWorklistInformationModel, UID_LittleEndianExplicitTransferSyntax},
         {UID_FINDModalityWorklistInformationModel, UID_LittleEndianImplicitTransferSyntax}},
        error);
}

PacsAssociation::Outcome PacsAssociation::Broken(const std::string& what, const std::string& reason,
                                                 std::string* error) {
    *error = what + ": " + reason;
    if (association_ != nullptr) {
        ASC_abortAssociation(association_);
        // Destroying nulls association_, so Store and Find then report "not connected".
        ASC_destroyAssociation(&association_);
    }
    return Outcome::Unreachable;
}

PacsAssociation::Outcome PacsAssociation::Open(const std::vector<Context>& contexts,
                                               std::string* error) {
    // Opening always replaces any association already open.
    Close();
    // The TCP connection's own wait; the setting is shared by every association.
    dcmConnectionTimeout.set(timeoutSeconds_);
    OFCondition result = EC_Normal;
    if (network_ == nullptr &&
        (result = ASC_initializeNetwork(NET_REQUESTOR, 0, timeoutSeconds_, &network_)).bad()) {
        *error = std::string("network set-up failed: ") + result.text();
        return Outcome::Unreachable;
    }
    T_ASC_Parameters* params = nullptr;
    ASC_createAssociationParameters(&params, kMaxPduBytes);
    ASC_setAPTitles(params, settings_.callingAet.c_str(), settings_.calledAet.c_str(), nullptr);
    const std::string peer = settings_.host + ":" + std::to_string(settings_.port);
    ASC_setPresentationAddresses(params, "localhost", peer.c_str());
    // Presentation context IDs must be odd, so they run 1, 3, 5.
    T_ASC_PresentationContextID id = 1;
    for (const Context& context : contexts) {
        const char* syntaxes[] = {context.syntax};
        ASC_addPresentationContext(params, id, context.sopClass, syntaxes, 1);
        id += 2;
    }
    result = ASC_requestAssociation(network_, params, &association_, nullptr, nullptr, DUL_BLOCK,
                                    timeoutSeconds_);
    if (result == DUL_ASSOCIATIONREJECTED) {
        T_ASC_RejectParameters rejection;
        ASC_getRejectParameters(params, &rejection);
        OFString text;
        ASC_printRejectParameters(text, &rejection);
        *error = std::string("the archive rejected the association: ") + text.c_str();
        // The association owns its parameters, so destroying it frees both.
        ASC_destroyAssociation(&association_);
        return Outcome::Refused;
    }
    if (result.bad()) {
        if (association_ == nullptr) {
            // With no association created, the parameters would otherwise leak.
            ASC_destroyAssociationParameters(&params);
        }
        return Broken("the archive cannot be reached", result.text(), error);
    }
    if (ASC_countAcceptedPresentationContexts(params) == 0) {
        *error = "the archive accepts none of our pictures, recordings or queries";
        // The association came up but is useless, so it is released rather than aborted.
        Close();
        return Outcome::Refused;
    }
    return Outcome::Done;
}

PacsAssociation::Outcome PacsAssociation::Store(DcmDataset& object, std::string* error) {
    if (association_ == nullptr) {
        *error = "not connected";
        return Outcome::Unreachable;
    }
    OFString sopClass;
    OFString sopInstance;
    object.findAndGetOFString(DCM_SOPClassUID, sopClass);
    object.findAndGetOFString(DCM_SOPInstanceUID, sopInstance);
    // Anything that is not a video object is sent as a JPEG picture.
    const char* syntax = sopClass == kVideoEndoscopicImage ? kH264Syntax : kJpegBaselineSyntax;
    const T_ASC_PresentationContextID context =
        ASC_findAcceptedPresentationContextID(association_, sopClass.c_str(), syntax);
    if (context == 0) {
        *error = sopClass == kVideoEndoscopicImage ? "the archive does not accept recordings"
                                                   : "the archive does not accept pictures";
        return Outcome::Refused;
    }
    T_DIMSE_C_StoreRQ request{};
    // Message IDs rise with each request over the object's lifetime.
    request.MessageID = ++messageId_;
    OFStandard::strlcpy(request.AffectedSOPClassUID, sopClass.c_str(),
                        sizeof request.AffectedSOPClassUID);
    OFStandard::strlcpy(request.AffectedSOPInstanceUID, sopInstance.c_str(),
                        sizeof request.AffectedSOPInstanceUID);
    request.DataSetType = DIMSE_DATASET_PRESENT;
    request.Priority = DIMSE_PRIORITY_LOW;
    T_DIMSE_C_StoreRSP response{};
    DcmDataset* detail = nullptr;
    const OFCondition result =
        DIMSE_storeUser(association_, context, &request, nullptr, &object, nullptr, nullptr,
                        DIMSE_NONBLOCKING, timeoutSeconds_, &response, &detail);
    // The status detail is freed on every return path.
    std::unique_ptr<DcmDataset> detailOwner(detail);
    if (result.bad()) {
        return Broken("sending broke off", result.text(), error);
    }
    // Success and warning statuses both count as stored.
    if (!IsStored(response.DimseStatus)) {
        *error =
            "the archive refused it: " +
            StatusText(response.DimseStatus, DU_cstoreStatusString(response.DimseStatus), detail);
        return Outcome::Refused;
    }
    return Outcome::Done;
}

namespace {

void CollectAnswer(void* data, T_DIMSE_C_FindRQ*, int, T_DIMSE_C_FindRSP*, DcmDataset* identifier) {
    // Each pending answer is copied into the caller's vector; responses without an identifier are
    // skipped.
    auto* answers = static_cast<std::vector<std::unique_ptr<DcmDataset>>*>(data);
    if (identifier != nullptr) {
        answers->push_back(std::make_unique<DcmDataset>(*identifier));
    }
}

}  // namespace

PacsAssociation::Outcome PacsAssociation::Find(DcmDataset& query,
                                               std::vector<std::unique_ptr<DcmDataset>>* answers,
                                               std::string* error) {
    if (association_ == nullptr) {
        *error = "not connected";
        return Outcome::Unreachable;
    }
    const T_ASC_PresentationContextID context = ASC_findAcceptedPresentationContextID(
        association_, UID_FINDModalityWorklistInformationModel);
    if (context == 0) {
        *error = "the archive offers no modality worklist";
        return Outcome::Refused;
    }
    T_DIMSE_C_FindRQ request{};
    request.MessageID = ++messageId_;
    OFStandard::strlcpy(request.AffectedSOPClassUID, UID_FINDModalityWorklistInformationModel,
                        sizeof request.AffectedSOPClassUID);
    request.DataSetType = DIMSE_DATASET_PRESENT;
    request.Priority = DIMSE_PRIORITY_MEDIUM;
    T_DIMSE_C_FindRSP response{};
    DcmDataset* detail = nullptr;
    int count = 0;
    const OFCondition result =
        DIMSE_findUser(association_, context, &request, &query, count, CollectAnswer, answers,
                       DIMSE_NONBLOCKING, timeoutSeconds_, &response, &detail);
    std::unique_ptr<DcmDataset> detailOwner(detail);
    if (result.bad()) {
        return Broken("the worklist query broke off", result.text(), error);
    }
    // Only a final success counts; answers collected before a failure stay in the vector.
    if (response.DimseStatus != STATUS_Success) {
        *error =
            "the worklist query failed: " +
            StatusText(response.DimseStatus, DU_cfindStatusString(response.DimseStatus), detail);
        return Outcome::Refused;
    }
    return Outcome::Done;
}

void PacsAssociation::Close() {
    if (association_ == nullptr) {
        return;
    }
    // An orderly release is tried first; if it fails, the association is aborted.
    if (ASC_releaseAssociation(association_).bad()) {
        ASC_abortAssociation(association_);
    }
    // Destroying the association nulls association_, which marks it as closed.
    ASC_destroyAssociation(&association_);
}
