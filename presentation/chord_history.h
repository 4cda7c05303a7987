#pragma once

// The chords played in this session, as the history window lists them: a
// chord is kept once it has stood unchanged long enough to be more than
// fingers landing, and only when it differs from the entry before it. Time
// is handed in by the caller (milliseconds on any steady clock), so the
// model keeps no clock of its own.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace orvane {

// A chord as it was shown.
struct ChordHistoryChord {
    std::string symbol; // the display symbol, key spelling and naming applied
    std::vector<std::string> spelledNotes; // lowest first
    std::string keyName; // the key in force; "" for Auto

    friend bool operator==(const ChordHistoryChord&, const ChordHistoryChord&) = default;
};

struct ChordHistoryEntry {
    // When the chord began, since the start of the session or the last clear.
    uint64_t milliseconds = 0;
    ChordHistoryChord chord;
};

class ChordHistory {
public:
    static constexpr std::size_t capacity = 1000;
    static constexpr uint64_t minimumStandMilliseconds = 200;

    // The session starts at `start` on the caller's clock.
    explicit ChordHistory(uint64_t start = 0);

    // From `now` on, `chord` sounds; nullopt when nothing does or the notes
    // make no chord. The chord shown before is kept if it stood long enough.
    void show(uint64_t now, std::optional<ChordHistoryChord> chord);
    // Keeps the sounding chord once it has stood long enough by `now`, so it
    // is listed while it still sounds; a timer of the caller calls this.
    void advance(uint64_t now);
    // Empties the history; times count from `now`, and a chord that still
    // sounds counts as struck at `now`.
    void clear(uint64_t now);

    [[nodiscard]] std::size_t size() const { return _entries.size(); }
    [[nodiscard]] bool empty() const { return _entries.empty(); }
    // The entry at `index` counted from the newest (0); index < size().
    [[nodiscard]] const ChordHistoryEntry& newest(std::size_t index) const;
    // Every entry, newest first.
    [[nodiscard]] std::vector<ChordHistoryEntry> newestFirst() const;

private:
    void keepStanding(uint64_t now);

    uint64_t _start;
    std::deque<ChordHistoryEntry> _entries; // oldest first
    std::optional<ChordHistoryChord> _standing;
    uint64_t _standingSince = 0;
    bool _standingKept = false;
};

// "mm:ss.mmm": 83004 ms is "01:23.004"; minutes go past 99 as needed.
[[nodiscard]] std::string ChordHistoryTime(uint64_t milliseconds);

// One line per entry, "mm:ss.mmm<TAB>symbol<TAB>notes joined by spaces",
// each ending in a newline; "" for no entries.
[[nodiscard]] std::string ChordHistoryText(std::span<const ChordHistoryEntry> entries);

} // namespace orvane
