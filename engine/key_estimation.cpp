#include "engine/key_estimation.h"

#include "engine/pitch.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>

namespace orvane {

namespace {

    struct ProfilePair {
        PitchClassWeights major;
        PitchClassWeights minor;
    };

    // Each row is ordered by semitones above the tonic, 0 (the tonic) to 11
    // (the leading tone), as the studies print them.
    constexpr ProfilePair krumhanslKessler {
        { 6.35, 2.23, 3.48, 2.33, 4.38, 4.09, 2.52, 5.19, 2.39, 3.66, 2.29, 2.88 },
        { 6.33, 2.68, 3.52, 5.38, 2.60, 3.53, 2.54, 4.75, 3.98, 2.69, 3.34, 3.17 },
    };
    constexpr ProfilePair temperley {
        { 0.748, 0.060, 0.488, 0.082, 0.670, 0.460, 0.096, 0.715, 0.104, 0.366, 0.057, 0.400 },
        { 0.712, 0.084, 0.474, 0.618, 0.049, 0.460, 0.105, 0.747, 0.404, 0.067, 0.133, 0.330 },
    };
    constexpr ProfilePair aardenEssen {
        { 17.7661, 0.145624, 14.9265, 0.160186, 19.8049, 11.3587, 0.291248, 22.062, 0.145624, 8.15494,
            0.232998, 4.95122 },
        { 18.2648, 0.737619, 14.0499, 16.8599, 0.702494, 14.4362, 0.702494, 18.6161, 4.56621, 1.93186,
            7.37619, 1.75623 },
    };
    constexpr ProfilePair albrechtShanahan {
        { 0.238, 0.006, 0.111, 0.006, 0.137, 0.094, 0.016, 0.214, 0.009, 0.080, 0.008, 0.081 },
        { 0.220, 0.006, 0.104, 0.123, 0.019, 0.103, 0.012, 0.214, 0.062, 0.022, 0.061, 0.052 },
    };

    const ProfilePair& profileValues(OVKeyProfile profile)
    {
        switch (profile) {
        case OVKeyProfile::KrumhanslKessler:
            return krumhanslKessler;
        case OVKeyProfile::AardenEssen:
            return aardenEssen;
        case OVKeyProfile::AlbrechtShanahan:
            return albrechtShanahan;
        case OVKeyProfile::Temperley:
            break;
        }
        return temperley;
    }

    // The values less their mean, and the square root of their squares' sum.
    struct Centred {
        PitchClassWeights values {};
        double norm = 0;
    };

