#pragma once

#include "midi/note_source.h"
#include "typing/typing_keys.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace orvane {

// One entry of the input menu: a MIDI source or the virtual destination.
struct InputDevice {
    std::uint32_t endpoint = 0;
    std::string name;
};

// What the application shell asks of the MIDI manager. The controller is
// written against this, so tests and the real sequencer backend plug in
// the same way; the notes it reports are what both views draw.
class MidiControl : public NoteSource, public NoteSink {
public:
    [[nodiscard]] virtual std::vector<InputDevice> devices() const = 0;
    // Index into devices() of the selected device; −1 for all devices.
    [[nodiscard]] virtual int selectedIndex() const = 0;
    // True while the virtual destination "Orvane MIDI In" exists.
    [[nodiscard]] virtual bool hasDAWInput() const = 0;
    // A negative or too large index selects every device.
    virtual void connectIndex(int index) = 0;
    virtual void clear() = 0;
    virtual void shutdown() = 0;
    virtual void setChangeHandler(std::function<void()> handler) = 0;
    virtual void setDevicesChangedHandler(std::function<void()> handler) = 0;
};

} // namespace orvane
