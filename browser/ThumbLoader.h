#pragma once
// The browser's one worker thread. It lists a folder (or every patient's
// files within some days) and then makes the thumbnails the column asks for,
// in the order asked, the shown rows first. Every listing starts a new
// generation: the pending work of older ones is dropped and a thumbnail being
// made for one is interrupted, so the results of two listings never mix.
// Results wait in the loader until the interface thread takes them; the
// worker only tells that some wait, and the owner posts that on.

#include <QImage>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "browser/ThumbCache.h"
#include "store/MediaListing.h"

struct ThumbJob {
    ThumbKey key;
    MediaKind kind = MediaKind::None;
};

// What a listing found, and why it found nothing when its folder cannot be
// read (empty when it could).
struct Listing {
    std::vector<MediaFile> files;
    std::string problem;
};

struct ThumbResult {
    ThumbKey key;
    QImage thumb;  // null: the file cannot be read
};

class ThumbLoader {
  public:
    // How long Stop waits for a thumbnail being made.
    static constexpr int kStopWaitMs = 2000;

    using Lister = std::function<Listing()>;
    // Makes one thumbnail; returns early (any image) once `interrupt` is set.
    using Maker = std::function<QImage(const ThumbJob& job, const std::atomic<bool>& interrupt)>;
    // Called on the worker when a listing or thumbnails wait to be taken; not
    // again until something is taken.
    using Ready = std::function<void()>;

    // Starts the worker. Without a maker the stored files are read (MakeThumb).
    explicit ThumbLoader(Ready ready, Maker maker = {});
    ~ThumbLoader();  // Stop
    ThumbLoader(const ThumbLoader&) = delete;
    ThumbLoader& operator=(const ThumbLoader&) = delete;

    // Starts a new generation that runs `lister` on the worker and returns the
    // generation's number.
    int List(Lister lister);
    // Starts a new generation with nothing to do: older work is dropped.
    void Cancel() { List(nullptr); }
    // The thumbnails the generation wants next, first first; replaces what it
    // wanted before. The one being made and those waiting to be taken are not
    // made again. Ignored for an older generation.
    void Want(int generation, std::vector<ThumbJob> jobs);
    // The current generation's listing once it is done, and only once.
    std::optional<Listing> TakeListing();
    // The current generation's finished thumbnails, in the order made.
    std::vector<ThumbResult> TakeThumbs();
    // Whether nothing is pending or being made.
    bool Idle() const;
    // Ends the worker, waiting at most kStopWaitMs for a thumbnail being made.
    // Once it returns `ready` is not called again; a worker still busy ends on
    // its own with the state it shares.
    void Stop();

  private:
    struct State;
    static void Run(const std::shared_ptr<State>& state);
    static void Tell(State& state);

    std::shared_ptr<State> state_;
};
