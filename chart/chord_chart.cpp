#include "chart/chord_chart.h"

#include "engine/key_estimation.h"
#include "engine/pitch.h"
#include "presentation/displayed_chord.h"
#include "spelling/estimated_key.h"
#include "spelling/keys.h"

#include <algorithm>
#include <array>
#include <limits>
#include <set>
#include <utility>

namespace orvane {

namespace {

    using Wide = OVMIDIWide;

    // Window edges fall on multiples of 2^-31 tick: a beat is 4 / 2^30
    // quarter notes at the shortest, and half a bar of an odd count of them
    // halves that again.
    constexpr int fractionBits = 31;
    constexpr Wide one = Wide { 1 } << fractionBits; // a tick
    constexpr uint64_t largest = std::numeric_limits<uint64_t>::max();
    constexpr std::size_t mostKeptClasses = 7;

    uint64_t saturate(Wide value) { return value > largest ? largest : static_cast<uint64_t>(value); }

    Wide positionOf(uint64_t tick) { return Wide { tick } << fractionBits; }
    uint64_t tickOf(Wide position) { return saturate(position >> fractionBits); }
    uint32_t fractionOf(Wide position) { return static_cast<uint32_t>(position & (one - 1)); }

    // The window's length in units of 2^-31 tick; 0 for Change.
    Wide windowLength(
        uint16_t ticksPerQuarter, uint64_t numerator, uint8_t denominatorPower, ChartRhythm rhythm)
    {
        // A beat is 4 / 2^denominatorPower quarter notes.
        const Wide beat = (Wide { ticksPerQuarter } * 4 << fractionBits) >> denominatorPower;
        switch (rhythm) {
        case ChartRhythm::Beat:
            return beat;
        case ChartRhythm::HalfBar:
            return beat * numerator / 2;
        case ChartRhythm::Bar:
            return beat * numerator;
        case ChartRhythm::Change:
            break;
        }
        return 0;
    }

    // The key estimated from everything the file has played so far.
    class KeyDetector {
    public:
        void sound(const OVNoteSet& notes, double seconds)
        {
            const std::vector<int> ascending(notes.begin(), notes.end());
            _estimator.sound(ascending, seconds);
        }
        void advance(double seconds) { _estimator.advance(seconds); }
        // The end of the file: the best-fitting key, however little it holds.
        void settle() { _estimator.settle(); }
        [[nodiscard]] std::string keyName() const
        {
            return _estimator.key() ? OVKeyNameForEstimate(*_estimator.key()) : std::string();
        }

    private:
        OVKeyEstimator _estimator { OVWholeFileKeyEstimatorOptions() };
    };

    // Cuts the sounding states of a file into windows and weighs each
    // pitch class in each, handing over one chord per window.
    class WindowBuilder {
    public:
        using Emit = std::function<void(ChartChord&&, bool sounded)>;

        // A window never reaches over one of `cuts`, ticks in order, unless
        // it starts at or within one window before it. With a detector, each
        // window's key is the one estimated at its end.
        WindowBuilder(const OVSMFFile& file, ChartRhythm rhythm, bool merge, std::vector<uint64_t> cuts,
            KeyDetector* detector, Emit emit)
            : _ticksPerQuarter(file.division.ticksPerQuarter)
            , _rhythm(rhythm)
            , _merge(merge)
            , _cuts(std::move(cuts))
            , _detector(detector)
            , _tempo(file)
            , _bars(file)
            , _emit(std::move(emit))
        {
        }

        void add(const OVMIDIFileState& state)
        {
            const Wide at = positionOf(state.tick);
            if (!_open) {
                if (state.notes.empty())
                    return;
                openAt(firstWindowStart(state.tick));
            }
            while (_end <= at) {
                if (!_sounded && _notes.empty()) {
                    skipSilenceUntil(at);
                    continue;
                }
                // Whole windows under the same notes name the same chord:
                // merged, they are one window, however many there are, up
                // to the next change of key.
                if (_merge && _covered == _start)
                    _end = std::max(_end, sameKeyEdge(lastEdgeBefore(std::min(at, nextCut()))));
                accumulate(_end);
                close();
            }
            accumulate(at);
            _notes = state.notes;
            if (_detector)
                _detector->sound(state.notes, seconds(time(at)));
        }

        // The window where the last note ended is the last.
        void finish()
        {
            if (_open && _sounded)
                close(true);
            _open = false;
        }

