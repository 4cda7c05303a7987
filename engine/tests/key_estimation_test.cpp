#include "engine/key_estimation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

namespace orvane {
namespace {

    // A chord as semitones above the tonic, root first.
    using Chord = std::vector<int>;
    using Progression = std::vector<Chord>;

    const char* const tonicNames[] = { "C", "C#", "D", "Eb", "E", "F", "F#", "G", "Ab", "A", "Bb", "B" };

    std::string keyText(const std::optional<OVEstimatedKey>& key)
    {
        if (!key)
            return "undecided";
        return std::string(tonicNames[key->tonic]) + (key->minor ? "m" : "");
    }

    // The root an octave below middle C, the other tones above it.
    std::vector<int> voiced(const Chord& chord, int tonic)
    {
        std::vector<int> notes { 48 + (tonic + chord.front()) % 12 };
        for (const int tone : chord)
            notes.push_back(60 + (tonic + tone) % 12);
        return notes;
    }

    // Plays the chords one second each and gives the key after each.
    std::vector<std::optional<OVEstimatedKey>> keysAfterEach(
        OVKeyEstimator& estimator, const Progression& chords, int tonic, double& clock)
    {
        std::vector<std::optional<OVEstimatedKey>> keys;
        for (const Chord& chord : chords) {
            const std::vector<int> notes = voiced(chord, tonic);
            estimator.sound(notes, clock);
            clock += 1;
            estimator.advance(clock);
            keys.push_back(estimator.key());
        }
        return keys;
    }

    const Chord I { 0, 4, 7 }, ii { 2, 5, 9 }, iii { 4, 7, 11 }, IV { 5, 9, 0 }, V { 7, 11, 2 },
        V7 { 7, 11, 2, 5 }, vi { 9, 0, 4 }, ii7 { 2, 5, 9, 0 }, Imaj7 { 0, 4, 7, 11 };
    const Chord i { 0, 3, 7 }, iio { 2, 5, 8 }, iv { 5, 8, 0 }, v { 7, 10, 2 }, VI { 8, 0, 3 },
        VII { 10, 2, 5 }, III { 3, 7, 10 }, iio7 { 2, 5, 8, 0 };

    struct Cadence {
        const char* name;
        bool minor;
        Progression chords;
    };
    const Cadence cadences[] = {
        { "I IV V I", false, { I, IV, V, I } },
        { "I vi IV V", false, { I, vi, IV, V } },
        { "I V vi IV", false, { I, V, vi, IV } },
        { "ii V7 I I", false, { ii, V7, I, I } },
        { "IV V I I", false, { IV, V, I, I } },
        { "I ii V7 I", false, { I, ii, V7, I } },
        { "ii7 V7 Imaj7 Imaj7", false, { ii7, V7, Imaj7, Imaj7 } },
        { "I iii IV V", false, { I, iii, IV, V } },
        // Without the leading tone until the fourth chord: the opening tonic decides.
        { "I IV ii V", false, { I, IV, ii, V } },
        { "I ii IV V", false, { I, ii, IV, V } },
        { "i iv V i", true, { i, iv, V, i } },
        { "i VI iv V", true, { i, VI, iv, V } },
        { "iio V7 i i", true, { iio, V7, i, i } },
        { "i iv V7 i", true, { i, iv, V7, i } },
        { "i VII VI V", true, { i, VII, VI, V } },
        { "i V i iv", true, { i, V, i, iv } },
        { "i iv v i", true, { i, iv, v, i } },
        { "iio7 V7 i III", true, { iio7, V7, i, III } },
    };

    TEST(OVKeyCorrelations, AProfileTurnedToAKeyCorrelatesFullyWithThatKey)
    {
        // Temperley's major profile on E (the tonic E = 0.748 on pitch class
        // 4): E itself scores 1, every other key less.
        const PitchClassWeights onE { 0.104, 0.366, 0.057, 0.400, 0.748, 0.060, 0.488, 0.082, 0.670, 0.460,
            0.096, 0.715 };
        const KeyScores scores = OVKeyCorrelations(onE, OVKeyProfile::Temperley);
        EXPECT_NEAR(scores[KeyScoreIndex({ 4, false })], 1.0, 1e-9);
        for (std::size_t index = 0; index < 24; ++index) {
            if (index != KeyScoreIndex({ 4, false })) {
                EXPECT_LT(scores[index], 0.99) << index;
            }
        }
    }

