#include "presentation/harmony.h"

#include "engine/pitch.h"
#include "spelling/chord_display.h"
#include "spelling/chord_lines.h"
#include "spelling/keys.h"
#include "spelling/spelling.h"
#include "spelling/staff_layout.h"

#include <algorithm>
#include <bit>
#include <initializer_list>
#include <utility>
#include <vector>

namespace orvane {

namespace {

    constexpr std::string_view singleNoteName = "Single note";
    constexpr std::string_view unclassifiedName = "Unclassified pitch set";
    constexpr std::string_view sharpGlyph = "\xE2\x99\xAF"; // ♯
    constexpr std::string_view flatGlyph = "\xE2\x99\xAD"; // ♭
    constexpr std::string_view degreeSign = "\xC2\xB0"; // °
    constexpr std::string_view slashedO = "\xC3\xB8"; // ø

    bool has(unsigned mask, int interval) { return ((mask >> PitchClassOf(interval)) & 1u) != 0; }

    // The set of pitch classes seen from `root`: bit i for root + i.
    unsigned rotated(unsigned pcs, int root) { return (pcs >> root | pcs << (12 - root)) & 0xFFFu; }

    constexpr unsigned maskOf(std::initializer_list<int> steps)
    {
        unsigned mask = 0;
        for (const int step : steps)
            mask |= 1u << step;
        return mask;
    }

    // The pitch classes above `root` as a bit mask (bit 0 the root itself).
    unsigned maskAbove(const ChordResult& tones, int root)
    {
        unsigned mask = 0;
        for (const ChordInterval& tone : tones.intervals)
            mask |= 1u << PitchClassOf(tone.pc - root);
        return mask;
    }

    unsigned pitchClassMask(const ChordResult& chord) { return maskAbove(chord, 0); }

    int doubled(std::string_view spelling)
    {
        const int count = AccidentalCount(spelling);
        return count >= 2 || count <= -2 ? 1 : 0;
    }

    // The key writes this spelling itself: a scale degree, or in minor the
    // raised sixth or seventh.
    bool keyWrites(const OVKey& key, int pc, std::string_view name)
    {
        if (const std::string* own = key.scaleSpellingFor(pc))
            return *own == name;
        if (!key.minor())
            return false;
        const int steps = ((LetterIndexForName(name) - LetterIndexForName(key.tonic())) % 7 + 7) % 7;
        const int above = PitchClassOf(pc - PitchClassForName(key.tonic()));
        return (steps == 5 && above == 9) || (steps == 6 && above == 11);
    }

    // The key as the functional rules read it.
    struct KeyFrame {
        const OVKey* key = nullptr;
        int tonic = 0;
        int tonicLetter = 0;
        bool minor = false;

        [[nodiscard]] int pc(int degree) const
        {
            return key->scalePitchClasses()[static_cast<std::size_t>(degree % 7)];
        }
        [[nodiscard]] int letter(int degree) const { return tonicLetter + degree; }
        // The scale degree (0-6) of a pitch class in the natural scale, or -1.
        [[nodiscard]] int degreeOf(int pitch) const
        {
            for (int degree = 0; degree < 7; ++degree) {
                if (pc(degree) == PitchClassOf(pitch))
                    return degree;
            }
            return -1;
        }
        // Diatonic: the scale, and in minor also the raised sixth and seventh.
        [[nodiscard]] bool diatonic(int pitch) const
        {
            const int above = PitchClassOf(pitch - tonic);
            return degreeOf(pitch) >= 0 || (minor && (above == 9 || above == 11));
        }
        // Every pitch class of the set lies in the scale; in minor, in its
        // natural, harmonic or melodic form.
        [[nodiscard]] bool holds(unsigned pcs) const
        {
            const unsigned above = rotated(pcs, tonic);
            if (!minor)
                return (above & ~maskOf({ 0, 2, 4, 5, 7, 9, 11 })) == 0;
            for (const unsigned scale : { maskOf({ 0, 2, 3, 5, 7, 8, 10 }), maskOf({ 0, 2, 3, 5, 7, 8, 11 }),
                     maskOf({ 0, 2, 3, 5, 7, 9, 11 }) }) {
                if ((above & ~scale) == 0)
                    return true;
            }
            return false;
        }
        // The diatonic letter degree of a diatonic pitch class.
        [[nodiscard]] int diatonicDegree(int pitch) const
        {
            const int degree = degreeOf(pitch);
            if (degree >= 0)
                return degree;
            return PitchClassOf(pitch - tonic) == 9 ? 5 : 6;
        }
        // 4 or 3: the third of the triad a degree can be tonicised as, or 0
        // for a diminished degree. V in minor is major.
        [[nodiscard]] int targetThird(int degree) const
        {
            if (minor && degree == 4)
                return 4;
            const int third = PitchClassOf(pc(degree + 2) - pc(degree));
            const int fifth = PitchClassOf(pc(degree + 4) - pc(degree));
            return fifth == 7 ? third : 0;
        }
        // Degrees a secondary function can lead to, the likeliest first.
        [[nodiscard]] std::span<const int> targets() const
        {
            static constexpr std::array<int, 6> inMajor { 0, 4, 1, 5, 3, 2 };
            static constexpr std::array<int, 6> inMinor { 0, 4, 3, 5, 2, 6 };
            return minor ? std::span<const int>(inMinor) : std::span<const int>(inMajor);
        }
    };

