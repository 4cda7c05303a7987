// Runs inside a small VM whose kernel has the ALSA sequencer (see
// run_vm_test.sh): our real sequencer service and MIDIManager against a
// second client that plays the sources and the DAW, the virtual raw MIDI
// devices, and orvane-chord --listen fed by that client and by aplaymidi.

#include "midi/alsa_midi_platform.h"
#include "midi/midi_manager.h"

#include <alsa/asoundlib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace orvane;
using namespace std::chrono_literals;

namespace {

// A sequencer client of the test: source ports that send to their
// subscribers, or a DAW that writes straight to a port of ours.
class Player {
public:
    explicit Player(const std::string& name)
    {
        if (snd_seq_open(&_seq, "default", SND_SEQ_OPEN_OUTPUT, 0) < 0)
            throw std::runtime_error("cannot open the sequencer");
        snd_seq_set_client_name(_seq, name.c_str());
        _client = snd_seq_client_id(_seq);
    }
    ~Player() { close(); }
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    void close()
    {
        if (_seq != nullptr)
            snd_seq_close(_seq);
        _seq = nullptr;
    }

    int client() const { return _client; }

    int addSource(const std::string& name)
    {
        return snd_seq_create_simple_port(_seq, name.c_str(),
            SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ,
            SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
    }
    void removePort(int port) { snd_seq_delete_simple_port(_seq, port); }

    // A port that sends to explicit addresses.
    int addSender() { return snd_seq_create_simple_port(_seq, "DAW Out", SND_SEQ_PORT_CAP_READ, 0); }
    void subscribeTo(int port, int client, int destPort) { snd_seq_connect_to(_seq, port, client, destPort); }
    void unsubscribeFrom(int port, int client, int destPort)
    {
        snd_seq_disconnect_to(_seq, port, client, destPort);
    }

    // To the port's subscribers, or to one address when destClient >= 0.
    void send(
        int port, const std::function<void(snd_seq_event_t&)>& fill, int destClient = -1, int destPort = 0)
    {
        snd_seq_event_t event;
        snd_seq_ev_clear(&event);
        fill(event);
        snd_seq_ev_set_source(&event, port);
        if (destClient >= 0)
            snd_seq_ev_set_dest(&event, destClient, destPort);
        else
            snd_seq_ev_set_subs(&event);
        snd_seq_ev_set_direct(&event);
        snd_seq_event_output_direct(_seq, &event);
    }
    void noteOn(int port, int channel, int note, int velocity = 100, int destClient = -1, int destPort = 0)
    {
        send(
            port, [&](auto& e) { snd_seq_ev_set_noteon(&e, channel, note, velocity); }, destClient, destPort);
    }
    void noteOff(int port, int channel, int note, int destClient = -1, int destPort = 0)
    {
        send(
            port, [&](auto& e) { snd_seq_ev_set_noteoff(&e, channel, note, 0); }, destClient, destPort);
    }
    void pedal(int port, int channel, bool down, int destClient = -1, int destPort = 0)
    {
        send(
            port, [&](auto& e) { snd_seq_ev_set_controller(&e, channel, 64, down ? 127 : 0); }, destClient,
            destPort);
    }
    // A SysEx message of the given length, F0 ... F7.
    void sysex(int port, std::size_t length, int destClient = -1, int destPort = 0)
    {
        std::vector<uint8_t> bytes(std::max<std::size_t>(length, 2), 0x11);
        bytes.front() = 0xF0;
        bytes.back() = 0xF7;
        send(
            port,
            [&](auto& e) { snd_seq_ev_set_sysex(&e, static_cast<unsigned>(bytes.size()), bytes.data()); },
            destClient, destPort);
    }
    void system(int port, snd_seq_event_type_t type, int destClient = -1, int destPort = 0)
    {
        send(
            port, [&](auto& e) { e.type = type; }, destClient, destPort);
    }

    // Subscribers of one of our ports.
    int subscriberCount(int port)
    {
        snd_seq_query_subscribe_t* query = nullptr;
        snd_seq_query_subscribe_alloca(&query);
        snd_seq_addr_t root { static_cast<unsigned char>(_client), static_cast<unsigned char>(port) };
        snd_seq_query_subscribe_set_root(query, &root);
        snd_seq_query_subscribe_set_type(query, SND_SEQ_QUERY_SUBS_READ);
        snd_seq_query_subscribe_set_index(query, 0);
        int count = 0;
        while (snd_seq_query_port_subscribers(_seq, query) >= 0) {
            ++count;
            snd_seq_query_subscribe_set_index(query, snd_seq_query_subscribe_get_index(query) + 1);
        }
        return count;
    }

    // Number of the port with the given name in a client, or -1.
    int findPort(int client, const std::string& name)
    {
        snd_seq_port_info_t* info = nullptr;
        snd_seq_port_info_alloca(&info);
        snd_seq_port_info_set_client(info, client);
        snd_seq_port_info_set_port(info, -1);
        while (snd_seq_query_next_port(_seq, info) >= 0) {
            if (name == snd_seq_port_info_get_name(info))
                return snd_seq_port_info_get_port(info);
        }
        return -1;
    }

private:
    snd_seq_t* _seq = nullptr;
    int _client = -1;
};

class SequencerTest : public testing::Test {
protected:
    void startManager()
    {
        manager = std::make_unique<MIDIManager>(platform, queue, settings);
        manager->setChangeHandler([this] { ++changes; });
        manager->setDevicesChangedHandler([this] { ++deviceChanges; });
        ASSERT_TRUE(manager->hasDAWInput()) << platform.lastError();
        queue.drain();
    }

