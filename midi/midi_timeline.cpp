#include "midi/midi_timeline.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <queue>
#include <span>
#include <utility>

namespace orvane {

namespace {

    // Tick arithmetic of long files overflows 64 bits long before 128.
    __extension__ using Wide = unsigned __int128;

    constexpr uint64_t defaultTempo = 500000; // microseconds per quarter note: 120 BPM
    constexpr uint8_t drumChannel = 9; // channel 10, counted from 0

    uint64_t saturate(Wide value)
    {
        constexpr uint64_t largest = std::numeric_limits<uint64_t>::max();
        return value > largest ? largest : static_cast<uint64_t>(value);
    }

    // numerator / denominator rounded to the nearest integer, halves up.
    Wide roundedQuotient(Wide numerator, Wide denominator)
    {
        return (numerator + denominator / 2) / denominator;
    }

    struct Sounding {
        OVNoteSet notes;
        bool sustain = false;
        friend bool operator==(const Sounding&, const Sounding&) = default;
    };

    Sounding soundingOf(const OVMIDIChannelMap& channels)
    {
        Sounding sounding;
        for (const auto& [key, state] : channels) {
            sounding.notes |= state.held();
            sounding.notes |= state.sustained();
            sounding.sustain = sounding.sustain || state.sustain();
        }
        return sounding;
    }

    bool isKeptController(uint8_t controller)
    {
        return controller == OVMIDIController::SustainPedal || controller == OVMIDIController::AllSoundOff
            || controller == OVMIDIController::ResetAllControllers
            || controller == OVMIDIController::AllNotesOff;
    }

    // Hands each change of state to `change` by tick, every track merged;
    // the final silent state included. Only times are left to fill in.
    template <typename Change>
    void forEachChangeByTick(const OVSMFFile& file, const OVMIDIChannelSet& channels, Change&& change)
    {
        // Tracks waiting to give their next events, earliest tick first and
        // at one tick the earlier track first: that is file order.
        using Next = std::pair<uint64_t, std::size_t>; // tick, track
        std::priority_queue<Next, std::vector<Next>, std::greater<>> waiting;
        std::vector<std::size_t> position(file.tracks.size(), 0);
        uint64_t endTick = 0;
        for (std::size_t track = 0; track < file.tracks.size(); ++track) {
            endTick = std::max(endTick, file.tracks[track].endTick);
            if (!file.tracks[track].events.empty())
                waiting.push({ file.tracks[track].events.front().tick, track });
        }

        OVMIDIChannelMap states;
        Sounding before;
        std::vector<uint8_t> records;
        while (!waiting.empty()) {
            const uint64_t tick = waiting.top().first;
            records.clear();
            while (!waiting.empty() && waiting.top().first == tick) {
                const std::size_t track = waiting.top().second;
                waiting.pop();
                const std::vector<OVSMFChannelEvent>& events = file.tracks[track].events;
                std::size_t& at = position[track];
                for (; at < events.size() && events[at].tick == tick; ++at) {
                    const OVSMFChannelEvent& event = events[at];
                    const auto kind = static_cast<uint8_t>(event.status >> 4);
                    const auto channel = static_cast<uint8_t>(event.status & 0x0F);
                    if (!channels.test(channel))
                        continue;
                    if (kind == OVMIDIEventKind::ControlChange && !isKeptController(event.data1))
                        continue;
                    OVAppendMIDIEventRecord(records, { kind, channel, event.data1, event.data2 });
                }
                if (at < events.size())
                    waiting.push({ events[at].tick, track });
            }
            if (records.empty())
                continue;
            OVApplyMIDIEvents(records, states);
            const Sounding now = soundingOf(states);
            if (now == before)
                continue;
            OVMIDIFileState state;
            state.tick = tick;
            state.notes = now.notes;
            state.sustain = now.sustain;
            change(std::move(state));
            before = now;
        }
        // The end of the file releases everything.
        if (!before.notes.empty()) {
            OVMIDIFileState state;
            state.tick = endTick;
            change(std::move(state));
        }
    }

    // Milliseconds at ticks that never decrease, along the tempo map.
    class TempoClock {
    public:
        explicit TempoClock(const OVSMFFile& file)
            : _file(file)
        {
        }

        uint64_t milliseconds(uint64_t tick)
        {
            const OVSMFDivision& division = _file.division;
            if (division.smpte()) {
                // 29 stands for 30 drop-frame, which runs at 30000/1001 frames a second.
                const bool dropFrame = division.framesPerSecond == 29;
                const Wide framesNumerator = dropFrame ? 30000 : division.framesPerSecond;
                const Wide framesDenominator = dropFrame ? 1001 : 1;
                return saturate(roundedQuotient(
                    Wide { tick } * 1000 * framesDenominator, framesNumerator * division.ticksPerFrame));
            }
            // Time in microseconds times ticks per quarter, exact.
            const std::vector<OVSMFTempo>& tempos = _file.tempos;
            while (_next < tempos.size() && tempos[_next].tick <= tick) {
                _elapsed += Wide { tempos[_next].tick - _segmentTick } * _tempo;
                _segmentTick = tempos[_next].tick;
                _tempo = tempos[_next].microsecondsPerQuarter;
                ++_next;
            }
            const Wide elapsed = _elapsed + Wide { tick - _segmentTick } * _tempo;
            return saturate(roundedQuotient(elapsed, Wide { division.ticksPerQuarter } * 1000));
        }

