/*
 * Adapts MIDIManager to the MidiControl interface and gives it an integer store backed by the
 * application settings. ManagerMidiControl owns the platform, the queue and the store and builds
 * the manager on top of them. Its calls then go straight to the manager, except that devices
 * converts the manager's list into InputDevice entries in the same order.
 */
#pragma once

#include "app/app_ports.h"
#include "app/app_settings.h"
#include "app/qt_main_queue.h"
#include "midi/integer_settings.h"
#include "midi/main_queue.h"
#include "midi/midi_manager.h"
#include "midi/midi_platform.h"

#include <memory>

namespace orvane {

// The destination's unique ID kept in the user's settings file.
class SettingsIntegerStore final : public IntegerSettings {
public:
    // Keeps a reference, not a copy, so the settings must outlive the store.
    explicit SettingsIntegerStore(AppSettings& settings)
        : _settings(settings)
    {
    }
    [[nodiscard]] std::optional<int64_t> integerForKey(std::string_view key) const override;
    void setInteger(std::string_view key, int64_t value) override;

private:
    AppSettings& _settings;
};

// The MIDI manager over a platform service, as the controller sees it. It
// owns the service, so the manager is shut down and gone before it.
class ManagerMidiControl final : public MidiControl {
public:
    ManagerMidiControl(std::unique_ptr<MIDIPlatform> platform, AppSettings& settings);
    ~ManagerMidiControl() override;

    // The reference is good only while this object lives, as the manager is owned here.
    [[nodiscard]] MIDIManager& manager() { return *_manager; }
    [[nodiscard]] MIDIPlatform& platform() { return *_platform; }

    std::vector<InputDevice> devices() const override;
    int selectedIndex() const override { return _manager->selectedIndex(); }
    bool hasDAWInput() const override { return _manager->hasDAWInput(); }
    void connectIndex(int index) override { _manager->connectIndex(index); }
    void clear() override { _manager->clear(); }
    void shutdown() override { _manager->shutdown(); }
    void setChangeHandler(std::function<void()> handler) override
    {
        _manager->setChangeHandler(std::move(handler));
    }
    void setDevicesChangedHandler(std::function<void()> handler) override
    {
        _manager->setDevicesChangedHandler(std::move(handler));
    }
    std::set<int> activeNotes() const override { return _manager->activeNotes(); }
    bool sustain() const override { return _manager->sustain(); }
    void noteOn(int note) override { _manager->noteOn(note); }
    void noteOff(int note) override { _manager->noteOff(note); }
    void setVirtualSustain(bool down) override { _manager->setVirtualSustain(down); }

private:
    std::unique_ptr<MIDIPlatform> _platform;
    QtMainQueue _mainQueue;
    SettingsIntegerStore _settings;
    // Must stay the last member: it is built from the three above, and members are built in the
    // order of declaration and destroyed in reverse.
    std::unique_ptr<MIDIManager> _manager;
};

} // namespace orvane