    // Runs the main queue until the condition holds; false after a timeout.
    bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 5s)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            queue.drain();
            if (condition())
                return true;
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(1ms);
        }
    }
    bool waitForNotes(const std::set<int>& notes)
    {
        return waitFor([&] { return manager->activeNotes() == notes; });
    }
    // Waits until everything sent so far from a connected port has been
    // applied: a marker note on channel 16 arrives after it, in order.
    void sync(Player& player, int port)
    {
        player.noteOn(port, 15, 127);
        ASSERT_TRUE(waitFor([&] { return manager->activeNotes().contains(127); }));
        player.noteOff(port, 15, 127);
        ASSERT_TRUE(waitFor([&] { return !manager->activeNotes().contains(127); }));
    }
    // Lets everything in flight arrive, for checks that something did not happen.
    void settle()
    {
        std::this_thread::sleep_for(100ms);
        queue.drain();
    }

    int indexOf(const std::string& name) const
    {
        const auto& devices = manager->devices();
        for (std::size_t index = 0; index < devices.size(); ++index) {
            if (devices[index].name == name)
                return static_cast<int>(index);
        }
        return -1;
    }
    std::vector<std::string> names() const
    {
        std::vector<std::string> result;
        for (const auto& device : manager->devices())
            result.push_back(device.name);
        return result;
    }
    int destinationPort() { return daw.findPort(platform.clientNumber(), "Orvane MIDI In"); }

    AlsaMIDIPlatform platform;
    DrainableMainQueue queue;
    MemoryIntegerSettings settings;
    std::unique_ptr<MIDIManager> manager;
    Player keys { "Test Keys" };
    Player daw { "Test DAW" };
    int changes = 0;
    int deviceChanges = 0;
};

} // namespace

TEST_F(SequencerTest, ListsSourcesByNameAndFollowsThem)
{
    const int upper = keys.addSource("Upper Manual");
    startManager();
    const std::vector<std::string> listed = names();
    const std::vector<std::string> expected { "Orvane MIDI In", "Midi Through Port-0", "VirMIDI 0-0",
        "VirMIDI 0-1", "VirMIDI 0-2", "VirMIDI 0-3", "Upper Manual" };
    EXPECT_EQ(listed, expected);
    EXPECT_EQ(manager->selectedIndex(), -1);
    EXPECT_EQ(manager->connectionCount(), expected.size()); // every source and the destination
    EXPECT_EQ(settings.integerForKey(midiDestinationIDKey), midiDefaultDestinationID);

    const int lower = keys.addSource("Lower Manual");
    ASSERT_TRUE(waitFor([&] { return indexOf("Lower Manual") >= 0; })) << testing::PrintToString(names());
    EXPECT_GE(deviceChanges, 1);
    keys.noteOn(lower, 0, 48);
    keys.noteOn(upper, 0, 72);
    EXPECT_TRUE(waitForNotes({ 48, 72 }));

    keys.removePort(upper);
    ASSERT_TRUE(waitFor([&] { return indexOf("Upper Manual") < 0; }));
    EXPECT_TRUE(waitForNotes({ 48 })); // the vanished port's notes go with it
}

