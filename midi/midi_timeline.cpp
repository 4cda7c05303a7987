#include "midi/midi_timeline.h"

#include "midi/midi_clock.h"

#include <algorithm>
#include <functional>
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

    // The events of one kind from a list already in order.
    template <typename Item> class ListCursor {
    public:
        explicit ListCursor(const std::vector<Item>& items)
            : _items(items)
        {
        }
        bool next(OVSMFEvent& event)
        {
            if (_at >= _items.size())
                return false;
            event = OVSMFEvent::of(_items[_at++]);
            return true;
        }

    private:
        const std::vector<Item>& _items;
        std::size_t _at = 0;
    };

    // The events of one kind of a track, read from the file's bytes.
    class KindCursor {
    public:
        KindCursor(std::span<const uint8_t> bytes, const OVSMFTrack& track, OVSMFEvent::Kind kind)
            : _cursor(bytes, track)
            , _kind(kind)
        {
        }
        bool next(OVSMFEvent& event)
        {
            while (_cursor.next(event)) {
                if (event.kind == _kind)
                    return true;
            }
            return false;
        }

    private:
        OVSMFTrackCursor _cursor;
        OVSMFEvent::Kind _kind;
    };

    // Several sources merged by tick; at one tick the earlier source first,
    // and each source in its own order: that is file order.
    template <typename Cursor> class Merged {
    public:
        explicit Merged(std::vector<Cursor> cursors)
            : _cursors(std::move(cursors))
            , _heads(_cursors.size())
        {
            for (std::size_t source = 0; source < _cursors.size(); ++source) {
                if (_cursors[source].next(_heads[source]))
                    _waiting.push({ _heads[source].tick, source });
            }
        }
        // The next event, or nothing at the end of every source.
        [[nodiscard]] const OVSMFEvent* peek() const
        {
            return _waiting.empty() ? nullptr : &_heads[_waiting.top().second];
        }
        void pop()
        {
            const std::size_t source = _waiting.top().second;
            _waiting.pop();
            if (_cursors[source].next(_heads[source]))
                _waiting.push({ _heads[source].tick, source });
        }

    private:
        using Next = std::pair<uint64_t, std::size_t>; // tick, source
        std::vector<Cursor> _cursors;
        std::vector<OVSMFEvent> _heads;
        std::priority_queue<Next, std::vector<Next>, std::greater<>> _waiting;
    };

    uint64_t fileEndTick(const OVSMFFile& file)
    {
        uint64_t endTick = 0;
        for (const OVSMFTrack& track : file.tracks)
            endTick = std::max(endTick, track.endTick);
        return endTick;
    }

    // Hands each change of state to `change` by tick from the merged channel
    // events; the final silent state included. Only times are left to fill in.
    // `stopped` is asked before each tick.
    template <typename Events, typename Change, typename Stopped>
    void forEachChangeByTick(Events& events, uint64_t endTick, const OVMIDITimelineOptions& options,
        Change&& change, Stopped&& stopped)
    {
        OVMIDIChannelMap states;
        Sounding before;
        std::vector<uint8_t> records;
        while (const OVSMFEvent* first = events.peek()) {
            if (stopped())
                return;
            const uint64_t tick = first->tick;
            records.clear();
            for (const OVSMFEvent* next = first; next && next->tick == tick; next = events.peek()) {
                const OVSMFChannelEvent event = next->channel();
                events.pop();
                const auto kind = static_cast<uint8_t>(event.status >> 4);
                const auto channel = static_cast<uint8_t>(event.status & 0x0F);
                if (!options.channels.test(channel))
                    continue;
                if (kind == OVMIDIEventKind::ControlChange
                    && !isKeptController(event.data1, options.ignorePedal))
                    continue;
                OVAppendMIDIEventRecord(records, { kind, channel, event.data1, event.data2 });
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

    // Milliseconds at ticks that never decrease, from a stream of tempos.
    template <typename Tempos> class TempoClock {
    public:
        TempoClock(const OVSMFDivision& division, Tempos& tempos)
            : _counter(division)
            , _tempos(tempos)
            , _smpte(division.smpte())
        {
        }

        uint64_t milliseconds(uint64_t tick)
        {
            // An SMPTE file's time runs on its frame rate alone.
            while (const OVSMFEvent* next = _smpte ? nullptr : _tempos.peek()) {
                if (next->tick > tick)
                    break;
                _counter.add(next->tempo());
                _tempos.pop();
            }
            return _counter.milliseconds(tick);
        }

    private:
        OVMIDITempoCounter _counter;
        Tempos& _tempos;
        bool _smpte;
    };

    // Bar and beat at ticks that never decrease, from a stream of time
    // signatures.
    template <typename Signatures> class BarClock {
    public:
        BarClock(const OVSMFDivision& division, Signatures& signatures)
            : _counter(division.ticksPerQuarter)
            , _signatures(signatures)
        {
        }

        std::pair<uint64_t, uint64_t> barAndBeatThousandths(uint64_t tick)
        {
            while (const OVSMFEvent* next = _signatures.peek()) {
                if (next->tick > tick)
                    break;
                _counter.add(next->timeSignature());
                _signatures.pop();
            }
            return _counter.barAndBeatThousandths(tick);
        }

    private:
        OVMIDIBarCounter _counter;
        Signatures& _signatures;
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

namespace {

    // The states from merged channel events, tempos and time signatures.
    template <typename Events, typename Tempos, typename Signatures, typename Stopped>
    void forEachState(const OVSMFFile& file, const OVMIDITimelineOptions& options, Events& events,
        Tempos& tempos, Signatures& signatures, const std::function<void(const OVMIDIFileState&)>& state,
        Stopped&& stopped)
    {
        TempoClock clock(file.division, tempos);
        BarClock bars(file.division, signatures);
        ShortStateFilter filter(options.minimumDurationMilliseconds, state);
        forEachChangeByTick(
            events, fileEndTick(file), options,
            [&](OVMIDIFileState change) {
                change.timeMilliseconds = clock.milliseconds(change.tick);
                if (!file.division.smpte()) {
                    const auto [bar, beat] = bars.barAndBeatThousandths(change.tick);
                    change.bar = bar;
                    change.beatThousandths = beat;
                }
                filter.add(std::move(change));
            },
            stopped);
        if (!stopped())
            filter.finish();
    }

    bool readsTrack(const OVMIDITimelineOptions& options, std::size_t track)
    {
        return options.tracks.empty() || (track < options.tracks.size() && options.tracks[track]);
    }

    // Channel events come only from the tracks read; tempos and time
    // signatures from every track.
    Merged<KindCursor> mergedOfBytes(std::span<const uint8_t> bytes, const OVSMFFile& file,
        OVSMFEvent::Kind kind, const OVMIDITimelineOptions& options)
    {
        // Only the tracks that hold such events: most hold no tempo at all.
        const auto holds = [kind](const OVSMFTrack& track) {
            return kind == OVSMFEvent::Kind::channel ? track.channelEventCount
                : kind == OVSMFEvent::Kind::tempo    ? track.tempoCount
                                                     : track.timeSignatureCount;
        };
        std::vector<KindCursor> cursors;
        for (std::size_t index = 0; index < file.tracks.size(); ++index) {
            const OVSMFTrack& track = file.tracks[index];
            if (holds(track) > 0 && (kind != OVSMFEvent::Kind::channel || readsTrack(options, index)))
                cursors.emplace_back(bytes, track, kind);
        }
        return Merged<KindCursor>(std::move(cursors));
    }

} // namespace

void OVForEachMIDIFileState(const OVSMFFile& file, const OVMIDITimelineOptions& options,
    const std::function<void(const OVMIDIFileState&)>& state)
{
    std::vector<ListCursor<OVSMFChannelEvent>> tracks;
    tracks.reserve(file.tracks.size());
    for (std::size_t index = 0; index < file.tracks.size(); ++index) {
        if (readsTrack(options, index))
            tracks.emplace_back(file.tracks[index].events);
    }
    Merged<ListCursor<OVSMFChannelEvent>> events(std::move(tracks));
    Merged<ListCursor<OVSMFTempo>> tempos({ ListCursor<OVSMFTempo>(file.tempos) });
    Merged<ListCursor<OVSMFTimeSignature>> signatures(
        { ListCursor<OVSMFTimeSignature>(file.timeSignatures) });
    forEachState(file, options, events, tempos, signatures, state, [] { return false; });
}

OVSMFReadResult OVForEachMIDIFileStateOfBytes(std::span<const uint8_t> bytes,
    const OVMIDITimelineOptions& options, const std::function<bool(const OVMIDIFileState&)>& state)
{
    OVSMFReadResult read = OVReadSMF(bytes, { .keepEvents = false, .keepKeySignatures = false });
    if (read.file)
        OVForEachMIDIFileStateOfRead(bytes, *read.file, options, state);
    return read;
}

void OVForEachMIDIFileStateOfRead(std::span<const uint8_t> bytes, const OVSMFFile& file,
    const OVMIDITimelineOptions& options, const std::function<bool(const OVMIDIFileState&)>& state)
{
    auto events = mergedOfBytes(bytes, file, OVSMFEvent::Kind::channel, options);
    auto tempos = mergedOfBytes(bytes, file, OVSMFEvent::Kind::tempo, options);
    auto signatures = mergedOfBytes(bytes, file, OVSMFEvent::Kind::timeSignature, options);
    bool stopped = false;
    const std::function<void(const OVMIDIFileState&)> each
        = [&](const OVMIDIFileState& found) { stopped = stopped || !state(found); };
    forEachState(file, options, events, tempos, signatures, each, [&] { return stopped; });
}

std::vector<OVMIDIFileState> OVMIDIFileTimeline(const OVSMFFile& file, const OVMIDITimelineOptions& options)
{
    std::vector<OVMIDIFileState> states;
    OVForEachMIDIFileState(file, options, [&](const OVMIDIFileState& state) { states.push_back(state); });
    return states;
}

} // namespace orvane
