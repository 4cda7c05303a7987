// Arbitrary key names, spellings, notes and hand-made chord records through
// the spelling and display operations: none may crash or hit undefined
// behaviour, and a few invariants must hold for any input.

#include "engine/chord_analysis.h"
#include "spelling/chord_display.h"
#include "spelling/chord_lines.h"
#include "spelling/keys.h"
#include "spelling/spelling.h"
#include "spelling/staff_layout.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace orvane;

// Reads the input front to back; past the end everything reads as zero.
class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size)
        : data_(data)
        , size_(size)
    {
    }

    std::uint8_t byte() { return offset_ < size_ ? data_[offset_++] : 0; }

    int integer()
    {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value = (value << 8) | byte();
        int result;
        std::memcpy(&result, &value, sizeof result);
        return result;
    }

    // Text up to the next newline (or the end); at most 64 bytes.
    std::string text()
    {
        std::string value;
        while (offset_ < size_ && value.size() < 64) {
            const char c = static_cast<char>(data_[offset_++]);
            if (c == '\n')
                break;
            value += c;
        }
        return value;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t offset_ = 0;
};

void check(bool condition)
{
    if (!condition)
        std::abort();
}

// A key name: a real one picked by a byte, or arbitrary text.
std::string keyName(Reader& in)
{
    const std::uint8_t pick = in.byte();
    const auto& keys = OVKey::allKeys();
    if (pick < 2 * keys.size())
        return pick % 2 ? keys[pick / 2].name() : std::string();
    return in.text();
}

void exercise(const ChordResult* chord, const std::string& key, const std::vector<int>& notes)
{
    (void)displaySymbolForChord(chord, key);
    (void)rootNameForChord(chord, key);
    (void)alternateSymbolsForChord(chord, key);
    (void)intervalLineItems(chord, notes);
    (void)layoutStaff(staffMetricsForRect(0, 0, 248, 200), notes, key, chord);
    // Fitted into a band, every placement stays finite.
    const WrittenStaff written = writeStaff(notes, key, chord);
    const StaffBounds band { 10, 190, 120, 0 };
    const StaffLayout fitted = fitStaff(0, 0, 248, 200, written, band);
    check(std::isfinite(fitted.unitScale) && fitted.unitScale > 0 && std::isfinite(fitted.y0));
    for (const PlacedNote& placed : placeStaff(fitted, written, band).notes)
        check(std::isfinite(placed.x) && std::isfinite(placed.y));
    for (const int note : notes) {
        const std::string spelling = spellPitchClass(note, note, key, chord);
        check(!spelling.empty() && spelling.size() <= 3);
        (void)DiatonicIndexForSpelling(note, spelling);
    }
    if (chord) {
        for (const ChordInterval& interval : chord->intervals) {
            const int offset = degreeOffsetForInterval(interval, chord);
            check(offset >= 0 && offset <= 6);
            (void)spellPitchClassFromChord(interval.pc, chord, key);
        }
        (void)spellingCostForChord(chord, key);
        if (const OVKey* found = OVKey::keyNamed(key))
            (void)functionalRootForChord(chord, *found);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Reader in(data, size);
    const std::string key = keyName(in);
    const std::string spelling = in.text();
    const int midi = in.integer();

    const OVKey* found = OVKey::keyNamed(key);
    (void)accidentalTypeForSpelling(spelling, found);
    (void)accidentalTypeForSpelling(spelling, nullptr);
    (void)DiatonicIndexForSpelling(midi, spelling);
    (void)LedgerLineCount(midi, midi % 2 == 0);
    (void)staffYForMidiClean(midi, midi % 2 == 0, 0, 11.5, midi % 3 == 0);
    (void)DisplayNoteSpelling(spelling);
    const std::string_view suffix = suffixForChordSymbol(spelling);
    check(suffix.size() <= spelling.size());
    (void)spellPitchClass(midi, midi, key);
    (void)keySignatureMarksForKey(key);

    // A real chord of up to twelve notes.
    std::set<int> noteSet;
    const std::uint8_t count = in.byte() % 13;
    for (std::uint8_t i = 0; i < count; ++i)
        noteSet.insert(in.byte() % 128);
    const std::vector<int> notes(noteSet.begin(), noteSet.end());
    const auto chord = AnalyzeChord(noteSet);
    exercise(chord ? &*chord : nullptr, key, notes);

    // A record no analysis would make: any text, any numbers.
    // The record views its texts, so they are kept here.
    std::deque<std::string> texts;
    const auto text = [&]() -> std::string_view { return texts.emplace_back(in.text()); };
    ChordResult odd;
    odd.symbol = text();
    odd.name = text();
    odd.root = in.integer();
    odd.bass = in.integer();
    const std::uint8_t intervals = in.byte() % 8;
    for (std::uint8_t i = 0; i < intervals; ++i) {
        const int pc = in.byte() % 2 ? in.integer() : in.byte() % 12;
        odd.intervals.push_back({ pc, text() });
    }
    const std::uint8_t alternates = in.byte() % 4;
    for (std::uint8_t i = 0; i < alternates; ++i)
        odd.alternates.push_back(
            { in.byte() % 2 ? AlternateType::Suffix : AlternateType::Symbol, text(), text() });
    std::vector<int> oddNotes { midi, odd.root, odd.bass };
    exercise(&odd, key, oddNotes);
    return 0;
}
