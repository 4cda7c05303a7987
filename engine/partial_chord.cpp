/*
 * Names a set of notes by its most plausible root when tones may be added to or missing from a
 * plain chord. BestPartialChord folds the notes into a mask, and bestPartialMatch tries each pitch
 * class in it as root: baseFor picks a triad or dominant shell, readAbove decides which tones the
 * base and its seventh or sixth explain, and the rest cost points as extensions. Only the winning
 * root reaches composeSuffix, so the losing roots build no strings. The rule and seventh tables
 * are tied together by the order of Base.
 */
#include "engine/chord_analysis.h"
#include "engine/chord_tables.h"
#include "engine/pitch.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstddef>

namespace orvane {

namespace {

    using detail::has;
    using detail::maskOf;
    using detail::PitchMask;

    // The numeric values index majorSevenths and minorSevenths, and baseFor returns rows of
    // baseRules by position. A new or moved enumerator needs the same change in all three tables
    // and in baseFor.
    enum class Base { Dominant, Major, Minor, Diminished, Augmented, Sus4, Sus2 };

    struct BaseRule {
        Base base;
        std::string_view suffix;
        std::string_view name;
        PitchMask intervals;
    };

    // Base triads in the order they are tried on each root.
    constexpr std::array<BaseRule, 7> baseRules { {
        { Base::Dominant, "7", "Dominant 7th", maskOf({ 0, 4, 10 }) },
        { Base::Major, "maj", "Major", maskOf({ 0, 4, 7 }) },
        { Base::Minor, "m", "Minor", maskOf({ 0, 3, 7 }) },
        { Base::Diminished, "dim", "Diminished", maskOf({ 0, 3, 6 }) },
        { Base::Augmented, "aug", "Augmented", maskOf({ 0, 4, 8 }) },
        { Base::Sus4, "sus4", "Suspended 4th", maskOf({ 0, 5, 7 }) },
        { Base::Sus2, "sus2", "Suspended 2nd", maskOf({ 0, 2, 7 }) },
    } };

    // One of these beside a major third and minor seventh is enough for a dominant reading without
    // a fifth. The fourth and fifth are left out, so { 0, 4, 7, 10 } goes on to the Major rule and
    // { 0, 4, 5, 10 } finds no base.
    constexpr PitchMask colourTones = maskOf({ 1, 2, 3, 6, 8, 9 });

    const BaseRule* baseFor(PitchMask intervals)
    {
        // Tested before Major so that altered and extended sevenths keep the dominant shell. In {
        // 0, 2, 4, 7, 10 } the shell explains 0, 4 and 10, and the fifth and ninth are left as
        // extensions. A major seventh rules this reading out.
        if (has(intervals, 4) && has(intervals, 10) && !has(intervals, 11)
            && (intervals & colourTones) != 0) {
            return &baseRules[0];
        }
        // Tested before Minor: with both thirds present, as in { 0, 3, 4, 7 }, the major third
        // names the chord and the 3 is left over as #9.
        if (has(intervals, 4) && has(intervals, 7)) {
            return &baseRules[1];
        }
        if (has(intervals, 3) && has(intervals, 7)) {
            return &baseRules[2];
        }
        // Sets with a perfect fifth have already returned as Major or Minor, so the 6 here is the
        // chord's own fifth and not a #11.
        if (has(intervals, 3) && has(intervals, 6)) {
            return &baseRules[3];
        }
        if (has(intervals, 4) && has(intervals, 8)) {
            return &baseRules[4];
        }
        // Reached with a fifth only when both thirds are absent, which is what makes the fourth a
        // suspension rather than an added 11.
        if (has(intervals, 5) && has(intervals, 7)) {
            return &baseRules[5];
        }
        // The fourth was tried first, so { 0, 2, 5, 7 } is a sus4 with an added 9, not a sus2 with
        // an added 11.
        if (has(intervals, 2) && has(intervals, 7)) {
            return &baseRules[6];
        }
        // No base at all, as for { 0, 4 } or { 0, 1, 2 }; the caller must skip this root.
        return nullptr;
    }

