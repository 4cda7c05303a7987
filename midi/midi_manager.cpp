#include "midi/midi_manager.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace orvane {

namespace {

    // The managers alive, by serial number. A hand-off names its manager by
    // serial: two plain numbers fit in a std::function without an
    // allocation, where a weak pointer would cost one per hand-off.
    std::mutex liveManagersMutex;
    uint64_t lastSerial = 0;
    std::map<uint64_t, MIDIManager*>& liveManagers()
    {
        static std::map<uint64_t, MIDIManager*> managers;
        return managers;
    }

} // namespace

MIDIManager* MIDIManager::liveManager(uint64_t serial)
{
    std::lock_guard lock(liveManagersMutex);
    const auto found = liveManagers().find(serial);
    return found == liveManagers().end() ? nullptr : found->second;
}

MIDIManager::MIDIManager(MIDIPlatform& platform, MainQueue& mainQueue, IntegerSettings& settings)
    : _platform(platform)
    , _mainQueue(mainQueue)
    , _settings(settings)
    , _anchor(std::make_shared<Anchor>(Anchor { this }))
{
    {
        std::lock_guard lock(liveManagersMutex);
        _serial = ++lastSerial;
        liveManagers()[_serial] = this;
    }
    if (_platform.clientCreate(
            midiClientName, [this](int32_t messageID) { notifySetupChanged(messageID); }, _client)
            != midiNoError
        || _client == 0) {
        _client = 0;
        return;
    }

    // The port's status is not relied on; a port that did not come about is
    // left as 0 and no sources are listed.
    MIDIObjectRef port = 0;
    if (_platform.inputPortCreate(
            _client, midiInputPortName, MIDIProtocol::MIDI1,
            [this](const UMPEventList& events, uint64_t reference) { enqueueEvents(events, reference); },
            port)
        == midiNoError)
        _port = port;

    MIDIObjectRef destination = 0;
    const MIDIStatus status = _platform.destinationCreate(
        _client, midiDestinationName, MIDIProtocol::MIDI1,
        [this](const UMPEventList& events, uint64_t sender) {
            enqueueEvents(events, _dawConnection.load(), sender);
        },
        [this](uint64_t sender) { destinationSenderLeft(sender); }, destination);
    if (status == midiNoError && destination != 0) {
        _destination = destination;
        auto wanted = static_cast<int32_t>(
            static_cast<uint32_t>(_settings.integerForKey(midiDestinationIDKey).value_or(0) & 0xFFFFFFFF));
        if (wanted == 0)
            wanted = midiDefaultDestinationID;
        _platform.setUniqueID(_destination, wanted);
        int32_t inForce = 0;
        if (_platform.getUniqueID(_destination, inForce) == midiNoError)
            _settings.setInteger(midiDestinationIDKey, inForce);
    }

    refresh();
}

MIDIManager::~MIDIManager()
{
    shutdown();
    std::lock_guard lock(liveManagersMutex);
    liveManagers().erase(_serial);
}

std::set<int> MIDIManager::activeNotes() const
{
    OVNoteSet merged = _typingState.held();
    merged |= _typingState.sustained();
    for (const auto& [connection, senders] : _channelsByConnection) {
        for (const auto& [sender, channels] : senders) {
            for (const auto& [key, state] : channels) {
                merged |= state.held();
                merged |= state.sustained();
            }
        }
    }
    return merged.toSet();
}

bool MIDIManager::sustain() const
{
    if (_typingState.sustain())
        return true;
    for (const auto& [connection, senders] : _channelsByConnection) {
        for (const auto& [sender, channels] : senders) {
            for (const auto& [key, state] : channels) {
                if (state.sustain())
                    return true;
            }
        }
    }
    return false;
}

int MIDIManager::selectedIndex() const
{
    if (_selectedEndpoint == 0)
        return -1;
    for (std::size_t index = 0; index < _devices.size(); ++index) {
        if (_devices[index].endpoint == _selectedEndpoint)
            return static_cast<int>(index);
    }
    return -1;
}

bool MIDIManager::isUsableInputName(std::string_view name)
{
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(),
        [](unsigned char character) { return static_cast<char>(std::tolower(character)); });
    return lower.find("network session") == std::string::npos && lower.find("session 1") == std::string::npos;
}

