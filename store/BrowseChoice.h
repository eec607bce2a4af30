#pragma once
// What the media browser's choose command asks for: one patient's media, or
// every patient's media within a span of date keys (year x 10000 + month x 100
// + day, lower bound included, upper bound excluded). The patient and date
// pickers produce it; the browser lists by it. The main window hands the
// browser a function that runs the pickers, so neither includes the other.

#include <functional>
#include <string>

struct BrowseChoice {
    enum class Kind { Cancelled, Patient, DateSpan };
    Kind kind = Kind::Cancelled;
    std::string patient;  // the patient folder's name, exact bytes (Kind::Patient)
    int lowerKey = 0;     // Kind::DateSpan
    int upperKey = 0;
};

// Runs the pickers modally and returns what the user chose.
using BrowseChooser = std::function<BrowseChoice()>;
