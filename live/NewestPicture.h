#pragma once
// Finding the newest stored picture of a patient for the dual-picture layouts.

#include <string>

// The path of the most recently written ".bmp", ".jpg" or ".png" file (any case)
// directly inside `folder`, or empty when the folder holds fewer than two such
// files or cannot be read.
std::string FindNewestPicture(const std::string& folder);