TEST_F(SequencerTest, NotesAndPedalPerChannelAndPerSource)
{
    const int left = keys.addSource("Left");
    const int right = keys.addSource("Right");
    startManager();

    keys.noteOn(left, 0, 60);
    keys.noteOn(right, 0, 60);
    keys.noteOn(left, 1, 64);
    ASSERT_TRUE(waitForNotes({ 60, 64 }));
    keys.noteOff(left, 0, 60);
    settle();
    EXPECT_EQ(manager->activeNotes(), (std::set<int> { 60, 64 })); // still held on the right

    // The pedal on channel 1 of the left source sustains only that channel.
    keys.pedal(left, 1, true);
    ASSERT_TRUE(waitFor([&] { return manager->sustain(); }));
    keys.noteOff(left, 1, 64);
    keys.noteOff(right, 0, 60);
    keys.noteOn(left, 2, 67);
    keys.noteOff(left, 2, 67);
    sync(keys, left);
    EXPECT_EQ(manager->activeNotes(), (std::set<int> { 64 }));
    keys.noteOn(left, 1, 66, 0); // a note on with velocity 0 for a note not held
    keys.pedal(left, 1, false);
    EXPECT_TRUE(waitForNotes({}));
    EXPECT_FALSE(manager->sustain());
}

TEST_F(SequencerTest, SelectionDecidesWhatCounts)
{
    const int first = keys.addSource("First");
    const int second = keys.addSource("Second");
    startManager();
    const int sender = daw.addSender();
    const int destination = destinationPort();
    ASSERT_GE(destination, 0);

    // All devices: sources and the DAW count.
    keys.noteOn(first, 0, 60);
    daw.noteOn(sender, 0, 48, 100, platform.clientNumber(), destination);
    ASSERT_TRUE(waitForNotes({ 48, 60 }));

    // One hardware device: the other's notes go at once, the DAW is dropped.
    manager->connectIndex(indexOf("Second"));
    EXPECT_EQ(manager->activeNotes(), std::set<int>());
    keys.noteOn(first, 0, 61);
    daw.noteOn(sender, 0, 49, 100, platform.clientNumber(), destination);
    keys.noteOn(second, 0, 62);
    EXPECT_TRUE(waitForNotes({ 62 }));
    settle();
    EXPECT_EQ(manager->activeNotes(), (std::set<int> { 62 }));

    // Choosing it again keeps its notes.
    manager->connectIndex(indexOf("Second"));
    EXPECT_EQ(manager->activeNotes(), (std::set<int> { 62 }));

    // The destination's entry: only the DAW counts.
    manager->connectIndex(0);
    keys.noteOn(second, 0, 63);
    daw.noteOn(sender, 0, 50, 100, platform.clientNumber(), destination);
    EXPECT_TRUE(waitForNotes({ 50 }));
    settle();
    EXPECT_EQ(manager->activeNotes(), (std::set<int> { 50 }));

    // A selected device that disappears falls back to all devices.
    manager->connectIndex(indexOf("First"));
    keys.noteOn(first, 0, 64);
    ASSERT_TRUE(waitForNotes({ 64 }));
    keys.removePort(first);
    ASSERT_TRUE(waitFor([&] { return indexOf("First") < 0; }));
    EXPECT_EQ(manager->selectedIndex(), -1);
    EXPECT_TRUE(waitForNotes({}));
    keys.noteOn(second, 0, 65);
    daw.noteOn(sender, 0, 51, 100, platform.clientNumber(), destination);
    EXPECT_TRUE(waitForNotes({ 51, 65 }));
}

TEST_F(SequencerTest, ADAWThatLeavesLeavesNoNotes)
{
    startManager();
    const int destination = destinationPort();
    ASSERT_GE(destination, 0);
    {
        // Writing straight to our port, then quitting while notes sound.
        Player direct("Direct DAW");
        const int out = direct.addSender();
        direct.pedal(out, 0, true, platform.clientNumber(), destination);
        direct.noteOn(out, 0, 60, 100, platform.clientNumber(), destination);
        direct.noteOn(out, 0, 67, 100, platform.clientNumber(), destination);
        ASSERT_TRUE(waitForNotes({ 60, 67 }));
    }
    EXPECT_TRUE(waitForNotes({}));
    EXPECT_FALSE(manager->sustain());

    // Subscribed to our port, then disconnecting while notes sound.
    const int out = daw.addSender();
    daw.subscribeTo(out, platform.clientNumber(), destination);
    daw.noteOn(out, 3, 55);
    ASSERT_TRUE(waitForNotes({ 55 }));
    daw.unsubscribeFrom(out, platform.clientNumber(), destination);
    EXPECT_TRUE(waitForNotes({}));

    // The destination keeps listening.
    daw.noteOn(out, 3, 57, 100, platform.clientNumber(), destination);
    EXPECT_TRUE(waitForNotes({ 57 }));

    // And a subscribed DAW that quits.
    {
        Player quitting("Quitting DAW");
        const int port = quitting.addSender();
        quitting.subscribeTo(port, platform.clientNumber(), destination);
        quitting.noteOn(port, 0, 59);
        ASSERT_TRUE(waitForNotes({ 57, 59 }));
    }
    // Its notes go; the other DAW, still sending, keeps its own.
    EXPECT_TRUE(waitForNotes({ 57 }));
    daw.noteOff(out, 3, 57, platform.clientNumber(), destination);
    EXPECT_TRUE(waitForNotes({}));
}