    // How the root came to be spelled: the numeral follows from it.
    enum class Function { Diatonic, Secondary, LeadingTone, Neapolitan, Borrowed, AugmentedSixth, Other };

    struct Reading {
        ChordResult tones;
        std::string_view suffix;
        Function function = Function::Other;
        int target = -1; // the tonicised degree
        int rootLetter = -1; // letter index of the root, -1 for none
        bool fallback = false; // the root's spelling follows no function
        AugmentedSixth sixth = AugmentedSixth::None;
    };

    void setTones(Reading& reading, int root, std::initializer_list<ChordInterval> tones)
    {
        reading.tones.root = PitchClassOf(root);
        reading.tones.intervals.clear();
        for (const ChordInterval& tone : tones)
            reading.tones.intervals.push_back({ PitchClassOf(root + tone.pc), tone.label });
    }

    // Exactly a root, a third and a seventh: the shell of a seventh chord.
    bool readShell(Reading& reading, unsigned pcs)
    {
        if (std::popcount(pcs) != 3)
            return false;
        for (int root = 0; root < 12; ++root) {
            if (!has(pcs, root))
                continue;
            const unsigned above = rotated(pcs, root);
            const int third = has(above, 4) ? 4 : has(above, 3) ? 3 : 0;
            const int seventh = has(above, 10) ? 10 : has(above, 11) ? 11 : 0;
            if (third == 0 || seventh == 0)
                continue;
            const bool major = third == 4;
            const bool dominant = seventh == 10;
            reading.suffix = major ? (dominant ? "7" : "maj7") : (dominant ? "m7" : "m(maj7)");
            reading.tones.name = major ? (dominant ? "Dominant 7th" : "Major 7th")
                                       : (dominant ? "Minor 7th" : "Minor Major 7th");
            setTones(reading, root,
                { { 0, "R" }, { third, major ? "3" : "b3" }, { seventh, dominant ? "b7" : "7" } });
            return true;
        }
        return false;
    }

    // Over its bass a seventh, a ninth and an eleventh, with no third (and
    // perhaps the fifth): the eleventh chord on the bass, as harmony names
    // the dominant's (V11, the third left out) and jazz writes G11 for G C
    // D F A, rather than a chord on the fifth above with its eleventh below.
    bool readEleventhOverBass(Reading& reading, unsigned pcs, int bass)
    {
        const unsigned above = rotated(pcs, bass);
        const unsigned needed = 1u | 1u << 2 | 1u << 5 | 1u << 10;
        if ((above & needed) != needed || (above & ~(needed | 1u << 7)) != 0)
            return false;
        reading.suffix = "11";
        reading.tones.name = "Dominant 11th";
        if (has(above, 7))
            setTones(reading, bass, { { 0, "R" }, { 7, "5" }, { 10, "b7" }, { 2, "9" }, { 5, "11" } });
        else
            setTones(reading, bass, { { 0, "R" }, { 10, "b7" }, { 2, "9" }, { 5, "11" } });
        return true;
    }

    // Augmented sixths on the lowered sixth degree: in major the Italian
    // and French; in minor also the German, which in major sounds as the
    // borrowed flat-six seventh chord and is read as that.
    bool readAugmentedSixth(Reading& reading, unsigned pcs, const KeyFrame& key)
    {
        const unsigned above = rotated(pcs, key.tonic);
        const auto is = [&](std::initializer_list<int> wanted) { return above == maskOf(wanted); };
        const int root = key.tonic + 8;
        if (is({ 8, 0, 6 })) {
            reading.sixth = AugmentedSixth::Italian;
            reading.suffix = "7(no5)";
            reading.tones.name = "Italian augmented 6th";
            setTones(reading, root, { { 0, "R" }, { 4, "3" }, { 10, "#6" } });
        } else if (is({ 8, 0, 2, 6 })) {
            reading.sixth = AugmentedSixth::French;
            reading.suffix = "7(b5)";
            reading.tones.name = "French augmented 6th";
            setTones(reading, root, { { 0, "R" }, { 4, "3" }, { 6, "#4" }, { 10, "#6" } });
        } else if (key.minor && is({ 8, 0, 3, 6 })) {
            reading.sixth = AugmentedSixth::German;
            reading.suffix = "7";
            reading.tones.name = "German augmented 6th";
            setTones(reading, root, { { 0, "R" }, { 4, "3" }, { 7, "5" }, { 10, "#6" } });
        } else {
            return false;
        }
        reading.function = Function::AugmentedSixth;
        reading.rootLetter = key.letter(5);
        return true;
    }

