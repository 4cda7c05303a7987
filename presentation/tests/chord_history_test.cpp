#include "presentation/chord_history.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace orvane;

namespace {

ChordHistoryChord chord(std::string symbol, std::vector<std::string> notes, std::string key = "")
{
    return { std::move(symbol), std::move(notes), std::move(key) };
}

std::string listing(const ChordHistory& history) { return ChordHistoryText(history.newestFirst()); }

} // namespace

TEST(ChordHistory, KeepsChordsThatStoodLongEnoughAndDifferFromTheEntryBefore)
{
    ChordHistory history(10000);
    history.show(11000, chord("C", { "C", "E", "G" }));
    history.show(11150, chord("G", { "G", "B", "D" })); // C stood 150 ms: fingers landing
    history.show(11400, std::nullopt); // G stood 250 ms
    history.show(12000, chord("G", { "G", "B", "D" }));
    history.show(12500, std::nullopt); // the same as the entry before it
    history.show(13000, chord("G", { "B", "D", "G" })); // another voicing is another entry
    history.advance(13199);
    EXPECT_EQ(history.size(), 1u);
    history.advance(13200); // listed while it still sounds, once
    history.advance(14000);
    history.show(14000, chord("Em", { "E", "G", "B" }, "G"));
    history.show(14200, chord("Em", { "E", "G", "B" }, "G")); // nothing changed
    history.show(14300, std::nullopt);
    EXPECT_EQ(listing(history),
        "00:04.000\tEm\tE G B\n"
        "00:03.000\tG\tB D G\n"
        "00:01.150\tG\tG B D\n");
    EXPECT_EQ(history.newest(0).chord.keyName, "G");
    EXPECT_EQ(history.newest(2).chord.keyName, "");
}

TEST(ChordHistory, KeepsTheNewestThousand)
{
    ChordHistory history;
    for (uint64_t i = 0; i <= ChordHistory::capacity; ++i)
        history.show(i * 1000, chord(i % 2 == 0 ? "C" : "F", { std::to_string(i) }));
    history.show(2000000, std::nullopt);
    ASSERT_EQ(history.size(), ChordHistory::capacity);
    EXPECT_EQ(history.newest(0).chord.spelledNotes, std::vector<std::string> { "1000" });
    EXPECT_EQ(
        history.newest(ChordHistory::capacity - 1).chord.spelledNotes, std::vector<std::string> { "1" });
}

TEST(ChordHistory, ClearEmptiesAndTimesCountFromIt)
{
    ChordHistory history;
    history.show(0, chord("C", { "C", "E", "G" }));
    history.show(500, chord("F", { "F", "A", "C" }));
    history.clear(600);
    EXPECT_TRUE(history.empty());
    history.show(700, std::nullopt); // F counts from the clear: 100 ms
    history.show(1000, chord("C", { "C", "E", "G" }));
    history.show(1300, std::nullopt);
    EXPECT_EQ(listing(history), "00:00.400\tC\tC E G\n");
}

TEST(ChordHistory, TimesReadAsMinutesSecondsAndMilliseconds)
{
    const struct {
        uint64_t milliseconds;
        const char* text;
    } cases[] = {
        { 0, "00:00.000" },
        { 83004, "01:23.004" },
        { 3599999, "59:59.999" },
        { 6000000, "100:00.000" },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(ChordHistoryTime(row.milliseconds), row.text);
    }
}