TEST_F(SequencerTest, ADirectSenderThatDeletesItsPortLeavesNoNotes)
{
    startManager();
    const int destination = destinationPort();
    ASSERT_GE(destination, 0);
    Player direct("Direct DAW");
    const int out = direct.addSender();
    direct.pedal(out, 0, true, platform.clientNumber(), destination);
    direct.noteOn(out, 0, 60, 100, platform.clientNumber(), destination);
    direct.noteOn(out, 2, 64, 100, platform.clientNumber(), destination);
    ASSERT_TRUE(waitForNotes({ 60, 64 }));
    direct.removePort(out); // the program goes on running
    EXPECT_TRUE(waitForNotes({}));
    EXPECT_FALSE(manager->sustain());

    // A new port of the same program is heard as before.
    const int again = direct.addSender();
    direct.noteOn(again, 0, 62, 100, platform.clientNumber(), destination);
    EXPECT_TRUE(waitForNotes({ 62 }));
}

TEST_F(SequencerTest, ASenderThatLeavesTheDestinationTakesOnlyItsOwnNotes)
{
    startManager();
    const int destination = destinationPort();
    ASSERT_GE(destination, 0);
    const int us = platform.clientNumber();
    const int held = daw.addSender();
    daw.pedal(held, 0, true, us, destination);
    daw.noteOn(held, 0, 64, 100, us, destination);
    daw.noteOn(held, 0, 67, 100, us, destination);
    {
        // The same note on the same channel from both: the one that stays
        // keeps it sounding.
        auto other = std::make_unique<Player>("Other DAW");
        const int out = other->addSender();
        other->noteOn(out, 0, 60, 100, us, destination);
        other->noteOn(out, 0, 64, 100, us, destination);
        ASSERT_TRUE(waitForNotes({ 60, 64, 67 }));
        other.reset(); // it quits
    }
    EXPECT_TRUE(waitForNotes({ 64, 67 }));
    settle();
    EXPECT_EQ(manager->activeNotes(), (std::set<int> { 64, 67 }));
    EXPECT_TRUE(manager->sustain());

    // A subscribed sender that unsubscribes, beside a direct one.
    Player subscribed("Subscribed DAW");
    const int port = subscribed.addSender();
    subscribed.subscribeTo(port, us, destination);
    subscribed.noteOn(port, 5, 48);
    ASSERT_TRUE(waitForNotes({ 48, 64, 67 }));
    subscribed.unsubscribeFrom(port, us, destination);
    EXPECT_TRUE(waitForNotes({ 64, 67 }));

    // Two ports of one program are two senders.
    const int second = daw.addSender();
    daw.noteOn(second, 1, 50, 100, us, destination);
    ASSERT_TRUE(waitForNotes({ 50, 64, 67 }));
    daw.removePort(second);
    EXPECT_TRUE(waitForNotes({ 64, 67 }));
    daw.removePort(held);
    EXPECT_TRUE(waitForNotes({}));
    EXPECT_FALSE(manager->sustain());
}

TEST_F(SequencerTest, LostInputLeavesNothingSounding)
{
    const int flood = keys.addSource("Flood");
    startManager();
    const int destination = destinationPort();
    ASSERT_GE(destination, 0);
    const int out = daw.addSender();
    std::set<int> all;
    for (int note = 0; note < 127; ++note) {
        keys.noteOn(flood, 0, note);
        all.insert(note);
    }
    daw.pedal(out, 0, true, platform.clientNumber(), destination);
    daw.noteOn(out, 1, 60, 100, platform.clientNumber(), destination);
    ASSERT_TRUE(waitFor([&] { return manager->activeNotes() == all && manager->sustain(); }));

    // Large SysEx messages fill the sequencer's input pool faster than the
    // receive thread reads them; the note offs behind them are lost.
    for (int note = 0; note < 127; ++note) {
        for (int i = 0; i < 3; ++i)
            keys.sysex(flood, 20000);
        keys.noteOff(flood, 0, note);
    }
    for (int i = 0; i < 20; ++i)
        daw.sysex(out, 20000, platform.clientNumber(), destination);
    EXPECT_TRUE(waitFor([&] { return manager->activeNotes().empty() && !manager->sustain(); }, 20s))
        << manager->activeNotes().size() << " notes still sounding";
    EXPECT_NE(platform.lastError().find("events were lost"), std::string::npos)
        << "the flood did not overflow the input: " << platform.lastError();

    // Input goes on as before, and nothing else sounds, once the flood is
    // through (until then a note on may be lost as well).
    bool heard = false;
    for (int attempt = 0; attempt < 20 && !heard; ++attempt) {
        keys.noteOn(flood, 0, 70);
        daw.noteOn(out, 1, 72, 100, platform.clientNumber(), destination);
        heard = waitFor([&] { return manager->activeNotes() == std::set<int> { 70, 72 }; }, 500ms);
    }
    EXPECT_TRUE(heard) << testing::PrintToString(manager->activeNotes());
}