    // An augmented triad divides the octave evenly: its root is the tone
    // from which the key writes the most of its notes (F A C# in D minor,
    // not C# E# G##); the analysis's root when none does better.
    void rotateAugmented(Reading& reading, const KeyFrame& key)
    {
        if (reading.tones.name != "Augmented")
            return;
        int best = reading.tones.root;
        int bestScore = -1;
        for (int turn = 0; turn < 3; ++turn) {
            const int root = PitchClassOf(reading.tones.root + 4 * turn);
            if (!key.diatonic(root))
                continue;
            const int letter = key.letter(key.diatonicDegree(root));
            int score = 0;
            for (int third = 0; third < 3; ++third) {
                const int pc = PitchClassOf(root + 4 * third);
                const std::string name = NameForLetterAndPitch(letter + 2 * third, pc);
                score += doubled(name) == 0 && keyWrites(*key.key, pc, name) ? 1 : 0;
            }
            if (score > bestScore) {
                best = root;
                bestScore = score;
            }
        }
        if (best != reading.tones.root)
            setTones(reading, best, { { 0, "R" }, { 4, "3" }, { 8, "#5" } });
    }

    // In a key, a sixth chord off the tonic is the seventh chord on its
    // sixth in first inversion, as harmony counts it: F A C D in C is
    // ii65, F Ab C D in C minor iiø65. Over the tonic in the bass it stays
    // the added-sixth tonic (C E G A in C); over another bass the tonic's
    // sixth chord is the submediant seventh inverted (E G A C is vi43).
    void readSixthAsSeventh(Reading& reading, const KeyFrame& key)
    {
        const std::string_view name = reading.tones.name;
        const bool major = name == "Major 6th";
        if ((!major && name != "Minor 6th") || reading.tones.intervals.size() != 4
            || (reading.tones.root == key.tonic && PitchClassOf(reading.tones.bass) == key.tonic))
            return;
        const int root = reading.tones.root + 9;
        reading.suffix = major ? "m7" : "m7b5";
        reading.tones.name = major ? "Minor 7th" : "Half-diminished 7th";
        setTones(
            reading, root, { { 0, "R" }, { 3, "b3" }, { major ? 7 : 6, major ? "5" : "b5" }, { 10, "b7" } });
    }

    bool isLeadingToneQuality(std::string_view name)
    {
        return name == "Diminished" || name == "Diminished 7th" || name == "Half-diminished 7th";
    }

    bool isDominantQuality(std::string_view name)
    {
        return name == "Major"
            || (name.starts_with("Dominant") && name.find("Sus") == std::string_view::npos
                && name.find("no 3") == std::string_view::npos);
    }

    // A diminished seventh leads to whichever target its four possible
    // roots allow, the likeliest first; other leading-tone chords keep
    // their root.
    bool readLeadingTone(Reading& reading, const KeyFrame& key)
    {
        const bool symmetric = reading.tones.name == "Diminished 7th";
        for (const int target : key.targets()) {
            if (key.targetThird(target) == 0)
                continue;
            const int root = PitchClassOf(key.pc(target) - 1);
            if (!symmetric && root != reading.tones.root)
                continue;
            if (symmetric && !has(pitchClassMask(reading.tones), root))
                continue;
            if (symmetric)
                setTones(reading, root, { { 0, "R" }, { 3, "b3" }, { 6, "b5" }, { 9, "bb7" } });
            reading.function = target == 0 ? Function::Diatonic : Function::LeadingTone;
            reading.target = target;
            reading.rootLetter = key.letter(target) - 1;
            return true;
        }
        return false;
    }

    bool readSecondaryDominant(Reading& reading, const KeyFrame& key)
    {
        const bool triad = reading.tones.name == "Major";
        for (const int target : key.targets()) {
            if (target == 0 || key.targetThird(target) == 0)
                continue;
            if (PitchClassOf(key.pc(target) + 7) != reading.tones.root)
                continue;
            // The major triad on the tonic of a minor key is its Picardy
            // third rather than the dominant of iv.
            if (triad && reading.tones.root == key.tonic)
                return false;
            reading.function = Function::Secondary;
            reading.target = target;
            reading.rootLetter = key.letter(target) + 4;
            return true;
        }
        return false;
    }

