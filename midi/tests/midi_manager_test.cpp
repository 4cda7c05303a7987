/*
 * Drives MIDIManager over an in-memory service, with a queue that stands for the main thread. What
 * a source or a sender to the destination plays is gathered per connection, and one hand-off is
 * posted to the queue; only drain() applies the records, after which activeNotes() and sustain()
 * show the merged result. Tests therefore send, drain and then look, and they leave the drain out
 * where the waiting state itself is under test. Selection, refresh, service failures, lost input
 * and shutdown are checked through the same path.
 */
#include "midi/memory_midi_platform.h"
#include "midi/midi_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace orvane;

namespace {

// Places the channel at bit 16, the note at bit 8 and the velocity at bit 0, so channel 3 and note
// 64 give 0x20934064. Nothing is masked: a channel above 15 or a note above 127 would spill into
// the neighbouring field.
uint32_t noteOnWord(int channel, int note, int velocity = 100)
{
    return 0x20900000u | static_cast<uint32_t>(channel << 16 | note << 8 | velocity);
}
// The release velocity is left at 0.
uint32_t noteOffWord(int channel, int note)
{
    return 0x20800000u | static_cast<uint32_t>(channel << 16 | note << 8);
}
// The 0x40 in the base word is controller 64. Down sends 127 and up sends 0, well clear of the
// switch point between 63 and 64.
uint32_t pedalWord(int channel, bool down)
{
    return 0x20B04000u | static_cast<uint32_t>(channel << 16 | (down ? 127 : 0));
}
constexpr uint32_t stopWord = 0x10FC0000;

// Owns the service, the queue and the settings, and creates the manager only in start(), so that a
// test can first add sources or switch on failures that the constructor has to meet.
class MIDIManagerTest : public testing::Test {
protected:
    // Builds the manager on the service as the test has prepared it, and
    // runs the work the start posted.
    MIDIManager& start()
    {
        manager = std::make_unique<MIDIManager>(platform, queue, settings);
        // The handlers are set after construction, and the counters are zeroed after the drain, so
        // tests count only what happens after the start.
        manager->setChangeHandler([this] { ++changes; });
        manager->setDevicesChangedHandler([this] { ++deviceChanges; });
        queue.drain();
        changes = 0;
        deviceChanges = 0;
        return *manager;
    }

    std::vector<std::string> deviceNames() const
    {
        std::vector<std::string> names;
        for (const MIDIDevice& device : manager->devices())
            names.push_back(device.name);
        return names;
    }

    // These three are declared before the manager and so destroyed after it, because the manager
    // keeps working with them until its end.
    MemoryMIDIPlatform platform;
    DrainableMainQueue queue;
    MemoryIntegerSettings settings;
    std::unique_ptr<MIDIManager> manager;
    int changes = 0;
    int deviceChanges = 0;
};

} // namespace

TEST_F(MIDIManagerTest, AllDevicesHearsEverySourceAndTheDestination)
{
    const MIDIObjectRef piano = platform.addSource("Piano");
    const MIDIObjectRef pads = platform.addSource("Pads");
    MIDIManager& midi = start();

    // The destination comes first, so index 0 is the DAW input and the sources start at index 1.
    EXPECT_EQ(deviceNames(), (std::vector<std::string> { "Orvane MIDI In", "Piano", "Pads" }));
    EXPECT_EQ(midi.devices()[0].endpoint, platform.destination());
    EXPECT_EQ(midi.selectedIndex(), -1);
    EXPECT_TRUE(midi.hasDAWInput());
    EXPECT_TRUE(platform.isConnected(piano));
    EXPECT_TRUE(platform.isConnected(pads));
    EXPECT_FALSE(platform.isConnected(platform.destination())); // never connected as a source
    // One call for each source and none for the destination.
    EXPECT_EQ(platform.connectCalls(), 2);

    platform.send(piano, { noteOnWord(0, 60) });
    platform.send(pads, { noteOnWord(3, 64) });
    platform.sendToDestination({ noteOnWord(9, 67) });
    EXPECT_EQ(midi.activeNotes(), std::set<int>()); // nothing changes before the main thread runs
    // Three connections have records waiting, which makes three hand-offs and three reported
    // changes.
    EXPECT_EQ(queue.drain(), 3u);
    EXPECT_EQ(midi.activeNotes(), (std::set<int> { 60, 64, 67 }));
    EXPECT_EQ(changes, 3);
}