    struct SeventhName {
        std::string_view suffix;
        std::string_view name;
    };

    // The base renamed by a major seventh, by base (in the order of Base).
    constexpr std::array<SeventhName, 7> majorSevenths { {
        { "", "" }, // a dominant shell never has one
        { "maj7", "Major 7th" },
        { "m(maj7)", "Minor Major 7th" },
        { "dim(maj7)", "Diminished Major 7th" },
        { "maj7", "Major 7 Sharp 5" },
        { "maj7sus4", "Major 7 Sus 4" },
        { "maj7sus2", "Major 7 Sus 2" },
    } };

    // The base renamed by a minor seventh, by base (in the order of Base).
    constexpr std::array<SeventhName, 7> minorSevenths { {
        { "7", "Dominant 7th" },
        { "7", "Dominant 7th" },
        { "m7", "Minor 7th" },
        { "m7b5", "Half-diminished 7th" },
        { "7", "Dominant 7 Sharp 5" },
        { "7sus4", "Dominant 7 Sus 4" },
        { "7sus2", "Dominant 7 Sus 2" },
    } };

    // The interpretation of one root. The base pointer and the views refer to static tables and
    // literals, so copying a Reading copies no text.
    struct Reading {
        const BaseRule* base = nullptr;
        // Intervals already explained by the base or by a renamed seventh or sixth. Each other
        // interval present costs points and is written as an extension.
        PitchMask covered = 0;
        std::string_view suffix;
        std::string_view name;
        bool sixth = false;
    };

    // Steps that only decide what is covered and how the base is renamed; the
    // extension names are composed for the winning root alone.
    Reading readAbove(PitchMask intervals, const BaseRule& base)
    {
        Reading reading { &base, base.intervals, base.suffix, base.name, false };
        const auto applySeventh = [&](int seventh, const std::array<SeventhName, 7>& table) {
            reading.covered = static_cast<PitchMask>(reading.covered | (1u << seventh));
            const SeventhName& renamed = table[static_cast<std::size_t>(base.base)];
            if (renamed.suffix.empty()) {
                return; // the dominant shell excludes a major seventh
            }
            reading.suffix = renamed.suffix;
            reading.name = renamed.name;
            // Clearing bit 8 hands the raised fifth back to composeSuffix as an extension: { 0, 4,
            // 8, 11 } takes the name maj7 and then gains (#5). Left covered, the suffix would be a
            // bare maj7 and the raised fifth would be lost.
            if (base.base == Base::Augmented) {
                // The raised fifth becomes an alteration of the seventh chord.
                reading.covered = static_cast<PitchMask>(reading.covered & ~(1u << 8));
            }
        };
        // A major seventh wins when both sevenths are present. The minor one then stays uncovered
        // and is written as the extension b7.
        if (has(intervals, 11)) {
            applySeventh(11, majorSevenths);
        } else if (has(intervals, 10)) {
            applySeventh(10, minorSevenths);
        } else if (has(intervals, 9) && (base.base == Base::Major || base.base == Base::Minor)) {
            // A 9 counts as a sixth only without a seventh; beside one it stays uncovered and is
            // written as 13. The suffix is left alone here, and the sixth flag makes composeSuffix
            // add the digit, turning m into m6.
            reading.covered = static_cast<PitchMask>(reading.covered | (1u << 9));
            reading.sixth = true;
            reading.name = base.base == Base::Major ? "Major 6th" : "Minor 6th";
        }
        return reading;
    }