    // The root's letter by the function the chord usually has in the key.
    void spellRootByFunction(Reading& reading, unsigned pcs, const KeyFrame& key)
    {
        const int root = reading.tones.root;
        const std::string_view name = reading.tones.name;
        const bool allDiatonic = key.holds(pcs);
        const bool dominantSeventh = isDominantQuality(name) && name != "Major";
        const int degree = key.diatonic(root) ? key.diatonicDegree(root) : -1;
        // A diminished seventh divides the octave evenly: whatever its bass,
        // it is the leading-tone chord of the target its tones allow.
        if (name == "Diminished 7th" && readLeadingTone(reading, key))
            return;
        if (allDiatonic && degree >= 0 && !(dominantSeventh && degree != 4)) {
            if (isLeadingToneQuality(name) && degree == 6 && readLeadingTone(reading, key))
                return;
            reading.function = Function::Diatonic;
            reading.rootLetter = key.letter(degree);
            return;
        }
        if (isLeadingToneQuality(name) && readLeadingTone(reading, key))
            return;
        if (isDominantQuality(name) && readSecondaryDominant(reading, key))
            return;
        if (allDiatonic && degree >= 0) {
            reading.function = Function::Diatonic;
            reading.rootLetter = key.letter(degree);
            return;
        }
        const bool neapolitanQuality = name == "Major" || name == "Dominant 7th" || name == "Major 7th";
        if (neapolitanQuality && PitchClassOf(root - key.tonic) == 1) {
            reading.function = Function::Neapolitan;
            reading.rootLetter = key.letter(1);
            return;
        }
        // Mixture: the parallel minor of a major key, the parallel major of
        // a minor key, for a chord whose triad that scale holds.
        const Scale parallel = ScaleForTonic(key.key->tonic(), !key.minor);
        const auto inParallel = [&](int pc) {
            return std::any_of(parallel.begin(), parallel.end(),
                [pc](const std::string& degreeName) { return PitchClassForName(degreeName) == pc; });
        };
        const bool triadBorrowed = std::all_of(
            reading.tones.intervals.begin(), reading.tones.intervals.end(), [&](const ChordInterval& tone) {
                const std::string_view label = tone.label;
                const bool triadTone = label == "R" || label == "3" || label == "b3" || label == "5"
                    || label == "b5" || label == "#5";
                return !triadTone || inParallel(tone.pc);
            });
        for (int d = 0; d < 7 && triadBorrowed; ++d) {
            if (PitchClassForName(parallel[static_cast<std::size_t>(d)]) == root) {
                reading.function = Function::Borrowed;
                reading.rootLetter = key.letter(d);
                return;
            }
        }
        // The root is the key's, the chord none of its functions.
        reading.fallback = true;
        if (degree >= 0)
            reading.rootLetter = key.letter(degree);
    }

    // Letter steps above the root for a label: "b9" 1, "#6" 5, "bb7" 6.
    int letterSteps(std::string_view label)
    {
        std::size_t signs = 0;
        while (signs < label.size() && (label[signs] == '#' || label[signs] == 'b'))
            ++signs;
        label.remove_prefix(signs);
        int number = 0;
        for (const char c : label) {
            if (c < '0' || c > '9')
                break;
            number = number * 10 + (c - '0');
        }
        return number <= 0 ? 0 : (number - 1) % 7;
    }

    // 0 root position, 1-3 the third, fifth or seventh in the bass, -1 another tone.
    int inversionOf(const ChordResult& tones)
    {
        for (const ChordInterval& tone : tones.intervals) {
            if (tone.pc != PitchClassOf(tones.bass))
                continue;
            const std::string_view label = tone.label;
            if (label == "R")
                return 0;
            if (label == "3" || label == "b3")
                return 1;
            if (label == "5" || label == "b5" || label == "#5")
                return 2;
            if (label == "7" || label == "b7" || label == "bb7")
                return 3;
            return -1;
        }
        return -1;
    }

    std::string_view inversionText(int inversion)
    {
        static constexpr std::array<std::string_view, 4> texts { "Root position", "1st inversion",
            "2nd inversion", "3rd inversion" };
        return inversion < 0 ? std::string_view() : texts[static_cast<std::size_t>(inversion)];
    }

    std::string roman(int degree, bool lower)
    {
        static constexpr std::array<std::string_view, 7> upper { "I", "II", "III", "IV", "V", "VI", "VII" };
        static constexpr std::array<std::string_view, 7> small { "i", "ii", "iii", "iv", "v", "vi", "vii" };
        const auto at = static_cast<std::size_t>(((degree % 7) + 7) % 7);
        return std::string(lower ? small[at] : upper[at]);
    }

