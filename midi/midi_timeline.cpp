#include "midi/midi_timeline.h"

#include "midi/midi_clock.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <queue>
#include <span>
#include <utility>

namespace orvane {

namespace {

    constexpr uint8_t drumChannel = 9; // channel 10, counted from 0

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

    bool isKeptController(uint8_t controller, bool ignorePedal)
    {
        if (controller == OVMIDIController::SustainPedal)
            return !ignorePedal;
        return controller == OVMIDIController::AllSoundOff
            || controller == OVMIDIController::ResetAllControllers
            || controller == OVMIDIController::AllNotesOff;
    }

    // Hands each change of state to `change` by tick, every track merged;
    // the final silent state included. Only times are left to fill in.
    template <typename Change>
    void forEachChangeByTick(const OVSMFFile& file, const OVMIDITimelineOptions& options, Change&& change)
    {
        // Tracks waiting to give their next events, earliest tick first and
        // at one tick the earlier track first: that is file order.
        using Next = std::pair<uint64_t, std::size_t>; // tick, track
        std::priority_queue<Next, std::vector<Next>, std::greater<>> waiting;
        std::vector<std::size_t> position(file.tracks.size(), 0);
        uint64_t endTick = 0;
        for (std::size_t track = 0; track < file.tracks.size(); ++track) {
            endTick = std::max(endTick, file.tracks[track].endTick);
            const bool read
                = options.tracks.empty() || (track < options.tracks.size() && options.tracks[track]);
            if (read && !file.tracks[track].events.empty())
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
                    if (!options.channels.test(channel))
                        continue;
                    if (kind == OVMIDIEventKind::ControlChange
                        && !isKeptController(event.data1, options.ignorePedal))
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
    OVMIDITempoClock clock(file);
    OVMIDIBarClock bars(file);
    ShortStateFilter filter(options.minimumDurationMilliseconds, state);
    forEachChangeByTick(file, options, [&](OVMIDIFileState change) {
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