TEST_F(MIDIManagerTest, ChoosingTheDestinationHearsOnlyTheDAW)
{
    const MIDIObjectRef piano = platform.addSource("Piano");
    MIDIManager& midi = start();
    platform.send(piano, { noteOnWord(0, 60) });
    queue.drain();

    // Index 0 is the destination. Selecting it ends the piano's connection, and from then on the
    // service has nobody to deliver the piano's events to, so send() returns false.
    midi.connectIndex(0);
    EXPECT_EQ(midi.selectedIndex(), 0);
    EXPECT_EQ(platform.connectedCount(), 0u);
    EXPECT_EQ(midi.activeNotes(), std::set<int>()); // the piano's notes went with its connection
    EXPECT_FALSE(platform.send(piano, { noteOnWord(0, 62) }));
    platform.sendToDestination({ noteOnWord(0, 48) });
    queue.drain();
    EXPECT_EQ(midi.activeNotes(), (std::set<int> { 48 }));
}

TEST_F(MIDIManagerTest, ChoosingOneSourceDropsDAWInputAndKeepsItsNotesWhenChosenAgain)
{
    const MIDIObjectRef piano = platform.addSource("Piano");
    const MIDIObjectRef pads = platform.addSource("Pads");
    MIDIManager& midi = start();
    platform.sendToDestination({ noteOnWord(0, 40) });
    platform.send(piano, { noteOnWord(0, 60) });
    queue.drain();

    // The piano was already connected, so its connection is kept and 60 goes on sounding. The
    // other two are dropped, and the destination's 40 goes with its connection.
    midi.connectIndex(1);
    EXPECT_EQ(midi.selectedIndex(), 1);
    EXPECT_EQ(midi.dawConnection(), 0u);
    EXPECT_TRUE(platform.isConnected(piano));
    EXPECT_FALSE(platform.isConnected(pads));
    EXPECT_EQ(midi.activeNotes(), (std::set<int> { 60 }));
    platform.sendToDestination({ noteOnWord(0, 41) });
    EXPECT_EQ(queue.pending(), 0u); // dropped on the service's thread

    // Choosing the current device again must not reconnect, which would lose the held note. It
    // still reports one change.
    const int connectsBefore = platform.connectCalls();
    changes = 0;
    midi.connectIndex(1);
    EXPECT_EQ(platform.connectCalls(), connectsBefore);
    EXPECT_EQ(midi.activeNotes(), (std::set<int> { 60 }));
    EXPECT_EQ(changes, 1);

    // Switching to the other source takes the first one's notes away at once.
    midi.connectIndex(2);
    EXPECT_EQ(midi.activeNotes(), std::set<int>());
    EXPECT_FALSE(platform.isConnected(piano));
    EXPECT_TRUE(platform.isConnected(pads));
}

TEST_F(MIDIManagerTest, IndexesOutOfRangeSelectAllDevices)
{
    platform.addSource("Piano");
    MIDIManager& midi = start();
    // The list holds the destination and the piano, so 2 is the first index past the end.
    for (const int index : { -1, -7, 2, 100 }) {
        SCOPED_TRACE(index);
        // Selects the destination first, so that each round has to move back to all devices rather
        // than just stay there.
        midi.connectIndex(0);
        midi.connectIndex(index);
        EXPECT_EQ(midi.selectedIndex(), -1);
        EXPECT_EQ(platform.connectedCount(), 1u);
        EXPECT_NE(midi.dawConnection(), 0u);
    }
}

