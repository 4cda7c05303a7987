/*
 * Turns a stream of "this chord sounds now" calls into a list of chords that lasted. show() and
 * advance() both go through keepStanding(), which decides whether the standing chord has earned an
 * entry, and _standingKept stops it from earning a second one. The two free functions format
 * entries as text.
 */
#include "presentation/chord_history.h"

#include <cassert>

namespace orvane {

ChordHistory::ChordHistory(uint64_t start)
    : _start(start)
{
}

void ChordHistory::show(uint64_t now, std::optional<ChordHistoryChord> chord)
{
    // Showing the same chord again must not restart its time, or repeated calls could keep it from
    // ever reaching the minimum.
    if (chord == _standing)
        return;
    // Has to run before _standing is replaced, as this is the last chance to list the old chord.
    keepStanding(now);
    _standing = std::move(chord);
    _standingSince = now;
    _standingKept = false;
}

void ChordHistory::advance(uint64_t now) { keepStanding(now); }

// _standing itself survives, so a chord still held is listed again once it has stood 200 ms from
// now, with time 0.
void ChordHistory::clear(uint64_t now)
{
    _entries.clear();
    _start = now;
    _standingSince = now;
    _standingKept = false;
}

const ChordHistoryEntry& ChordHistory::newest(std::size_t index) const
{
    assert(index < _entries.size());
    return _entries[_entries.size() - 1 - index];
}

// Copies into a vector, whose contiguous storage can be passed to ChordHistoryText as a span; a
// deque cannot.
std::vector<ChordHistoryEntry> ChordHistory::newestFirst() const
{
    return { _entries.rbegin(), _entries.rend() };
}

void ChordHistory::keepStanding(uint64_t now)
{
    // A clock that went back counts as no time passing.
    if (!_standing || _standingKept || now < _standingSince
        || now - _standingSince < minimumStandMilliseconds)
        return;
    // Set even when the chord turns out to repeat the last entry, so later calls return early.
    _standingKept = true;
    // A chord struck again after a silence adds nothing, as silence makes no entry between the
    // two.
    if (!_entries.empty() && _entries.back().chord == *_standing)
        return;
    // A chord that began before _start gets 0, since the unsigned subtraction would wrap to a huge
    // number.
    _entries.push_back({ _standingSince >= _start ? _standingSince - _start : 0, *_standing });
    if (_entries.size() > capacity)
        _entries.pop_front();
}

// For 83004 the parts are 1 minute, 83 % 60 = 23 seconds and 4 thousandths. Only the minutes can
// outgrow their two digits.
std::string ChordHistoryTime(uint64_t milliseconds)
{
    const uint64_t minutes = milliseconds / 60000;
    const uint64_t seconds = milliseconds / 1000 % 60;
    const uint64_t thousandths = milliseconds % 1000;
    std::string text = std::to_string(minutes);
    if (text.size() < 2)
        text.insert(text.begin(), '0');
    text += ':';
    text += static_cast<char>('0' + seconds / 10);
    text += static_cast<char>('0' + seconds % 10);
    text += '.';
    text += static_cast<char>('0' + thousandths / 100);
    text += static_cast<char>('0' + thousandths / 10 % 10);
    text += static_cast<char>('0' + thousandths % 10);
    return text;
}

std::string ChordHistoryText(std::span<const ChordHistoryEntry> entries)
{
    std::string text;
    for (const ChordHistoryEntry& entry : entries) {
        text += ChordHistoryTime(entry.milliseconds);
        text += '\t';
        text += entry.chord.symbol;
        text += '\t';
        for (std::size_t i = 0; i < entry.chord.spelledNotes.size(); ++i) {
            if (i > 0)
                text += ' ';
            text += entry.chord.spelledNotes[i];
        }
        text += '\n';
    }
    return text;
}

} // namespace orvane
