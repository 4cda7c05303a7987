#pragma once

// MIDIManager: the one object through which MIDI notes enter the program. It
// owns the service's client, the input port "Orvane Input" and the virtual
// destination "Orvane MIDI In", keeps the list of usable devices, connects all
// of them or the one selected, carries decoded events from the service's
// thread to the main thread and merges every connection and the typing state
// into one set of sounding notes and one pedal flag.
//
// Everything except the service's callbacks runs on the main thread. On the
// service's thread the manager only reads dawConnection (an atomic) and
// decodes into its connection's inbox: a record buffer that the main thread
// swaps out whole. A connection has at most one hand-off waiting on the main
// queue, so a flood of events queues one call per connection, and the
// buffers keep their capacity, so steady input allocates nothing.
//
// All programs that send to the destination share its connection; inside it
// the note state is kept per sender, so that one leaving takes only its own
// notes.

#include "midi/integer_settings.h"
#include "midi/main_queue.h"
#include "midi/midi_events.h"
#include "midi/midi_platform.h"
#include "midi/note_source.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

// One entry of the device list: a source, or the virtual destination.
struct MIDIDevice {
    MIDIObjectRef endpoint = 0;
    std::string name;
    friend bool operator==(const MIDIDevice&, const MIDIDevice&) = default;
};

inline constexpr std::string_view midiClientName = "Orvane";
inline constexpr std::string_view midiInputPortName = "Orvane Input";
inline constexpr std::string_view midiDestinationName = "Orvane MIDI In";
inline constexpr std::string_view midiUnnamedSourceName = "MIDI Input";
inline constexpr std::string_view midiDestinationIDKey = "OrvaneMIDIDestinationID";
// "OVin": the destination's unique ID when none is stored.
inline constexpr int32_t midiDefaultDestinationID = 0x4F56696E;

class MIDIManager final : public NoteSource {
public:
    // Creates the client, the port and the destination and connects every
    // usable source. When the client cannot be created the manager has no
    // input at all: devices() stays empty and hasDAWInput() is false.
    // The three references must outlive the manager.
    MIDIManager(MIDIPlatform& platform, MainQueue& mainQueue, IntegerSettings& settings);
    ~MIDIManager() override;
    MIDIManager(const MIDIManager&) = delete;
    MIDIManager& operator=(const MIDIManager&) = delete;

    [[nodiscard]] const std::vector<MIDIDevice>& devices() const { return _devices; }
    [[nodiscard]] uint64_t dawConnection() const { return _dawConnection.load(); }
    void setDawConnection(uint64_t connection) { _dawConnection.store(connection); }

    [[nodiscard]] const std::function<void()>& changeHandler() const { return _changeHandler; }
    void setChangeHandler(std::function<void()> handler) { _changeHandler = std::move(handler); }
    [[nodiscard]] const std::function<void()>& devicesChangedHandler() const
    {
        return _devicesChangedHandler;
    }
    void setDevicesChangedHandler(std::function<void()> handler)
    {
        _devicesChangedHandler = std::move(handler);
    }

    // Every sounding note of every connection and of the typing state, once.
    [[nodiscard]] std::set<int> activeNotes() const override;
    // True when the typing pedal or any channel's pedal is down.
    [[nodiscard]] bool sustain() const override;
    // Position in devices() of the selected device; -1 for all devices.
    [[nodiscard]] int selectedIndex() const;
    [[nodiscard]] bool hasDAWInput() const { return _destination != 0; }
    // False for names that contain "network session" or "session 1", in any case.
    [[nodiscard]] static bool isUsableInputName(std::string_view name);

    // Re-reads the sources, rebuilds devices() and applies the selection again;
    // a selected device that disappeared falls back to all devices.
    void refresh();
    // Selects devices()[index], or all devices for an index out of range.
    void connectIndex(int index);

    // Service-thread half: decodes events into the connection's inbox and,
    // unless a hand-off for it is waiting already, posts one to the main
    // thread. Connection 0, and a connection that is gone, drop them. sender
    // tells the programs that send to the destination apart; 0 for sources.
    void enqueueEvents(const UMPEventList& events, uint64_t connection, uint64_t sender = 0);
    // Main-thread half: plays records into the channel map of the
    // connection's sender and calls changeHandler; records for a connection
    // that is gone are dropped.
    void applyEvents(std::span<const uint8_t> events, uint64_t connection, uint64_t sender = 0);

