// The road of a recording without a window: each path from a selection through the settle
// time, the player's opening, the track's reading, loading and publishing, to the end of a
// recording, the next recording or folder, a failure, a time-out and a pulled card.

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "ui/main/opening_rules.h"

namespace tavrilo {
namespace {

using E = OpeningEvent;
using Stage = OpeningStage;

// Feeds the events in order; `effects` holds what each step asked of the window.
struct Road {
    OpeningState state;
    std::vector<uint32_t> effects;

    uint32_t Go(const OpeningEvent& e) {
        const OpeningStep step = Step(state, e);
        state = step.state;
        effects.push_back(step.effects);
        return step.effects;
    }
    void GoAll(std::initializer_list<OpeningEvent> events) {
        for (const OpeningEvent& e : events) {
            Go(e);
        }
    }
    // A selection that settled: the player opens and answers, its track is read.
    void SettledToLoading() {
        Go({.kind = E::kSettled, .hasPath = true});
        Go({E::kOpen});
        Go({E::kPlayerOpened});
        Go({.kind = E::kTrackRead, .generation = state.generation});
    }
    // A selection that settles and opens, its track loaded and published.
    void OpenToReady() {
        Go({E::kSelected});
        SettledToLoading();
        Go({.kind = E::kTrackLoaded, .ok = true});
        Go({E::kAfterOpen});
    }
    // Opened, played, and at its end; returns what the end asked for.
    uint32_t PlayToEnd(bool later, bool nextFolder) {
        OpenToReady();
        Go({E::kPlayPressed, true});
        EXPECT_FALSE(state.ignoreEnds) << "playing counts the end again";
        return Go(Ended(later, nextFolder));
    }
    static OpeningEvent Ended(bool later, bool nextFolder, bool current = true) {
        return {.kind = E::kEnded, .later = later, .nextFolder = nextFolder, .current = current};
    }
};

OpeningEvent Ended(bool later, bool nextFolder, bool current = true) {
    return Road::Ended(later, nextFolder, current);
}

TEST(OpeningSequence, ASelectionSettlesOpensReadsLoadsAndPublishesInThatOrder) {
    Road r;
    EXPECT_FALSE(r.state.opening());
    EXPECT_EQ(r.Go({E::kSelected}), kResetRate | kStartSettle);
    EXPECT_EQ(r.state.stage, Stage::kSettling);
    EXPECT_TRUE(r.state.busy);
    EXPECT_TRUE(r.state.opening());
    EXPECT_TRUE(r.state.ignoreEnds) << "a manual selection ignores the old recording's end";

    EXPECT_EQ(r.Go({.kind = E::kSettled, .hasPath = true}), kOpenRecording);
    EXPECT_FALSE(r.state.allowLoading);
    EXPECT_EQ(r.Go({E::kOpen}), kNoEffect);
    EXPECT_EQ(r.state.stage, Stage::kOpening);
    EXPECT_EQ(r.state.generation, 1);
    EXPECT_EQ(r.state.openings, 1);

    EXPECT_EQ(r.Go({E::kPlayerOpened}), kReadTrack);
    EXPECT_EQ(r.state.stage, Stage::kReading);
    EXPECT_TRUE(r.state.allowLoading);
    EXPECT_TRUE(r.state.busy) << "the wait lasts until the track was read";
    EXPECT_FALSE(r.state.loaded());

    EXPECT_EQ(r.Go({.kind = E::kTrackRead, .generation = 1}), kStopWaiting | kLoadTrack);
    EXPECT_FALSE(r.state.busy);
    EXPECT_TRUE(r.state.loaded());
    EXPECT_TRUE(r.state.opening()) << "loading is still part of the opening";

    EXPECT_EQ(r.Go({.kind = E::kTrackLoaded, .ok = true}), kScheduleAfterOpen);
    EXPECT_EQ(r.state.stage, Stage::kLoaded);
    EXPECT_FALSE(r.state.opening());
    EXPECT_FALSE(r.state.published());

    EXPECT_EQ(r.Go({E::kAfterOpen}), kPublish);
    EXPECT_TRUE(r.state.published());
    EXPECT_TRUE(r.state.seekInput);
    // A second moment after the opening publishes nothing again.
    EXPECT_EQ(r.Go({E::kAfterOpen}), kNoEffect);
}

TEST(OpeningSequence, SelectionsWhileSettlingRestartTheWaitAndOnlyTheLastOneOpens) {
    Road r;
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(r.Go({E::kSelected}) & kStartSettle, kStartSettle);
    }
    EXPECT_EQ(r.Go({.kind = E::kSettled, .hasPath = true}), kOpenRecording);
    r.Go({E::kOpen});
    EXPECT_EQ(r.state.openings, 1);
    // A selection while the player opens keeps the wait short of a second opening: the
    // player's answer comes first.
    EXPECT_EQ(r.Go({E::kSelected}), kResetRate);
    EXPECT_EQ(r.state.stage, Stage::kOpening);
    EXPECT_FALSE(r.state.busy);
    EXPECT_EQ(r.Go({.kind = E::kSettled, .hasPath = true}), kNoEffect);
}

TEST(OpeningSequence, StaleNoticesAreIgnored) {
    Road r;
    r.GoAll({{E::kSelected}, {.kind = E::kSettled, .hasPath = true}, {E::kOpen}});
    // The track notice before the player answered, and one of an older opening.
    EXPECT_EQ(r.Go({.kind = E::kTrackRead, .generation = 1}), kNoEffect);
    r.Go({E::kPlayerOpened});
    EXPECT_EQ(r.Go({.kind = E::kTrackRead, .generation = 0}), kNoEffect);
    EXPECT_EQ(r.state.stage, Stage::kReading);
    // A new selection while the track is read: that reading no longer loads anything.
    r.Go({E::kSelected});
    EXPECT_EQ(r.Go({.kind = E::kTrackRead, .generation = 1}), kNoEffect);
    EXPECT_EQ(r.state.stage, Stage::kSettling);
    // A player notice outside an opening, and a load or publish out of turn.
    EXPECT_EQ(r.Go({E::kPlayerOpened}), kNoEffect);
    EXPECT_EQ(r.Go({.kind = E::kTrackLoaded, .ok = true}), kNoEffect);
    EXPECT_EQ(r.Go({E::kAfterOpen}), kNoEffect);
}

TEST(OpeningSequence, FailuresLeaveTheWaitAndAllowTheNextSelection) {
    {
        SCOPED_TRACE("a selection with nothing current");
        Road r;
        r.Go({E::kSelected});
        EXPECT_EQ(r.Go({.kind = E::kSettled, .hasPath = false}), kStopWaiting);
        EXPECT_FALSE(r.state.busy);
        EXPECT_TRUE(r.state.allowLoading);
    }
    {
        SCOPED_TRACE("the engine refuses a file opened directly");
        Road r;
        r.Go({E::kOpen});
        EXPECT_EQ(r.Go({E::kOpenRefused}), kNoEffect);
        EXPECT_EQ(r.state.stage, Stage::kIdle);
        EXPECT_FALSE(r.state.opening());
    }
    {
        SCOPED_TRACE("a track that cannot be loaded");
        Road r;
        r.GoAll({{E::kSelected},
                 {.kind = E::kSettled, .hasPath = true},
                 {E::kOpen},
                 {E::kPlayerOpened},
                 {.kind = E::kTrackRead, .generation = 1}});
        EXPECT_EQ(r.Go({.kind = E::kTrackLoaded, .ok = false}), kNoEffect);
        EXPECT_EQ(r.state.stage, Stage::kLoading);
        EXPECT_EQ(r.Go({E::kAfterOpen}), kNoEffect);
        EXPECT_FALSE(r.state.published());
    }
    {
        SCOPED_TRACE("the 30 s limit");
        Road r;
        r.GoAll({{E::kSelected}, {.kind = E::kSettled, .hasPath = true}, {E::kOpen}});
        r.state.continuing = true;
        EXPECT_EQ(r.Go({E::kTimedOut}), kGiveUp);
        EXPECT_FALSE(r.state.busy);
        EXPECT_TRUE(r.state.allowLoading);
        EXPECT_FALSE(r.state.continuing);
    }
}

TEST(OpeningSequence, ARecordingThatCannotOpenMovesOnOnlyWhenItIsTheLastOfItsFolder) {
    struct Case {
        bool later, nextFolder;
        uint32_t effects;
        bool continuing;
    };
    for (const Case& c : {Case{true, true, kGiveUp | kShowOpenFailed, false},
                          Case{true, false, kGiveUp | kShowOpenFailed, false},
                          Case{false, true, kGiveUp | kNextFolder, true},
                          Case{false, false, kGiveUp | kShowOpenFailed, false}}) {
        SCOPED_TRACE(testing::Message() << "later " << c.later << ", next folder " << c.nextFolder);
        Road r;
        r.GoAll({{E::kSelected}, {.kind = E::kSettled, .hasPath = true}, {E::kOpen}});
        EXPECT_EQ(r.Go({.kind = E::kOpenFailed, .later = c.later, .nextFolder = c.nextFolder}),
                  c.effects);
        EXPECT_EQ(r.state.continuing, c.continuing);
        EXPECT_TRUE(r.state.allowLoading);
        EXPECT_FALSE(r.state.busy);
    }
}

TEST(OpeningSequence, TheEndOfARecordingAdvancesWithinTheFolderAndWaitsAtTheFirstFrame) {
    Road r;
    EXPECT_EQ(r.PlayToEnd(true, true), kAdvance);
    EXPECT_TRUE(r.state.insideEnd);
    // The window advances: seek input off until the next opening is published.
    EXPECT_EQ(r.Go({.kind = E::kAdvanced, .ok = true}), kStartSettle);
    EXPECT_FALSE(r.state.seekInput);
    EXPECT_FALSE(r.state.ignoreEnds);
    r.Go({E::kEndHandled});
    EXPECT_FALSE(r.state.insideEnd);
    r.SettledToLoading();
    EXPECT_EQ(r.Go({.kind = E::kTrackLoaded, .ok = true}), kScheduleAfterOpen)
        << "within a folder the next recording waits for the play button";
    r.Go({E::kAfterOpen});
    EXPECT_TRUE(r.state.seekInput);
}

TEST(OpeningSequence, TheEndOfAFoldersLastRecordingPlaysOnIntoTheNextFolder) {
    Road r;
    EXPECT_EQ(r.PlayToEnd(false, true), kPauseForFolder | kNextFolder);
    EXPECT_TRUE(r.state.continuing);
    // The next folder is listed: its recording closes, the first one is selected by the flow,
    // so the rate and the ends stay as they are.
    r.Go({E::kClosed});
    EXPECT_EQ(r.Go({E::kSelected}), kStartSettle);
    r.Go({E::kEndHandled});
    r.SettledToLoading();
    EXPECT_EQ(r.Go({.kind = E::kTrackLoaded, .ok = true}), kPlay | kScheduleAfterOpen);
    EXPECT_FALSE(r.state.continuing);
    EXPECT_FALSE(r.state.ignoreEnds);
}

TEST(OpeningSequence, AnEmptyNextFolderOrTheLastFolderEndsTheRun) {
    Road r;
    r.state.continuing = true;
    EXPECT_EQ(r.Go({E::kFolderEnded}), kEndRun);
    EXPECT_FALSE(r.state.continuing);
    EXPECT_EQ(r.Go({E::kFolderEnded}), kNoEffect) << "nothing to end outside a run";
}

TEST(OpeningSequence, TheLastRecordingOfTheSourceOpensAgainAndRests) {
    Road r;
    EXPECT_EQ(r.PlayToEnd(false, false), kRestartLast | kEndRun);
    EXPECT_TRUE(r.state.ignoreEnds);
    EXPECT_FALSE(r.state.continuing);
    // The window selects the same recording again and stops.
    EXPECT_EQ(r.Go({E::kSelected}), kResetRate | kStartSettle);
    r.GoAll({{E::kEndHandled}, {E::kStopped}, {E::kEndHandled}});
    // Its end notice, still under way, is ignored; so is the reopened one's first.
    EXPECT_EQ(r.Go(Ended(false, false)), kNoEffect);
    EXPECT_FALSE(r.state.insideEnd);
    r.SettledToLoading();
    EXPECT_EQ(r.Go({.kind = E::kTrackLoaded, .ok = true}), kScheduleAfterOpen);
}

TEST(OpeningSequence, AnEndWithoutACurrentRecordingOnlyGoesOnWithARun) {
    Road r;
    EXPECT_EQ(r.Go(Ended(false, true, false)), kNoEffect);
    r.Go({E::kEndHandled});
    r.state.continuing = true;
    EXPECT_EQ(r.Go(Ended(false, true, false)), kNextFolder);
}

TEST(OpeningSequence, APlayCommandDuringTheOpeningPlaysWhenTheTrackIsLoaded) {
    Road r;
    r.GoAll({{E::kSelected}, {.kind = E::kSettled, .hasPath = true}, {E::kOpen}});
    r.Go({E::kPlayPressed, false});
    EXPECT_TRUE(r.state.playRequested);
    EXPECT_FALSE(r.state.ignoreEnds);
    r.GoAll({{E::kPlayerOpened}, {.kind = E::kTrackRead, .generation = 1}});
    EXPECT_EQ(r.Go({.kind = E::kTrackLoaded, .ok = true}), kPlay | kScheduleAfterOpen);
    EXPECT_FALSE(r.state.playRequested);
}

TEST(OpeningSequence, APreviousCommandKeepsIgnoringEndsAndStopsTheSeekInput) {
    Road r;
    r.OpenToReady();
    EXPECT_TRUE(r.state.ignoreEnds);
    r.Go({.kind = E::kAdvanced, .ok = false});
    EXPECT_TRUE(r.state.ignoreEnds);
    EXPECT_FALSE(r.state.seekInput);
    r.Go({E::kStopped});
    EXPECT_TRUE(r.state.seekInput);
}

TEST(OpeningSequence, APulledCardStopsEveryStageAndForgetsTheRun) {
    // Pulled at each stage of the road, and while playing on into the next folder.
    const std::vector<std::vector<OpeningEvent>> roads = {
        {{E::kSelected}},
        {{E::kSelected}, {.kind = E::kSettled, .hasPath = true}, {E::kOpen}},
        {{E::kSelected}, {.kind = E::kSettled, .hasPath = true}, {E::kOpen}, {E::kPlayerOpened}},
        {{E::kSelected},
         {.kind = E::kSettled, .hasPath = true},
         {E::kOpen},
         {E::kPlayPressed, false},
         {E::kPlayerOpened},
         {.kind = E::kTrackRead, .generation = 1}},
        {Ended(false, true, false)},
    };
    for (size_t i = 0; i < roads.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "road " << i);
        Road r;
        r.state.continuing = i == roads.size() - 1;
        for (const OpeningEvent& e : roads[i]) {
            r.Go(e);
        }
        const int64_t generation = r.state.generation;
        EXPECT_EQ(r.Go({E::kSourceLost}), kNoEffect);
        EXPECT_EQ(r.state.stage, Stage::kClosed);
        EXPECT_FALSE(r.state.busy);
        EXPECT_TRUE(r.state.allowLoading);
        EXPECT_FALSE(r.state.continuing);
        EXPECT_FALSE(r.state.playRequested);
        EXPECT_FALSE(r.state.loaded());
        // Whatever was under way answers into a closed road.
        EXPECT_EQ(r.Go({E::kPlayerOpened}), kNoEffect);
        EXPECT_EQ(r.Go({.kind = E::kTrackRead, .generation = generation}), kNoEffect);
        EXPECT_EQ(r.Go({.kind = E::kTrackLoaded, .ok = true}), kNoEffect);
        // And the next selection opens as at the start.
        EXPECT_EQ(r.Go({E::kSelected}) & kStartSettle, kStartSettle);
    }
}

}  // namespace
}  // namespace tavrilo
