/*
 * Works out the name, inversion, interval labels and alternatives for a pitch-class set over a
 * bass. computeChord tries four readings in order: a single note, an exact template match, a
 * partial match, and finally a plain list of the notes. Both kinds of match go through namedChord,
 * which builds the texts from the root and suffix found. Sets are bit masks, turned so that the
 * candidate root sits at bit 0 before they are compared or labelled. viewOf then offers the owned
 * texts as a ChordResult without copying them.
 */
#include "engine/chord_runtime.h"
#include "engine/pitch.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>

namespace orvane::detail {

namespace {

    // For every interval set, the first template row that matches it exactly
    // (-1 for none); equal sets match equal keys, so this stands for comparing
    // interval keys row by row.
    constexpr std::array<std::int8_t, 4096> firstTemplateForMask = [] {
        std::array<std::int8_t, 4096> table {};
        // Zero is a valid row, so sets without a template need a different marker.
        table.fill(-1);
        // Rows are written last to first, so where two rows share an interval set the earlier one
        // overwrites the later and wins.
        for (std::size_t row = detail::chordTemplates.size(); row-- > 0;) {
            table[detail::chordTemplates[row].intervals] = static_cast<std::int8_t>(row);
        }
        return table;
    }();

    bool contains(std::string_view text, std::string_view part)
    {
        return text.find(part) != std::string_view::npos;
    }

    std::string_view nameIn(bool flats, int pitchClass)
    {
        const auto index = static_cast<std::size_t>(PitchClassOf(pitchClass));
        return flats ? flatNames[index] : sharpNames[index];
    }

    // Position counts the chord tones below the bass. It cannot pass 11, so "th" is the right
    // ending for everything that reaches the default.
    std::string inversionName(std::size_t position)
    {
        switch (position) {
        case 0:
            return "Root position";
        case 1:
            return "1st inversion";
        case 2:
            return "2nd inversion";
        case 3:
            return "3rd inversion";
        default:
            return std::to_string(position) + "th inversion";
        }
    }

    // How a suffix names the tones whose label depends on it.
    struct SuffixReading {
        bool sharpNine = false;
        bool flatFive = false;
        bool sharpFive = false;
        bool sixth = false;

        // These are plain substring tests on the suffix. A suffix holding both "6" and "13" does
        // not count as a sixth, so its interval 9 is labelled "13".
        explicit SuffixReading(std::string_view suffix)
            : sharpNine(contains(suffix, "#9"))
            , flatFive(contains(suffix, "b5"))
            , sharpFive(contains(suffix, "#5") || contains(suffix, "aug"))
            , sixth(contains(suffix, "6") && !contains(suffix, "13"))
        {
        }
    };

    // The label of an interval in a chord of four or more pitch classes, where
    // tones above the octave are named as extensions.
    std::string_view extendedLabel(int interval, const SuffixReading& suffix)
    {
        // Intervals 0, 4, 7, 10 and 11 read the same in every chord and fall through to the plain
        // labels.
        switch (interval) {
        case 1:
            return "b9";
        case 2:
            return "9";
        case 3:
            return suffix.sharpNine ? "#9" : "b3";
        case 5:
            return "11";
        case 6:
            return suffix.flatFive ? "b5" : "#11";
        case 8:
            return suffix.sharpFive ? "#5" : "b13";
        case 9:
            return suffix.sixth ? "6" : "13";
        default:
            return detail::plainIntervalLabels[static_cast<std::size_t>(interval)];
        }
    }

    std::string replaceAll(std::string text, std::string_view from, std::string_view to)
    {
        // The search resumes after the inserted text, so a replacement that contains the searched
        // text is not replaced again and the loop ends.
        for (std::size_t at = text.find(from); at != std::string::npos;
             at = text.find(from, at + to.size())) {
            text.replace(at, from.size(), to);
        }
        return text;
    }