void MIDIManager::refresh()
{
    if (_client == 0)
        return;
    std::vector<MIDIDevice> devices;
    if (_destination != 0)
        devices.push_back({ _destination, std::string(midiDestinationName) });
    if (_port != 0) {
        // The count is read again after each source: the service may change
        // it while we walk.
        for (std::size_t index = 0; index < _platform.numberOfSources(); ++index) {
            const MIDIObjectRef source = _platform.getSource(index);
            if (source == 0)
                continue;
            std::optional<std::string> name;
            if (_platform.getDisplayName(source, name) != midiNoError || !name || name->empty())
                name = std::string(midiUnnamedSourceName);
            if (isUsableInputName(*name))
                devices.push_back({ source, std::move(*name) });
        }
    }
    const bool changed = devices != _devices;
    _devices = std::move(devices);
    connectIndex(selectedIndex());
    if (changed && _devicesChangedHandler)
        _devicesChangedHandler();
}

void MIDIManager::connectIndex(int index)
{
    if (index >= 0 && static_cast<std::size_t>(index) < _devices.size())
        _selectedEndpoint = _devices[static_cast<std::size_t>(index)].endpoint;
    else
        _selectedEndpoint = 0;

    // In list order, so that identifiers are handed out in the order of the menu.
    std::vector<MIDIObjectRef> wanted;
    for (const MIDIDevice& device : _devices) {
        if (device.endpoint == _destination && _destination != 0)
            continue;
        if (_selectedEndpoint == 0 || device.endpoint == _selectedEndpoint)
            wanted.push_back(device.endpoint);
    }

    for (auto connected = _sourceConnections.begin(); connected != _sourceConnections.end();) {
        if (std::find(wanted.begin(), wanted.end(), connected->first) != wanted.end()) {
            ++connected;
            continue;
        }
        _platform.portDisconnectSource(_port, connected->first);
        removeConnection(connected->second);
        connected = _sourceConnections.erase(connected);
    }

    for (const MIDIObjectRef source : wanted) {
        if (_sourceConnections.contains(source))
            continue;
        // The identifier is spent even when the connection fails, so that
        // identifiers are never reused.
        const uint64_t connection = nextConnection();
        // The inbox exists before the first event can arrive.
        addConnection(connection);
        if (_platform.portConnectSource(_port, source, connection) == midiNoError)
            _sourceConnections[source] = connection;
        else
            removeConnection(connection);
    }

    const bool destinationWanted
        = _destination != 0 && (_selectedEndpoint == 0 || _selectedEndpoint == _destination);
    if (destinationWanted && _dawConnection.load() == 0) {
        const uint64_t connection = nextConnection();
        addConnection(connection);
        _dawConnection.store(connection);
    } else if (!destinationWanted && _dawConnection.load() != 0) {
        const uint64_t connection = _dawConnection.exchange(0);
        removeConnection(connection);
    }

    callChangeHandler();
}

void MIDIManager::addConnection(uint64_t connection)
{
    _channelsByConnection[connection] = {};
    std::lock_guard lock(_inboxMutex);
    _inboxes[connection] = {};
}

void MIDIManager::removeConnection(uint64_t connection)
{
    _channelsByConnection.erase(connection);
    // A hand-off still waiting for it finds no inbox and does nothing.
    std::lock_guard lock(_inboxMutex);
    _inboxes.erase(connection);
}

void MIDIManager::enqueueEvents(const UMPEventList& events, uint64_t connection, uint64_t sender)
{
    if (connection == 0)
        return;
    appendToInbox(connection, sender, &events);
}

void MIDIManager::appendToInbox(uint64_t connection, uint64_t sender, const UMPEventList* events)
{
    std::lock_guard lock(_inboxMutex);
    const auto found = _inboxes.find(connection);
    if (found == _inboxes.end())
        return;
    Inbox& inbox = found->second;
    const bool left = events == nullptr;
    if (!left) {
        const std::size_t before = inbox.records.size();
        MIDIEventListForEachEvent(*events, OVCollectMIDIEvent, inbox.records);
        if (inbox.records.size() == before)
            return;
    }
    if (inbox.records.size() > inboxLimitBytes || inbox.segments.size() >= inboxLimitBytes / 4) {
        // The main thread has fallen this far behind: rather than grow, the
        // waiting records go and the connection starts afresh, as after
        // events lost by the service.
        inbox.records.clear();
        inbox.segments.clear();
        inbox.overflowed = true;
    } else if (!left && !inbox.segments.empty() && !inbox.segments.back().left
        && inbox.segments.back().sender == sender) {
        inbox.segments.back().end = inbox.records.size();
    } else {
        inbox.segments.push_back({ sender, inbox.records.size(), left });
    }
    postHandOffLocked(inbox, connection);
}

void MIDIManager::postHandOffLocked(Inbox& inbox, uint64_t connection)
{
    if (inbox.handOffPending)
        return;
    inbox.handOffPending = true;
    // Runs on the main thread, where managers are also destroyed, so the
    // manager found is alive while it drains.
    _mainQueue.post([serial = _serial, connection] {
        if (MIDIManager* manager = liveManager(serial))
            manager->drainInbox(connection);
    });
}