TEST_F(MIDIManagerTest, SourceNamesThatAreNotOffered)
{
    struct Row {
        std::optional<std::string> name;
        std::optional<std::string> listedAs;
    };
    // A name is refused when it contains "network session" or "session 1" in any case. A missing
    // or empty name is no reason to hide a source; it is listed under a general name instead.
    const Row rows[] = {
        { "Network Session 1", std::nullopt },
        { "my NETWORK session", std::nullopt },
        { "SESSION 1 out", std::nullopt },
        { "Session 12", std::nullopt }, // contains "session 1"
        { "Session 2", "Session 2" },
        { "Network", "Network" },
        { std::nullopt, "MIDI Input" },
        { "", "MIDI Input" },
    };
    for (const Row& row : rows)
        platform.addSource(row.name);
    platform.addMissingSource(); // a source slot that reads back as 0
    start();
    std::vector<std::string> expected { "Orvane MIDI In" };
    for (const Row& row : rows) {
        if (row.listedAs)
            expected.push_back(*row.listedAs);
    }
    EXPECT_EQ(deviceNames(), expected);
    // The list without the destination: sources that are not offered are not connected either.
    EXPECT_EQ(platform.connectedCount(), expected.size() - 1);
}

TEST_F(MIDIManagerTest, DestinationUniqueID)
{
    // stored is the setting before the start and asked the identifier the manager requests.
    // assigned makes the service choose its own, and failGet makes reading it back fail.
    struct Row {
        const char* what;
        std::optional<int64_t> stored;
        std::optional<int32_t> assigned;
        bool failGet;
        int32_t asked;
        std::optional<int64_t> storedAfter;
    };
    // Only the low 32 bits of the setting count, and zero there means none: 1 << 32 falls back to
    // the default, while (7 << 32) | 99 asks for 99. What the service reports is stored, so asking
    // for 12345 and getting 777 leaves 777. When the read-back fails the setting is left as it
    // was, even if it was empty.
    const Row rows[] = {
        { "none stored", std::nullopt, std::nullopt, false, 0x4F56696E, 0x4F56696E },
        { "zero stored", 0, std::nullopt, false, 0x4F56696E, 0x4F56696E },
        { "low 32 bits zero", int64_t(1) << 32, std::nullopt, false, 0x4F56696E, 0x4F56696E },
        { "stored value", 12345, std::nullopt, false, 12345, 12345 },
        { "low 32 bits taken", (int64_t(7) << 32) | 99, std::nullopt, false, 99, 99 },
        { "negative", -5, std::nullopt, false, -5, -5 },
        { "service picks another", 12345, 777, false, 12345, 777 },
        { "read-back fails", 12345, std::nullopt, true, 12345, 12345 },
        { "read-back fails, none stored", std::nullopt, std::nullopt, true, 0x4F56696E, std::nullopt },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // A service and a store for each row, filled before the manager is built, because the
        // constructor already asks for the identifier.
        MemoryMIDIPlatform service;
        MemoryIntegerSettings store;
        if (row.stored)
            store.setInteger("OrvaneMIDIDestinationID", *row.stored);
        service.assignedUniqueID = row.assigned;
        service.failGetUniqueID = row.failGet;
        MIDIManager midi(service, queue, store);
        EXPECT_EQ(service.askedUniqueID(), row.asked);
        EXPECT_EQ(store.integerForKey("OrvaneMIDIDestinationID"), row.storedAfter);
    }
}

TEST_F(MIDIManagerTest, ClearReleasesEverythingButKeepsTheConnections)
{
    const MIDIObjectRef piano = platform.addSource("Piano");
    MIDIManager& midi = start();
    // Puts notes and pedals in three places, a source, the destination and the typing state, so
    // that clear has to reach them all.
    platform.send(piano, { pedalWord(0, true), noteOnWord(0, 60) });
    platform.sendToDestination({ noteOnWord(1, 50) });
    queue.drain();
    midi.noteOn(72);
    midi.setVirtualSustain(true);
    ASSERT_TRUE(midi.sustain());
    changes = 0;

    midi.clear();
    EXPECT_EQ(midi.activeNotes(), std::set<int>());
    EXPECT_FALSE(midi.sustain());
    // One report for the whole clear, however many notes and pedals it released.
    EXPECT_EQ(changes, 1);
    // Sent without connecting again, so the notes arrive only if clear left the connections in
    // place.
    platform.send(piano, { noteOnWord(0, 62) });
    platform.sendToDestination({ noteOnWord(1, 52) });
    queue.drain();
    EXPECT_EQ(midi.activeNotes(), (std::set<int> { 52, 62 }));
}