    private:
        Wide firstWindowStart(uint64_t tick)
        {
            (void)_bars.barAndBeatThousandths(tick);
            const OVMIDIMeter& meter = _bars.meter();
            const Wide length
                = windowLength(_ticksPerQuarter, meter.numerator, meter.denominatorPower, _rhythm);
            const Wide into = positionOf(tick) - positionOf(meter.tick);
            return positionOf(meter.tick) + into / length * length;
        }

        void openAt(Wide start)
        {
            (void)_bars.barAndBeatThousandths(tickOf(start));
            const OVMIDIMeter& meter = _bars.meter();
            const Wide length
                = windowLength(_ticksPerQuarter, meter.numerator, meter.denominatorPower, _rhythm);
            const Wide meterEnd = positionOf(_bars.nextMeterTick());
            _meterStart = positionOf(meter.tick);
            _meterBar = meter.bar;
            _barLength
                = windowLength(_ticksPerQuarter, meter.numerator, meter.denominatorPower, ChartRhythm::Bar);
            _beatLength
                = windowLength(_ticksPerQuarter, meter.numerator, meter.denominatorPower, ChartRhythm::Beat);
            _windowLength = length;
            _start = start;
            _end = std::min(start + length, meterEnd);
            _meterEnd = meterEnd;
            _weights.fill(0);
            _lowest.fill(noNote);
            _sounded = false;
            _open = true;
            _covered = start;
            _startTime = time(start);
            _coveredTime = _startTime;
        }

        // A run of windows where nothing sounds, up to the last edge at or
        // before `at` in this meter, is one chord.
        // Where the next key after the window's start begins.
        [[nodiscard]] Wide nextCut()
        {
            while (_nextCut < _cuts.size() && positionOf(_cuts[_nextCut]) <= _start)
                ++_nextCut;
            return _nextCut < _cuts.size() ? positionOf(_cuts[_nextCut]) : std::numeric_limits<Wide>::max();
        }

        // The last window edge at or before `at` in this meter.
        [[nodiscard]] Wide lastEdgeBefore(Wide at) const
        {
            return at < _meterEnd ? _start + (at - _start) / _windowLength * _windowLength : _meterEnd;
        }

        void skipSilenceUntil(Wide at)
        {
            _end = std::max(lastEdgeBefore(at), _end);
            close();
        }

        // Time since tick 0 at a position, exact, in microseconds times
        // ticks per quarter times 2^31; positions asked for never decrease.
        Wide time(Wide position) { return timeOn(_tempo, position); }
        static Wide timeOn(OVMIDITempoClock& tempo, Wide position)
        {
            const uint64_t tick = tickOf(position);
            const Wide elapsed = tempo.elapsed(tick);
            return (elapsed << fractionBits) + Wide { fractionOf(position) } * tempo.tempo();
        }
        [[nodiscard]] double seconds(Wide time) const
        {
            return static_cast<double>(time) / (static_cast<double>(_ticksPerQuarter) * 1e6 * double(one));
        }

        // The key estimated at the end of a window, the notes sounding on.
        [[nodiscard]] std::string keyAtEdge(Wide edge) const
        {
            KeyDetector detector = *_detector;
            OVMIDITempoClock tempo = _tempo;
            detector.advance(seconds(timeOn(tempo, edge)));
            return detector.keyName();
        }

        // Of the whole windows from the start up to `last`, all under the
        // same notes, the end of the last one whose key is the first one's.
        // Under unchanging notes the whole-file weights grow along a line
        // and every key's score with them, and that estimate switches to
        // whichever key scores best: each key is the best on one stretch at
        // most, so once the key has changed it does not come back, and a
        // search by halves finds the change.
        [[nodiscard]] Wide sameKeyEdge(Wide last) const
        {
            if (_detector == nullptr || last <= _end)
                return last;
            const auto edge = [&](Wide count) { return std::min(_start + count * _windowLength, _meterEnd); };
            const Wide windows = (last - _start + _windowLength - 1) / _windowLength;
            const std::string first = keyAtEdge(_end);
            if (keyAtEdge(last) == first)
                return last;
            Wide same = 1;
            Wide changed = windows;
            while (changed - same > 1) {
                const Wide middle = same + (changed - same) / 2;
                (keyAtEdge(edge(middle)) == first ? same : changed) = middle;
            }
            return edge(same);
        }

