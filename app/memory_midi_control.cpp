/*
 * Keeps held, sustained and external notes in separate sets and reports their union. Methods
 * change the state first and call the handler last, so a handler that reads back sees the new
 * values.
 */
#include "app/memory_midi_control.h"

namespace orvane {

void MemoryMidiControl::connectIndex(int index)
{
    connectCalls.push_back(index);
    // An index outside the list, such as -1, means no device.
    _selectedIndex = (index >= 0 && index < int(_devices.size())) ? index : -1;
    changed();
}

void MemoryMidiControl::clear()
{
    // Drops the notes only; both pedal states stay as they are.
    _held.clear();
    _sustained.clear();
    _external.clear();
    changed();
}

std::set<int> MemoryMidiControl::activeNotes() const
{
    std::set<int> notes = _held;
    notes.insert(_sustained.begin(), _sustained.end());
    notes.insert(_external.begin(), _external.end());
    return notes;
}

void MemoryMidiControl::noteOn(int note)
{
    _sustained.erase(note);
    _held.insert(note);
    changed();
}

void MemoryMidiControl::noteOff(int note)
{
    // With the virtual pedal down, a released 60 moves from held to sustained and stays in
    // activeNotes; a note that was not held is not added.
    if (_held.erase(note) && _typingSustain)
        _sustained.insert(note);
    changed();
}

void MemoryMidiControl::setVirtualSustain(bool down)
{
    _typingSustain = down;
    if (!down)
        _sustained.clear();
    changed();
}

void MemoryMidiControl::setDevices(std::vector<InputDevice> devices, bool hasDAWInput)
{
    _devices = std::move(devices);
    _hasDAWInput = hasDAWInput;
    // The selection is a position, not a device: index 2 becomes -1 when two devices remain.
    if (_selectedIndex >= int(_devices.size()))
        _selectedIndex = -1;
    if (_devicesChanged)
        _devicesChanged();
}

void MemoryMidiControl::setExternalNotes(std::set<int> notes, bool sustain)
{
    _external = std::move(notes);
    _externalSustain = sustain;
    changed();
}

void MemoryMidiControl::changed()
{
    if (_changeHandler)
        _changeHandler();
}

}  // namespace orvane