TEST_F(MIDIManagerTest, MergesNotesAndPedalsOfEveryConnectionAndTheTyping)
{
    const MIDIObjectRef piano = platform.addSource("Piano");
    const MIDIObjectRef pads = platform.addSource("Pads");
    MIDIManager& midi = start();

    // The same note on two connections: the result is a union, so a release on one leaves the
    // other's note sounding.
    platform.send(piano, { noteOnWord(0, 60) });
    platform.send(pads, { noteOnWord(5, 60) });
    queue.drain();
    platform.send(piano, { noteOffWord(0, 60) });
    queue.drain();
    EXPECT_EQ(midi.activeNotes(), (std::set<int> { 60 })); // still held on the pads

    // The pedal of any one channel of any one connection counts.
    EXPECT_FALSE(midi.sustain());
    platform.send(pads, { pedalWord(11, true) });
    queue.drain();
    EXPECT_TRUE(midi.sustain());
    platform.send(pads, { pedalWord(11, false) });
    // The pads lift their pedal while the destination presses one, so the pedal stays down in the
    // merged state although its source has changed.
    platform.sendToDestination({ pedalWord(2, true) });
    queue.drain();
    EXPECT_TRUE(midi.sustain());

    // The typing state joins in, with its own pedal.
    changes = 0;
    midi.noteOn(48);
    midi.setVirtualSustain(true);
    // The virtual pedal is down, so releasing 48 only moves it to sustained. It ends when that
    // pedal is lifted, while 60 stays held by the pads.
    midi.noteOff(48);
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(midi.activeNotes(), (std::set<int> { 48, 60 }));
    midi.setVirtualSustain(false);
    EXPECT_EQ(midi.activeNotes(), (std::set<int> { 60 }));

    // A Stop from one source empties only that connection.
    platform.send(pads, { stopWord });
    queue.drain();
    EXPECT_EQ(midi.activeNotes(), std::set<int>());
    EXPECT_TRUE(midi.sustain()); // the DAW's pedal is still down
}

TEST_F(MIDIManagerTest, HandOffsForARemovedConnectionAreDropped)
{
    const MIDIObjectRef piano = platform.addSource("Piano");
    platform.addSource("Pads");
    MIDIManager& midi = start();
    // Not drained on purpose: the hand-off is still waiting when the selection changes.
    platform.send(piano, { noteOnWord(0, 60) });
    midi.connectIndex(2); // the pads: the piano's connection is gone before its events land
    changes = 0;
    queue.drain();
    EXPECT_EQ(midi.activeNotes(), std::set<int>());
    EXPECT_EQ(changes, 0);

    // Choosing the piano again makes a new connection, which the old events
    // cannot reach.
    platform.send(piano, { noteOnWord(0, 61) });
    // The piano is not connected at this point, so 61 is not even queued, and the new connection
    // made below starts empty.
    EXPECT_EQ(queue.pending(), 0u);
    midi.connectIndex(1);
    queue.drain();
    EXPECT_EQ(midi.activeNotes(), std::set<int>());
}

TEST_F(MIDIManagerTest, HandOffsAfterTheManagerIsGoneAreDropped)
{
    const MIDIObjectRef piano = platform.addSource("Piano");
    start();
    platform.send(piano, { noteOnWord(0, 60) });
    platform.notify(MIDINotificationID::SetupChanged);
    // One hand-off with the note and one refresh for the setup change.
    ASSERT_EQ(queue.pending(), 2u);
    manager.reset();
    // Both pieces of work still run, now without a manager. They have to notice that it is gone
    // and not touch it.
    EXPECT_EQ(queue.drain(), 2u);
}