        // The sounding notes weigh from where the last piece ended to `to`.
        void accumulate(Wide to)
        {
            if (to <= _covered)
                return;
            const Wide toTime = time(to);
            if (!_notes.empty()) {
                const Wide weight = toTime - _coveredTime;
                std::array<bool, 12> present {};
                for (const int note : _notes) {
                    const auto pitchClass = static_cast<std::size_t>(PitchClassOf(note));
                    present[pitchClass] = true;
                    _lowest[pitchClass] = std::min(_lowest[pitchClass], note);
                }
                for (std::size_t pitchClass = 0; pitchClass < present.size(); ++pitchClass)
                    _weights[pitchClass] += present[pitchClass] ? weight : 0;
                _sounded = true;
            }
            _covered = to;
            _coveredTime = toTime;
        }

        std::vector<int> keptNotes(Wide total) const
        {
            std::vector<std::size_t> kept;
            for (std::size_t pitchClass = 0; pitchClass < _weights.size(); ++pitchClass) {
                if (_weights[pitchClass] > 0 && _weights[pitchClass] * 8 >= total)
                    kept.push_back(pitchClass);
            }
            std::sort(kept.begin(), kept.end(), [&](std::size_t a, std::size_t b) {
                return _weights[a] != _weights[b] ? _weights[a] > _weights[b] : _lowest[a] < _lowest[b];
            });
            kept.resize(std::min(kept.size(), mostKeptClasses));
            std::vector<int> notes;
            for (const std::size_t pitchClass : kept)
                notes.push_back(_lowest[pitchClass]);
            std::sort(notes.begin(), notes.end());
            return notes;
        }

        // The last window also settles the key: the file has ended.
        void close(bool last = false)
        {
            ChartChord chord;
            chord.tick = tickOf(_start);
            chord.tickFraction = fractionOf(_start);
            chord.endTick = tickOf(_end);
            chord.endTickFraction = fractionOf(_end);
            const Wide endTime = time(_end);
            const Wide perMillisecond = Wide { _ticksPerQuarter } * 1000 << fractionBits;
            chord.timeMilliseconds = saturate((_startTime + perMillisecond / 2) / perMillisecond);
            chord.endMilliseconds = saturate((endTime + perMillisecond / 2) / perMillisecond);
            const Wide intoMeter = _start - _meterStart;
            chord.bar = saturate(Wide { _meterBar } + intoMeter / _barLength);
            chord.beatThousandths
                = saturate(1000 + ((intoMeter % _barLength) * 1000 + _beatLength / 2) / _beatLength);
            chord.notes = keptNotes(endTime - _startTime);
            if (_detector) {
                _detector->advance(seconds(endTime));
                if (last)
                    _detector->settle();
                chord.keyName = _detector->keyName();
            }
            const Wide next = _end;
            _emit(std::move(chord), _sounded);
            openAt(next);
        }

        static constexpr int noNote = 128;

        uint16_t _ticksPerQuarter;
        ChartRhythm _rhythm;
        bool _merge;
        std::vector<uint64_t> _cuts;
        std::size_t _nextCut = 0;
        KeyDetector* _detector;
        OVMIDITempoClock _tempo;
        OVMIDIBarClock _bars;
        Emit _emit;
        OVNoteSet _notes; // sounding since _covered
        bool _open = false;
        bool _sounded = false;
        Wide _start = 0;
        Wide _end = 0;
        Wide _covered = 0; // weighed up to here
        Wide _startTime = 0;
        Wide _coveredTime = 0;
        Wide _meterStart = 0;
        Wide _meterEnd = 0;
        uint64_t _meterBar = 1;
        Wide _barLength = 1;
        Wide _beatLength = 1;
        Wide _windowLength = 1;
        std::array<Wide, 12> _weights {};
        std::array<int, 12> _lowest {};
    };

    // The key of each chord, and the merging of equal neighbours.
    class ChordNamer {
    public:
        ChordNamer(const OVSMFFile& file, const ChartOptions& options,
            const std::function<void(const ChartChord&)>& emit)
            : _options(options)
            , _emit(emit)
            , _keys(file, options.key)
        {
        }

        void add(ChartChord&& chord, bool sounded)
        {
            if (!_options.key.detect)
                chord.keyName = _keys.at(chord.tick);
            if (!chord.notes.empty()) {
                const std::set<int> notes(chord.notes.begin(), chord.notes.end());
                if (const auto shown = displayedChord(notes, chord.keyName, _options.naming))
                    chord.symbol = shown->symbol;
            }
            // Detecting, a line keeps to one key, the one its chord is in.
            const bool sameReading = _pending && _pending->symbol == chord.symbol
                && (!_options.key.detect || _pending->keyName == chord.keyName);
            const bool joins = _pending && (_options.merge ? sameReading : !_pendingSounded && !sounded);
            if (joins) {
                _pending->endTick = chord.endTick;
                _pending->endTickFraction = chord.endTickFraction;
                _pending->endMilliseconds = chord.endMilliseconds;
                return;
            }
            finish();
            _pending = std::move(chord);
            _pendingSounded = sounded;
        }

