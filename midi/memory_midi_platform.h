#pragma once

// An in-memory MIDI service for tests of the manager: sources are added,
// renamed and removed by the test, which also plays events from them and into
// the destination. Events and notifications are delivered at once on the
// calling thread, standing in for the service's thread.

#include "midi/midi_platform.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace orvane {

class MemoryMIDIPlatform final : public MIDIPlatform {
public:
    // Failures the test can ask for.
    bool failClientCreate = false;
    bool failInputPortCreate = false;
    bool failDestinationCreate = false;
    bool failSetUniqueID = false;
    bool failGetUniqueID = false;
    // When set, the service puts this ID in force whatever was asked for.
    std::optional<int32_t> assignedUniqueID;
    // Sources whose connection fails.
    std::set<MIDIObjectRef> refusingSources;

    // Adds a source at the end of the source list; nullopt gives a source
    // whose name cannot be read. Sends an object-added notification.
    MIDIObjectRef addSource(std::optional<std::string> name);
    void removeSource(MIDIObjectRef source);
    void renameSource(MIDIObjectRef source, std::optional<std::string> name);
    // A source slot that reads back as 0, as the service may report.
    void addMissingSource();
    // Sends a notification with any message ID.
    void notify(int32_t messageID);

    // Plays words from a source; delivered only while it is connected.
    // Returns whether it was delivered.
    bool send(MIDIObjectRef source, std::vector<uint32_t> words);
    // Plays words into the destination from one sender (see
    // DestinationReadCallback); returns whether the destination exists.
    static constexpr uint64_t defaultSender = 1;
    bool sendToDestination(std::vector<uint32_t> words, uint64_t sender = defaultSender);
    // A sender to the destination goes away.
    void destinationSenderLeaves(uint64_t sender = defaultSender);

    [[nodiscard]] bool isConnected(MIDIObjectRef source) const { return _connections.contains(source); }
    [[nodiscard]] std::size_t connectedCount() const { return _connections.size(); }
    [[nodiscard]] int connectCalls() const { return _connectCalls; }
    [[nodiscard]] MIDIObjectRef client() const { return _client; }
    [[nodiscard]] MIDIObjectRef port() const { return _port; }
    [[nodiscard]] MIDIObjectRef destination() const { return _destination; }
    [[nodiscard]] std::optional<int32_t> askedUniqueID() const { return _askedUniqueID; }
    [[nodiscard]] int disposeCalls() const { return _disposeCalls; }

    MIDIStatus clientCreate(std::string_view name, NotifyCallback notify, MIDIObjectRef& client) override;
    MIDIStatus inputPortCreate(MIDIObjectRef client, std::string_view name, MIDIProtocol protocol,
        PortReadCallback read, MIDIObjectRef& port) override;
    MIDIStatus destinationCreate(MIDIObjectRef client, std::string_view name, MIDIProtocol protocol,
        DestinationReadCallback read, DestinationSenderLeftCallback senderLeft,
        MIDIObjectRef& destination) override;
    MIDIStatus setUniqueID(MIDIObjectRef object, int32_t uniqueID) override;
    MIDIStatus getUniqueID(MIDIObjectRef object, int32_t& uniqueID) override;
    std::size_t numberOfSources() override;
    MIDIObjectRef getSource(std::size_t index) override;
    MIDIStatus getDisplayName(MIDIObjectRef object, std::optional<std::string>& name) override;
    MIDIStatus portConnectSource(MIDIObjectRef port, MIDIObjectRef source, uint64_t reference) override;
    MIDIStatus portDisconnectSource(MIDIObjectRef port, MIDIObjectRef source) override;
    void endpointDispose(MIDIObjectRef endpoint) override;
    void portDispose(MIDIObjectRef port) override;
    void clientDispose(MIDIObjectRef client) override;

    static constexpr MIDIStatus errorStatus = -10830;

private:
    struct Source {
        MIDIObjectRef ref;
        std::optional<std::string> name;
    };
    MIDIObjectRef _nextRef = 1;
    MIDIObjectRef _client = 0;
    MIDIObjectRef _port = 0;
    MIDIObjectRef _destination = 0;
    NotifyCallback _notify;
    PortReadCallback _portRead;
    DestinationReadCallback _destinationRead;
    DestinationSenderLeftCallback _senderLeft;
    std::vector<Source> _sources;
    std::map<MIDIObjectRef, uint64_t> _connections;
    std::optional<int32_t> _askedUniqueID;
    std::optional<int32_t> _uniqueID;
    int _connectCalls = 0;
    int _disposeCalls = 0;
};

} // namespace orvane