    TEST(OVKeyCorrelations, EveryProfileNamesScalesAndTheirTonicTriads)
    {
        for (const OVKeyProfile profile : allKeyProfiles) {
            for (int tonic = 0; tonic < 12; ++tonic) {
                for (const bool minor : { false, true }) {
                    SCOPED_TRACE(std::string(tonicNames[tonic]) + (minor ? "m" : "") + " profile "
                        + std::to_string(static_cast<int>(profile)));
                    // The scale (harmonic minor) once, the tonic triad again.
                    const std::vector<int> steps
                        = minor ? std::vector { 0, 2, 3, 5, 7, 8, 11 } : std::vector { 0, 2, 4, 5, 7, 9, 11 };
                    PitchClassWeights weights {};
                    for (const int step : steps)
                        weights[static_cast<std::size_t>((tonic + step) % 12)] += 1;
                    for (const int step : { 0, minor ? 3 : 4, 7 })
                        weights[static_cast<std::size_t>((tonic + step) % 12)] += 1;
                    const auto best = OVBestKey(weights, profile);
                    ASSERT_TRUE(best);
                    EXPECT_EQ(*best, (OVEstimatedKey { tonic, minor }));
                }
            }
        }
    }

    TEST(OVKeyCorrelations, EqualWeightsNameNoKey)
    {
        const PitchClassWeights silence {};
        PitchClassWeights chromatic {};
        chromatic.fill(2.5);
        for (const auto& weights : { silence, chromatic }) {
            EXPECT_FALSE(OVBestKey(weights, OVKeyProfile::KrumhanslKessler));
            for (const double score : OVKeyCorrelations(weights, OVKeyProfile::AardenEssen))
                EXPECT_EQ(score, 0.0);
        }
    }

    TEST(OVKeyEstimator, NamesCadencesInAll24KeysWithinFourChords)
    {
        for (const Cadence& cadence : cadences) {
            for (int tonic = 0; tonic < 12; ++tonic) {
                const OVEstimatedKey expected { tonic, cadence.minor };
                SCOPED_TRACE(std::string(cadence.name) + " in " + keyText(expected));
                OVKeyEstimator estimator;
                double clock = 0;
                // Twice through: right from the fourth chord on, and staying right.
                Progression twice = cadence.chords;
                twice.insert(twice.end(), cadence.chords.begin(), cadence.chords.end());
                const auto keys = keysAfterEach(estimator, twice, tonic, clock);
                EXPECT_EQ(keyText(keys.front()), "undecided");
                for (std::size_t chord = 3; chord < keys.size(); ++chord)
                    EXPECT_EQ(keyText(keys[chord]), keyText(expected)) << "after chord " << chord + 1;
            }
        }
    }

    TEST(OVKeyEstimator, VoicingsAndDoublingsDoNotChangeTheKey)
    {
        // vi IV I V in B: close, with the bass doubled, inverted and spread.
        const Progression pop { vi, IV, I, V };
        const auto voicings = std::vector<std::function<std::vector<int>(const Chord&)>> {
            [](const Chord& chord) { return voiced(chord, 11); },
            [](const Chord& chord) {
                std::vector<int> notes { 35 + chord.back() };
                for (const int tone : chord)
                    notes.push_back(71 + tone);
                return notes;
            },
            [](const Chord& chord) {
                return std::vector<int> { 35 + chord[0], 47 + chord[2], 47 + chord[0], 71 + chord[1],
                    83 + chord[2] };
            },
        };
        std::vector<std::optional<OVEstimatedKey>> first;
        for (const auto& voicing : voicings) {
            OVKeyEstimator estimator;
            std::vector<std::optional<OVEstimatedKey>> keys;
            for (int time = 0; time < 8; ++time) {
                estimator.sound(voicing(pop[static_cast<std::size_t>(time) % 4]), time);
                estimator.advance(time + 1);
                keys.push_back(estimator.key());
            }
            EXPECT_EQ(keyText(keys[3]), "B");
            if (first.empty())
                first = keys;
            EXPECT_EQ(keys, first);
        }
    }

