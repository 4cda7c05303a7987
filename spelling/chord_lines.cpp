/*
 * Prepares the lines under the chord symbol: alternative names, interval items with their roles,
 * and the places of the note chips. The two text functions read the analysed chord and return
 * untranslated strings. layoutNoteChips() needs only the spellings and the room, and tries natural
 * widths, then shrunken ones, then a cut row ending in a "+N" chip.
 */
#include "spelling/chord_lines.h"

#include "engine/pitch.h"
#include "spelling/chord_display.h"
#include "spelling/spelling.h"
#include "spelling/spelling_internal.h"

#include <algorithm>

namespace orvane {

std::vector<std::string> detail::alternateSymbols(ChordSpeller& speller)
{
    std::vector<std::string> symbols;
    const ChordResult* chord = speller.chord();
    if (!chord || chord->alternates.empty())
        return symbols;
    const std::string_view rootName = speller.rootName();
    const int bass = PitchClassOf(chord->bass);
    for (const ChordAlternate& alternate : chord->alternates) {
        switch (alternate.type) {
        case AlternateType::Suffix: {
            std::string symbol = DisplayNoteSpelling(rootName);
            symbol += alternate.suffix;
            if (PitchClassOf(chord->root) != bass) {
                std::optional<std::string> bassName = spellPitchClassFromChord(bass, chord, rootName);
                symbol += '/';
                // When the bass gets no name from the chord's root, or an empty one, its sounding
                // name is used, so the slash is not left bare for want of a chord spelling.
                symbol += DisplayNoteSpelling(
                    bassName && !bassName->empty() ? *bassName : speller.sounding(bass));
            }
            symbols.push_back(std::move(symbol));
            break;
        }
        case AlternateType::Symbol:
            // An empty symbol is skipped, so the result can be shorter than the list of
            // alternates.
            if (!alternate.symbol.empty())
                symbols.emplace_back(alternate.symbol);
            break;
        }
    }
    return symbols;
}

std::vector<std::string> alternateSymbolsForChord(const ChordResult* chord, std::string_view keyName)
{
    detail::ChordSpeller speller(chord, detail::KeyContext::named(keyName));
    return detail::alternateSymbols(speller);
}

std::vector<std::string> intervalLineItems(const ChordResult* chord, std::span<const int> notes)
{
    std::vector<std::string> items;
    if (!chord)
        return items;
    // The last interval of a pitch class stands for it.
    auto intervalFor = [chord](int pc) -> const ChordInterval* {
        const auto found = std::find_if(chord->intervals.rbegin(), chord->intervals.rend(),
            [pc](const ChordInterval& interval) { return interval.pc == pc; });
        return found == chord->intervals.rend() ? nullptr : &*found;
    };
    std::vector<int> taken;
    std::vector<const ChordInterval*> ordered;
    auto take = [&](const ChordInterval* interval) {
        // A sounding note with no interval in the chord gives null and is passed over; an octave
        // doubling finds its pitch class already taken.
        if (!interval || std::find(taken.begin(), taken.end(), interval->pc) != taken.end())
            return;
        taken.push_back(interval->pc);
        ordered.push_back(interval);
    };
    std::vector<int> sounding(notes.begin(), notes.end());
    std::sort(sounding.begin(), sounding.end());
    for (const int midi : sounding)
        take(intervalFor(PitchClassOf(midi)));
    // Goes through intervalFor() again so that a pitch class listed twice gets its last interval
    // here too, as in the first pass.
    for (const ChordInterval& interval : chord->intervals)
        take(intervalFor(interval.pc));

    items.reserve(ordered.size());
    for (const ChordInterval* interval : ordered) {
        std::string item(intervalLabel(*interval, chord));
        item += ' ';
        // Root is tested before bass, so when both are the same pitch class the item says "root"
        // and none says "bass".
        if (interval->pc == chord->root)
            item += "root";
        else if (interval->pc == chord->bass)
            item += "bass";
        else
            item += "tone";
        items.push_back(std::move(item));
    }
    return items;
}

// An empty row gives 0, whatever x it was laid out from.
double NoteChipRow::right() const
{
    if (hidden > 0)
        return more.x + more.width;
    return chips.empty() ? 0 : chips.back().x + chips.back().width;
}

NoteChipRow layoutNoteChips(std::span<const std::string> spellings, double x, double right, LineSize size)
{
    const InfoLineMetrics& m = infoLineMetrics(size);
    NoteChipRow row;
    const std::size_t count = spellings.size();
    if (count == 0)
        return row;

    std::vector<double> widths;
    widths.reserve(count);
    double natural = 0;
    for (const std::string& spelling : spellings) {
        widths.push_back(noteChipWidth(spelling.size(), size));
        natural += widths.back();
    }
    // Every chip but the last starts before the reserve: the row as always.
    double end = x;
    bool fits = true;
    // A single chip skips this loop and keeps its full width, so the shrinking below has at least
    // two chips and a divisor above zero.
    for (std::size_t i = 0; i + 1 < count; ++i) {
        end += widths[i] + m.chipSpacing;
        if (end > right - m.chipRowReserve) {
            fits = false;
            break;
        }
    }
    const double gaps = static_cast<double>(count - 1);
    if (fits) {
        double at = x;
        for (const double width : widths) {
            row.chips.push_back({ at, width });
            at += width + m.chipSpacing;
        }
        return row;
    }

    // Shrink chips and spacing by one factor, no chip under the minimum.
    const double room = std::max(right - x, 0.0);
    const double minimum = minimumChipWidth(size);
    // Stays below 1 because the reserve is no wider than the narrowest natural chip (28 against
    // 32, 20 against 20). Metrics that break this could stretch a row instead.
    const double factor = room / (natural + gaps * m.chipSpacing);
    const double spacing = m.chipSpacing * factor;
    double needed = 0;
    for (const double width : widths)
        needed += std::max(width * factor, minimum);
    needed += gaps * spacing;
    // With no chip held at the minimum, needed equals room by construction; the tolerance keeps
    // rounding from forcing a "+N" chip.
    if (needed <= room + 1e-9) {
        double at = x;
        for (const double width : widths) {
            const double shrunk = std::max(width * factor, minimum);
            row.chips.push_back({ at, shrunk });
            at += shrunk + spacing;
        }
        return row;
    }

    // Chips at the minimum as far as they go, then "+N".
    const double step = minimum + spacing;
    // Ten one-letter chips in normal size over 200 points: the factor is 200 / 383, spacing about
    // 3.66 and step 27.66, so 7 places fit, 6 notes show and 4 are hidden. The floor of 1.0 keeps
    // the subtraction below from wrapping; with no room, just the "+N" chip remains.
    const std::size_t fitting = static_cast<std::size_t>(std::max((room + spacing) / step, 1.0));
    const std::size_t shown = std::min(fitting, count) - 1; // one place is the "+N" chip
    for (std::size_t i = 0; i < shown; ++i)
        row.chips.push_back({ x + static_cast<double>(i) * step, minimum });
    row.hidden = static_cast<int>(count - shown);
    row.more = { x + static_cast<double>(shown) * step, minimum };
    return row;
}

} // namespace orvane