    // Takes intervals 1 to 11. The seventh flag separates 9 from add9 and 11 from add11, and the
    // base matters only for interval 8.
    std::string_view extensionName(int interval, bool seventh, Base base)
    {
        switch (interval) {
        case 1:
            return "b9";
        case 2:
            return seventh ? "9" : "add9";
        case 3:
            return "#9";
        case 4:
            return "3";
        case 5:
            return seventh ? "11" : "add11";
        case 6:
            return "#11";
        case 7:
            return "5";
        case 8:
            return (base == Base::Augmented && seventh) ? "#5" : "b13";
        case 9:
            return "13";
        case 10:
            return "b7";
        case 11:
            return "7";
        default:
            return "";
        }
    }

    // Groups names so that ninths come first, then elevenths, fifths, thirteenths and the rest.
    // The last test looks for "13" and not a lone '3', which keeps the plain third in the final
    // group.
    constexpr int extensionRank(std::string_view name)
    {
        if (name.find('9') != std::string_view::npos) {
            return 10;
        }
        if (name.find("11") != std::string_view::npos) {
            return 20;
        }
        if (name.find('5') != std::string_view::npos) {
            return 30;
        }
        if (name.find("13") != std::string_view::npos) {
            return 40;
        }
        return 90;
    }

    // Every name extensionName gives, and for each its place in the written
    // order: by rank, then alphabetically.
    constexpr std::array<std::string_view, 15> extensionNames { "", "b9", "9", "add9", "#9", "3", "11",
        "add11", "#11", "5", "#5", "b13", "13", "b7", "7" };
    // Counts for each name how many sort before it. The names are distinct, so every place is
    // unique: #9, 9, add9 and b9 take 0 to 3, and #11 takes 4. Doing this at compile time leaves
    // composeSuffix comparing integers only.
    constexpr std::array<int, extensionNames.size()> extensionOrder = [] {
        std::array<int, extensionNames.size()> order {};
        for (std::size_t i = 0; i < extensionNames.size(); ++i) {
            int before = 0;
            for (std::size_t j = 0; j < extensionNames.size(); ++j) {
                const int rankI = extensionRank(extensionNames[i]);
                const int rankJ = extensionRank(extensionNames[j]);
                if (rankJ < rankI || (rankJ == rankI && extensionNames[j] < extensionNames[i])) {
                    ++before;
                }
            }
            order[i] = before;
        }
        return order;
    }();

    // An unknown name gets index 0, the slot of the empty name. Text added to extensionName must
    // therefore be added to extensionNames too, or it sorts among the last group.
    constexpr std::size_t extensionIndex(std::string_view name)
    {
        for (std::size_t i = 0; i < extensionNames.size(); ++i) {
            if (extensionNames[i] == name) {
                return i;
            }
        }
        return 0;
    }

    // The intervals must be the set this reading was made from, since the extensions are the
    // difference between the two. For { 0, 2, 6, 7, 10 } the reading is 7sus2 covering 0, 2, 7 and
    // 10, so 6 is left and the result is 7sus2(#11).
    std::string composeSuffix(const Reading& reading, PitchMask intervals)
    {
        std::string suffix(reading.suffix);
        if (reading.sixth) {
            suffix += '6';
        }
        const bool seventh = has(intervals, 10) || has(intervals, 11);
        std::array<std::string_view, 12> names {};
        std::size_t count = 0;
        // Starts at 1 because each base covers the root. At most eleven names can follow, so the
        // twelve slots suffice.
        for (int interval = 1; interval < 12; ++interval) {
            if (has(intervals, interval) && !has(reading.covered, interval)) {
                names[count++] = extensionName(interval, seventh, reading.base->base);
            }
        }
        // Leaving here avoids an empty pair of parentheses.
        if (count == 0) {
            return suffix;
        }
        // Names are written by rank, then alphabetically; equal names are equal text.
        std::array<int, 12> order {};
        for (std::size_t i = 0; i < count; ++i) {
            order[i] = extensionOrder[extensionIndex(names[i])];
        }
        // An insertion sort over at most eleven entries. Both arrays are swapped together so that
        // a name keeps its place number.
        for (std::size_t i = 1; i < count; ++i) {
            for (std::size_t j = i; j > 0 && order[j] < order[j - 1]; --j) {
                std::swap(order[j], order[j - 1]);
                std::swap(names[j], names[j - 1]);
            }
        }
        // "m(maj7)" takes its extensions inside the parentheses: m(maj7,11).
        const bool inside = !suffix.empty() && suffix.back() == ')' && suffix.find('(') != std::string::npos;
        // Drops the closing parenthesis so the list can continue after a comma; the one added at
        // the end closes the group in either case.
        if (inside) {
            suffix.pop_back();
        }
        suffix.reserve(suffix.size() + 4 * count + 2);
        suffix += inside ? ',' : '(';
        for (std::size_t i = 0; i < count; ++i) {
            if (i > 0) {
                suffix += ',';
            }
            suffix += names[i];
        }
        suffix += ')';
        return suffix;
    }

} // namespace

namespace detail {