    ComputedChord namedChord(PitchMask present, int pitchClassCount, int bass, int root,
        std::string_view suffix, std::string_view longName, PitchMask chordIntervals)
    {
        // The root alone decides the spelling, and a slash bass follows it, so one symbol never
        // mixes flats and sharps.
        const bool flats = IsBlackKeyPitchClass(root);
        ComputedChord result;
        result.name = std::string(longName);
        result.root = root;
        result.bass = bass;

        const int bassInterval = PitchClassOf(bass - root);
        std::size_t position = 0;
        // Counts the chord's own tones below the bass, not the notes played. With intervals 0, 4
        // and 7 and the bass 7 above the root, 0 and 4 are counted, which gives "2nd inversion".
        for (int interval = 0; interval < bassInterval; ++interval) {
            position += has(chordIntervals, interval) ? 1u : 0u;
        }
        result.inversion = inversionName(position);

        result.symbol += nameIn(flats, root);
        result.symbol += suffix;
        if (bass != root) {
            result.symbol += '/';
            result.symbol += nameIn(flats, bass);
        }

        result.intervals.reserve(static_cast<std::size_t>(pitchClassCount));
        const PitchMask above = detail::rotateToRoot(present, root);
        const SuffixReading reading(suffix);
        // Labels the notes that are present, upwards from the root whatever the bass is. With root
        // 9, interval 4 is pitch class 1.
        for (int interval = 0; interval < 12; ++interval) {
            if (!has(above, interval)) {
                continue;
            }
            const std::string_view label = pitchClassCount >= 4
                ? extendedLabel(interval, reading)
                : detail::plainIntervalLabels[static_cast<std::size_t>(interval)];
            result.intervals.push_back({ PitchClassOf(root + interval), std::string(label) });
        }

        // Offers the raised-fifth spelling of the same tone: "7b13" becomes "7#5".
        if (!suffix.empty() && suffix.front() == '7' && contains(suffix, "b13")) {
            result.alternates.push_back(
                { AlternateType::Suffix, replaceAll(std::string(suffix), "b13", "#5"), {} });
            if (contains(suffix, "b9") && root == bass) {
                // The altered dominant read as a minor sixth chord a semitone up.
                const int upper = PitchClassOf(root + 1);
                // Over bass 0 this asks for 1, 4, 8 and 10, which are the root, minor third, fifth
                // and sixth of the minor sixth chord on 1. The upper root picks flats or sharps
                // for itself, while the bass keeps the spelling of the main symbol.
                if (has(present, upper) && has(present, PitchClassOf(bass + 4))
                    && has(present, PitchClassOf(bass + 8)) && has(present, PitchClassOf(bass + 10))) {
                    std::string symbol(nameIn(IsBlackKeyPitchClass(upper), upper));
                    symbol += "m6/";
                    symbol += nameIn(flats, bass);
                    result.alternates.push_back({ AlternateType::Symbol, {}, std::move(symbol) });
                }
            }
        }
        return result;
    }

} // namespace

// The full analysis of a non-empty pitch-class set over a bass.
ComputedChord computeChord(PitchMask present, int bass)
{
    const int count = std::popcount(static_cast<unsigned>(present));

    // A lone note is answered before the templates are consulted, and it is spelled with sharps.
    if (count == 1) {
        ComputedChord result;
        result.symbol = std::string(sharpNames[static_cast<std::size_t>(bass)]);
        result.name = "Single note";
        result.root = bass;
        result.bass = bass;
        result.inversion = "Root position";
        result.intervals.push_back({ bass, "R" });
        return result;
    }

    // Every match has the row's size, so the bass as root wins outright and
    // otherwise the lowest matching pitch class does.
    int matchRoot = -1;
    int matchRow = -1;
    // The set 0, 4, 7, 9 over bass 9 is looked up as intervals 0, 3, 7, 10. Only if that has no
    // row are the other roots tried, from 0 upwards.
    const int bassRow = firstTemplateForMask[detail::rotateToRoot(present, bass)];
    if (bassRow >= 0) {
        matchRoot = bass;
        matchRow = bassRow;
    } else {
        for (int root = 0; root < 12 && matchRoot < 0; ++root) {
            if (has(present, root)) {
                const int row = firstTemplateForMask[detail::rotateToRoot(present, root)];
                if (row >= 0) {
                    matchRoot = root;
                    matchRow = row;
                }
            }
        }
    }
    // An exact match comes before any partial one. The row's intervals equal the turned set here,
    // so the inversion is counted over exactly the notes present.
    if (matchRow >= 0) {
        const auto& row = detail::chordTemplates[static_cast<std::size_t>(matchRow)];
        return namedChord(present, count, bass, matchRoot, row.suffix, row.name, row.intervals);
    }

    if (auto partial = detail::bestPartialMatch(present, bass)) {
        return namedChord(
            present, count, bass, partial->root, partial->suffix, partial->name, partial->intervals);
    }

    ComputedChord result;
    result.name = "Unclassified pitch set";
    result.root = bass;
    result.bass = bass;
    result.inversion = "No reliable chord match";
    // The symbol lists the notes from pitch class 0 upwards, while the labels are measured from
    // the bass. If 0, 1 and 2 over bass 2 end up here, their intervals are 10, 11 and 0.
    for (int pc = 0; pc < 12; ++pc) {
        if (!has(present, pc)) {
            continue;
        }
        if (!result.symbol.empty()) {
            result.symbol += ' ';
        }
        result.symbol += sharpNames[static_cast<std::size_t>(pc)];
        result.intervals.push_back({ pc,
            std::string(detail::plainIntervalLabels[static_cast<std::size_t>(PitchClassOf(pc - bass))]) });
    }
    return result;
}

// Every text in the result points into the strings of the chord passed in, so changing or
// destroying that chord invalidates the record. The fixed lists are large enough for what
// computeChord builds: at most twelve intervals and two alternates.
ChordResult viewOf(const ComputedChord& chord)
{
    ChordResult result;
    result.symbol = chord.symbol;
    result.name = chord.name;
    result.root = chord.root;
    result.bass = chord.bass;
    result.inversion = chord.inversion;
    for (const auto& interval : chord.intervals) {
        result.intervals.push_back({ interval.pc, interval.label });
    }
    for (const auto& alternate : chord.alternates) {
        result.alternates.push_back({ alternate.type, alternate.suffix, alternate.symbol });
    }
    return result;
}

} // namespace orvane::detail