    // The quality sign and figure of a chord on `root` in an inversion.
    // `extension` is the figure of a stacked ninth, eleventh or thirteenth
    // ("9", "11", "13"), which root position writes instead of the seventh.
    std::string qualityAndFigure(unsigned mask, int inversion, std::string_view extension)
    {
        const bool minorThird = has(mask, 3) && !has(mask, 4);
        const bool diminished = minorThird && has(mask, 6) && !has(mask, 7);
        const bool augmented = has(mask, 4) && has(mask, 8) && !has(mask, 7);
        const bool seventh = has(mask, 10) || has(mask, 11) || (diminished && has(mask, 9));
        const int at = std::max(inversion, 0);
        if (!seventh) {
            static constexpr std::array<std::string_view, 4> triadFigures { "", "6", "64", "" };
            std::string sign = diminished ? std::string(degreeSign) : augmented ? "+" : "";
            return sign + std::string(triadFigures[static_cast<std::size_t>(at)]);
        }
        static constexpr std::array<std::string_view, 4> seventhFigures { "7", "65", "43", "42" };
        std::string sign;
        if (diminished)
            sign = has(mask, 10) ? slashedO : degreeSign;
        else if (has(mask, 11) && !has(mask, 10))
            sign = "maj";
        if (at == 0 && !extension.empty())
            return sign + std::string(extension);
        return sign + std::string(seventhFigures[static_cast<std::size_t>(at)]);
    }

    std::string numeralFor(const Reading& reading, const KeyFrame& key, int inversion)
    {
        if (reading.function == Function::AugmentedSixth) {
            switch (reading.sixth) {
            case AugmentedSixth::Italian:
                return "It+6";
            case AugmentedSixth::French:
                return "Fr+6";
            default:
                return "Ger+6";
            }
        }
        const ChordResult& tones = reading.tones;
        const unsigned mask = maskAbove(tones, tones.root);
        const bool minorThird = has(mask, 3) && !has(mask, 4);
        // The highest natural extension over a natural ninth: V9, ii11, V13.
        std::string_view extension;
        const auto hasLabel = [&](std::string_view label) {
            return std::any_of(tones.intervals.begin(), tones.intervals.end(),
                [label](const ChordInterval& tone) { return tone.label == label; });
        };
        if (hasLabel("9"))
            extension = hasLabel("13") ? "13" : hasLabel("11") ? "11" : "9";
        const std::string figure = qualityAndFigure(mask, inversion, extension);
        if (reading.function == Function::Secondary || reading.function == Function::LeadingTone) {
            const bool leading = reading.function == Function::LeadingTone;
            return roman(leading ? 6 : 4, leading) + figure + "/"
                + roman(reading.target, key.targetThird(reading.target) == 3);
        }
        const int degree = ((reading.rootLetter - key.tonicLetter) % 7 + 7) % 7;
        std::string numeral;
        const int offset = PitchClassOf(tones.root - key.pc(degree));
        // The leading tone of a minor key is its own degree, not a raised one.
        const bool leadingTone = key.minor && degree == 6 && offset == 1;
        if (offset == 1 && !leadingTone)
            numeral = sharpGlyph;
        else if (offset == 11)
            numeral = flatGlyph;
        else if (offset == 2)
            numeral = std::string(sharpGlyph) + std::string(sharpGlyph);
        else if (offset == 10)
            numeral = std::string(flatGlyph) + std::string(flatGlyph);
        // Without a third, a diatonic root takes the case of the key's triad
        // on it; a suspension is written after the figure (Vsus4, V7sus4).
        const bool thirdless = !has(mask, 3) && !has(mask, 4);
        const bool lower
            = thirdless && reading.function == Function::Diatonic ? key.targetThird(degree) != 4 : minorThird;
        const std::string_view name = tones.name;
        std::string_view suspension;
        if (thirdless && inversion == 0 && (name == "Suspended 4th" || name.ends_with("Sus 4")))
            suspension = "sus4";
        else if (thirdless && inversion == 0 && (name == "Suspended 2nd" || name.ends_with("Sus 2")))
            suspension = "sus2";
        return numeral + roman(degree, lower) + figure + std::string(suspension);
    }

    // The engine's reading with its labels as the display writes them.
    Reading engineReading(const ChordResult& chord)
    {
        Reading reading;
        reading.tones.root = chord.root;
        reading.tones.bass = chord.bass;
        reading.tones.name = chord.name;
        reading.tones.inversion = chord.inversion;
        for (const ChordInterval& interval : chord.intervals)
            reading.tones.intervals.push_back({ interval.pc, intervalLabel(interval, &chord) });
        reading.suffix = suffixForChordSymbol(chord.symbol);
        return reading;
    }