        void finish()
        {
            if (_pending)
                _emit(*_pending);
            _pending.reset();
        }

    private:
        const ChartOptions& _options;
        const std::function<void(const ChartChord&)>& _emit;
        std::optional<ChartChord> _pending;
        bool _pendingSounded = false;
        ChartKeyCursor _keys;
    };

    // The file's states, from its events or from its bytes.
    void forEachState(const OVSMFFile& file, const ChartOptions& options,
        const OVMIDITimelineOptions& timeline, const std::function<void(const OVMIDIFileState&)>& state)
    {
        if (options.bytes.empty()) {
            OVForEachMIDIFileState(file, timeline, state);
            return;
        }
        OVForEachMIDIFileStateOfRead(options.bytes, file, timeline, [&](const OVMIDIFileState& found) {
            state(found);
            return true;
        });
    }

    // Every change of the sounding notes as a chord lasting to the next;
    // with a detector, in the key estimated at its end.
    void forEachChange(
        const OVSMFFile& file, const ChartOptions& options, KeyDetector* detector, ChordNamer& namer)
    {
        std::optional<ChartChord> before;
        forEachState(file, options, options.timeline, [&](const OVMIDIFileState& state) {
            const double seconds = static_cast<double>(state.timeMilliseconds) / 1000.0;
            if (detector)
                detector->advance(seconds);
            if (before) {
                before->endTick = state.tick;
                before->endMilliseconds = state.timeMilliseconds;
                if (detector)
                    before->keyName = detector->keyName();
                namer.add(std::move(*before), true);
            }
            if (detector)
                detector->sound(state.notes, seconds);
            ChartChord chord;
            chord.tick = state.tick;
            chord.endTick = state.tick;
            chord.timeMilliseconds = state.timeMilliseconds;
            chord.endMilliseconds = state.timeMilliseconds;
            chord.bar = state.bar;
            chord.beatThousandths = state.beatThousandths;
            chord.notes.assign(state.notes.begin(), state.notes.end());
            chord.sustain = state.sustain;
            before = std::move(chord);
        });
        // The last state lasts no time; only a sounding one is a chord.
        if (before && !before->notes.empty()) {
            if (detector) {
                detector->settle();
                before->keyName = detector->keyName();
            }
            namer.add(std::move(*before), true);
        }
    }

} // namespace

std::optional<ChartRhythm> ChartRhythmFromCode(std::string_view code)
{
    for (const ChartRhythm rhythm :
        { ChartRhythm::Change, ChartRhythm::Beat, ChartRhythm::HalfBar, ChartRhythm::Bar }) {
        if (ChartRhythmCode(rhythm) == code)
            return rhythm;
    }
    return std::nullopt;
}

std::string_view ChartRhythmCode(ChartRhythm rhythm)
{
    switch (rhythm) {
    case ChartRhythm::Change:
        return "change";
    case ChartRhythm::Beat:
        return "beat";
    case ChartRhythm::HalfBar:
        return "half";
    case ChartRhythm::Bar:
        return "bar";
    }
    return "beat";
}

std::optional<std::string> ChartKeyForSignature(const OVSMFKeySignature& signature)
{
    if (signature.minor > 1)
        return std::nullopt;
    for (const OVKey& key : OVKey::allKeys()) {
        if (key.signature() == signature.sharps && key.minor() == (signature.minor == 1))
            return key.name();
    }
    return std::nullopt;
}

const std::string& ChartKeyCursor::at(uint64_t tick)
{
    const std::vector<OVSMFKeySignature>& signatures = _file.keySignatures;
    for (; _key.fromFile && _next < signatures.size() && signatures[_next].tick <= tick; ++_next) {
        if (const auto key = ChartKeyForSignature(signatures[_next]))
            _current = *key;
    }
    return _current;
}

std::string ChartMapError(const OVSMFFile& file)
{
    if (!file.mapCut)
        return "";
    return "the file holds more than " + std::to_string(mostChartedMapEntries)
        + " tempo changes, time signatures or key signatures of one kind, too many to follow";
}

std::string ChartRhythmError(const OVSMFFile& file, ChartRhythm rhythm)
{
    if (rhythm == ChartRhythm::Change)
        return "";
    if (file.division.smpte())
        return "the file counts time in SMPTE frames, not beats, so it has no beats or bars to name chords "
               "by";
    const uint16_t ticksPerQuarter = file.division.ticksPerQuarter;
    for (const OVSMFTimeSignature& signature : file.timeSignatures) {
        if (signature.numerator == 0 || signature.denominatorPower > 30)
            continue;
        if (windowLength(ticksPerQuarter, signature.numerator, signature.denominatorPower, rhythm) < one) {
            return "a "
                + std::string(rhythm == ChartRhythm::Beat ? "beat"
                        : rhythm == ChartRhythm::Bar      ? "bar"
                                                          : "half bar")
                + " of the time signature " + std::to_string(signature.numerator) + "/"
                + std::to_string(uint64_t { 1 } << signature.denominatorPower) + " at tick "
                + std::to_string(signature.tick) + " is shorter than a tick at "
                + std::to_string(ticksPerQuarter) + " ticks per quarter note";
        }
    }
    return "";
}

namespace {

