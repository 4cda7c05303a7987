/*
 * Receives MIDI through one ALSA sequencer client, with an input port that subscribes to chosen
 * sources and a destination port that other programs write to. clientCreate must come first, as it
 * opens the sequencer and starts the receive thread; the ports and then the connections follow.
 * That thread turns incoming events into UMP lists for the callbacks, and gathers announcements of
 * changes into fewer notifications. Callers and the thread share the source tables under
 * _tableMutex, the callbacks under _callbackMutex and the last error under _errorMutex.
 * numberOfSources takes the listing that getSource and getDisplayName then read.
 */
#include "midi/alsa_midi_platform.h"

#include "midi/alsa_ump.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <utility>

namespace orvane {

namespace {

    // alsa-lib prints its own errors to standard error by default; ours are
    // kept in lastError() and shown where the caller decides.
    void quietErrorHandler(const char*, int, const char*, int, const char*, ...) { }

    // Returned for failures found here and not by ALSA, which reach fail() with error 0.
    constexpr MIDIStatus failureStatus = -1;

    std::string seqError(int error) { return snd_strerror(error); }

} // namespace

AlsaMIDIPlatform::AlsaMIDIPlatform() { snd_lib_error_set_handler(quietErrorHandler); }

// Joins the receive thread before the members it uses are destroyed. After an earlier
// clientDispose this does nothing.
AlsaMIDIPlatform::~AlsaMIDIPlatform() { clientDispose(clientRef); }

std::string AlsaMIDIPlatform::lastError() const
{
    std::lock_guard lock(_errorMutex);
    return _lastError;
}

// Replaces the stored message and returns the status to hand on. A negative error is passed
// through and its ALSA text appended; fail(0, "no input port") keeps the text alone and returns
// -1.
MIDIStatus AlsaMIDIPlatform::fail(int error, std::string what)
{
    std::lock_guard lock(_errorMutex);
    _lastError = std::move(what);
    if (error < 0)
        _lastError += ": " + seqError(error);
    return error < 0 ? error : failureStatus;
}

// Gives nothing for a reference that retire() has dropped.
std::optional<std::pair<int, int>> AlsaMIDIPlatform::addressOf(MIDIObjectRef source) const
{
    std::lock_guard lock(_tableMutex);
    const auto found = _addresses.find(source);
    if (found == _addresses.end())
        return std::nullopt;
    return found->second;
}

// The thread is started last, because it reads the sequencer handle, the client number and the
// wake-up descriptor set here. A failure on the way leaves _seq null, so that a later call can try
// again.
MIDIStatus AlsaMIDIPlatform::clientCreate(std::string_view name, NotifyCallback notify, MIDIObjectRef& client)
{
    if (_seq != nullptr)
        return fail(0, "the sequencer client exists already");
    // Non-blocking mode makes snd_seq_event_input return -EAGAIN once nothing is left, which is
    // how the receive loop knows to wait again.
    int error = snd_seq_open(&_seq, "default", SND_SEQ_OPEN_DUPLEX, SND_SEQ_NONBLOCK);
    if (error < 0) {
        _seq = nullptr;
        return fail(error, "cannot open the ALSA sequencer");
    }
    const std::string clientName(name);
    snd_seq_set_client_name(_seq, clientName.c_str());
    // Room for bursts: a flood of events must not overrun the input buffer
    // while the receive thread is busy.
    snd_seq_set_client_pool_input(_seq, 2000);
    snd_seq_set_input_buffer_size(_seq, 256 * 1024);
    _clientNumber = snd_seq_client_id(_seq);

    // Polled next to the sequencer's own descriptors, so that stopThread can end a wait that has
    // no timeout.
    _wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (_wakeFd < 0) {
        // Closing the sequencer may change errno, so it is read first.
        const int saved = errno;
        snd_seq_close(_seq);
        _seq = nullptr;
        return fail(-saved, "cannot create the receive thread's wake-up descriptor");
    }
    {
        std::lock_guard lock(_callbackMutex);
        _notify = std::move(notify);
    }
    // Set by an earlier stopThread; left true, it would end the new thread at once.
    _stopping = false;
    _thread = std::thread([this] { receiveLoop(); });
    client = clientRef;
    return midiNoError;
}

MIDIStatus AlsaMIDIPlatform::inputPortCreate(
    MIDIObjectRef client, std::string_view name, MIDIProtocol, PortReadCallback read, MIDIObjectRef& port)
{
    if (client != clientRef || _seq == nullptr)
        return fail(0, "no sequencer client");
    if (_inputPort >= 0)
        return fail(0, "the input port exists already");
    // Writable so that the sources we subscribe can deliver to it, but not
    // subscribable or routable by other programs: it hears only what we connect.
    const std::string portName(name);
    const int number = snd_seq_create_simple_port(_seq, portName.c_str(),
        SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_NO_EXPORT, SND_SEQ_PORT_TYPE_APPLICATION);
    if (number < 0)
        return fail(number, "cannot create the port \"" + portName + "\"");
    {
        std::lock_guard lock(_callbackMutex);
        _portRead = std::move(read);
    }
    // Stored before the announcements are subscribed, since handleEvent recognises them by this
    // port number.
    _inputPort = number;
    // Announcements of clients and ports coming and going arrive on this port too.
    const int error
        = snd_seq_connect_from(_seq, _inputPort, SND_SEQ_CLIENT_SYSTEM, SND_SEQ_PORT_SYSTEM_ANNOUNCE);
    // Recorded but not returned: the port can still receive from its sources without the
    // announcements, though changes to the setup then bring no notification.
    if (error < 0)
        fail(error, "cannot subscribe to the sequencer's announcements");
    port = inputPortRef;
    return midiNoError;
}

// Unlike the input port, this one may be subscribed to by other programs. There is one destination
// at a time, so a second call fails until endpointDispose.
MIDIStatus AlsaMIDIPlatform::destinationCreate(MIDIObjectRef client, std::string_view name, MIDIProtocol,
    DestinationReadCallback read, DestinationSenderLeftCallback senderLeft, MIDIObjectRef& destination)
{
    if (client != clientRef || _seq == nullptr)
        return fail(0, "no sequencer client");
    if (_destinationPort >= 0)
        return fail(0, "the destination exists already");
    const std::string portName(name);
    const int number = snd_seq_create_simple_port(_seq, portName.c_str(),
        SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE,
        SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_SOFTWARE | SND_SEQ_PORT_TYPE_APPLICATION);
    if (number < 0)
        return fail(number, "cannot create the port \"" + portName + "\"");
    {
        std::lock_guard lock(_callbackMutex);
        _destinationRead = std::move(read);
        _senderLeft = std::move(senderLeft);
    }
    _destinationPort = number;
    destination = destinationRef;
    return midiNoError;
}

// The ID is kept in this object and not given to ALSA, and it goes when the destination or the
// client is disposed.
MIDIStatus AlsaMIDIPlatform::setUniqueID(MIDIObjectRef object, int32_t uniqueID)
{
    if (object != destinationRef || _destinationPort < 0)
        return fail(0, "no such object");
    _uniqueID = uniqueID;
    return midiNoError;
}

MIDIStatus AlsaMIDIPlatform::getUniqueID(MIDIObjectRef object, int32_t& uniqueID)
{
    if (object != destinationRef || _destinationPort < 0 || !_uniqueID)
        return fail(0, "no unique ID");
    uniqueID = *_uniqueID;
    return midiNoError;
}

// An address keeps its reference from one listing to the next until retire() removes it. The same
// address then gets a new number, so an old reference does not come to mean a different device.
MIDIObjectRef AlsaMIDIPlatform::referenceFor(Address address)
{
    std::lock_guard lock(_tableMutex);
    const auto found = _references.find(address);
    if (found != _references.end())
        return found->second;
    const MIDIObjectRef ref = _nextSourceRef++;
    _references[address] = ref;
    _addresses[ref] = address;
    return ref;
}

// Takes a new listing, replacing the one that getSource and getDisplayName read. Indexes from an
// earlier call may therefore mean other sources, while references stay the same.
std::size_t AlsaMIDIPlatform::numberOfSources()
{
    _sources.clear();
    if (_seq == nullptr)
        return 0;
    struct Found {
        Address address;
        std::string clientName;
        std::string portName;
    };
    std::vector<Found> found;
    snd_seq_client_info_t* clientInfo = nullptr;
    snd_seq_port_info_t* portInfo = nullptr;
    snd_seq_client_info_alloca(&clientInfo);
    snd_seq_port_info_alloca(&portInfo);
    // The queries look for the next number above the one set here, so -1 starts before client 0.
    snd_seq_client_info_set_client(clientInfo, -1);
    while (snd_seq_query_next_client(_seq, clientInfo) >= 0) {
        const int client = snd_seq_client_info_get_client(clientInfo);
        // The System client's timer and announce ports, and our own ports,
        // are never sources.
        if (client == SND_SEQ_CLIENT_SYSTEM || client == _clientNumber)
            continue;
        snd_seq_port_info_set_client(portInfo, client);
        // Must be reset for each client, or the search would go on from the last port of the
        // client before.
        snd_seq_port_info_set_port(portInfo, -1);
        while (snd_seq_query_next_port(_seq, portInfo) >= 0) {
            const unsigned capability = snd_seq_port_info_get_capability(portInfo);
            constexpr unsigned wanted = SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ;
            // Both read bits are needed, since a port with READ alone cannot be subscribed to.
            // Ports marked NO_EXPORT do not want outside connections.
            if ((capability & wanted) != wanted || (capability & SND_SEQ_PORT_CAP_NO_EXPORT) != 0)
                continue;
            const char* clientName = snd_seq_client_info_get_name(clientInfo);
            const char* portName = snd_seq_port_info_get_name(portInfo);
            found.push_back({ { client, snd_seq_port_info_get_port(portInfo) }, clientName ? clientName : "",
                portName ? portName : "" });
        }
    }
    // A port's name is what users know a device by; two devices whose ports
    // share a name are told apart by their client names when those differ.
    for (const Found& entry : found) {
        // Clients Left and Right that each have a port MIDI 1 are listed as "Left: MIDI 1" and
        // "Right: MIDI 1". If both clients are called Left, both entries stay "MIDI 1".
        bool ambiguous = false;
        for (const Found& other : found) {
            if (&other != &entry && other.portName == entry.portName && other.clientName != entry.clientName)
                ambiguous = true;
        }
        std::string name = entry.portName;
        // A port without a name takes its client's name only when it is ambiguous; otherwise the
        // name stays empty and getDisplayName fails for it.
        if (ambiguous && !entry.clientName.empty())
            name = name.empty() ? entry.clientName : entry.clientName + ": " + entry.portName;
        _sources.push_back({ referenceFor(entry.address), std::move(name) });
    }
    return _sources.size();
}

// Gives 0 when the index is past the end of the last listing.
MIDIObjectRef AlsaMIDIPlatform::getSource(std::size_t index)
{
    return index < _sources.size() ? _sources[index].ref : 0;
}

// Searches the last listing without asking ALSA, so a source that has left since then still has
// its name.
MIDIStatus AlsaMIDIPlatform::getDisplayName(MIDIObjectRef object, std::optional<std::string>& name)
{
    for (const SourceEntry& entry : _sources) {
        if (entry.ref == object) {
            if (entry.name.empty())
                return fail(0, "the source has no name");
            name = entry.name;
            return midiNoError;
        }
    }
    return fail(0, "no such source");
}

// The reference is the caller's own number, handed back to the read callback with each event list
// from this source.
MIDIStatus AlsaMIDIPlatform::portConnectSource(MIDIObjectRef port, MIDIObjectRef source, uint64_t reference)
{
    if (port != inputPortRef || _inputPort < 0 || _seq == nullptr)
        return fail(0, "no input port");
    Address address;
    {
        std::lock_guard lock(_tableMutex);
        const auto found = _addresses.find(source);
        if (found == _addresses.end())
            return fail(0, "the source is gone");
        address = found->second;
        // Known before the subscription exists, so the first event finds it.
        _connections[address] = reference;
    }
    const int error = snd_seq_connect_from(_seq, _inputPort, address.first, address.second);
    // -EBUSY means that the subscription exists already. This counts as success, and the new
    // reference has replaced the old one.
    if (error < 0 && error != -EBUSY) {
        std::lock_guard lock(_tableMutex);
        _connections.erase(address);
        return fail(error,
            "cannot connect the source " + std::to_string(address.first) + ":"
                + std::to_string(address.second));
    }
    return midiNoError;
}

MIDIStatus AlsaMIDIPlatform::portDisconnectSource(MIDIObjectRef port, MIDIObjectRef source)
{
    if (port != inputPortRef || _inputPort < 0 || _seq == nullptr)
        return fail(0, "no input port");
    Address address;
    {
        std::lock_guard lock(_tableMutex);
        const auto found = _addresses.find(source);
        if (found == _addresses.end())
            return midiNoError; // the port is gone and its subscription with it
        address = found->second;
        // Erased before the subscription ends, so that events still queued from this source find
        // no connection and are dropped in handleEvent.
        _connections.erase(address);
    }
    const int error = snd_seq_disconnect_from(_seq, _inputPort, address.first, address.second);
    if (error < 0)
        return fail(error,
            "cannot disconnect the source " + std::to_string(address.first) + ":"
                + std::to_string(address.second));
    return midiNoError;
}

void AlsaMIDIPlatform::endpointDispose(MIDIObjectRef endpoint)
{
    if (endpoint != destinationRef || _destinationPort < 0)
        return;
    {
        // Callbacks run with this lock held, so taking it waits for a running one to return; after
        // that the old callbacks are not called again.
        std::lock_guard lock(_callbackMutex);
        _destinationRead = nullptr;
        _senderLeft = nullptr;
    }
    snd_seq_delete_simple_port(_seq, _destinationPort);
    _destinationPort = -1;
    _uniqueID.reset();
}

void AlsaMIDIPlatform::portDispose(MIDIObjectRef port)
{
    if (port != inputPortRef || _inputPort < 0)
        return;
    {
        std::lock_guard lock(_callbackMutex);
        _portRead = nullptr;
    }
    // Deleting the port ends its subscriptions, the announce one included.
    snd_seq_delete_simple_port(_seq, _inputPort);
    _inputPort = -1;
    // Only the connections go. Source references stay valid, so a new input port can connect with
    // them.
    std::lock_guard lock(_tableMutex);
    _connections.clear();
}

// The thread must be stopped first, as it uses both the sequencer handle and the wake-up
// descriptor released below. Source references are kept for a later client; connections are not.
void AlsaMIDIPlatform::clientDispose(MIDIObjectRef client)
{
    if (client != clientRef || _seq == nullptr)
        return;
    stopThread();
    {
        std::lock_guard lock(_callbackMutex);
        _notify = nullptr;
        _portRead = nullptr;
        _destinationRead = nullptr;
        _senderLeft = nullptr;
    }
    snd_seq_close(_seq);
    _seq = nullptr;
    _clientNumber = -1;
    _inputPort = -1;
    _destinationPort = -1;
    _uniqueID.reset();
    if (_wakeFd >= 0) {
        close(_wakeFd);
        _wakeFd = -1;
    }
    std::lock_guard lock(_tableMutex);
    _connections.clear();
}

// Must not be called from a callback, because the receive thread would then try to join itself.
// Does nothing when no thread was started.
void AlsaMIDIPlatform::stopThread()
{
    if (!_thread.joinable())
        return;
    // Set before the write, so that the loop finds it true when the write wakes it.
    _stopping = true;
    // An eventfd takes writes of exactly eight bytes, hence the 64-bit type.
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(_wakeFd, &one, sizeof one);
    _thread.join();
}

// Body of the receive thread. Each round waits for events, for the stop signal or for the
// notification deadline, then reads all waiting events and sends a notification that has come due.
void AlsaMIDIPlatform::receiveLoop()
{
    const int count = snd_seq_poll_descriptors_count(_seq, POLLIN);
    std::vector<pollfd> descriptors(static_cast<std::size_t>(count) + 1);
    snd_seq_poll_descriptors(_seq, descriptors.data(), static_cast<unsigned>(count), POLLIN);
    // The last slot is the wake-up descriptor, the one extra element allotted above ALSA's own
    // count.
    descriptors.back() = { _wakeFd, POLLIN, 0 };
    _words.reserve(16);

    while (!_stopping) {
        // With no notification pending, poll waits without limit.
        int timeout = -1;
        if (_pendingNotification != 0) {
            // Rounded up, so that 0.4 ms left waits 1 ms; rounded down, it would give a timeout of
            // 0 and spin until the deadline.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(_notifyDeadline - Clock::now());
            // A deadline already past must become 0, since poll takes a negative timeout as no
            // limit.
            timeout = static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, left.count()));
        }
        if (poll(descriptors.data(), descriptors.size(), timeout) < 0) {
            if (errno == EINTR)
                continue;
            fail(-errno, "the receive thread cannot wait for events");
            return;
        }
        // Checked again after the wait, so that stopping does not first read a backlog of events.
        if (_stopping)
            return;
        // Reads until nothing is left: alsa-lib moves several events into its own buffer at once,
        // and poll does not report those that already left the kernel.
        for (;;) {
            snd_seq_event_t* event = nullptr;
            const int result = snd_seq_event_input(_seq, &event);
            if (result == -EAGAIN)
                break;
            if (result == -ENOSPC) {
                // The kernel dropped events while the buffer was full; note
                // offs may be among them. Say so; reading goes on.
                fail(result, "events were lost");
                std::lock_guard lock(_callbackMutex);
                // Sent at once and not through deferNotification, which only gathers changes to
                // the setup.
                if (_notify)
                    _notify(MIDINotificationID::IOError);
                continue;
            }
            if (result < 0) {
                fail(result, "cannot read a sequencer event");
                // Do not spin on an error that stays.
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                break;
            }
            if (event != nullptr)
                handleEvent(*event);
        }
        if (_pendingNotification != 0 && Clock::now() >= _notifyDeadline) {
            // Taking the value also clears it, which returns the next wait to no limit.
            const int32_t messageID = std::exchange(_pendingNotification, 0);
            std::lock_guard lock(_callbackMutex);
            if (_notify)
                _notify(messageID);
        }
    }
}