TEST_F(MIDIManagerTest, MessagesThatCannotChangeNotesNeverReachTheMainThread)
{
    const MIDIObjectRef piano = platform.addSource("Piano");
    start();
    // Clock, pitch bend, controller 1 and channel pressure. They give no records, so no hand-off
    // is posted, and a steady clock does not wake the main thread.
    platform.send(piano, { 0x10F80000, 0x20E00040, 0x20B00140, 0x20D04000 });
    EXPECT_EQ(queue.pending(), 0u);
}

TEST_F(MIDIManagerTest, ASourceThatFailsToConnectIsTriedAgainWithANewIdentifier)
{
    const MIDIObjectRef piano = platform.addSource("Piano");
    const MIDIObjectRef pads = platform.addSource("Pads");
    // Refused before the start, so the first attempt to connect the pads already fails.
    platform.refusingSources = { pads };
    MIDIManager& midi = start();
    EXPECT_TRUE(platform.isConnected(piano));
    EXPECT_FALSE(platform.isConnected(pads));
    ASSERT_EQ(deviceNames().size(), 3u); // still listed
    // Identifiers: piano 1, pads 2 (spent), the destination 3.
    EXPECT_NE(midi.channelsForConnection(1), nullptr);
    // A failed attempt uses up its identifier and leaves no channel state under it. Identifiers
    // are not handed out again, which keeps late events of an old connection from landing in a new
    // one.
    EXPECT_EQ(midi.channelsForConnection(2), nullptr);
    EXPECT_EQ(midi.dawConnection(), 3u);

    midi.connectIndex(-1); // still refused: identifier 4 is spent
    platform.refusingSources.clear();
    midi.connectIndex(-1);
    EXPECT_TRUE(platform.isConnected(pads));
    EXPECT_NE(midi.channelsForConnection(5), nullptr);
    // The piano keeps 1 and the destination 3, and the pads now have 5. Only the missing
    // connection was made on the retries.
    EXPECT_EQ(midi.connectionCount(), 3u);
    platform.send(pads, { noteOnWord(0, 65) });
    queue.drain();
    EXPECT_EQ(midi.activeNotes(), (std::set<int> { 65 }));
}

TEST_F(MIDIManagerTest, FailuresOfTheService)
{
    {
        SCOPED_TRACE("no client");
        platform.addSource("Piano");
        // Without a client there is neither a port nor a destination, so the list stays empty,
        // refresh does nothing and shutdown has nothing to dispose of.
        platform.failClientCreate = true;
        MIDIManager& midi = start();
        EXPECT_TRUE(midi.devices().empty());
        EXPECT_FALSE(midi.hasDAWInput());
        EXPECT_EQ(platform.port(), 0u);
        midi.refresh();
        EXPECT_TRUE(midi.devices().empty());
        EXPECT_EQ(deviceChanges, 0);
        midi.noteOn(60); // typing still plays
        EXPECT_EQ(midi.activeNotes(), (std::set<int> { 60 }));
        midi.shutdown();
        EXPECT_EQ(platform.disposeCalls(), 0);
    }
    {
        SCOPED_TRACE("no destination");
        // A service of its own, because the fixture's one is still set to fail.
        MemoryMIDIPlatform service;
        const MIDIObjectRef piano = service.addSource("Piano");
        service.failDestinationCreate = true;
        MIDIManager midi(service, queue, settings);
        EXPECT_FALSE(midi.hasDAWInput());
        EXPECT_EQ(midi.dawConnection(), 0u);
        // Without a destination the sources move up, so index 0 is now the piano.
        ASSERT_EQ(midi.devices().size(), 1u);
        EXPECT_EQ(midi.devices()[0].name, "Piano");
        service.send(piano, { noteOnWord(0, 60) });
        queue.drain();
        EXPECT_EQ(midi.activeNotes(), (std::set<int> { 60 }));
    }
    {
        SCOPED_TRACE("no port");
        MemoryMIDIPlatform service;
        service.addSource("Piano");
        // Sources are heard through the port. Without it they are not offered at all, while the
        // destination works on its own.
        service.failInputPortCreate = true;
        MIDIManager midi(service, queue, settings);
        ASSERT_EQ(midi.devices().size(), 1u);
        EXPECT_EQ(midi.devices()[0].name, "Orvane MIDI In");
        EXPECT_TRUE(midi.hasDAWInput());
        service.sendToDestination({ noteOnWord(0, 61) });
        queue.drain();
        EXPECT_EQ(midi.activeNotes(), (std::set<int> { 61 }));
    }
}

