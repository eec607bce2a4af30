#pragma once
// The media browser's choose command: the patient picker, then for
// "DATE SELECT" the date picker.

#include <string>

#include "store/BrowseChoice.h"

class QWidget;

// Runs the pickers modally over `owner` (the main window) with the current
// patient marked, and returns what the user chose.
BrowseChoice RunBrowsePickers(QWidget* owner, const std::string& currentPatient);