void AlsaMIDIPlatform::deferNotification(int32_t messageID)
{
    // A client that quits announces each of its ports and then itself; one
    // notification once the burst is over makes one refresh see the end
    // state, instead of one refresh per announcement racing the kernel.
    const auto now = Clock::now();
    // The first announcement of a burst fixes the latest time at which the notification may go
    // out. These members are used on the receive thread, so they have no lock.
    if (_pendingNotification == 0) {
        _pendingNotification = messageID;
        _notifyLimit = now + maxNotificationDelay;
    } else if (_pendingNotification != messageID) {
        // Announcements of different kinds merge into the general one: ObjectRemoved followed by
        // PropertyChanged is reported as SetupChanged.
        _pendingNotification = MIDINotificationID::SetupChanged;
    }
    // Each announcement pushes the deadline back by quietPeriod, but not past the limit, so a
    // steady stream of them cannot hold the notification back for ever.
    _notifyDeadline = std::min(now + quietPeriod, _notifyLimit);
}

// Forgets one port, or all ports of the client when port is -1. The three tables are changed under
// one lock, so that no reference is left pointing at an address that is gone.
void AlsaMIDIPlatform::retire(int client, int port)
{
    std::lock_guard lock(_tableMutex);
    for (auto entry = _references.begin(); entry != _references.end();) {
        if (entry->first.first == client && (port < 0 || entry->first.second == port)) {
            _addresses.erase(entry->second);
            _connections.erase(entry->first);
            entry = _references.erase(entry);
        } else {
            ++entry;
        }
    }
}

