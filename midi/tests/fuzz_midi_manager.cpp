// Plays the input as a sequence of operations on a manager over the
// in-memory service: sources come, go and are renamed, the selection
// changes, sources and senders to the destination play notes, senders
// leave, input is lost, the main queue runs now and then. After each run of
// the queue the manager must agree with the service about what is
// connected, notes stay within 0-127, a clear leaves nothing sounding and
// after shutdown nothing more is posted.

#include "midi/memory_midi_platform.h"
#include "midi/midi_manager.h"

#include <cstdlib>
#include <vector>

using namespace orvane;

namespace {

// Hands out the input from front to back. Past the end next() gives 0 and the position stays put,
// so an operation that runs out of bytes still completes, and the same input replays the same
// steps.
class Reader {
public:
    Reader(const uint8_t* data, std::size_t size)
        : _data(data)
        , _size(size)
    {
    }
    [[nodiscard]] bool done() const { return _position >= _size; }
    uint8_t next() { return _position < _size ? _data[_position++] : 0; }
    // Puts the first byte on top, so the bytes 20 90 3C 64 read as 0x20903C64 on any machine.
    uint32_t word()
    {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value = value << 8 | next();
        return value;
    }

private:
    const uint8_t* _data;
    std::size_t _size;
    std::size_t _position = 0;
};

// Call it right after a drain: while a refresh is still waiting, the manager and the service may
// rightly differ.
void check(const MIDIManager& manager, const MemoryMIDIPlatform& platform)
{
    // The service counts connected sources only. The destination is never connected as a source,
    // so its connection is added here.
    const std::size_t expected = platform.connectedCount() + (manager.dawConnection() != 0 ? 1 : 0);
    if (manager.connectionCount() != expected)
        std::abort();
    const int selected = manager.selectedIndex();
    if (selected < -1 || selected >= static_cast<int>(manager.devices().size()))
        std::abort();
    for (const int note : manager.activeNotes()) {
        if (note < 0 || note > 127)
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    MemoryMIDIPlatform platform;
    DrainableMainQueue queue;
    MemoryIntegerSettings settings;
    std::vector<MIDIObjectRef> sources;
    Reader input(data, size);
    if (input.next() & 1)
        sources.push_back(platform.addSource("Piano"));
    MIDIManager manager(platform, queue, settings);
    queue.drain();

    // Gives 0 when there is no source, and then takes no byte from the input. Callers skip the
    // step on 0.
    const auto pickSource
        = [&]() -> MIDIObjectRef { return sources.empty() ? 0 : sources[input.next() % sources.size()]; };
    const auto words = [&] {
        std::vector<uint32_t> result(1 + input.next() % 4);
        for (uint32_t& word : result)
            word = input.word();
        return result;
    };
    // The step limit bounds the time that one long input can take.
    for (int step = 0; step < 256 && !input.done(); ++step) {
        switch (input.next() % 14) {
        case 0:
            if (sources.size() < 8)
                sources.push_back(
                    platform.addSource(input.next() & 1 ? std::optional<std::string>("Keys") : std::nullopt));
            break;
        case 1:
            if (const MIDIObjectRef source = pickSource(); source != 0) {
                platform.removeSource(source);
                std::erase(sources, source);
            }
            break;
        case 2:
            if (const MIDIObjectRef source = pickSource(); source != 0)
                platform.renameSource(source, input.next() & 1 ? "Network Session 1" : "Organ");
            break;
        case 3:
            // Gives -2 to 5, which covers negative indexes, the destination at 0 and indexes past
            // a short list.
            manager.connectIndex(static_cast<int>(input.next() % 8) - 2);
            break;
        case 4:
        case 5:
            if (const MIDIObjectRef source = pickSource(); source != 0)
                platform.send(source, words());
            break;
        case 6:
        case 7:
            // Senders 1 to 3 are the same ones that case 8 makes leave, so a leave often meets a
            // sender with notes.
            platform.sendToDestination(words(), 1 + input.next() % 3);
            break;
        case 8:
            platform.destinationSenderLeaves(1 + input.next() % 3);
            break;
        case 9:
            platform.notify(input.next() % 9);
            break;
        case 10:
            queue.drain();
            check(manager, platform);
            break;
        case 11:
            // Waiting hand-offs run first, so that clear has their notes to release.
            queue.drain();
            manager.clear();
            if (!manager.activeNotes().empty() || manager.sustain())
                std::abort();
            break;
        case 12:
            // Notes run from 0 to 129. 128 and 129 are out of range, and check aborts if one of
            // them shows up as active.
            if (input.next() & 1)
                manager.noteOn(input.next() % 130);
            else
                manager.noteOff(input.next() % 130);
            break;
        default:
            manager.refresh();
            break;
        }
    }
    queue.drain();
    check(manager, platform);
    manager.shutdown();
    // Runs whatever was posted before the shutdown, so anything pending below can only come from
    // the sends and the notification that follow it.
    queue.drain();
    for (const MIDIObjectRef source : sources)
        platform.send(source, { 0x20903C64 });
    platform.sendToDestination({ 0x20903C64 });
    platform.notify(MIDINotificationID::IOError);
    if (queue.pending() != 0)
        std::abort();
    return 0;
}