    TEST(OVKeyEstimator, NamesMelodiesInAll24Keys)
    {
        struct Melody {
            const char* name;
            bool minor;
            std::vector<int> steps; // semitones above the tonic, a half second each
            std::size_t decidedBy; // notes
        };
        const Melody melodies[] = {
            { "major scale up and down", false, { 0, 2, 4, 5, 7, 9, 11, 12, 11, 9, 7, 5, 4, 2, 0 }, 8 },
            { "harmonic minor scale", true, { 0, 2, 3, 5, 7, 8, 11, 12, 11, 8, 7, 5, 3, 2, 0 }, 8 },
            { "arpeggios of I IV V I", false, { 0, 4, 7, 5, 9, 12, 7, 11, 14, 12, 7, 4, 0 }, 9 },
            { "arpeggios of i iv V i", true, { 0, 3, 7, 5, 8, 12, 7, 11, 14, 12, 7, 3, 0 }, 9 },
            { "a round in major", false, { 0, 2, 4, 0, 0, 2, 4, 0, 4, 5, 7, 4, 5, 7, 7, 9, 7, 5, 4, 0 }, 12 },
        };
        for (const Melody& melody : melodies) {
            for (int tonic = 0; tonic < 12; ++tonic) {
                const OVEstimatedKey expected { tonic, melody.minor };
                SCOPED_TRACE(std::string(melody.name) + " in " + keyText(expected));
                OVKeyEstimator estimator;
                double clock = 0;
                for (std::size_t note = 0; note < melody.steps.size(); ++note) {
                    const int pitch = 60 + tonic + melody.steps[note];
                    estimator.sound(std::span(&pitch, 1), clock);
                    clock += 0.5;
                    estimator.advance(clock);
                    if (note + 1 >= melody.decidedBy) {
                        EXPECT_EQ(keyText(estimator.key()), keyText(expected)) << "after note " << note + 1;
                    }
                }
            }
        }
    }

    TEST(OVKeyEstimator, OneChromaticChordDoesNotFlipTheKey)
    {
        // In major: borrowed bVI, bVII, bIII and iv, secondary dominants, the Neapolitan.
        const Chord chromatic[] = { { 8, 0, 3 }, { 10, 2, 5 }, { 3, 7, 10 }, { 5, 8, 0 }, { 2, 6, 9, 0 },
            { 4, 8, 11, 2 }, { 9, 1, 4, 7 }, { 1, 5, 8 } };
        for (int tonic = 0; tonic < 12; ++tonic) {
            for (const Chord& odd : chromatic) {
                SCOPED_TRACE(std::string(tonicNames[tonic]) + " with " + std::to_string(odd[0]));
                OVKeyEstimator estimator;
                double clock = 0;
                keysAfterEach(estimator, { I, IV, V, I, I, IV, V7, I }, tonic, clock);
                ASSERT_EQ(keyText(estimator.key()), keyText(OVEstimatedKey { tonic, false }));
                const auto keys = keysAfterEach(estimator, { odd, ii, V7, I }, tonic, clock);
                for (const auto& key : keys)
                    EXPECT_EQ(keyText(key), keyText(OVEstimatedKey { tonic, false }));
            }
        }
    }

    TEST(OVKeyEstimator, FollowsAModulationOnceTheNewKeyIsEstablished)
    {
        struct Modulation {
            const char* name;
            OVEstimatedKey from;
            OVEstimatedKey to;
            std::size_t within; // chords of the new key
        };
        const Modulation modulations[] = {
            { "to the dominant", { 0, false }, { 7, false }, 12 },
            { "to the subdominant", { 0, false }, { 5, false }, 12 },
            { "to the relative minor", { 0, false }, { 9, true }, 12 },
            { "to the relative major", { 9, true }, { 0, false }, 12 },
            { "to the parallel minor", { 0, false }, { 0, true }, 12 },
            { "up a tone", { 0, false }, { 2, false }, 12 },
        };
        for (const Modulation& modulation : modulations) {
            for (int shift = 0; shift < 12; ++shift) {
                const OVEstimatedKey from { (modulation.from.tonic + shift) % 12, modulation.from.minor };
                const OVEstimatedKey to { (modulation.to.tonic + shift) % 12, modulation.to.minor };
                SCOPED_TRACE(std::string(modulation.name) + " from " + keyText(from));
                const Progression before
                    = from.minor ? Progression { i, iv, V, i } : Progression { I, IV, V, I };
                const Progression after
                    = to.minor ? Progression { i, iv, V7, i } : Progression { I, ii, V7, I };
                OVKeyEstimator estimator;
                double clock = 0;
                for (int time = 0; time < 3; ++time)
                    keysAfterEach(estimator, before, from.tonic, clock);
                ASSERT_EQ(keyText(estimator.key()), keyText(from));
                std::vector<std::optional<OVEstimatedKey>> keys;
                for (int time = 0; time < 4; ++time) {
                    const auto more = keysAfterEach(estimator, after, to.tonic, clock);
                    keys.insert(keys.end(), more.begin(), more.end());
                }
                for (std::size_t chord = modulation.within; chord < keys.size(); ++chord)
                    EXPECT_EQ(keyText(keys[chord]), keyText(to)) << "after chord " << chord + 1;
            }
        }
    }