    private:
        const OVSMFFile& _file;
        std::size_t _next = 0;
        uint64_t _segmentTick = 0;
        uint64_t _tempo = defaultTempo;
        Wide _elapsed = 0;
    };

    // Bar and beat at ticks that never decrease. Each time signature starts
    // a new bar at its tick, and a bar holds `numerator` beats of
    // 4 / 2^denominatorPower quarter notes.
    class BarClock {
    public:
        explicit BarClock(const OVSMFFile& file)
            : _file(file)
        {
        }

        std::pair<uint64_t, uint64_t> barAndBeatThousandths(uint64_t tick)
        {
            const std::vector<OVSMFTimeSignature>& signatures = _file.timeSignatures;
            while (_next < signatures.size() && signatures[_next].tick <= tick) {
                const OVSMFTimeSignature& signature = signatures[_next++];
                // A zero numerator or an absurd denominator cannot make a bar.
                if (signature.numerator == 0 || signature.denominatorPower > maximumDenominatorPower)
                    continue;
                const Wide beats = beatUnits(signature.tick);
                const Wide barLength = beatLength() * _numerator;
                _startBar += saturate((beats + barLength - 1) / barLength);
                _startTick = signature.tick;
                _numerator = signature.numerator;
                _denominatorPower = signature.denominatorPower;
            }
            const Wide beats = beatUnits(tick);
            const Wide barLength = beatLength() * _numerator;
            const uint64_t bar = _startBar + saturate(beats / barLength);
            const Wide intoBar = beats % barLength;
            return { bar, saturate(1000 + roundedQuotient(intoBar * 1000, beatLength())) };
        }

    private:
        static constexpr uint8_t maximumDenominatorPower = 30;

        // Beats since the segment's start in units of 1 / beatLength().
        Wide beatUnits(uint64_t tick) const { return Wide { tick - _startTick } << _denominatorPower; }
        Wide beatLength() const { return Wide { _file.division.ticksPerQuarter } * 4; }

        const OVSMFFile& _file;
        std::size_t _next = 0;
        uint64_t _startTick = 0;
        uint64_t _startBar = 1;
        uint64_t _numerator = 4;
        uint8_t _denominatorPower = 2;
    };

    // Holds each state back until the next one says how long it lasted.
    class ShortStateFilter {
    public:
        ShortStateFilter(uint64_t minimum, const std::function<void(const OVMIDIFileState&)>& emit)
            : _minimum(minimum)
            , _emit(emit)
        {
        }

        void add(OVMIDIFileState state)
        {
            if (_pending && state.timeMilliseconds - _pending->timeMilliseconds >= _minimum)
                keep(*_pending);
            _pending = std::move(state);
        }

        // The last state stays whatever its length.
        void finish()
        {
            if (_pending)
                keep(*_pending);
            _pending.reset();
        }

    private:
        void keep(const OVMIDIFileState& state)
        {
            if (_kept && _kept->notes == state.notes && _kept->sustain == state.sustain)
                return;
            _emit(state);
            _kept = Sounding { state.notes, state.sustain };
        }

        uint64_t _minimum;
        const std::function<void(const OVMIDIFileState&)>& _emit;
        std::optional<OVMIDIFileState> _pending;
        std::optional<Sounding> _kept;
    };

} // namespace

OVMIDIChannelSet OVDefaultMIDIFileChannels()
{
    OVMIDIChannelSet channels;
    channels.set();
    channels.reset(drumChannel);
    return channels;
}

void OVForEachMIDIFileState(const OVSMFFile& file, const OVMIDITimelineOptions& options,
    const std::function<void(const OVMIDIFileState&)>& state)
{
    TempoClock clock(file);
    BarClock bars(file);
    ShortStateFilter filter(options.minimumDurationMilliseconds, state);
    forEachChangeByTick(file, options.channels, [&](OVMIDIFileState change) {
        change.timeMilliseconds = clock.milliseconds(change.tick);
        if (!file.division.smpte()) {
            const auto [bar, beat] = bars.barAndBeatThousandths(change.tick);
            change.bar = bar;
            change.beatThousandths = beat;
        }
        filter.add(std::move(change));
    });
    filter.finish();
}

std::vector<OVMIDIFileState> OVMIDIFileTimeline(const OVSMFFile& file, const OVMIDITimelineOptions& options)
{
    std::vector<OVMIDIFileState> states;
    OVForEachMIDIFileState(file, options, [&](const OVMIDIFileState& state) { states.push_back(state); });
    return states;
}

} // namespace orvane
