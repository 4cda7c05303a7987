/*
 * Connects MIDIManager to the application's settings and device list types.
 */
#include "app/manager_midi_control.h"

#include <string>

namespace orvane {

std::optional<int64_t> SettingsIntegerStore::integerForKey(std::string_view key) const
{
    // A string_view need not end in a null character, so the key is copied to get a C string.
    return _settings.integer(std::string(key).c_str());
}

void SettingsIntegerStore::setInteger(std::string_view key, int64_t value)
{
    _settings.setInteger(std::string(key).c_str(), value);
}

ManagerMidiControl::ManagerMidiControl(std::unique_ptr<MIDIPlatform> platform, AppSettings& settings)
    : _platform(std::move(platform))
    , _settings(settings)
    , _manager(std::make_unique<MIDIManager>(*_platform, _mainQueue, _settings))
{
}

// Ends the manager while the platform, queue and store it was built from still exist.
ManagerMidiControl::~ManagerMidiControl() { _manager.reset(); }

std::vector<InputDevice> ManagerMidiControl::devices() const
{
    std::vector<InputDevice> list;
    for (const MIDIDevice& device : _manager->devices())
        list.push_back({ device.endpoint, device.name });
    return list;
}

} // namespace orvane