    TEST(OVKeyEstimator, WeighsNotesByHowLongTheySound)
    {
        // The same notes: a long A minor triad with short passing G and B
        // tips the white keys to A minor; a long C major triad to C major.
        const auto keyOf = [](const std::vector<int>& longNotes) {
            OVKeyEstimatorOptions options;
            options.halfLifeSeconds = 0;
            options.counting = OVNoteCounting::EveryNote;
            OVKeyEstimator estimator(options);
            const std::vector<int> passing { 62, 65, 67, 71 };
            estimator.sound(longNotes, 0);
            estimator.sound(passing, 8);
            estimator.sound({}, 8.5);
            // Each note of a doubled pitch class counts.
            EXPECT_DOUBLE_EQ(estimator.weights()[static_cast<std::size_t>(longNotes.front() % 12)], 16.0);
            EXPECT_DOUBLE_EQ(estimator.weights()[2], 0.5);
            estimator.settle();
            return keyText(estimator.key());
        };
        EXPECT_EQ(keyOf({ 57, 60, 64, 69 }), "Am");
        EXPECT_EQ(keyOf({ 48, 60, 64, 67 }), "C");
    }

    TEST(OVKeyEstimator, CountsAPitchClassOnceOrEveryNoteOfIt)
    {
        const std::vector<int> doubled { 36, 48, 60, 64, 67, 79 };
        for (const auto& [counting, c, g] : { std::tuple { OVNoteCounting::PitchClassOnce, 2.0, 2.0 },
                 std::tuple { OVNoteCounting::EveryNote, 6.0, 4.0 } }) {
            OVKeyEstimatorOptions options;
            options.halfLifeSeconds = 0;
            options.counting = counting;
            OVKeyEstimator estimator(options);
            estimator.sound(doubled, 0);
            estimator.advance(2);
            EXPECT_DOUBLE_EQ(estimator.weights()[0], c);
            EXPECT_DOUBLE_EQ(estimator.weights()[4], 2.0);
            EXPECT_DOUBLE_EQ(estimator.weights()[7], g);
        }
    }

    TEST(OVKeyEstimator, TimeThatGoesBackOrIsNotANumberAddsNothing)
    {
        OVKeyEstimatorOptions options;
        options.halfLifeSeconds = 0;
        OVKeyEstimator estimator(options);
        const std::vector<int> chord { 60, 64, 67 };
        estimator.sound(chord, 10);
        estimator.advance(12);
        const PitchClassWeights before = estimator.weights();
        estimator.advance(11);
        estimator.advance(std::numeric_limits<double>::quiet_NaN());
        estimator.advance(std::numeric_limits<double>::infinity());
        EXPECT_EQ(estimator.weights(), before);
        EXPECT_DOUBLE_EQ(estimator.weights()[0], 2.0);
        estimator.advance(13); // from 12, not from 11
        EXPECT_DOUBLE_EQ(estimator.weights()[0], 3.0);
        EXPECT_DOUBLE_EQ(estimator.weights()[1], 0.0);
    }

    TEST(OVKeyEstimator, SettlesOnTheBestKeyOfLittleEvidence)
    {
        OVKeyEstimator estimator;
        const std::vector<int> triad { 50, 54, 57 };
        estimator.sound(triad, 0);
        estimator.advance(1);
        EXPECT_EQ(keyText(estimator.key()), "undecided");
        estimator.settle();
        EXPECT_EQ(keyText(estimator.key()), "D");
        OVKeyEstimator silent;
        silent.settle();
        EXPECT_EQ(keyText(silent.key()), "undecided");
    }

    TEST(OVKeyEstimator, SilenceAndResetAreUndecided)
    {
        OVKeyEstimator estimator;
        estimator.sound({}, 0);
        estimator.advance(100);
        EXPECT_FALSE(estimator.key());
        double clock = 100;
        keysAfterEach(estimator, { I, IV, V, I }, 2, clock);
        EXPECT_EQ(keyText(estimator.key()), "D");
        // A long silence fades the weights alike: the key stays.
        estimator.sound({}, clock);
        estimator.advance(clock + 600);
        EXPECT_EQ(keyText(estimator.key()), "D");
        estimator.reset();
        EXPECT_FALSE(estimator.key());
        EXPECT_EQ(estimator.weights(), PitchClassWeights {});
    }

    TEST(OVKeyEstimator, TheWindowHalvesOldSoundsEveryHalfLife)
    {
        OVKeyEstimator estimator; // eight seconds
        const int c = 60;
        estimator.sound(std::span(&c, 1), 0);
        estimator.sound({}, 8);
        const double heard = estimator.weights()[0];
        EXPECT_NEAR(heard, 4.0 / std::numbers::ln2 * 1.0, 1e-9); // 8 s, faded as it sounded
        estimator.advance(16);
        EXPECT_NEAR(estimator.weights()[0], heard / 2, 1e-9);
    }

} // namespace
} // namespace orvane