    // Hands over the chords; returns the key detected at the end of the
    // file when detecting, else "".
    std::string forEachChartChord(const OVSMFFile& file, const ChartOptions& options,
        const std::function<void(const ChartChord&)>& chord)
    {
        ChordNamer namer(file, options, chord);
        std::optional<KeyDetector> detector;
        if (options.key.detect)
            detector.emplace();
        KeyDetector* const detecting = detector ? &*detector : nullptr;
        if (options.rhythm == ChartRhythm::Change) {
            forEachChange(file, options, detecting, namer);
        } else {
            OVMIDITimelineOptions timeline = options.timeline;
            timeline.minimumDurationMilliseconds = 0;
            std::vector<uint64_t> keyTicks;
            for (const OVSMFKeySignature& signature : file.keySignatures) {
                if (options.key.fromFile)
                    keyTicks.push_back(signature.tick);
            }
            WindowBuilder windows(file, options.rhythm, options.merge, std::move(keyTicks), detecting,
                [&](ChartChord&& window, bool sounded) { namer.add(std::move(window), sounded); });
            forEachState(file, options, timeline, [&](const OVMIDIFileState& state) { windows.add(state); });
            windows.finish();
        }
        namer.finish();
        if (!detecting)
            return {};
        detecting->settle();
        return detecting->keyName();
    }

} // namespace

void OVForEachChartChord(
    const OVSMFFile& file, const ChartOptions& options, const std::function<void(const ChartChord&)>& chord)
{
    (void)forEachChartChord(file, options, chord);
}

namespace {

    // The chords of the chart: detecting, equal chords are apart where the
    // key changed under them, and a chart shows the same chord on. A chart
    // too long to write keeps no more chords than it can. Gives the key
    // detected.
    std::string forEachChordChartChord(const OVSMFFile& file, const ChartOptions& options, bool& tooLong,
        const std::function<void(const ChartChord&)>& each)
    {
        std::optional<ChartChord> last;
        std::size_t count = 0;
        tooLong = false;
        std::string detectedKey = forEachChartChord(file, options, [&](const ChartChord& chord) {
            if (options.key.detect && options.merge && !tooLong && last && last->symbol == chord.symbol) {
                last->endTick = chord.endTick;
                last->endTickFraction = chord.endTickFraction;
                last->endMilliseconds = chord.endMilliseconds;
                return;
            }
            if (count >= mostChartChords || chord.bar.value_or(0) > mostChartBars)
                tooLong = true;
            if (tooLong)
                return;
            if (last)
                each(*last);
            last = chord;
            ++count;
        });
        if (last)
            each(*last);
        return detectedKey;
    }

    void addMapsOfChart(ChordChart& chart, const OVSMFFile& file, const ChartOptions& options,
        const std::string& detectedKey, uint64_t firstTick);

    int trailingZeros(OVMIDIWide value)
    {
        int zeros = 0;
        for (; zeros < 31 && (value & 1) == 0; ++zeros)
            value >>= 1;
        return zeros;
    }