    // Beyond this many bytes of records waiting for the main thread, a
    // connection's inbox is treated as overflowed (see inputOverflowed).
    static constexpr std::size_t inboxLimitBytes = std::size_t { 1 } << 20;

    void clear();
    void noteOn(int note);
    void noteOff(int note);
    void setVirtualSustain(bool down);

    // Disposes the destination, the port and the client; no callback is called
    // and no event arrives afterwards. Also run by the destructor.
    void shutdown();

    // The note state of one sender of a connection (0: of a source), or
    // nullptr when the connection does not exist. A sender without notes
    // gives an empty map.
    [[nodiscard]] const OVMIDIChannelMap* channelsForConnection(
        uint64_t connection, uint64_t sender = 0) const;
    // Senders with note state in a connection.
    [[nodiscard]] std::size_t senderCount(uint64_t connection) const;
    [[nodiscard]] std::size_t connectionCount() const { return _channelsByConnection.size(); }
    [[nodiscard]] const OVMIDIChannelState& typingState() const { return _typingState; }

private:
    // Lives as long as the manager; work posted to the main queue holds it
    // weakly and does nothing once it is gone.
    struct Anchor {
        MIDIManager* manager;
    };

    // Records waiting for the main thread, for one connection. A segment is
    // a run of records of one sender, or a sender that left (no records).
    struct Segment {
        uint64_t sender = 0;
        std::size_t end = 0;
        bool left = false;
    };
    struct Inbox {
        std::vector<uint8_t> records;
        std::vector<Segment> segments;
        // Events were lost before these records: the held state is unknown.
        bool overflowed = false;
        bool handOffPending = false;
    };
    // Sender -> channel map.
    using SenderChannels = std::map<uint64_t, OVMIDIChannelMap>;

    // The manager with that serial number, or nullptr once it is gone.
    static MIDIManager* liveManager(uint64_t serial);
    void notifySetupChanged(int32_t messageID);
    // Service thread: events were lost (the service's buffer overflowed);
    // every connection is emptied, in order with the records around it.
    void inputOverflowed();
    void destinationSenderLeft(uint64_t sender);
    // Service thread: appends the events' records to the connection's inbox,
    // or without events the mark that the sender left, and posts the
    // hand-off; an inbox grown past its limit starts afresh, overflowed.
    void appendToInbox(uint64_t connection, uint64_t sender, const UMPEventList* events);
    // Service thread, with _inboxMutex held: posts the connection's hand-off
    // unless one is waiting.
    void postHandOffLocked(Inbox& inbox, uint64_t connection);
    // Main thread: runs what the connection's inbox holds.
    void drainInbox(uint64_t connection);
    void addConnection(uint64_t connection);
    void removeConnection(uint64_t connection);
    void callChangeHandler() const;
    uint64_t nextConnection() { return ++_nextConnection; }

    MIDIPlatform& _platform;
    MainQueue& _mainQueue;
    IntegerSettings& _settings;
    std::shared_ptr<Anchor> _anchor;
    uint64_t _serial = 0;

    MIDIObjectRef _client = 0;
    MIDIObjectRef _port = 0;
    MIDIObjectRef _destination = 0;
    MIDIObjectRef _selectedEndpoint = 0;
    uint64_t _nextConnection = 0;
    std::map<MIDIObjectRef, uint64_t> _sourceConnections;
    std::map<uint64_t, SenderChannels> _channelsByConnection;
    // One inbox per connection in _channelsByConnection, added and removed
    // with it on the main thread; filled on the service's thread.
    std::mutex _inboxMutex;
    std::map<uint64_t, Inbox> _inboxes;
    // Main thread: the buffers swapped out of an inbox, kept for their
    // capacity.
    std::vector<uint8_t> _drainRecords;
    std::vector<Segment> _drainSegments;
    OVMIDIChannelState _typingState;
    std::function<void()> _changeHandler;
    std::function<void()> _devicesChangedHandler;
    std::vector<MIDIDevice> _devices;
    // Written on the main thread, read by the destination's callback on the
    // service's thread.
    std::atomic<uint64_t> _dawConnection = 0;
};

} // namespace orvane