void MIDIManager::drainInbox(uint64_t connection)
{
    bool overflowed = false;
    {
        std::lock_guard lock(_inboxMutex);
        const auto found = _inboxes.find(connection);
        if (found == _inboxes.end())
            return;
        Inbox& inbox = found->second;
        _drainRecords.swap(inbox.records);
        _drainSegments.swap(inbox.segments);
        overflowed = std::exchange(inbox.overflowed, false);
        inbox.handOffPending = false;
    }
    const auto found = _channelsByConnection.find(connection);
    if (found != _channelsByConnection.end()) {
        SenderChannels& senders = found->second;
        if (overflowed)
            senders.clear();
        std::size_t start = 0;
        for (const Segment& segment : _drainSegments) {
            if (segment.left) {
                senders.erase(segment.sender);
                continue;
            }
            OVApplyMIDIEvents(
                std::span(_drainRecords).subspan(start, segment.end - start), senders[segment.sender]);
            start = segment.end;
        }
    }
    _drainRecords.clear();
    _drainSegments.clear();
    if (found != _channelsByConnection.end())
        callChangeHandler();
}

void MIDIManager::applyEvents(std::span<const uint8_t> events, uint64_t connection, uint64_t sender)
{
    const auto found = _channelsByConnection.find(connection);
    if (found == _channelsByConnection.end())
        return;
    OVApplyMIDIEvents(events, found->second[sender]);
    callChangeHandler();
}

void MIDIManager::notifySetupChanged(int32_t messageID)
{
    if (messageID == MIDINotificationID::IOError) {
        inputOverflowed();
        return;
    }
    if (messageID < MIDINotificationID::SetupChanged || messageID > MIDINotificationID::PropertyChanged)
        return;
    _mainQueue.post([anchor = std::weak_ptr<Anchor>(_anchor)] {
        if (const auto alive = anchor.lock())
            alive->manager->refresh();
    });
}

void MIDIManager::inputOverflowed()
{
    // Note offs may have been among the lost events, and nothing will send
    // them again: every connection is emptied as if it had been deselected.
    // The mark goes into each inbox, so records that arrived before the loss
    // are dropped with it and those after it are kept.
    std::lock_guard lock(_inboxMutex);
    for (auto& [connection, inbox] : _inboxes) {
        inbox.records.clear();
        inbox.segments.clear();
        inbox.overflowed = true;
        postHandOffLocked(inbox, connection);
    }
}

void MIDIManager::destinationSenderLeft(uint64_t sender)
{
    // A program that sent to the destination has gone. Whatever notes it left
    // on would otherwise sound until a Stop or Reset that will never come, so
    // its notes are emptied as if it had been deselected; other senders keep
    // theirs. In order with its records, through the same inbox.
    const uint64_t connection = _dawConnection.load();
    if (connection == 0)
        return;
    appendToInbox(connection, sender, nullptr);
}

void MIDIManager::clear()
{
    for (auto& [connection, senders] : _channelsByConnection)
        senders.clear();
    _typingState.clear();
    callChangeHandler();
}

void MIDIManager::noteOn(int note)
{
    _typingState.noteOn(note);
    callChangeHandler();
}

void MIDIManager::noteOff(int note)
{
    _typingState.noteOff(note);
    callChangeHandler();
}

void MIDIManager::setVirtualSustain(bool down)
{
    _typingState.setSustain(down);
    callChangeHandler();
}

void MIDIManager::shutdown()
{
    _dawConnection.store(0);
    if (_destination != 0) {
        _platform.endpointDispose(_destination);
        _destination = 0;
    }
    if (_port != 0) {
        _platform.portDispose(_port);
        _port = 0;
    }
    if (_client != 0) {
        _platform.clientDispose(_client);
        _client = 0;
    }
    _sourceConnections.clear();
    _channelsByConnection.clear();
    std::lock_guard lock(_inboxMutex);
    _inboxes.clear();
}

const OVMIDIChannelMap* MIDIManager::channelsForConnection(uint64_t connection, uint64_t sender) const
{
    static const OVMIDIChannelMap none;
    const auto found = _channelsByConnection.find(connection);
    if (found == _channelsByConnection.end())
        return nullptr;
    const auto channels = found->second.find(sender);
    return channels == found->second.end() ? &none : &channels->second;
}

std::size_t MIDIManager::senderCount(uint64_t connection) const
{
    const auto found = _channelsByConnection.find(connection);
    return found == _channelsByConnection.end() ? 0 : found->second.size();
}

void MIDIManager::callChangeHandler() const
{
    if (_changeHandler)
        _changeHandler();
}

} // namespace orvane
