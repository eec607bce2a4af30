#pragma once
// New DICOM unique identifiers: "2.25." followed by a random 128-bit number in
// decimal, the UUID form that needs no registered root.

#include <string>
#include <string_view>

std::string NewDicomUid();

// Whether `uid` is a usable UID: 1 to 64 characters of digits and dots, no
// empty component, no leading zero in a component of more than one digit.
bool IsValidDicomUid(std::string_view uid);
