/*
 * Plays the part of a MIDI manager by keeping devices, notes and pedal states in plain members.
 * Notes come from two sides, noteOn and noteOff on one and setExternalNotes on the other, and
 * activeNotes and sustain report both together. Changes are announced through two optional
 * handlers, one for notes and selection and one for the device list.
 */
#pragma once

#include "app/app_ports.h"

#include <map>
#include <set>

namespace orvane {

// A MIDI manager without a sequencer: devices and notes are set by the
// caller. Used when no MIDI service can be reached, and by tests.
class MemoryMidiControl : public MidiControl {
public:
    std::vector<InputDevice> devices() const override { return _devices; }
    int selectedIndex() const override { return _selectedIndex; }
    bool hasDAWInput() const override { return _hasDAWInput; }
    void connectIndex(int index) override;
    void clear() override;
    // Only counts the calls; notes and devices stay as they were.
    void shutdown() override { ++shutdownCalls; }
    void setChangeHandler(std::function<void()> handler) override { _changeHandler = std::move(handler); }
    void setDevicesChangedHandler(std::function<void()> handler) override { _devicesChanged = std::move(handler); }
    std::set<int> activeNotes() const override;
    // Either pedal counts, so this stays true after the virtual one is released while the external
    // one is down.
    bool sustain() const override { return _typingSustain || _externalSustain; }
    void noteOn(int note) override;
    void noteOff(int note) override;
    void setVirtualSustain(bool down) override;

    // Test side.
    void setDevices(std::vector<InputDevice> devices, bool hasDAWInput);
    void setExternalNotes(std::set<int> notes, bool sustain);
    int shutdownCalls = 0;
    std::vector<int> connectCalls;

private:
    void changed();
    std::vector<InputDevice> _devices;
    int _selectedIndex = -1;
    bool _hasDAWInput = false;
    std::set<int> _held;
    // Notes released while the virtual pedal was down. A note is never here and in _held at once.
    std::set<int> _sustained;
    bool _typingSustain = false;
    std::set<int> _external;
    bool _externalSustain = false;
    std::function<void()> _changeHandler;
    std::function<void()> _devicesChanged;
};

}  // namespace orvane