TEST_F(SequencerTest, ABurstOfEventsLeavesNothingSounding)
{
    const int burst = keys.addSource("Burst");
    startManager();
    // Notes struck and released as fast as the sequencer takes them; the
    // last of each pair is the release, whether or not the input overflowed.
    for (int i = 0; i < 100000; ++i) {
        keys.noteOn(burst, i % 15, i % 127);
        keys.noteOff(burst, i % 15, i % 127);
    }
    bool silent = false;
    for (int attempt = 0; attempt < 20 && !silent; ++attempt) {
        keys.noteOn(burst, 0, 70);
        keys.noteOff(burst, 0, 70);
        keys.noteOn(burst, 0, 71);
        silent = waitFor([&] { return manager->activeNotes() == std::set<int> { 71 }; }, 500ms);
        keys.noteOff(burst, 0, 71);
    }
    EXPECT_TRUE(silent) << testing::PrintToString(manager->activeNotes());
    EXPECT_TRUE(waitForNotes({}));
}

TEST_F(SequencerTest, ANoteWithADurationSoundsForThatLong)
{
    // The sequencer plays a note with a duration from the sender's queue as
    // a note on and, the duration later, a note off; sent directly it is
    // refused. Either way no note with a duration reaches us, and nothing
    // sticks.
    const int piano = keys.addSource("Piano");
    startManager();
    const int destination = destinationPort();
    ASSERT_GE(destination, 0);
    snd_seq_t* seq = nullptr;
    ASSERT_GE(snd_seq_open(&seq, "default", SND_SEQ_OPEN_OUTPUT, 0), 0);
    const int seqQueue = snd_seq_alloc_queue(seq);
    ASSERT_GE(seqQueue, 0);
    snd_seq_start_queue(seq, seqQueue, nullptr);
    snd_seq_drain_output(seq);
    const int out = snd_seq_create_simple_port(seq, "Sequencer", SND_SEQ_PORT_CAP_READ, 0);
    const auto play = [&](bool direct, unsigned milliseconds) {
        snd_seq_event_t event;
        snd_seq_ev_clear(&event);
        snd_seq_ev_set_note(&event, 0, 60, 100, milliseconds);
        snd_seq_ev_set_source(&event, out);
        snd_seq_ev_set_dest(&event, platform.clientNumber(), destination);
        if (direct) {
            snd_seq_ev_set_direct(&event);
        } else {
            const snd_seq_real_time_t now { 0, 0 };
            snd_seq_ev_schedule_real(&event, seqQueue, 1, &now);
        }
        return snd_seq_event_output_direct(seq, &event);
    };
    EXPECT_LT(play(true, 300), 0);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_GE(play(false, 400), 0);
    ASSERT_TRUE(waitForNotes({ 60 }));
    EXPECT_TRUE(waitForNotes({}));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 350ms);
    keys.noteOn(piano, 0, 48);
    EXPECT_TRUE(waitForNotes({ 48 }));
    snd_seq_close(seq);
}

TEST_F(SequencerTest, TwoSourcesWithTheSameName)
{
    Player twin("Test Keys"); // same client name as `keys`
    const int a = keys.addSource("Keyboard");
    const int b = twin.addSource("Keyboard");
    startManager();
    int count = 0;
    for (const std::string& name : names())
        count += name == "Keyboard";
    EXPECT_EQ(count, 2) << testing::PrintToString(names());

    keys.noteOn(a, 0, 60);
    twin.noteOn(b, 0, 64);
    ASSERT_TRUE(waitForNotes({ 60, 64 }));
    manager->connectIndex(indexOf("Keyboard"));
    EXPECT_EQ(manager->activeNotes(), (std::set<int> { 60 }));

    // Ports of one name on clients of different names are told apart.
    Player other("Studio");
    other.addSource("Keyboard");
    ASSERT_TRUE(waitFor([&] { return indexOf("Studio: Keyboard") >= 0; })) << testing::PrintToString(names());
    EXPECT_GE(indexOf("Test Keys: Keyboard"), 0);
}