TEST_F(MIDIManagerTest, RefreshFollowsTheSources)
{
    platform.addSource("Piano");
    MIDIManager& midi = start();

    // Only the four setup messages schedule a refresh (7, lost input, is
    // tested on its own).
    for (const int32_t id : { 0, 5, 99 })
        platform.notify(id);
    EXPECT_EQ(queue.pending(), 0u);

    // Adding a source makes the service notify the manager, so the drain alone brings the new one
    // into the list and connects it.
    const MIDIObjectRef pads = platform.addSource("Pads");
    queue.drain();
    EXPECT_EQ(deviceChanges, 1);
    EXPECT_TRUE(platform.isConnected(pads));

    platform.renameSource(pads, "Strings");
    queue.drain();
    EXPECT_EQ(deviceChanges, 2);
    EXPECT_EQ(deviceNames().back(), "Strings");

    platform.notify(MIDINotificationID::SetupChanged);
    queue.drain();
    EXPECT_EQ(deviceChanges, 2); // same list: no rebuild of the menu

    // A selected device that disappears falls back to all devices, and stays
    // there when it comes back.
    midi.connectIndex(2);
    // Leaves 60 held on the selected device, so that its removal has a note to clean up.
    platform.send(pads, { noteOnWord(0, 60) });
    queue.drain();
    platform.removeSource(pads);
    queue.drain();
    EXPECT_EQ(midi.selectedIndex(), -1);
    EXPECT_EQ(midi.activeNotes(), std::set<int>()); // no stuck notes
    EXPECT_NE(midi.dawConnection(), 0u);
    EXPECT_EQ(platform.connectedCount(), 1u);
    // Only the name is the same; this is a new source. It is connected as one of all devices and
    // does not become the selection again.
    platform.addSource("Strings");
    queue.drain();
    EXPECT_EQ(midi.selectedIndex(), -1);
    EXPECT_EQ(platform.connectedCount(), 2u);
}

TEST_F(MIDIManagerTest, ADAWThatLeavesTakesItsNotesWithIt)
{
    const MIDIObjectRef piano = platform.addSource("Piano");
    MIDIManager& midi = start();
    platform.sendToDestination({ pedalWord(0, true), noteOnWord(0, 60), noteOnWord(1, 64) });
    platform.send(piano, { noteOnWord(0, 48) });
    queue.drain();
    changes = 0;
    // Sender and leave both use the default identifier here, so they mean the same sender.
    platform.destinationSenderLeaves();
    queue.drain();
    EXPECT_EQ(midi.activeNotes(), (std::set<int> { 48 }));
    EXPECT_FALSE(midi.sustain());
    // Two notes and a pedal go in a single change.
    EXPECT_EQ(changes, 1);
    // The destination still listens.
    platform.sendToDestination({ noteOnWord(0, 62) });
    queue.drain();
    EXPECT_EQ(midi.activeNotes(), (std::set<int> { 48, 62 }));

    // While a hardware source is selected there is nothing to empty.
    midi.connectIndex(1);
    changes = 0;
    platform.destinationSenderLeaves();
    queue.drain();
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(midi.activeNotes(), (std::set<int> { 48 }));
}

