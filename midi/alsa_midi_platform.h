#pragma once

// The MIDI service on the ALSA sequencer. One sequencer client ("Orvane")
// with two ports: "Orvane Input", which our client subscribes to each wanted
// source and which also hears the System Announce port, and "Orvane MIDI In",
// which other programs write or subscribe to. A receive thread reads every
// event, turns MIDI messages into UMP event lists and hands them to the
// callbacks; client and port announcements become setup-changed
// notifications.
//
// The sequencer has no persistent IDs for ports, and client numbers are
// reused as soon as a client exits, so endpoint references are handed out by
// this class: a port keeps its reference while it exists, and a port that
// comes back, even at the same address, gets a new one.

#include "midi/midi_platform.h"

#include <alsa/asoundlib.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace orvane {

class AlsaMIDIPlatform final : public MIDIPlatform {
public:
    AlsaMIDIPlatform();
    ~AlsaMIDIPlatform() override;
    AlsaMIDIPlatform(const AlsaMIDIPlatform&) = delete;
    AlsaMIDIPlatform& operator=(const AlsaMIDIPlatform&) = delete;

    // Why the last failing operation failed, e.g. "cannot open the ALSA
    // sequencer: No such file or directory"; empty when nothing failed.
    [[nodiscard]] std::string lastError() const;
    // The sequencer client number of our client; -1 before clientCreate.
    [[nodiscard]] int clientNumber() const { return _clientNumber; }
    // Address of a source reference as "client:port", or nullopt.
    [[nodiscard]] std::optional<std::pair<int, int>> addressOf(MIDIObjectRef source) const;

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

    // References of our own objects; sources are numbered from firstSourceRef.
    static constexpr MIDIObjectRef clientRef = 1;
    static constexpr MIDIObjectRef inputPortRef = 2;
    static constexpr MIDIObjectRef destinationRef = 3;
    static constexpr MIDIObjectRef firstSourceRef = 0x100;

private:
    using Address = std::pair<int, int>;
    struct SourceEntry {
        MIDIObjectRef ref;
        std::string name;
    };

    MIDIStatus fail(int error, std::string what);
    void receiveLoop();
    void handleEvent(const snd_seq_event_t& event);
    void handleAnnouncement(const snd_seq_event_t& event);
    // Forgets the references of ports that are gone (port -1: every port of
    // the client), so that a port at the same address later is a new source.
    void retire(int client, int port);
    MIDIObjectRef referenceFor(Address address);
    // The sender identifier of a port that writes to the destination.
    static uint64_t senderOf(Address address);
    // Senders of the destination that are gone (port -1: every port of the
    // client): forgotten, and the manager is told.
    void sendersLeft(int client, int port);
    void stopThread();
    // Setup changes are announced in bursts; the notification goes out once
    // no announcement came for quietPeriod, and at most maxNotificationDelay
    // after the first.
    void deferNotification(int32_t messageID);
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds quietPeriod { 4 };
    static constexpr std::chrono::milliseconds maxNotificationDelay { 50 };

    // Fills _list with _words, in packets of whole messages.
    const UMPEventList& listOfWords();

    snd_seq_t* _seq = nullptr;
    // Written on the main thread, read by the receive thread.
    std::atomic<int> _clientNumber = -1;
    std::atomic<int> _inputPort = -1;
    std::atomic<int> _destinationPort = -1;
    int _wakeFd = -1;
    std::thread _thread;
    std::atomic<bool> _stopping = false;

    // The callbacks are called on the receive thread under this lock, and
    // cleared under it, so none runs after the object is disposed.
    std::mutex _callbackMutex;
    NotifyCallback _notify;
    PortReadCallback _portRead;
    DestinationReadCallback _destinationRead;
    DestinationSenderLeftCallback _senderLeft;

    // Addresses and connections; shared by the main and the receive thread.
    mutable std::mutex _tableMutex;
    std::map<Address, MIDIObjectRef> _references;
    std::map<MIDIObjectRef, Address> _addresses;
    std::map<Address, uint64_t> _connections;
    MIDIObjectRef _nextSourceRef = firstSourceRef;

    // Receive thread only: ports that wrote to the destination.
    std::set<Address> _destinationSenders;
    int32_t _pendingNotification = 0;
    Clock::time_point _notifyDeadline;
    Clock::time_point _notifyLimit;
    std::vector<uint32_t> _words;
    UMPEventList _list;

    // Main thread only: the sources as last enumerated.
    std::vector<SourceEntry> _sources;
    std::optional<int32_t> _uniqueID;

    mutable std::mutex _errorMutex;
    std::string _lastError;
};

} // namespace orvane
