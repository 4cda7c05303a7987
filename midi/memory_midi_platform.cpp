/*
 * Simulates a MIDI service with one client, one input port and one destination held in plain
 * members without a lock. Sources and the service's own objects draw their references from one
 * counter, and 0 stands for none. The client has to be created first, as port and destination
 * creation check it; a source then has to be connected to the port before send reaches the read
 * callback.
 */
#include "midi/memory_midi_platform.h"

#include <algorithm>

namespace orvane {

MIDIObjectRef MemoryMIDIPlatform::addSource(std::optional<std::string> name)
{
    const MIDIObjectRef ref = _nextRef++;
    _sources.push_back({ ref, std::move(name) });
    // Sent after the list has changed, so a callback that enumerates already finds the source,
    // though the caller does not have its reference yet.
    notify(MIDINotificationID::ObjectAdded);
    return ref;
}

void MemoryMIDIPlatform::removeSource(MIDIObjectRef source)
{
    std::erase_if(_sources, [source](const Source& entry) { return entry.ref == source; });
    // A vanished source's connection goes with it, as in a real service.
    _connections.erase(source);
    // Goes out even when no source had this reference.
    notify(MIDINotificationID::ObjectRemoved);
}

void MemoryMIDIPlatform::renameSource(MIDIObjectRef source, std::optional<std::string> name)
{
    for (Source& entry : _sources) {
        if (entry.ref == source)
            entry.name = std::move(name);
    }
    notify(MIDINotificationID::PropertyChanged);
}

void MemoryMIDIPlatform::addMissingSource()
{
    _sources.push_back({ 0, std::nullopt });
    notify(MIDINotificationID::ObjectAdded);
}

void MemoryMIDIPlatform::notify(int32_t messageID)
{
    if (_client != 0 && _notify)
        _notify(messageID);
}

bool MemoryMIDIPlatform::send(MIDIObjectRef source, std::vector<uint32_t> words)
{
    const auto found = _connections.find(source);
    if (found == _connections.end() || _port == 0 || !_portRead)
        return false;
    UMPEventList list;
    MIDIEventListInit(list, MIDIProtocol::MIDI1);
    MIDIEventListAdd(list, UMPEventList::unlimited, 0, words);
    // The second argument is the reference given to portConnectSource, which lets the receiver
    // tell its sources apart.
    _portRead(list, found->second);
    return true;
}

bool MemoryMIDIPlatform::sendToDestination(std::vector<uint32_t> words, uint64_t sender)
{
    if (_destination == 0 || !_destinationRead)
        return false;
    UMPEventList list;
    MIDIEventListInit(list, MIDIProtocol::MIDI1);
    MIDIEventListAdd(list, UMPEventList::unlimited, 0, words);
    _destinationRead(list, sender);
    return true;
}

void MemoryMIDIPlatform::destinationSenderLeaves(uint64_t sender)
{
    if (_destination != 0 && _senderLeft)
        _senderLeft(sender);
}

MIDIStatus MemoryMIDIPlatform::clientCreate(std::string_view, NotifyCallback notify, MIDIObjectRef& client)
{
    if (failClientCreate)
        return errorStatus;
    _client = client = _nextRef++;
    _notify = std::move(notify);
    return midiNoError;
}

MIDIStatus MemoryMIDIPlatform::inputPortCreate(
    MIDIObjectRef client, std::string_view, MIDIProtocol, PortReadCallback read, MIDIObjectRef& port)
{
    // The test for 0 is needed because _client is itself 0 before creation and after disposal, so
    // a null reference would otherwise match.
    if (failInputPortCreate || client != _client || client == 0)
        return errorStatus;
    _port = port = _nextRef++;
    _portRead = std::move(read);
    return midiNoError;
}

MIDIStatus MemoryMIDIPlatform::destinationCreate(MIDIObjectRef client, std::string_view, MIDIProtocol,
    DestinationReadCallback read, DestinationSenderLeftCallback senderLeft, MIDIObjectRef& destination)
{
    if (failDestinationCreate || client != _client || client == 0)
        return errorStatus;
    _destination = destination = _nextRef++;
    _destinationRead = std::move(read);
    _senderLeft = std::move(senderLeft);
    return midiNoError;
}

MIDIStatus MemoryMIDIPlatform::setUniqueID(MIDIObjectRef object, int32_t uniqueID)
{
    // Recorded before the checks, so a test can see what was asked for even when the call fails.
    _askedUniqueID = uniqueID;
    if (failSetUniqueID || object != _destination || object == 0)
        return errorStatus;
    // With assignedUniqueID at 7, asking for 42 succeeds and stores 7, so the caller has to read
    // the ID back to learn which one is in force.
    _uniqueID = assignedUniqueID.value_or(uniqueID);
    return midiNoError;
}

MIDIStatus MemoryMIDIPlatform::getUniqueID(MIDIObjectRef object, int32_t& uniqueID)
{
    if (failGetUniqueID || object != _destination || object == 0)
        return errorStatus;
    uniqueID = _uniqueID.value_or(assignedUniqueID.value_or(0));
    return midiNoError;
}

std::size_t MemoryMIDIPlatform::numberOfSources() { return _sources.size(); }

MIDIObjectRef MemoryMIDIPlatform::getSource(std::size_t index)
{
    return index < _sources.size() ? _sources[index].ref : 0;
}

MIDIStatus MemoryMIDIPlatform::getDisplayName(MIDIObjectRef object, std::optional<std::string>& name)
{
    for (const Source& entry : _sources) {
        // Slots from addMissingSource hold reference 0; the second test keeps a lookup of 0 from
        // matching them.
        if (entry.ref == object && object != 0) {
            if (!entry.name)
                return errorStatus;
            name = entry.name;
            return midiNoError;
        }
    }
    return errorStatus;
}

MIDIStatus MemoryMIDIPlatform::portConnectSource(MIDIObjectRef port, MIDIObjectRef source, uint64_t reference)
{
    // Counts attempts, refused ones included.
    ++_connectCalls;
    const bool exists = std::any_of(
        _sources.begin(), _sources.end(), [source](const Source& entry) { return entry.ref == source; });
    if (port == 0 || port != _port || !exists || refusingSources.contains(source))
        return errorStatus;
    // Connecting a source again succeeds and replaces its reference.
    _connections[source] = reference;
    return midiNoError;
}

// The port is not checked; the result depends only on whether the source was connected.
MIDIStatus MemoryMIDIPlatform::portDisconnectSource(MIDIObjectRef, MIDIObjectRef source)
{
    return _connections.erase(source) ? midiNoError : errorStatus;
}

// The count covers every call, but only the destination has anything to release; a source
// reference leaves the list and its connection alone.
void MemoryMIDIPlatform::endpointDispose(MIDIObjectRef endpoint)
{
    ++_disposeCalls;
    if (endpoint == _destination) {
        _destination = 0;
        _destinationRead = nullptr;
        _senderLeft = nullptr;
    }
}

void MemoryMIDIPlatform::portDispose(MIDIObjectRef port)
{
    ++_disposeCalls;
    if (port == _port) {
        _port = 0;
        _portRead = nullptr;
        // Connections belong to the port, so a port created later starts with none.
        _connections.clear();
    }
}

// Ends notifications only. The port and the destination keep delivering until they are disposed of
// themselves.
void MemoryMIDIPlatform::clientDispose(MIDIObjectRef client)
{
    ++_disposeCalls;
    if (client == _client) {
        _client = 0;
        _notify = nullptr;
    }
}

} // namespace orvane