TEST_F(MIDIManagerTest, LostInputEmptiesEveryConnectionAndKeepsWhatCameAfter)
{
    const MIDIObjectRef piano = platform.addSource("Piano");
    const MIDIObjectRef pads = platform.addSource("Pads");
    MIDIManager& midi = start();
    platform.send(piano, { pedalWord(0, true), noteOnWord(0, 60) });
    platform.send(pads, { noteOnWord(2, 64) });
    platform.sendToDestination({ noteOnWord(0, 67), pedalWord(1, true) });
    midi.noteOn(72);
    queue.drain();
    ASSERT_EQ(midi.activeNotes(), (std::set<int> { 60, 64, 67, 72 }));

    // Waiting records from before the loss go with it; those after it count.
    platform.send(piano, { noteOnWord(0, 50) });
    // The loss is put in sequence with the records: 50 was queued before it and is discarded, 52
    // came after it and stays.
    platform.notify(MIDINotificationID::IOError);
    platform.send(piano, { noteOnWord(0, 52) });
    changes = 0;
    queue.drain();
    EXPECT_EQ(midi.activeNotes(), (std::set<int> { 52, 72 })); // the typed note is not MIDI input
    EXPECT_FALSE(midi.sustain());
    // A lower bound only, as the number of reports while several connections are emptied is not
    // part of the contract.
    EXPECT_GE(changes, 1);
    EXPECT_TRUE(platform.isConnected(piano));
    EXPECT_TRUE(platform.isConnected(pads));
    platform.sendToDestination({ noteOnWord(0, 55) });
    queue.drain();
    EXPECT_EQ(midi.activeNotes(), (std::set<int> { 52, 55, 72 }));
}

TEST_F(MIDIManagerTest, AFloodPostsOneHandOffPerConnectionUntilItIsDrained)
{
    const MIDIObjectRef piano = platform.addSource("Piano");
    const MIDIObjectRef pads = platform.addSource("Pads");
    MIDIManager& midi = start();
    constexpr int packets = 5000;
    for (int i = 0; i < packets; ++i) {
        // The piano only presses 40 to 59 and the pads only release them, on another connection,
        // so the piano's notes must all survive.
        platform.send(piano, { noteOnWord(0, 40 + i % 20) });
        platform.send(pads, { noteOffWord(0, 40 + i % 20) });
        // Three senders take turns, yet they share the destination's connection and with it a
        // single hand-off.
        platform.sendToDestination({ noteOnWord(0, 80 + i % 2) }, 1 + static_cast<uint64_t>(i % 3));
        // Three connections allow at most three pending hand-offs. Posting one per packet would
        // leave 15000 in the queue.
        ASSERT_LE(queue.pending(), 3u) << "after packet " << i;
    }
    EXPECT_EQ(queue.pending(), 3u);
    changes = 0;
    EXPECT_EQ(queue.drain(), 3u);
    EXPECT_EQ(changes, 3);
    std::set<int> expected { 80, 81 };
    for (int note = 40; note < 60; ++note)
        expected.insert(note);
    EXPECT_EQ(midi.activeNotes(), expected);
    // The state is kept by sender within the connection, so identifiers 1, 2 and 3 each count.
    EXPECT_EQ(midi.senderCount(midi.dawConnection()), 3u);

    // Drained, the next packet posts again.
    platform.send(piano, { noteOffWord(0, 40) });
    // Draining has to re-arm the connection; otherwise the first hand-off would also be the last
    // one.
    EXPECT_EQ(queue.pending(), 1u);
    queue.drain();
    EXPECT_FALSE(midi.activeNotes().contains(40));
}

TEST_F(MIDIManagerTest, AConnectionFarBehindStartsAfreshInsteadOfGrowing)
{
    const MIDIObjectRef piano = platform.addSource("Piano");
    MIDIManager& midi = start();
    platform.send(piano, { noteOnWord(0, 30) });
    queue.drain();
    // More records than an inbox holds, with the main thread not running.
    const std::size_t pairs = MIDIManager::inboxLimitBytes / 8 + 10;
    for (std::size_t i = 0; i < pairs; ++i)
        platform.send(piano, { noteOnWord(0, 41), noteOffWord(0, 41) });
    platform.send(piano, { noteOnWord(0, 42) });
    EXPECT_EQ(queue.pending(), 1u);
    queue.drain();
    // Starting afresh also empties what was applied earlier, so 30 is gone: its release might have
    // been among the discarded records, and keeping it could leave a stuck note. 42 came after the
    // overflow and counts.
    EXPECT_EQ(midi.activeNotes(), (std::set<int> { 42 }));
}