    // A note outside the key's scale as harmony usually meets it: in major
    // the lowered second, third, sixth and seventh and the raised fourth; in
    // minor the lowered second, the raised third, fourth, sixth and seventh.
    // The key's own spelling when that would need a double accidental.
    std::string chromaticName(int pc, const OVKey& key)
    {
        const std::string keyed = spellPitchClass(pc, 0, key.name());
        if (key.scaleSpellingFor(pc))
            return keyed;
        static constexpr std::array<int, 12> majorSteps { 0, 1, 0, 2, 0, 0, 3, 0, 5, 0, 6, 0 };
        static constexpr std::array<int, 12> minorSteps { 0, 1, 0, 0, 2, 0, 3, 0, 0, 5, 0, 6 };
        const auto above = static_cast<std::size_t>(PitchClassOf(pc - PitchClassForName(key.tonic())));
        const int steps = (key.minor() ? minorSteps : majorSteps)[above];
        const std::string name = NameForLetterAndPitch(LetterIndexForName(key.tonic()) + steps, pc);
        return doubled(name) != 0 ? keyed : name;
    }

    // Two pitch classes spelled so the interval reads by its usual name: a
    // third as a third, a tritone as the key writes it (F-B an augmented
    // fourth, B-F a diminished fifth), otherwise an augmented fourth.
    void spellPlainInterval(TheoryChord& result, int bass, int other, const OVKey* key)
    {
        static constexpr std::array<int, 12> steps { 0, 1, 1, 2, 2, 3, 3, 4, 5, 5, 6, 6 };
        const int semitones = PitchClassOf(other - bass);
        const std::string keyed = key ? chromaticName(other, *key) : std::string();
        const auto upper = [&](std::string_view low) {
            const int letter = LetterIndexForName(low);
            if (semitones == 6 && !keyed.empty()) {
                const int distance = ((LetterIndexForName(keyed) - letter) % 7 + 7) % 7;
                if ((distance == 3 || distance == 4) && doubled(keyed) == 0)
                    return keyed;
            }
            return NameForLetterAndPitch(letter + steps[static_cast<std::size_t>(semitones)], other);
        };
        std::string low = result.spelled[static_cast<std::size_t>(bass)];
        std::string high = upper(low);
        if (doubled(high) != 0) {
            const std::string other_low
                = std::string(AccidentalCount(low) > 0 ? flatNames[static_cast<std::size_t>(bass)]
                                                       : sharpNames[static_cast<std::size_t>(bass)]);
            const std::string retry = upper(other_low);
            if (doubled(retry) == 0) {
                low = other_low;
                high = retry;
            }
        }
        result.spelled[static_cast<std::size_t>(bass)] = low;
        result.spelled[static_cast<std::size_t>(other)] = high;
    }

    // The label of a tone by its spelling above the root's: "b6" for Ab
    // over C, "#4" for B over F, "b5" for F over B.
    std::string_view spelledLabel(std::string_view root, std::string_view tone, int semitones)
    {
        static constexpr std::array<std::array<std::string_view, 5>, 7> labels { {
            { "bbR", "bR", "R", "#R", "##R" },
            { "bb2", "b2", "2", "#2", "##2" },
            { "bb3", "b3", "3", "#3", "##3" },
            { "bb4", "b4", "4", "#4", "##4" },
            { "bb5", "b5", "5", "#5", "##5" },
            { "bb6", "b6", "6", "#6", "##6" },
            { "bb7", "b7", "7", "#7", "##7" },
        } };
        const auto step
            = static_cast<std::size_t>(((LetterIndexForName(tone) - LetterIndexForName(root)) % 7 + 7) % 7);
        int alteration = PitchClassOf(semitones - naturalPitches[step]);
        if (alteration > 6)
            alteration -= 12;
        if (alteration < -2 || alteration > 2)
            return {};
        return labels[step][static_cast<std::size_t>(alteration + 2)];
    }

    // Two pitch classes label the upper tone as its spelling reads.
    void relabelPlainInterval(TheoryChord& result)
    {
        const auto rootName = result.spelled[static_cast<std::size_t>(result.tones.root)];
        for (ChordInterval& tone : result.tones.intervals) {
            if (tone.pc == result.tones.root)
                continue;
            const std::string_view label = spelledLabel(
                rootName, result.spelled[static_cast<std::size_t>(tone.pc)], tone.pc - result.tones.root);
            if (!label.empty())
                tone.label = label;
        }
    }