TEST_F(SequencerTest, StopAndResetEndEverythingOnTheirConnection)
{
    const int a = keys.addSource("A");
    const int b = keys.addSource("B");
    startManager();
    for (const snd_seq_event_type_t type : { SND_SEQ_EVENT_STOP, SND_SEQ_EVENT_RESET }) {
        SCOPED_TRACE(type);
        keys.pedal(a, 0, true);
        keys.noteOn(a, 0, 60);
        keys.noteOn(a, 5, 62);
        keys.noteOn(b, 0, 70);
        ASSERT_TRUE(waitForNotes({ 60, 62, 70 }));
        keys.system(a, type);
        EXPECT_TRUE(waitForNotes({ 70 }));
        EXPECT_FALSE(manager->sustain());
        keys.noteOff(b, 0, 70);
        ASSERT_TRUE(waitForNotes({}));
    }
}

TEST_F(SequencerTest, RawBytesOnAVirtualMIDIDeviceArriveDecoded)
{
    startManager();
    const int device = open("/dev/snd/midiC0D0", O_WRONLY);
    ASSERT_GE(device, 0);
    const auto write_ = [&](std::vector<uint8_t> bytes) {
        ASSERT_EQ(write(device, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    };
    // Running status, a velocity-0 release, a clock in the middle, the pedal.
    write_({ 0x91, 60, 100, 64, 100, 0xF8, 67, 100 });
    EXPECT_TRUE(waitForNotes({ 60, 64, 67 }));
    write_({ 0xB1, 64, 127, 0x91, 64, 0 });
    write_({ 0x81, 60, 0 });
    write_({ 0x9F, 127, 1 }); // a marker that arrives after the rest
    ASSERT_TRUE(waitFor([&] { return manager->activeNotes().contains(127); }));
    write_({ 0x8F, 127, 0 });
    ASSERT_TRUE(waitFor([&] { return !manager->activeNotes().contains(127); }));
    EXPECT_EQ(manager->activeNotes(), (std::set<int> { 60, 64, 67 }));
    EXPECT_TRUE(manager->sustain());
    write_({ 0xFF });
    EXPECT_TRUE(waitForNotes({}));
    EXPECT_FALSE(manager->sustain());
    close(device);
}

namespace {

// orvane-chord --listen in a child process, its standard output in a pipe.
class ListenProcess {
public:
    explicit ListenProcess(std::vector<std::string> arguments)
    {
        const char* tool = std::getenv("ORVANE_CHORD");
        int output[2];
        if (tool == nullptr || pipe(output) != 0)
            return;
        _pid = fork();
        if (_pid == 0) {
            dup2(output[1], STDOUT_FILENO);
            ::close(output[0]);
            std::vector<char*> argv { const_cast<char*>(tool) };
            for (std::string& argument : arguments)
                argv.push_back(argument.data());
            argv.push_back(nullptr);
            execv(tool, argv.data());
            _exit(127);
        }
        ::close(output[1]);
        _output = output[0];
    }
    ~ListenProcess()
    {
        if (_pid > 0) {
            kill(_pid, SIGKILL);
            waitpid(_pid, nullptr, 0);
        }
        if (_output >= 0)
            ::close(_output);
    }

    bool started() const { return _pid > 0; }

    // Reads lines until one contains the text; false after a timeout.
    bool waitForLine(const std::string& text, std::chrono::milliseconds timeout = 5s)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            for (std::size_t newline; (newline = _pending.find('\n')) != std::string::npos;) {
                const std::string line = _pending.substr(0, newline);
                _pending.erase(0, newline + 1);
                lines.push_back(line);
                if (line.find(text) != std::string::npos)
                    return true;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return false;
            pollfd descriptor { _output, POLLIN, 0 };
            if (poll(&descriptor, 1, static_cast<int>(left.count())) <= 0)
                return false;
            char buffer[4096];
            const ssize_t got = read(_output, buffer, sizeof buffer);
            if (got <= 0)
                return false;
            _pending.append(buffer, static_cast<std::size_t>(got));
        }
    }

    // Ctrl-C; the exit status, or -1.
    int interrupt()
    {
        kill(_pid, SIGINT);
        int status = 0;
        waitpid(_pid, &status, 0);
        _pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::vector<std::string> lines;

private:
    pid_t _pid = -1;
    int _output = -1;
    std::string _pending;
};

// A one-track standard MIDI file: C E G struck together, held, released.
std::string writeChordFile()
{
    const std::vector<uint8_t> track { 0x00, 0x90, 60, 90, 0x00, 0x90, 64, 90, 0x00, 0x90, 67, 90, 0x60, 0x80,
        60, 0, 0x00, 0x80, 64, 0, 0x00, 0x80, 67, 0, 0x00, 0xFF, 0x2F, 0x00 };
    std::vector<uint8_t> file { 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96, 'M', 'T', 'r', 'k', 0, 0,
        0, static_cast<uint8_t>(track.size()) };
    file.insert(file.end(), track.begin(), track.end());
    const std::string path = "/tmp/chord.mid";
    FILE* out = std::fopen(path.c_str(), "wb");
    std::fwrite(file.data(), 1, file.size(), out);
    std::fclose(out);
    return path;
}

} // namespace

TEST_F(SequencerTest, ListenPrintsTheChordOfWhatIsPlayed)
{
    const int piano = keys.addSource("Piano");
    const int organ = keys.addSource("Organ");
    ListenProcess listen({ "--listen", "--jsonl", "--device", "Piano" });
    ASSERT_TRUE(listen.started()) << "ORVANE_CHORD is not set";
    // --device hears only the piano.
    ASSERT_TRUE(
        waitFor([&] { return keys.subscriberCount(piano) == 1 && keys.subscriberCount(organ) == 0; }));

    keys.noteOn(organ, 0, 50);
    keys.noteOn(piano, 0, 57);
    // Events that arrive together may show as one change; the first line
    // alone is waited for.
    ASSERT_TRUE(listen.waitForLine("{\"notes\":[57],")) << testing::PrintToString(listen.lines);
    keys.noteOn(piano, 0, 60);
    keys.noteOn(piano, 0, 64);
    ASSERT_TRUE(listen.waitForLine("{\"notes\":[57,60,64],\"sustain\":false,\"chord\":{\"symbol\":\"Am\""))
        << testing::PrintToString(listen.lines);
    EXPECT_EQ(
        listen.lines.front().rfind("{\"notes\":[57],\"sustain\":false,\"chord\":{\"symbol\":\"A\"", 0), 0u)
        << listen.lines.front();
    keys.pedal(piano, 0, true);
    ASSERT_TRUE(listen.waitForLine("{\"notes\":[57,60,64],\"sustain\":true,"));
    keys.pedal(piano, 0, false);
    keys.system(piano, SND_SEQ_EVENT_RESET);
    ASSERT_TRUE(listen.waitForLine("{\"notes\":[],\"sustain\":false,\"chord\":null}"));

    // The DAW port is not heard while the piano is selected; aplaymidi plays
    // into the piano's place once the piano is gone and all devices count.
    keys.removePort(piano);
    ASSERT_TRUE(waitFor([&] { return keys.subscriberCount(organ) == 1; }));
    const std::string file = writeChordFile();
    const char* aplaymidi = std::getenv("APLAYMIDI");
    ASSERT_NE(aplaymidi, nullptr);
    const std::string command = std::string(aplaymidi) + " -p 'Orvane:1' " + file + " 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    ASSERT_TRUE(listen.waitForLine("{\"notes\":[60,64,67],\"sustain\":false,\"chord\":{\"symbol\":\"Cmaj\""))
        << testing::PrintToString(listen.lines);
    EXPECT_TRUE(listen.waitForLine("{\"notes\":[],\"sustain\":false,\"chord\":null}"));
    EXPECT_EQ(listen.interrupt(), 0);
}

TEST_F(SequencerTest, ListenTextLinesNameTheChordInTheKey)
{
    const int piano = keys.addSource("Piano");
    ListenProcess listen({ "--listen", "--key", "Eb" });
    ASSERT_TRUE(listen.started());
    ASSERT_TRUE(waitFor([&] { return keys.subscriberCount(piano) == 1; }));
    for (const int note : { 63, 67, 70 })
        keys.noteOn(piano, 0, note);
    ASSERT_TRUE(listen.waitForLine("Ebmaj\tMajor\tEb G Bb")) << testing::PrintToString(listen.lines);
    EXPECT_EQ(listen.interrupt(), 0);
}

TEST_F(SequencerTest, ListenDetectsTheKeyOfWhatIsPlayed)
{
    const int piano = keys.addSource("Piano");
    ListenProcess listen({ "--listen", "--jsonl", "--key", "detect" });
    ASSERT_TRUE(listen.started());
    ASSERT_TRUE(waitFor([&] { return keys.subscriberCount(piano) == 1; }));
    // I IV V7 I in E flat, each chord held a while; what was heard before a
    // change counts in its line.
    const std::vector<std::vector<int>> cadence { { 51, 67, 70, 75 }, { 56, 68, 72, 75 },
        { 58, 65, 68, 70, 74 }, { 51, 67, 70, 75 } };
    for (const auto& chord : cadence) {
        for (const int note : chord)
            keys.noteOn(piano, 0, note);
        std::this_thread::sleep_for(600ms);
        for (const int note : chord)
            keys.noteOff(piano, 0, note);
    }
    ASSERT_TRUE(listen.waitForLine("{\"notes\":[],\"sustain\":false,\"chord\":null,\"detectedKey\":\"Eb\"}"))
        << testing::PrintToString(listen.lines);
    ASSERT_FALSE(listen.lines.empty());
    EXPECT_NE(listen.lines.front().find(",\"detectedKey\":null}"), std::string::npos) << listen.lines.front();
    EXPECT_EQ(listen.interrupt(), 0);
}

TEST_F(SequencerTest, ListenDeviceThatComesLaterIsSelectedWhenItArrives)
{
    const int organ = keys.addSource("Organ");
    ListenProcess listen({ "--listen", "--jsonl", "--device", "Late Keys" });
    ASSERT_TRUE(listen.started());
    // Absent: every device is heard meanwhile.
    ASSERT_TRUE(waitFor([&] { return keys.subscriberCount(organ) == 1; }));
    keys.noteOn(organ, 0, 50);
    ASSERT_TRUE(listen.waitForLine("{\"notes\":[50],"));

    Player late("Late Client");
    const int port = late.addSource("Late Keys");
    ASSERT_TRUE(waitFor([&] { return late.subscriberCount(port) == 1 && keys.subscriberCount(organ) == 0; }));
    ASSERT_TRUE(listen.waitForLine("{\"notes\":[],")); // the organ's note went with its connection
    keys.noteOn(organ, 0, 52);
    late.noteOn(port, 0, 62);
    ASSERT_TRUE(listen.waitForLine("\"chord\":{\"symbol\":\"D\"")) << testing::PrintToString(listen.lines);
    EXPECT_EQ(listen.lines.back().rfind("{\"notes\":[62],", 0), 0u) << listen.lines.back();
    EXPECT_EQ(listen.interrupt(), 0);
}

TEST_F(SequencerTest, ListenShowsAClientThatQuitsMidChordAsOneChange)
{
    ListenProcess listen({ "--listen", "--jsonl" });
    ASSERT_TRUE(listen.started());
    auto band = std::make_unique<Player>("Band");
    const int bass = band->addSource("Bass");
    const int pads = band->addSource("Pads");
    ASSERT_TRUE(
        waitFor([&] { return band->subscriberCount(bass) == 1 && band->subscriberCount(pads) == 1; }));
    band->noteOn(bass, 0, 48);
    band->noteOn(pads, 1, 64);
    band->noteOn(pads, 1, 67);
    // Notes that arrive together may show as one change or as several.
    ASSERT_TRUE(listen.waitForLine("{\"notes\":[48,64,67],"));
    const std::size_t before = listen.lines.size();
    band.reset(); // both ports and the client go at once
    ASSERT_TRUE(listen.waitForLine("{\"notes\":[],\"sustain\":false,\"chord\":null}"))
        << testing::PrintToString(listen.lines);
    EXPECT_EQ(listen.lines.size(), before + 1) << testing::PrintToString(listen.lines);
    EXPECT_EQ(listen.interrupt(), 0);
}

TEST_F(SequencerTest, AClientNumberTakenOverAtOnceIsANewSource)
{
    startManager();
    auto first = std::make_unique<Player>("First Band");
    const int firstClient = first->client();
    const int one = first->addSource("One");
    ASSERT_TRUE(waitFor([&] { return first->subscriberCount(one) == 1; }));
    first->noteOn(one, 0, 60);
    ASSERT_TRUE(waitForNotes({ 60 }));

    // The sequencer hands the freed client and port numbers to the next
    // client at once; its port must not pass for the old one.
    first.reset();
    Player second("Second Band");
    ASSERT_EQ(second.client(), firstClient);
    const int two = second.addSource("Two");
    ASSERT_EQ(two, one);
    ASSERT_TRUE(waitFor([&] { return second.subscriberCount(two) == 1; })) << testing::PrintToString(names());
    EXPECT_TRUE(waitForNotes({}));
    EXPECT_LT(indexOf("One"), 0);
    second.noteOn(two, 0, 64);
    EXPECT_TRUE(waitForNotes({ 64 }));
}
