#pragma once

// What the chord history window lists and what the display shows from it:
// the chords played live in this session, or the chord timeline of an open
// MIDI file with the state of it being shown or played. Time is handed in
// by the caller (milliseconds on a steady clock).

#include "midi/midi_timeline.h"
#include "presentation/chord_history.h"
#include "presentation/naming.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace orvane {

// One line of the window: where the chord stands ("mm:ss.mmm" live, "bar:beat"
// in a file) and the chord.
struct HistoryRow {
    std::string position;
    ChordHistoryChord chord;

    friend bool operator==(const HistoryRow&, const HistoryRow&) = default;
};

// An open MIDI file: its name, every state of its timeline, and the states
// listed: each where a chord starts that differs from the row before it or
// follows silence, so that equal neighbours are one row.
struct HistoryFile {
    std::string name;
    std::vector<OVMIDIFileState> states;
    std::vector<std::size_t> listed; // indices into states, in time order
};

// The keys of a file by tick ("Eb", "F#m").
using HistoryFileKeys = std::vector<std::pair<uint64_t, std::string>>;

// The states of a file that start a row: where the chord named differs
// from the row before it, or follows silence. Neighbouring states that name
// the same chord (another voicing, say) are one row. `going` returning false
// stops the listing (the rows found so far are returned).
[[nodiscard]] std::vector<std::size_t> HistoryListedStates(const std::vector<OVMIDIFileState>& states,
    std::string_view keyName, const HistoryFileKeys& fileKeys, const NamingPreferences& naming,
    const std::function<bool()>& going = {});

class HistoryModel {
public:
    explicit HistoryModel(uint64_t start = 0);

    // Live notes: from `now` on, the notes sound in the key. The chord they
    // make is kept once it has stood 200 ms.
    void showLive(uint64_t now, const std::set<int>& notes, std::string_view keyName);
    void advance(uint64_t now);
    // Empties the live history and closes the file.
    void clear(uint64_t now);
    [[nodiscard]] const ChordHistory& live() const { return _live; }

    // From `now` on the display shows the chord (nothing: no note sounds),
    // live or from the file.
    void noteShown(uint64_t now, std::optional<ChordHistoryChord> chord);
    // The chord last shown for 200 ms or more by `now`, so that fingers
    // lifting one by one leave the chord they held; without one, the chord
    // shown last.
    [[nodiscard]] std::optional<ChordHistoryChord> lastShown(uint64_t now) const;

    // Opens the file's timeline in place of the live history; the key spells
    // its chords. Neighbouring states that name the same chord are one row.
    void openFile(std::string name, std::vector<OVMIDIFileState> states, std::string_view keyName);
    // The same with its rows listed already (HistoryListedStates with this
    // model's file keys and naming).
    void openFile(std::string name, std::vector<OVMIDIFileState> states, std::vector<std::size_t> listed,
        std::string_view keyName);
    [[nodiscard]] const HistoryFileKeys& fileKeys() const { return _fileKeys; }
    [[nodiscard]] const NamingPreferences& naming() const { return _naming; }
    [[nodiscard]] const std::optional<HistoryFile>& file() const { return _file; }
    // The file's chords spelled for another key.
    void respell(std::string_view keyName);
    // The keys of the file by tick ("Eb", "F#m"): from the next file opened
    // on, each row is spelled in the key in force where it starts (before
    // the first, in the key handed in); empty spells every row in that key.
    void setFileKeys(std::vector<std::pair<uint64_t, std::string>> keys);
    // Names the chords with these preferences from now on; the file's
    // chords are named again.
    void setNaming(const NamingPreferences& naming);

    // The rows of the window: the file's listed states in time order while
    // a file is open, else the live history newest first. A file's rows are
    // made as they are asked for, not kept: a long file costs its states.
    [[nodiscard]] std::size_t rowCount() const;
    // One row; an empty row past the end.
    [[nodiscard]] HistoryRow row(std::size_t index) const;
    // Every row at once, for the live history or a short file.
    [[nodiscard]] std::vector<HistoryRow> rows() const;
    // Changes whenever the rows may have changed (another file, key, naming
    // or live chord), never otherwise.
    [[nodiscard]] uint64_t revision() const { return _revision; }

    // The state of the file the display shows instead of the live notes;
    // nothing for live notes. An index past the states shows live notes.
    void showFileState(std::optional<std::size_t> state);
    [[nodiscard]] std::optional<std::size_t> shownFileState() const { return _shownState; }
    // The notes and pedal of the shown state; nothing while live notes show.
    [[nodiscard]] const OVMIDIFileState* shownState() const;
    // The file's key in force at the shown state, which spells its row;
    // nothing while live notes show, without file keys, or before the
    // first (the row is then in the key handed in).
    [[nodiscard]] std::optional<std::string> shownFileKeyName() const;
    // The row listing the shown state, or the last row listed before it.
    [[nodiscard]] std::optional<std::size_t> rowOfState(std::size_t state) const;
    // The state a row shows; nothing without a file or past its rows.
    [[nodiscard]] std::optional<std::size_t> stateOfRow(std::size_t row) const;

private:
    [[nodiscard]] std::string_view keyAt(uint64_t tick, std::string_view keyName) const;
    [[nodiscard]] ChordHistoryChord fileChord(std::size_t listed) const;
    void rowsChanged();

    ChordHistory _live;
    std::optional<ChordHistoryChord> _shown;
    uint64_t _shownSince = 0;
    std::optional<ChordHistoryChord> _lastStood;
    std::optional<ChordHistoryChord> _lastShown;
    std::optional<HistoryFile> _file;
    std::string _fileKey;
    std::vector<std::pair<uint64_t, std::string>> _fileKeys; // by tick
    NamingPreferences _naming;
    std::optional<std::size_t> _shownState;
    // The chords of the file's rows named lately, by listed index; a view
    // asks for the same few rows again and again.
    mutable std::unordered_map<std::size_t, ChordHistoryChord> _chordCache;
    uint64_t _revision = 0;
};

// Where a state of a file stands: "bar:beat", the beat without trailing
// zeros ("3:1", "3:2.5"), or "mm:ss.mmm" in an SMPTE file.
[[nodiscard]] std::string HistoryFilePosition(const OVMIDIFileState& state);

// One line per row, "position<TAB>symbol<TAB>notes joined by spaces", each
// ending in a newline; "" for no rows.
[[nodiscard]] std::string HistoryRowsText(std::span<const HistoryRow> rows);

} // namespace orvane