// Packs an address into one number: 128:1 gives 128 * 256 + 1 + 1 = 32770. The added one keeps 0
// from being a sender, even for 0:0.
uint64_t AlsaMIDIPlatform::senderOf(Address address)
{
    return (static_cast<uint64_t>(address.first) << 8 | static_cast<uint64_t>(address.second)) + 1;
}

void AlsaMIDIPlatform::sendersLeft(int client, int port)
{
    // Every sender of the client when port is -1.
    std::vector<uint64_t> left;
    // Senders are taken out of the set as they are collected, so a port exit followed by its
    // client's exit reports each of them once.
    for (auto sender = _destinationSenders.begin(); sender != _destinationSenders.end();) {
        if (sender->first == client && (port < 0 || sender->second == port)) {
            left.push_back(senderOf(*sender));
            sender = _destinationSenders.erase(sender);
        } else {
            ++sender;
        }
    }
    if (left.empty())
        return;
    std::lock_guard lock(_callbackMutex);
    if (_senderLeft) {
        for (const uint64_t sender : left)
            _senderLeft(sender);
    }
}

void AlsaMIDIPlatform::handleAnnouncement(const snd_seq_event_t& event)
{
    // Stays 0 for events that bring no notification, such as the end of a subscription.
    int32_t messageID = 0;
    switch (event.type) {
    case SND_SEQ_EVENT_CLIENT_START:
    case SND_SEQ_EVENT_PORT_START:
        messageID = MIDINotificationID::ObjectAdded;
        break;
    case SND_SEQ_EVENT_CLIENT_EXIT:
        // Done at once, while the notification is deferred, so the old references are gone by the
        // time it is sent. Ports that were already retired one by one are simply not found.
        retire(event.data.addr.client, -1);
        sendersLeft(event.data.addr.client, -1);
        messageID = MIDINotificationID::ObjectRemoved;
        break;
    case SND_SEQ_EVENT_PORT_EXIT:
        // A sender that deletes its port and goes on running is gone as a
        // sender just the same.
        retire(event.data.addr.client, event.data.addr.port);
        sendersLeft(event.data.addr.client, event.data.addr.port);
        messageID = MIDINotificationID::ObjectRemoved;
        break;
    case SND_SEQ_EVENT_CLIENT_CHANGE:
    case SND_SEQ_EVENT_PORT_CHANGE:
        messageID = MIDINotificationID::PropertyChanged;
        break;
    case SND_SEQ_EVENT_PORT_UNSUBSCRIBED:
        // A sender's subscription to the destination ended, by its own hand
        // or because it quit. It may have written before subscribing, or
        // never; either way its notes go.
        if (event.data.connect.dest.client == _clientNumber
            && event.data.connect.dest.port == _destinationPort) {
            const Address sender { event.data.connect.sender.client, event.data.connect.sender.port };
            // sendersLeft reports only senders in the set, so one that never wrote is put in
            // first.
            _destinationSenders.insert(sender);
            sendersLeft(sender.first, sender.second);
        }
        break;
    default:
        break;
    }
    if (messageID != 0)
        deferNotification(messageID);
}