    // A single note or an unclassified set: the key's (or Auto's) names,
    // listed from the bass up, with the engine's tones.
    void readLoneNotes(TheoryChord& result, const ChordResult& chord, ChordResult tones,
        std::span<const int> notes, std::string_view keyName)
    {
        result.tones = std::move(tones);
        result.inversion = chord.inversion;
        std::vector<int> order;
        for (const int midi : notes) {
            const int pc = PitchClassOf(midi);
            if (std::find(order.begin(), order.end(), pc) == order.end())
                order.push_back(pc);
        }
        const OVKey* key = OVKey::keyNamed(keyName);
        for (const int pc : order)
            result.spelled[static_cast<std::size_t>(pc)]
                = key ? chromaticName(pc, *key) : spellPitchClass(pc, 0, keyName, &chord);
        if (order.size() == 2 && chord.name == unclassifiedName) {
            spellPlainInterval(result, order[0], order[1], key);
            relabelPlainInterval(result);
        }
        for (std::size_t i = 0; i < order.size(); ++i) {
            if (i > 0)
                result.symbol += ' ';
            result.symbol += DisplayNoteSpelling(result.spelled[static_cast<std::size_t>(order[i])]);
        }
        if (order.empty())
            result.symbol = std::string(chord.symbol);
    }

    // The root, third, fifth and seventh of a chord (and an augmented
    // sixth's own tones): what a function may need a double accidental for.
    bool isCoreTone(std::string_view label)
    {
        static constexpr std::array<std::string_view, 11> core { "R", "3", "b3", "5", "b5", "#5", "7", "b7",
            "bb7", "#4", "#6" };
        return std::find(core.begin(), core.end(), label) != core.end();
    }

    int doubledTones(const Reading& reading, std::string_view root)
    {
        int count = 0;
        for (const ChordInterval& tone : reading.tones.intervals)
            count += doubled(
                NameForLetterAndPitch(LetterIndexForName(root) + letterSteps(tone.label), tone.pc));
        return count;
    }

    // The root's spelling: by its function; without one, in a key the
    // chromatic name or the plain reading's, whichever writes fewer double
    // accidentals; in Auto as the analysis writes it.
    std::string rootSpelling(const Reading& reading, const OVKey* key, const ChordResult& chord)
    {
        const int root = reading.tones.root;
        if (reading.rootLetter >= 0)
            return NameForLetterAndPitch(reading.rootLetter, root);
        std::optional<std::string> plain;
        if (root == chord.root)
            plain = rootNameForChord(&chord, key ? std::string_view(key->name()) : std::string_view());
        if (key) {
            std::string chromatic = chromaticName(root, *key);
            if (!plain || doubledTones(reading, chromatic) <= doubledTones(reading, *plain))
                return chromatic;
            return *plain;
        }
        if (plain && !plain->empty())
            return *plain;
        return std::string(
            (IsBlackKeyPitchClass(root) ? flatNames : sharpNames)[static_cast<std::size_t>(root)]);
    }

