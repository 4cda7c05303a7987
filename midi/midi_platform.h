#pragma once

// The MIDI service the manager runs on: a client with setup-change
// notifications, an input port that sources are connected to, a named virtual
// destination that other programs send to, source enumeration and the
// destination's integer unique ID. The ALSA sequencer implements it for the
// application; an in-memory service implements it for tests.
//
// Threads: every method is called on the main thread. The callbacks run on
// the service's own thread; after endpointDispose / portDispose / clientDispose
// return, the callbacks of that object are never called again.

#include "midi/ump_event_list.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace orvane {

// Reference to a client, port or endpoint; 0 is none.
using MIDIObjectRef = uint32_t;
// 0 is success; anything else is the service's error code.
using MIDIStatus = int32_t;
inline constexpr MIDIStatus midiNoError = 0;

// Message IDs of the client's notification callback. 1-4 mean the set of
// sources or their properties changed; IOError means the service lost
// incoming events (its input buffer overflowed), so note offs may be missing.
namespace MIDINotificationID {
    inline constexpr int32_t SetupChanged = 1;
    inline constexpr int32_t ObjectAdded = 2;
    inline constexpr int32_t ObjectRemoved = 3;
    inline constexpr int32_t PropertyChanged = 4;
    inline constexpr int32_t IOError = 7;
} // namespace MIDINotificationID

class MIDIPlatform {
public:
    using NotifyCallback = std::function<void(int32_t messageID)>;
    // Events from a connected source, with the reference value given to
    // portConnectSource for that source.
    using PortReadCallback = std::function<void(const UMPEventList& events, uint64_t sourceReference)>;
    // Events sent to the virtual destination, with the identifier of the
    // sender: every program (and every port of one) that sends to the
    // destination has its own, never 0.
    using DestinationReadCallback = std::function<void(const UMPEventList& events, uint64_t sender)>;
    // A sender to the destination stopped sending (it unsubscribed, deleted
    // its port or quit), so the notes it left on are no longer held.
    using DestinationSenderLeftCallback = std::function<void(uint64_t sender)>;

    virtual ~MIDIPlatform() = default;

    virtual MIDIStatus clientCreate(std::string_view name, NotifyCallback notify, MIDIObjectRef& client) = 0;
    virtual MIDIStatus inputPortCreate(MIDIObjectRef client, std::string_view name, MIDIProtocol protocol,
        PortReadCallback read, MIDIObjectRef& port)
        = 0;
    virtual MIDIStatus destinationCreate(MIDIObjectRef client, std::string_view name, MIDIProtocol protocol,
        DestinationReadCallback read, DestinationSenderLeftCallback senderLeft, MIDIObjectRef& destination)
        = 0;

    virtual MIDIStatus setUniqueID(MIDIObjectRef object, int32_t uniqueID) = 0;
    virtual MIDIStatus getUniqueID(MIDIObjectRef object, int32_t& uniqueID) = 0;

    virtual std::size_t numberOfSources() = 0;
    // 0 for an index past the end.
    virtual MIDIObjectRef getSource(std::size_t index) = 0;
    // The name a user sees for the source; nullopt when it cannot be read.
    virtual MIDIStatus getDisplayName(MIDIObjectRef object, std::optional<std::string>& name) = 0;

    virtual MIDIStatus portConnectSource(MIDIObjectRef port, MIDIObjectRef source, uint64_t reference) = 0;
    virtual MIDIStatus portDisconnectSource(MIDIObjectRef port, MIDIObjectRef source) = 0;

    virtual void endpointDispose(MIDIObjectRef endpoint) = 0;
    virtual void portDispose(MIDIObjectRef port) = 0;
    virtual void clientDispose(MIDIObjectRef client) = 0;
};

} // namespace orvane
