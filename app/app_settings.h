#pragma once

#include <QSettings>
#include <QString>

#include <memory>
#include <optional>

namespace orvane {

inline constexpr const char* kLanguageKey = "OrvaneLanguage";
inline constexpr const char* kLastSeenVersionKey = "OVUpdateLastSeenVersion";
inline constexpr const char* kMIDIDestinationIDKey = "OrvaneMIDIDestinationID";
inline constexpr const char* kKeyNameKey = "OrvaneKeyName";
inline constexpr const char* kNoteNamesKey = "OrvaneNoteNames";
inline constexpr const char* kMiddleCKey = "OrvaneMiddleC";
inline constexpr const char* kSymbolStyleKey = "OrvaneSymbolStyle";
inline constexpr const char* kShowNumeralsKey = "OrvaneShowNumerals";
inline constexpr const char* kIntervalNamesKey = "OrvaneIntervalNames";
inline constexpr const char* kSplitNoteKey = "OrvaneSplitNote";
inline constexpr const char* kHarmonyKey = "OrvaneHarmony";
inline constexpr const char* kKeyboardPanelOffsetKey = "OrvaneKeyboardPanelOffset";
inline constexpr const char* kZoomKey = "OrvaneZoom";
inline constexpr const char* kHoldChordKey = "OrvaneHoldChord";

// The user's settings: an INI file under the XDG config folder
// (Orvane/Orvane.ini). A missing, unreadable or garbled file reads as
// empty, so every value falls back to its default and the start goes on.
class AppSettings {
public:
    // The user's settings file, checked first.
    AppSettings();
    // A settings file of the caller's choosing, for tests; checked first as
    // the user's is when check is true.
    explicit AppSettings(const QString& fileName, bool check = false);

    // Where the file this run found unacceptable was set aside, or that it
    // could not be (then this run's settings are not saved); nothing when
    // the file was in order or missing.
    struct SetAside {
        QString movedTo; // empty when it could not be moved
        QString reason;
    };
    [[nodiscard]] const std::optional<SetAside>& setAside() const { return _setAside; }

    [[nodiscard]] std::optional<QString> string(const char* key) const;
    void setString(const char* key, const QString& value);
    [[nodiscard]] std::optional<qint64> integer(const char* key) const;
    void setInteger(const char* key, qint64 value);
    void remove(const char* key);

    [[nodiscard]] QString fileName() const { return _settings->fileName(); }

private:
    void sync();
    void open(const QString& fileName, bool userScope);
    std::unique_ptr<QSettings> _settings;
    std::optional<SetAside> _setAside;
};

} // namespace orvane