TEST_F(MIDIManagerTest, EachSenderToTheDestinationKeepsItsOwnNotes)
{
    platform.addSource("Piano");
    MIDIManager& midi = start();
    constexpr uint64_t first = 11;
    constexpr uint64_t second = 12;
    // Both senders hold 64 on the same channel. With one shared state the first one's departure
    // would end it for the second too.
    platform.sendToDestination({ noteOnWord(0, 60), noteOnWord(0, 64) }, first);
    platform.sendToDestination({ pedalWord(0, true), noteOnWord(0, 64), noteOnWord(0, 67) }, second);
    queue.drain();
    ASSERT_EQ(midi.activeNotes(), (std::set<int> { 60, 64, 67 }));

    // The first leaves: its notes go, the second's (64 too) stay.
    platform.destinationSenderLeaves(first);
    queue.drain();
    EXPECT_EQ(midi.activeNotes(), (std::set<int> { 64, 67 }));
    EXPECT_TRUE(midi.sustain());
    EXPECT_EQ(midi.senderCount(midi.dawConnection()), 1u);

    // A leave lands in order with the records around it: a sender that
    // comes back under the same identifier before the main thread runs
    // keeps what it sent afterwards.
    platform.sendToDestination({ noteOnWord(0, 48) }, first);
    platform.destinationSenderLeaves(first);
    platform.sendToDestination({ noteOnWord(0, 50) }, first);
    queue.drain();
    EXPECT_EQ(midi.activeNotes(), (std::set<int> { 50, 64, 67 }));

    platform.destinationSenderLeaves(second);
    queue.drain();
    EXPECT_EQ(midi.activeNotes(), (std::set<int> { 50 }));
    EXPECT_FALSE(midi.sustain());
}

TEST_F(MIDIManagerTest, ShutdownDisposesOnceAndSilencesEverything)
{
    const MIDIObjectRef piano = platform.addSource("Piano");
    MIDIManager& midi = start();
    platform.send(piano, { noteOnWord(0, 60) });
    queue.drain();
    changes = 0;

    midi.shutdown();
    // The client, the port and the destination, one call each; their references read 0 afterwards.
    EXPECT_EQ(platform.disposeCalls(), 3);
    EXPECT_EQ(platform.client(), 0u);
    EXPECT_EQ(platform.port(), 0u);
    EXPECT_EQ(platform.destination(), 0u);
    EXPECT_EQ(midi.dawConnection(), 0u);
    EXPECT_FALSE(midi.hasDAWInput());
    EXPECT_EQ(midi.activeNotes(), std::set<int>());
    // The note is gone, but no handler is called during shutdown, so an owner that is being torn
    // down gets no callback.
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(deviceChanges, 0);

    midi.shutdown();
    midi.refresh();
    // The destructor shuts down as well and must not dispose a second time. The reference midi is
    // invalid from here on.
    manager.reset();
    EXPECT_EQ(platform.disposeCalls(), 3);
    EXPECT_FALSE(platform.send(piano, { noteOnWord(0, 61) }));
    EXPECT_EQ(queue.pending(), 0u);
}

TEST(MIDIManagerNames, IsUsableInputName)
{
    struct Row {
        const char* name;
        bool usable;
    };
    // The match looks for a part of the name and ignores case, so "xsession 1x" is refused. The
    // space counts: "Session1" and "Network-Session" are usable. An empty name is usable too, and
    // the list shows it as "MIDI Input".
    const Row rows[]
        = { { "Network Session 1", false }, { "NETWORK SESSION", false }, { "xsession 1x", false },
              { "Session1", true }, { "Network-Session", true }, { "", true }, { "Digital Piano", true } };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(MIDIManager::isUsableInputName(row.name), row.usable);
    }
}