    ChordChart makeChordChart(
        const OVSMFFile& file, const ChartOptions& options, std::string_view fallbackTitle, bool keepChords)
    {
        ChordChart chart;
        chart.title = std::string(fallbackTitle);
        for (const OVSMFTrack& track : file.tracks) {
            if (track.name && !track.name->empty()) {
                chart.title = *track.name;
                break;
            }
        }
        chart.ticksPerQuarter = file.division.ticksPerQuarter;
        std::optional<uint64_t> firstTick;
        const std::string detectedKey
            = forEachChordChartChord(file, options, chart.tooLong, [&](const ChartChord& chord) {
                  if (!firstTick)
                      firstTick = chord.tick;
                  chart.endTick = chord.endTick + (chord.endTickFraction != 0 ? 1 : 0);
                  if (keepChords) {
                      chart.chords.push_back(chord);
                      return;
                  }
                  chart.chordsEnd = (OVMIDIWide { chord.endTick } << 31) + chord.endTickFraction;
                  chart.chordStartZeros = std::min(chart.chordStartZeros,
                      trailingZeros((OVMIDIWide { chord.tick } << 31) + chord.tickFraction));
              });
        addMapsOfChart(chart, file, options, detectedKey, firstTick.value_or(0));
        return chart;
    }

} // namespace

void OVForEachChordChartChord(
    const OVSMFFile& file, const ChartOptions& options, const std::function<void(const ChartChord&)>& chord)
{
    bool tooLong = false;
    (void)forEachChordChartChord(file, options, tooLong, chord);
}

ChordChart OVMakeChordChart(
    const OVSMFFile& file, const ChartOptions& options, std::string_view fallbackTitle)
{
    return makeChordChart(file, options, fallbackTitle, true);
}

ChordChart OVMakeChordChartHead(
    const OVSMFFile& file, const ChartOptions& options, std::string_view fallbackTitle)
{
    return makeChordChart(file, options, fallbackTitle, false);
}

namespace {

    // The meters, keys and first tempo of a chart whose chords are known.
    void addMapsOfChart(ChordChart& chart, const OVSMFFile& file, const ChartOptions& options,
        const std::string& detectedKey, uint64_t firstTick)
    {
        if (file.division.smpte())
            return; // no meters: a file timed in frames has no bars
        OVMIDIBarClock bars(file);
        (void)bars.barAndBeatThousandths(0);
        chart.meters.push_back(bars.meter());
        for (uint64_t next = bars.nextMeterTick(); next <= chart.endTick && next != largest;
             next = bars.nextMeterTick()) {
            (void)bars.barAndBeatThousandths(next);
            if (chart.meters.back().tick == next)
                chart.meters.back() = bars.meter();
            else
                chart.meters.push_back(bars.meter());
        }

        // A chosen key is the chart's, or the key detected from the whole file;
        // else the file's own, when it says.
        if (options.key.detect) {
            if (!detectedKey.empty())
                chart.keys.emplace_back(0, detectedKey);
        } else if (!options.key.fromFile && !options.key.name.empty()) {
            chart.keys.emplace_back(0, options.key.name);
        } else {
            for (const OVSMFKeySignature& signature : file.keySignatures) {
                if (const auto key = ChartKeyForSignature(signature))
                    chart.keys.emplace_back(signature.tick, *key);
            }
        }

        for (const OVSMFTempo& tempo : file.tempos) {
            if (tempo.tick > firstTick)
                break;
            chart.microsecondsPerQuarter = tempo.microsecondsPerQuarter;
        }
    }

} // namespace

std::vector<ChartTrackInfo> ChartTracks(const OVSMFFile& file, std::span<const uint8_t> bytes)
{
    std::vector<ChartTrackInfo> tracks;
    for (std::size_t index = 0; index < file.tracks.size(); ++index) {
        const OVSMFTrack& track = file.tracks[index];
        ChartTrackInfo info;
        info.number = index + 1;
        info.name = track.name;
        std::array<bool, 16> used {};
        const auto count = [&](const OVSMFChannelEvent& event) {
            used[event.status & 0x0F] = true;
            if ((event.status >> 4) == 0x9 && event.data2 != 0)
                ++info.notes;
        };
        if (bytes.empty()) {
            for (const OVSMFChannelEvent& event : track.events)
                count(event);
        } else {
            OVSMFTrackCursor cursor(bytes, track);
            for (OVSMFEvent event; cursor.next(event);) {
                if (event.kind == OVSMFEvent::Kind::channel)
                    count(event.channel());
            }
        }
        for (std::size_t channel = 0; channel < used.size(); ++channel) {
            if (used[channel])
                info.channels.push_back(static_cast<int>(channel) + 1);
        }
        tracks.push_back(std::move(info));
    }
    return tracks;
}

} // namespace orvane
