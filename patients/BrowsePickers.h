#pragma once
// The media browser's choose command: the patient picker, then for
// "DATE SELECT" the date picker.

#include <QWidget>
#include <string>

#include "store/BrowseChoice.h"

// Runs the pickers modally over `owner` (the main window) with the current
// patient marked, and returns what the user chose.
BrowseChoice RunBrowsePickers(QWidget* owner, const std::string& currentPatient);
