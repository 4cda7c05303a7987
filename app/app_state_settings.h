#pragma once

#include "app/app_settings.h"
#include "presentation/app_state.h"

#include <optional>
#include <string>

namespace orvane {

// The persisted part of AppState, over the settings file: the language
// ("OrvaneLanguage", the codes "en" and "zh"), the naming preferences
// ("OrvaneNoteNames" english/german/solfege, "OrvaneMiddleC" C3/C4/C5,
// "OrvaneSymbolStyle" standard/short/jazz, "OrvaneShowNumerals" and
// "OrvaneIntervalNames" true/false, "OrvaneSplitNote" a MIDI number 0-127,
// "OrvaneHarmony" standard/theory,
// absent or "off" for none) and the newest version announced
// ("OVUpdateLastSeenVersion"). Nothing else of the state is
// stored; "OrvaneKeyName" is only ever removed, so every launch starts at
// Auto. The MIDI destination's ID is the MIDI manager's own setting.
class AppStateSettings {
public:
    AppStateSettings(AppState& state, AppSettings& settings);
    AppStateSettings(const AppStateSettings&) = delete;
    AppStateSettings& operator=(const AppStateSettings&) = delete;

    // Reads the language (anything but "zh" is English) and the naming
    // preferences (a garbled value is the default) into the state, then
    // stores every later change of them and of the last-seen version.
    void load();
    // Removes a key name a former version stored.
    void forgetStoredKey();
    // The stored last-seen version as it is now; an empty value reads as
    // absent.
    [[nodiscard]] std::optional<std::string> readLastSeenVersion();

private:
    void store();
    [[nodiscard]] NamingPreferences readNaming() const;
    void storeNaming();

    AppState& _state;
    AppSettings& _settings;
    std::optional<std::string> _storedLastSeen;
    bool _loaded = false;
};

} // namespace orvane
