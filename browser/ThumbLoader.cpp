/*
 * The owner's calls and the worker loop in Run share one State under one mutex, signalled through
 * `changed`. Run waits for a stop, a lister or a job, runs it with the lock released, and keeps
 * the result only if the generation it captured is still current and no stop is pending. List
 * bumps the generation and sets `interrupt`, Tell calls `ready` at most once between takes, and
 * Stop waits a bounded time before joining or detaching the worker.
 */
#include "browser/ThumbLoader.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "browser/ThumbMaker.h"

// What the worker shares with its owner. The worker holds its own reference,
// so a worker that outlives Stop's bounded wait still has it.
struct ThumbLoader::State {
    Ready ready;
    Maker maker;
    // Moved out by Stop, after which it is not joinable, so a later Stop returns at once.
    std::thread worker;
    std::mutex lock;  // guards everything below but `interrupt`; `ready` runs under it
    std::condition_variable changed;
    // Bumped by each List, so the first generation is 1.
    int generation = 0;
    Lister lister;                   // the listing still to run
    std::optional<Listing> listing;  // waiting for TakeListing
    std::deque<ThumbJob> jobs;
    std::vector<ThumbResult> made;  // waiting for TakeThumbs
    bool told = false;              // `ready` ran since the last take
    ThumbJob current;               // the thumbnail being made, while `working`
    bool working = false;
    bool stopping = false;
    bool ended = false;
    std::atomic<bool> interrupt{false};  // ends the thumbnail being made
};

ThumbLoader::ThumbLoader(Ready ready, Maker maker) : state_(std::make_shared<State>()) {
    state_->ready = std::move(ready);
    state_->maker =
        maker ? std::move(maker) : [](const ThumbJob& job, const std::atomic<bool>& interrupt) {
            return MakeThumb(job.key.path, job.kind, interrupt);
        };
    try {
        state_->worker = std::thread(Run, state_);
    } catch (const std::system_error&) {
        // Without a worker nothing is listed; the column stays empty.
        std::printf("%s:%d no worker thread\n", "ThumbLoader::ThumbLoader", __LINE__);
        // The thread is not joinable, so Stop returns at once; listers and jobs are stored but
        // never run.
        state_->ended = true;
    }
}

ThumbLoader::~ThumbLoader() {
    Stop();
}

int ThumbLoader::List(Lister lister) {
    std::lock_guard guard(state_->lock);
    state_->lister = std::move(lister);
    state_->listing.reset();
    state_->jobs.clear();
    state_->made.clear();
    // Makes a thumbnail of the old generation return early; Run clears it before its next task.
    state_->interrupt = true;
    state_->changed.notify_all();
    return ++state_->generation;
}

void ThumbLoader::Want(int generation, std::vector<ThumbJob> jobs) {
    std::lock_guard guard(state_->lock);
    State& s = *state_;
    if (generation != s.generation) {
        return;
    }
    s.jobs.clear();
    for (ThumbJob& job : jobs) {
        // The one being made and those made but not yet taken are left out, so none is made twice.
        const bool making = s.working && s.current.key == job.key;
        const bool waiting = std::any_of(s.made.begin(), s.made.end(),
                                         [&](const ThumbResult& r) { return r.key == job.key; });
        if (!making && !waiting) {
            s.jobs.push_back(std::move(job));
        }
    }
    s.changed.notify_all();
}

std::optional<Listing> ThumbLoader::TakeListing() {
    std::lock_guard guard(state_->lock);
    state_->told = false;
    return std::exchange(state_->listing, std::nullopt);
}

std::vector<ThumbResult> ThumbLoader::TakeThumbs() {
    std::lock_guard guard(state_->lock);
    state_->told = false;
    return std::exchange(state_->made, {});
}

bool ThumbLoader::Idle() const {
    std::lock_guard guard(state_->lock);
    // A finished listing still waiting to be taken counts as idle.
    return !state_->lister && state_->jobs.empty() && !state_->working;
}

void ThumbLoader::Stop() {
    State& s = *state_;
    std::unique_lock guard(s.lock);
    if (!s.worker.joinable()) {
        return;
    }
    s.stopping = true;
    s.interrupt = true;
    s.changed.notify_all();
    const bool ended =
        s.changed.wait_for(guard, std::chrono::milliseconds(kStopWaitMs), [&] { return s.ended; });
    std::thread worker = std::move(s.worker);
    guard.unlock();
    if (ended) {
        worker.join();
    } else {
        std::printf("%s:%d worker still busy\n", "ThumbLoader::Stop", __LINE__);
        // The detached thread holds its own copy of the shared pointer, so the state outlives this
        // loader.
        worker.detach();
    }
}

void ThumbLoader::Tell(State& s) {
    // `ready` runs with the lock held, so calling a locking method of the loader from it would
    // deadlock the worker.
    if (!std::exchange(s.told, true)) {
        s.ready();
    }
}

void ThumbLoader::Run(const std::shared_ptr<State>& state) {
    State& s = *state;
    std::unique_lock guard(s.lock);
    for (;;) {
        s.changed.wait(guard, [&] { return s.stopping || s.lister || !s.jobs.empty(); });
        if (s.stopping) {
            break;
        }
        const int generation = s.generation;
        s.interrupt = false;
        s.working = true;
        if (s.lister) {
            const Lister lister = std::move(s.lister);
            // Cleared explicitly, since a moved-from std::function is left unspecified, so the
            // wait and Idle see the lister as taken.
            s.lister = nullptr;
            guard.unlock();
            Listing listing = lister();
            guard.lock();
            // A List or Stop during the listing discards it.
            if (generation == s.generation && !s.stopping) {
                s.listing = std::move(listing);
                Tell(s);
            }
        } else {
            // Held in `current` while the lock is released, so Want can skip the job being made.
            s.current = std::move(s.jobs.front());
            s.jobs.pop_front();
            guard.unlock();
            QImage thumb = s.maker(s.current, s.interrupt);
            guard.lock();
            if (generation == s.generation && !s.stopping) {
                s.made.push_back({std::move(s.current.key), std::move(thumb)});
                Tell(s);
            }
        }
        s.working = false;
    }
    s.ended = true;
    s.changed.notify_all();
}
