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
                symbol += DisplayNoteSpelling(
                    bassName && !bassName->empty() ? *bassName : speller.sounding(bass));
            }
            symbols.push_back(std::move(symbol));
            break;
        }
        case AlternateType::Symbol:
            if (!alternate.symbol.empty())
                symbols.push_back(alternate.symbol);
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
        if (!interval || std::find(taken.begin(), taken.end(), interval->pc) != taken.end())
            return;
        taken.push_back(interval->pc);
        ordered.push_back(interval);
    };
    std::vector<int> sounding(notes.begin(), notes.end());
    std::sort(sounding.begin(), sounding.end());
    for (const int midi : sounding)
        take(intervalFor(PitchClassOf(midi)));
    for (const ChordInterval& interval : chord->intervals)
        take(intervalFor(interval.pc));

    items.reserve(ordered.size());
    for (const ChordInterval* interval : ordered) {
        std::string item(intervalLabel(*interval, chord));
        item += ' ';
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

} // namespace orvane
