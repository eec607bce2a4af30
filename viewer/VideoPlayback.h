#pragma once
// The seam between the viewer and video playback. The viewer shows a
// recording's first picture with the play badge by itself; a playback decodes
// the clip and hands each picture to the viewer through its PlaybackHost.
// The viewer paints from what the playback reports: the progress bar while
// the clip length is known, the badge while stopped, the caption unless
// playing. Until a decoder is plugged in the viewer uses NullPlayback: the
// first picture and its badge stay, and presses do nothing.

#include <cstdint>
#include <string>

// What the viewer offers a playback.
class PlaybackHost {
  public:
    // Copies a width x height picture (32-bit B, G, R, A, rows top to bottom,
    // stride 4 x width) into the viewer's picture under the viewer's lock,
    // reusing the picture when the size is unchanged. Any thread. False when
    // nothing was copied.
    virtual bool SetFrame(const std::uint8_t* bgra, int width, int height, bool repaint) = 0;
    // Shows the clip's first picture again (the end of a clip). Interface thread.
    virtual void ShowFirstPicture() = 0;
    // Asks for a repaint (the progress changed). Any thread.
    virtual void RequestRepaint() = 0;

  protected:
    ~PlaybackHost() = default;
};

class VideoPlayback {
  public:
    enum class State { Stopped, Playing, Paused };
    struct Progress {
        int secondsPlayed = 0;
        int clipLength = 0;  // seconds; 0 when unknown: no progress bar is shown
    };

    virtual ~VideoPlayback() = default;

    // A recording was opened in the viewer, its width x height first picture
    // shown: get ready to play it (clip length, seconds played 0). Nothing
    // plays yet. Interface thread; `host` outlives the playback.
    virtual void Open(const std::string& path, int width, int height, PlaybackHost& host) = 0;
    // Stops playing and closes the decoder. Once it returns no picture is
    // handed over and none can start to be: the viewer releases its picture
    // right after. Interface thread.
    virtual void Stop() = 0;
    virtual State GetState() const = 0;
    // A press on the viewer while the recording is shown; `onBadge` when the
    // press lies on the play badge's rectangle (drawn or not). Interface thread.
    virtual void Press(bool onBadge) = 0;
    // Whether SeekTo can move the playing (the decoder seeks).
    virtual bool CanSeek() const = 0;
    // Plays on from `milliseconds` into the clip: a stopped clip starts
    // there, a paused one shows the picture there and stays paused. A point
    // past the end ends the clip as its end does. Interface thread.
    virtual void SeekTo(int milliseconds) = 0;
    virtual Progress GetProgress() const = 0;
};

// Plays nothing.
class NullPlayback final : public VideoPlayback {
  public:
    void Open(const std::string&, int, int, PlaybackHost&) override {}
    void Stop() override {}
    State GetState() const override { return State::Stopped; }
    void Press(bool) override {}
    bool CanSeek() const override { return false; }
    void SeekTo(int) override {}
    Progress GetProgress() const override { return {}; }
};
