/*
 * Turns notice requests into badge state under one lock. Show picks the kind and text, Tick counts
 * video-thread ticks to end a notice or blink the recording mark, and View hands the painter a
 * copy. Alerts and saved names run apart from the badge, each with its own deadline, so Show never
 * touches them.
 */
#include "live/NoticeBoard.h"

#include <cstdio>

// Brightness 256 reads "1.00" and zoom step 1 reads "X 1.12"; only the mode kind uses `value`.
std::string NoticeText(int kind, int value, const LiveValues& values) {
    char text[64];
    switch (kind) {
        case kNoticeWhiteBalance:
            return "AWB";
        case kNoticeColourMode: {
            const int mode = values.colourMode.load();
            return mode == 0 ? "Normal" : mode == 1 ? "NBI" : "B&W";
        }
        case kNoticeEdge:
            switch (values.edgeLevel.load()) {
                case 1:
                    return "Low";
                case 2:
                    return "Middle";
                case 3:
                    return "High";
                default:
                    return "Normal";
            }
        case kNoticeBrightness:
            std::snprintf(text, sizeof text, "%.2f",
                          static_cast<double>(values.brightness.load()) / kUnityGain);
            return text;
        case kNoticeZoom:
            std::snprintf(text, sizeof text, "X %.2f",
                          static_cast<double>(ZoomFactor(values.zoomStep.load())));
            return text;
        case kNoticeMode:
            std::snprintf(text, sizeof text, "Mode %d", value);
            return text;
        case kNoticeChildMode:
            return "Child Mode";
        case kNoticeAdultMode:
            return "Adult Mode";
        default:
            return {};
    }
}

void NoticeBoard::Show(int kind, int value, int duration, const LiveValues& values) {
    const bool recording = values.recording.load() != 0;
    // While recording, any other kind is dropped whole, leaving the blinking mark and its timing
    // untouched.
    if (kind != kNoticeRecording && recording) {
        return;
    }
    std::string text = NoticeText(kind, value, values);
    std::lock_guard guard(lock_);
    kind_ = kind;
    blinkMode_ = false;
    // A recording notice starts the blink only while a recording runs; sent after the recording
    // stopped, it clears the mark.
    if (kind == kNoticeRecording) {
        if (recording) {
            value_ = value;
            blinkMode_ = true;
            blinkPhase_ = true;
        } else {
            visible_ = false;
            kind_ = 0;
        }
    } else if (text.empty()) {
        kind_ = 0;
    }
    text_ = std::move(text);
    tickCount_ = 0;
    duration_ = duration;
    if (!visible_ && kind_ != 0) {
        visible_ = true;
    }
}

bool NoticeBoard::Tick() {
    std::lock_guard guard(lock_);
    bool textGone = false;
    const auto now = std::chrono::steady_clock::now();
    // Each pair copies the deadline but points at the real text, so clearing through the pointer
    // empties the member.
    for (auto [text, until] : {std::pair{&alert_, alertUntil_}, std::pair{&saved_, savedUntil_}}) {
        if (!text->empty() && now >= until) {
            text->clear();
            textGone = true;
        }
    }
    ++tickCount_;
    // With duration 5 the badge holds for five ticks, about a second, before it ends or blinks.
    if (tickCount_ < duration_) {
        return textGone;
    }
    if (!blinkMode_) {
        kind_ = 0;
        visible_ = false;
        return textGone;
    }
    // Blinking restarts the count, so the mark flips every `duration` ticks for as long as the
    // recording notice stays.
    visible_ = !visible_;
    blinkPhase_ = !blinkPhase_;
    tickCount_ = 0;
    return true;
}

void NoticeBoard::Close() {
    std::lock_guard guard(lock_);
    if (!blinkMode_) {
        kind_ = 0;
        visible_ = false;
    }
    alert_.clear();
    saved_.clear();
}

void NoticeBoard::ShowAlert(std::string text, std::chrono::milliseconds duration) {
    std::lock_guard guard(lock_);
    alert_ = std::move(text);
    alertUntil_ = std::chrono::steady_clock::now() + duration;
}

void NoticeBoard::ShowSaved(std::string text, std::chrono::milliseconds duration) {
    std::lock_guard guard(lock_);
    saved_ = std::move(text);
    savedUntil_ = std::chrono::steady_clock::now() + duration;
}

NoticeView NoticeBoard::View() const {
    std::lock_guard guard(lock_);
    // Alerts and saved names end by the clock, not by ticks: they go even when
    // no video thread ticks.
    const auto now = std::chrono::steady_clock::now();
    // Visible also needs a kind, so a notice that has ended never shows, even while visible_ is
    // still set.
    return {visible_ && kind_ != 0, kind_ == kNoticeRecording, text_,
            now < alertUntil_ ? alert_ : std::string(), now < savedUntil_ ? saved_ : std::string()};
}

int NoticeBoard::Kind() const {
    std::lock_guard guard(lock_);
    return kind_;
}
