// Playback's state without windows: what a press does in each state, and the
// end rule over ticks and pictures.

#include "viewer/PlaybackModel.h"

#include <gtest/gtest.h>

namespace {

using Action = PlaybackModel::Action;
using State = PlaybackModel::State;
using Tick = PlaybackModel::TickResult;

void PutInState(PlaybackModel& model, State state) {
    model.Opened(10);
    if (state != State::Stopped) {
        model.Started(10);
    }
    if (state == State::Paused) {
        model.Paused();
    }
}

TEST(PlaybackModel, PressesInEachState) {
    struct Case {
        State state;
        bool onBadge;
        Action action;
    };
    const Case cases[] = {
        {State::Stopped, true, Action::Start}, {State::Stopped, false, Action::None},
        {State::Playing, true, Action::Pause}, {State::Playing, false, Action::Pause},
        {State::Paused, true, Action::Resume}, {State::Paused, false, Action::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << int(c.state) << " badge " << c.onBadge);
        PlaybackModel model;
        PutInState(model, c.state);
        EXPECT_EQ(model.PressAction(c.onBadge), c.action);
    }
}

// Each step: pictures shown before the tick, then what the tick says.
struct Step {
    int pictures;
    Tick result;
};

void RunTicks(PlaybackModel& model, std::initializer_list<Step> steps) {
    int index = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << "tick " << index++);
        for (int i = 0; i < step.pictures; ++i) {
            model.PictureShown();
        }
        EXPECT_EQ(model.Tick(), step.result);
    }
}

TEST(PlaybackModel, EndsAfterASecondWithoutPicture) {
    PlaybackModel model;
    PutInState(model, State::Playing);
    RunTicks(model, {{20, Tick::Continue}, {20, Tick::Continue}, {0, Tick::Ended}});
    EXPECT_EQ(model.GetProgress().secondsPlayed, 3);
}

// A tick before the decoder's first picture is no end; a decoder that never
// gives one ends the clip after two seconds instead of playing nothing forever.
TEST(PlaybackModel, NeedsAPictureSinceTheStartBeforeEnding) {
    PlaybackModel late;
    PutInState(late, State::Playing);
    RunTicks(late, {{0, Tick::Continue}, {5, Tick::Continue}, {0, Tick::Ended}});
    PlaybackModel never;
    PutInState(never, State::Playing);
    RunTicks(never, {{0, Tick::Continue}, {0, Tick::Ended}});
}

// A resume just before a tick is no end either, and paused seconds do not count.
TEST(PlaybackModel, PauseAndResume) {
    PlaybackModel model;
    PutInState(model, State::Playing);
    RunTicks(model, {{20, Tick::Continue}});
    model.Paused();
    RunTicks(model, {{0, Tick::Idle}, {0, Tick::Idle}, {0, Tick::Idle}});
    EXPECT_EQ(model.GetProgress().secondsPlayed, 1);
    model.Resumed();
    RunTicks(model, {{0, Tick::Continue}, {20, Tick::Continue}, {0, Tick::Ended}});
    EXPECT_EQ(model.GetProgress().secondsPlayed, 4);
}

// A seek sets the seconds played (within the clip) and the end rule starts
// again: a seek past the last picture ends the clip two seconds later.
TEST(PlaybackModel, SeekMovesTheSecondsAndRestartsTheEndRule) {
    PlaybackModel model;
    PutInState(model, State::Playing);
    RunTicks(model, {{20, Tick::Continue}});
    model.Seeked(7);
    EXPECT_EQ(model.GetProgress().secondsPlayed, 7);
    RunTicks(model, {{20, Tick::Continue}});
    EXPECT_EQ(model.GetProgress().secondsPlayed, 8);
    model.Seeked(25);
    EXPECT_EQ(model.GetProgress().secondsPlayed, 10);
    RunTicks(model, {{0, Tick::Continue}, {0, Tick::Ended}});
    model.Seeked(-4);
    EXPECT_EQ(model.GetProgress().secondsPlayed, 0);
}

TEST(PlaybackModel, LengthAndStop) {
    PlaybackModel model;
    EXPECT_EQ(model.GetState(), State::Stopped);
    model.Opened(0);
    EXPECT_EQ(model.GetProgress().clipLength, 0);
    // A length of 0 or less counts as 1 once playing.
    model.Started(-3);
    EXPECT_EQ(model.GetProgress().clipLength, 1);
    model.Stopped();
    EXPECT_EQ(model.GetState(), State::Stopped);
    EXPECT_EQ(model.Tick(), Tick::Idle);
}

}  // namespace