    void spellTones(TheoryChord& result, const Reading& reading, const OVKey* key, const ChordResult& chord)
    {
        const std::string root = rootSpelling(reading, key, chord);
        result.rootName = root;
        for (const ChordInterval& tone : reading.tones.intervals) {
            std::string name
                = NameForLetterAndPitch(LetterIndexForName(root) + letterSteps(tone.label), tone.pc);
            // Without a function that needs one, no double sharp or flat.
            if (key && doubled(name) != 0 && !keyWrites(*key, tone.pc, name)
                && (reading.fallback || !isCoreTone(tone.label)))
                name = chromaticName(tone.pc, *key);
            result.spelled[static_cast<std::size_t>(tone.pc)] = std::move(name);
        }
    }

} // namespace

TheoryChord ReadTheoryChord(
    const ChordResult& chord, std::span<const int> ascendingNotes, std::string_view keyName)
{
    TheoryChord result;
    const OVKey* key = OVKey::keyNamed(keyName);
    const unsigned pcs = pitchClassMask(chord);

    Reading reading = engineReading(chord);
    const bool shell
        = readShell(reading, pcs) || readEleventhOverBass(reading, pcs, PitchClassOf(chord.bass));
    if (!shell && (chord.name == singleNoteName || chord.name == unclassifiedName)) {
        readLoneNotes(result, chord, std::move(reading.tones), ascendingNotes, keyName);
        return result;
    }
    result.classified = true;
    KeyFrame frame;
    if (key) {
        frame = { key, PitchClassForName(key->tonic()), LetterIndexForName(key->tonic()), key->minor() };
        if (!readAugmentedSixth(reading, pcs, frame)) {
            rotateAugmented(reading, frame);
            readSixthAsSeventh(reading, frame);
            spellRootByFunction(reading, pcs, frame);
        }
    }
    spellTones(result, reading, key, chord);
    if (reading.rootLetter < 0)
        reading.rootLetter = LetterIndexForName(result.rootName);

    const int inversion = inversionOf(reading.tones);
    result.inversion = inversionText(inversion);
    const std::string& bassName = result.spelled[static_cast<std::size_t>(PitchClassOf(chord.bass))];
    if (inversion < 0)
        result.over = bassName;
    result.symbol = DisplayNoteSpelling(result.rootName);
    result.symbol += reading.suffix;
    if (PitchClassOf(chord.bass) != reading.tones.root) {
        result.symbol += '/';
        result.symbol += DisplayNoteSpelling(bassName);
    }
    if (key)
        result.numeral = numeralFor(reading, frame, inversion);
    result.augmentedSixth = reading.sixth;
    result.tones = reading.tones;
    return result;
}

std::vector<std::string> TheoryAlternates(
    const TheoryChord& reading, const ChordResult& chord, std::string_view keyName)
{
    if (!reading.classified || reading.tones.root != chord.root)
        return alternateSymbolsForChord(&chord, keyName);
    std::vector<std::string> symbols;
    for (const ChordAlternate& alternate : chord.alternates) {
        if (alternate.type == AlternateType::Symbol) {
            if (!alternate.symbol.empty())
                symbols.emplace_back(alternate.symbol);
            continue;
        }
        std::string symbol = DisplayNoteSpelling(reading.rootName);
        symbol += alternate.suffix;
        const int bass = PitchClassOf(chord.bass);
        if (bass != chord.root) {
            symbol += '/';
            symbol += DisplayNoteSpelling(reading.spelled[static_cast<std::size_t>(bass)]);
        }
        symbols.push_back(std::move(symbol));
    }
    return symbols;
}

std::optional<std::string> SpelledIntervalName(
    int lowMidi, std::string_view lowSpelling, int highMidi, std::string_view highSpelling, Language language)
{
    static constexpr std::array<std::string_view, 10> chineseDigits { "", "一", "二", "三", "四", "五", "六",
        "七", "八", "九" };
    const int number = DiatonicIndexForSpelling(highMidi, highSpelling)
        - DiatonicIndexForSpelling(lowMidi, lowSpelling) + 1;
    if (number < 1 || highMidi < lowMidi)
        return std::nullopt;
    const int step = (number - 1) % 7;
    const int expected = naturalPitches[static_cast<std::size_t>(step)] + 12 * ((number - 1) / 7);
    const int difference = (highMidi - lowMidi) - expected;
    const bool perfect = step == 0 || step == 3 || step == 4;
    std::string_view english;
    std::string_view chinese;
    if (difference == 0) {
        english = perfect ? "Perfect" : "Major";
        chinese = perfect ? "纯" : "大";
    } else if (difference == -1) {
        english = perfect ? "Diminished" : "Minor";
        chinese = perfect ? "减" : "小";
    } else if (difference == 1) {
        english = "Augmented";
        chinese = "增";
    } else if (difference == -2 && !perfect) {
        english = "Diminished";
        chinese = "减";
    } else {
        return std::nullopt;
    }
    if (language == Language::Chinese) {
        std::string text(chinese);
        if (number >= 20)
            text += chineseDigits[static_cast<std::size_t>(number / 10 % 10)];
        if (number >= 10)
            text += "十";
        text += chineseDigits[static_cast<std::size_t>(number % 10)];
        return text + "度";
    }
    if (number == 1)
        return difference == 0 ? std::string("Unison") : std::string(english) + " unison";
    if (number == 8)
        return difference == 0 ? std::string("Octave") : std::string(english) + " octave";
    const int lastTwo = number % 100;
    const int last = number % 10;
    const std::string_view ending = (lastTwo >= 11 && lastTwo <= 13) ? "th"
        : last == 1                                                  ? "st"
        : last == 2                                                  ? "nd"
        : last == 3                                                  ? "rd"
                                                                     : "th";
    return std::string(english) + " " + std::to_string(number) + std::string(ending);
}

std::optional<std::string> TheoryIntervalName(
    const TheoryChord& reading, std::span<const int> ascendingNotes, Language language)
{
    if (ascendingNotes.size() < 2)
        return std::nullopt;
    const int low = ascendingNotes.front();
    const auto spelling = [&](int midi) -> std::string_view {
        return reading.spelled[static_cast<std::size_t>(PitchClassOf(midi))];
    };
    if (ascendingNotes.size() == 2)
        return SpelledIntervalName(
            low, spelling(low), ascendingNotes.back(), spelling(ascendingNotes.back()), language);
    // Doubled notes: the bass and the other pitch class within an octave.
    std::optional<int> other;
    for (const int midi : ascendingNotes) {
        if (PitchClassOf(midi) == PitchClassOf(low))
            continue;
        if (other && PitchClassOf(midi) != PitchClassOf(*other))
            return std::nullopt;
        if (!other)
            other = midi;
    }
    // One pitch class in several octaves: the span from the lowest to the highest.
    if (!other)
        return SpelledIntervalName(
            low, spelling(low), ascendingNotes.back(), spelling(ascendingNotes.back()), language);
    return SpelledIntervalName(
        low, spelling(low), low + PitchClassOf(*other - low), spelling(*other), language);
}

} // namespace orvane
