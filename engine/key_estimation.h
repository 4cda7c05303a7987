#pragma once

// Key estimation: which major or minor key the music heard so far is in,
// from how long each pitch class sounded, correlated with the key profiles
// of listening and corpus studies.

#include <array>
#include <cstddef>
#include <optional>
#include <span>

namespace orvane {

// The published key profiles: how strongly each scale degree (from the
// tonic, semitone by semitone) belongs to a major and to a minor key.
enum class OVKeyProfile {
    KrumhanslKessler, // probe-tone ratings of listeners
    Temperley, // chord-tone counts in a harmony textbook's excerpts (Kostka-Payne)
    AardenEssen, // note counts in folk melodies (the Essen collection)
    AlbrechtShanahan, // durations in a corpus of classical pieces
};
inline constexpr std::array<OVKeyProfile, 4> allKeyProfiles { OVKeyProfile::KrumhanslKessler,
    OVKeyProfile::Temperley, OVKeyProfile::AardenEssen, OVKeyProfile::AlbrechtShanahan };

// A key by its sound: tonic pitch class 0-11 (C = 0) and mode.
struct OVEstimatedKey {
    int tonic = 0;
    bool minor = false;

    friend bool operator==(const OVEstimatedKey&, const OVEstimatedKey&) = default;
};

// Weights of the twelve pitch classes, C = 0.
using PitchClassWeights = std::array<double, 12>;
// One score per key: the twelve major keys by tonic, then the twelve minor.
using KeyScores = std::array<double, 24>;

[[nodiscard]] constexpr std::size_t KeyScoreIndex(const OVEstimatedKey& key)
{
    return static_cast<std::size_t>(key.tonic % 12 + (key.minor ? 12 : 0));
}
[[nodiscard]] constexpr OVEstimatedKey KeyForScoreIndex(std::size_t index)
{
    return { static_cast<int>(index % 12), index >= 12 };
}

// The Pearson correlation of the weights with the profile turned to each of
// the 24 keys, each in -1...1. Weights that are all equal (none heard
// included) correlate with nothing: every score is 0.
[[nodiscard]] KeyScores OVKeyCorrelations(const PitchClassWeights& weights, OVKeyProfile profile);

// The key whose profile the weights correlate with best; the first in
// score order (C major ... B major, C minor ... B minor) on a tie. Nothing
// when no pitch class outweighs another.
[[nodiscard]] std::optional<OVEstimatedKey> OVBestKey(const PitchClassWeights& weights, OVKeyProfile profile);

// What a sounding note adds to its pitch class.
enum class OVNoteCounting {
    // A pitch class sounds or not: how a chord is voiced, its doublings,
    // says little of the key while playing.
    PitchClassOnce,
    // Every note counts, octaves apart: a pitch class doubled weighs twice,
    // as the key profiles are applied to whole pieces.
    EveryNote,
};

// How the running estimate weighs what it hears and when it decides.
struct OVKeyEstimatorOptions {
    OVKeyProfile profile = OVKeyProfile::Temperley;
    OVNoteCounting counting = OVNoteCounting::PitchClassOnce;
    // Seconds after which a sound counts half as much: the window the
    // estimate follows, so it can follow a modulation. 0 weighs everything
    // heard since the start alike (a whole file).
    double halfLifeSeconds = 8.0;
    // Nothing is decided before this many pitch classes have sounded (each
    // for at least a twentieth as long as the one heard longest): a triad
    // fits several keys equally.
    int fewestPitchClasses = 4;
    // ... nor before something has sounded this long in all: one chord
    // struck alone is no key yet.
    double shortestHearingSeconds = 1.5;
    // The first key is decided when the best key leads the next by this
    // much; by the larger lead while only the fewest pitch classes have
    // sounded (C E G B♭ is V7 in F as much as a chord in C).
    double decidingLead = 0.05;
    double decidingLeadOnFewest = 0.1;
    // A decided key gives way only to a key that leads it by this much, so
    // one chromatic chord does not flip it.
    double switchingLead = 0.1;
    // Music mostly begins on its tonic: the two keys on the first bass
    // heard gain this much on their score, fading with the window. 0 for
    // none.
    double openingTonicCue = 0.1;
};

// The options for a whole file: everything since the start weighs alike,
// every note counts and the best key so far is the answer, as the key
// profiles are applied to whole pieces.
[[nodiscard]] OVKeyEstimatorOptions OVWholeFileKeyEstimatorOptions();

// A running key estimate over notes with their times. Times are seconds on
// any clock that never goes back; an earlier time than the last counts as
// the last. Pitches are MIDI note numbers; any integer is taken by its
// pitch class.
class OVKeyEstimator {
public:
    explicit OVKeyEstimator(OVKeyEstimatorOptions options = {});

    // From `seconds` on, exactly these notes sound (none: silence). What
    // sounded before is counted up to that time first.
    void sound(std::span<const int> notes, double seconds);
    // Counts what sounds up to `seconds`, the notes staying as they are.
    void advance(double seconds);
    // Forgets everything heard: undecided again.
    void reset();
    // Takes the best-fitting key now however little was heard, as at the
    // end of a file; stays undecided only when no pitch class outweighs
    // another.
    void settle();

    // The key decided so far; nothing while there is not enough to decide.
    [[nodiscard]] const std::optional<OVEstimatedKey>& key() const { return _key; }
    // How long each pitch class has sounded, faded by the window.
    [[nodiscard]] const PitchClassWeights& weights() const { return _weights; }
    [[nodiscard]] const OVKeyEstimatorOptions& options() const { return _options; }

private:
    void decide();

    OVKeyEstimatorOptions _options;
    PitchClassWeights _weights {};
    std::array<int, 12> _sounding {}; // what each pitch class counts while it sounds
    std::optional<double> _last;
    double _heardSeconds = 0; // while anything sounded, unfaded
    std::optional<OVEstimatedKey> _key;
    std::optional<int> _openingBass; // the pitch class of the first bass heard
    double _openingFade = 1; // how much of the opening cue is left
};

} // namespace orvane