    std::optional<PartialMatch> bestPartialMatch(PitchMask present, int bass)
    {
        const int bassClass = PitchClassOf(bass);
        // Lower than any score, so the first root with a base is always taken.
        int bestScore = INT_MIN;
        int bestRoot = -1;
        Reading best;
        PitchMask bestIntervals = 0;
        for (int root = 0; root < 12; ++root) {
            if (!has(present, root)) {
                continue;
            }
            const PitchMask intervals = rotateToRoot(present, root);
            const BaseRule* base = baseFor(intervals);
            if (base == nullptr) {
                continue;
            }
            const Reading reading = readAbove(intervals, *base);
            const bool seventh = has(intervals, 10) || has(intervals, 11);
            const int extensions
                = std::popcount(static_cast<unsigned>(intervals & ~reading.covered & allPitches));
            // The 100 and 45 go to each candidate and do not affect the choice. Being the bass
            // (28) outweighs a dominant shell alone (24), but not a shell with its seventh (42).
            // For { 0, 2, 6, 7, 10 } over C, root C gets 145 + 28 + 18 - 3 = 188, and root D, a
            // dominant shell with two extensions, gets 145 + 18 + 24 - 6 = 181.
            const int score = 100 + (root == bassClass ? 28 : 0) + (seventh ? 18 : 0) + 45
                + (base->base == Base::Dominant ? 24 : 0) - 3 * extensions;
            // The strict comparison keeps the earlier root on a tie, so the lower pitch class
            // wins.
            if (score > bestScore) {
                bestScore = score;
                bestRoot = root;
                best = reading;
                // Kept together with the reading, because the suffix must be composed from the
                // same root's intervals.
                bestIntervals = intervals;
            }
        }
        if (bestRoot < 0) {
            return std::nullopt;
        }
        return PartialMatch { bestRoot, composeSuffix(best, bestIntervals), best.name, bestIntervals,
            bestScore };
    }

} // namespace detail

std::optional<PartialChord> BestPartialChord(std::span<const int> pitchClasses, int bass)
{
    PitchMask present = 0;
    for (int pc : pitchClasses) {
        // Reducing first keeps the shift within 0 to 11 for any note number, negatives included.
        // Octaves and repeats land on the same bit.
        present = static_cast<PitchMask>(present | (1u << PitchClassOf(pc)));
    }
    auto match = detail::bestPartialMatch(present, bass);
    if (!match) {
        return std::nullopt;
    }
    PartialChord chord;
    chord.root = match->root;
    chord.suffix = std::move(match->suffix);
    chord.name = std::string(match->name);
    // Lists the intervals in ascending order, starting with 0 for the root.
    for (int interval = 0; interval < 12; ++interval) {
        if (has(match->intervals, interval)) {
            chord.intervals.push_back(interval);
        }
    }
    chord.score = match->score;
    return chord;
}

} // namespace orvane
