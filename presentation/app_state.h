#pragma once

#include "presentation/language.h"
#include "presentation/naming.h"
#include "update/update_info.h"

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orvane {

enum class InterfaceMode { Standard, Strip };

// What the update button knows: a manual check in flight, the result of the
// last check that found a newer version, and the newest version the user
// has been told of (mirrors the stored value).
struct UpdateState {
    bool checking = false;
    bool available = false;
    bool tinted = false; // the button shows the "new version" colour
    std::optional<OVUpdateInfo> pending;
    std::optional<std::string> lastSeenVersion;

    friend bool operator==(const UpdateState&, const UpdateState&) = default;
};

// The parts of the state one can watch; a watcher of a field hears of every
// change of that field's value, and of nothing else.
enum class AppField {
    Key,
    Language,
    InterfaceMode,
    Pinned,
    ModuleWidths,
    KeyboardPanel,
    Update,
    Naming,
};
inline constexpr std::size_t kAppFieldCount = 8;
static_assert(kAppFieldCount == static_cast<std::size_t>(AppField::Naming) + 1);

// The application's state, apart from the notes: what the user chose and
// what the interface shows. The controllers change it and watch it; the
// settings adapter loads and stores the persisted part. Setting a field to
// the value it has notifies nobody.
//
// A new field is a member, an AppField value and a getter/setter pair whose
// setter calls assign().
class AppState {
public:
    using Observer = std::function<void()>;

    // Calls observer after every change of the field, in the order the
    // observers were added.
    void observe(AppField field, Observer observer);

    // The chosen key's name; absent for Auto (and while detecting).
    [[nodiscard]] const std::optional<std::string>& keyName() const { return _keyName; }
    void setKeyName(std::optional<std::string> name) { assign(_keyName, std::move(name), AppField::Key); }
    // "Detect Key" is chosen: notes are spelled in the key estimated from
    // what was played. Like every key choice, never stored.
    [[nodiscard]] bool keyDetection() const { return _keyDetection; }
    void setKeyDetection(bool detect) { assign(_keyDetection, detect, AppField::Key); }
    // The key estimated from what was played lately; absent while undecided.
    [[nodiscard]] const std::optional<std::string>& detectedKeyName() const { return _detectedKeyName; }
    void setDetectedKeyName(std::optional<std::string> name)
    {
        assign(_detectedKeyName, std::move(name), AppField::Key);
    }
    // The key notes are spelled in: the detected key while detecting (Auto
    // until it is decided), else the chosen key.
    [[nodiscard]] std::optional<std::string> spellingKeyName() const
    {
        return _keyDetection ? _detectedKeyName : _keyName;
    }

    [[nodiscard]] Language language() const { return _language; }
    void setLanguage(Language language) { assign(_language, language, AppField::Language); }

    [[nodiscard]] InterfaceMode interfaceMode() const { return _interfaceMode; }
    void setInterfaceMode(InterfaceMode mode) { assign(_interfaceMode, mode, AppField::InterfaceMode); }
    [[nodiscard]] bool stripMode() const { return _interfaceMode == InterfaceMode::Strip; }

    [[nodiscard]] bool pinned() const { return _pinned; }
    void setPinned(bool pinned) { assign(_pinned, pinned, AppField::Pinned); }

    // Widths of the strip's outer modules on wide screens; 360 and 760 at start.
    [[nodiscard]] double leftModuleWidth() const { return _leftModuleWidth; }
    [[nodiscard]] double rightModuleWidth() const { return _rightModuleWidth; }
    void setLeftModuleWidth(double width) { assign(_leftModuleWidth, width, AppField::ModuleWidths); }
    void setRightModuleWidth(double width) { assign(_rightModuleWidth, width, AppField::ModuleWidths); }

    // The virtual keyboard panel is shown.
    [[nodiscard]] bool keyboardPanelVisible() const { return _keyboardPanelVisible; }
    void setKeyboardPanelVisible(bool visible)
    {
        assign(_keyboardPanelVisible, visible, AppField::KeyboardPanel);
    }

    [[nodiscard]] const UpdateState& update() const { return _update; }
    void setUpdate(UpdateState update) { assign(_update, std::move(update), AppField::Update); }

    // How notes and chords are named: note names, middle C, symbol style,
    // numerals, interval names and the melody split.
    [[nodiscard]] const NamingPreferences& naming() const { return _naming; }
    void setNaming(NamingPreferences naming) { assign(_naming, std::move(naming), AppField::Naming); }

private:
    template <typename T> void assign(T& field, T value, AppField which)
    {
        if (field == value)
            return;
        field = std::move(value);
        notify(which);
    }
    void notify(AppField field) const;

    std::optional<std::string> _keyName;
    bool _keyDetection = false;
    std::optional<std::string> _detectedKeyName;
    Language _language = Language::English;
    InterfaceMode _interfaceMode = InterfaceMode::Standard;
    bool _pinned = false;
    double _leftModuleWidth = 360;
    double _rightModuleWidth = 760;
    bool _keyboardPanelVisible = false;
    UpdateState _update;
    NamingPreferences _naming;

    std::array<std::vector<Observer>, kAppFieldCount> _observers;
};

} // namespace orvane