// Fills the one shared list from _words and returns a reference to it, which holds good until the
// next call.
const UMPEventList& AlsaMIDIPlatform::listOfWords()
{
    MIDIEventListInit(_list, MIDIProtocol::MIDI1);
    // Only a long SysEx needs more than one packet; its messages are two
    // words each, so packets of 64 words never split one.
    const std::span<const uint32_t> words(_words);
    // With 64 words to a packet, 150 words go out as 64, 64 and 22.
    for (std::size_t start = 0; start < words.size(); start += UMPEventList::maxPacketWords) {
        const std::size_t count = std::min(UMPEventList::maxPacketWords, words.size() - start);
        MIDIEventListAdd(_list, UMPEventList::unlimited, 0, words.subspan(start, count));
    }
    return _list;
}

// Sorts an event by the port it was sent to. Each branch converts it into _words and drops it if
// AlsaEventToUMP gives false.
void AlsaMIDIPlatform::handleEvent(const snd_seq_event_t& event)
{
    const bool fromSystem = event.source.client == SND_SEQ_CLIENT_SYSTEM;
    if (event.dest.port == _inputPort && _inputPort >= 0) {
        if (fromSystem) {
            // The announce copy of every change; the copies the sequencer
            // sends our ports about their own subscriptions are ignored.
            if (event.source.port == SND_SEQ_PORT_SYSTEM_ANNOUNCE)
                handleAnnouncement(event);
            return;
        }
        uint64_t reference = 0;
        {
            // Released before the callback lock is taken, so the callback does not run with the
            // tables locked.
            std::lock_guard lock(_tableMutex);
            const auto found = _connections.find({ event.source.client, event.source.port });
            if (found == _connections.end())
                return; // not a source we connected
            reference = found->second;
        }
        _words.clear();
        if (!AlsaEventToUMP(event, _words))
            return;
        const UMPEventList& list = listOfWords();
        std::lock_guard lock(_callbackMutex);
        if (_portRead)
            _portRead(list, reference);
        return;
    }
    if (event.dest.port == _destinationPort && _destinationPort >= 0 && !fromSystem) {
        _words.clear();
        if (!AlsaEventToUMP(event, _words))
            return;
        const Address sender { event.source.client, event.source.port };
        // Remembered so that sendersLeft can report this sender when its port, its client or its
        // subscription goes.
        _destinationSenders.insert(sender);
        const UMPEventList& list = listOfWords();
        std::lock_guard lock(_callbackMutex);
        if (_destinationRead)
            _destinationRead(list, senderOf(sender));
    }
}

} // namespace orvane