    Centred centred(const PitchClassWeights& values)
    {
        const double mean = std::accumulate(values.begin(), values.end(), 0.0) / 12.0;
        Centred result;
        double squares = 0;
        for (std::size_t pc = 0; pc < 12; ++pc) {
            result.values[pc] = values[pc] - mean;
            squares += result.values[pc] * result.values[pc];
        }
        result.norm = std::sqrt(squares);
        return result;
    }

} // namespace

KeyScores OVKeyCorrelations(const PitchClassWeights& weights, OVKeyProfile profile)
{
    KeyScores scores {};
    const Centred heard = centred(weights);
    // Below this the weights are equal but for rounding.
    if (!(heard.norm > 1e-12))
        return scores;
    const ProfilePair& values = profileValues(profile);
    for (const bool minor : { false, true }) {
        const Centred shape = centred(minor ? values.minor : values.major);
        for (int tonic = 0; tonic < 12; ++tonic) {
            double sum = 0;
            for (int pc = 0; pc < 12; ++pc) {
                sum += heard.values[static_cast<std::size_t>(pc)]
                    * shape.values[static_cast<std::size_t>(PitchClassOf(pc - tonic))];
            }
            scores[KeyScoreIndex({ tonic, minor })] = sum / (heard.norm * shape.norm);
        }
    }
    return scores;
}

std::optional<OVEstimatedKey> OVBestKey(const PitchClassWeights& weights, OVKeyProfile profile)
{
    if (!(centred(weights).norm > 1e-12))
        return std::nullopt;
    const KeyScores scores = OVKeyCorrelations(weights, profile);
    const auto best = std::max_element(scores.begin(), scores.end());
    return KeyForScoreIndex(static_cast<std::size_t>(best - scores.begin()));
}

OVKeyEstimatorOptions OVWholeFileKeyEstimatorOptions()
{
    // Over a whole file the weights move slowly and one chord cannot flip
    // them: no fading and no lead to switch.
    OVKeyEstimatorOptions options;
    options.halfLifeSeconds = 0;
    options.switchingLead = 0;
    options.counting = OVNoteCounting::EveryNote;
    // A file is judged by all it holds, not by how it begins.
    options.openingTonicCue = 0;
    return options;
}

OVKeyEstimator::OVKeyEstimator(OVKeyEstimatorOptions options)
    : _options(options)
{
}

void OVKeyEstimator::reset()
{
    _weights = {};
    _sounding = {};
    _last.reset();
    _heardSeconds = 0;
    _key.reset();
    _openingBass.reset();
    _openingFade = 1;
}

void OVKeyEstimator::settle()
{
    if (const auto best = OVBestKey(_weights, _options.profile))
        _key = best;
}

void OVKeyEstimator::sound(std::span<const int> notes, double seconds)
{
    advance(seconds);
    _sounding = {};
    if (!_openingBass && !notes.empty())
        _openingBass = PitchClassOf(*std::min_element(notes.begin(), notes.end()));
    for (const int note : notes) {
        int& count = _sounding[static_cast<std::size_t>(PitchClassOf(note))];
        count = _options.counting == OVNoteCounting::EveryNote ? count + 1 : 1;
    }
}

void OVKeyEstimator::advance(double seconds)
{
    if (!std::isfinite(seconds))
        return;
    if (!_last || seconds <= *_last) {
        if (!_last)
            _last = seconds;
        return;
    }
    const double elapsed = seconds - *_last;
    _last = seconds;
    // Every weight fades by the same factor; a pitch class that sounded all
    // along gains the integral of the fading over the time that passed.
    double fade = 1;
    double gained = elapsed;
    if (_options.halfLifeSeconds > 0) {
        fade = std::exp2(-elapsed / _options.halfLifeSeconds);
        gained = (1 - fade) * _options.halfLifeSeconds / std::numbers::ln2;
    }
    _openingFade *= fade;
    bool heard = false;
    for (std::size_t pc = 0; pc < 12; ++pc) {
        _weights[pc] = _weights[pc] * fade + _sounding[pc] * gained;
        heard = heard || _sounding[pc] > 0;
    }
    if (heard) {
        _heardSeconds += elapsed;
        decide();
    }
}

void OVKeyEstimator::decide()
{
    const double heaviest = *std::max_element(_weights.begin(), _weights.end());
    const auto heardPitchClasses = std::count_if(
        _weights.begin(), _weights.end(), [&](double weight) { return weight > heaviest / 20; });
    if (heardPitchClasses < _options.fewestPitchClasses || _heardSeconds < _options.shortestHearingSeconds)
        return;
    KeyScores scores = OVKeyCorrelations(_weights, _options.profile);
    if (_openingBass) {
        for (const bool minor : { false, true })
            scores[KeyScoreIndex({ *_openingBass, minor })] += _options.openingTonicCue * _openingFade;
    }
    std::array<std::size_t, 24> order {};
    std::iota(order.begin(), order.end(), std::size_t { 0 });
    std::stable_sort(
        order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return scores[a] > scores[b]; });
    const std::size_t best = order[0];
    if (!_key) {
        const double lead = heardPitchClasses > _options.fewestPitchClasses ? _options.decidingLead
                                                                            : _options.decidingLeadOnFewest;
        if (scores[best] - scores[order[1]] >= lead)
            _key = KeyForScoreIndex(best);
        return;
    }
    if (scores[best] - scores[KeyScoreIndex(*_key)] >= _options.switchingLead)
        _key = KeyForScoreIndex(best);
}

} // namespace orvane
