#pragma once

#include <cstdint>
#include <map>
#include <optional>

namespace orvane {

// Key codes are the positions of an ANSI keyboard as the desktop numbers
// them on the machine the key tables were first laid out on; the platform
// layer turns a pressed key's scan code into one of these, so a position
// plays the same note under every keyboard layout.
using KeyCode = std::uint16_t;

inline constexpr KeyCode kKeyCodeTab = 48; // sustain pedal
inline constexpr KeyCode kKeyCodeZ = 6; // octave down
inline constexpr KeyCode kKeyCodeX = 7; // octave up
inline constexpr KeyCode kKeyCodeK = 40; // with Ctrl: toggle the keyboard panel

inline constexpr std::int64_t kKeyboardBaseStart = 60;
inline constexpr std::int64_t kKeyboardBaseLowest = 24;
inline constexpr std::int64_t kKeyboardBaseHighest = 96;

// Character → semitone above the keyboard base, 18 entries: the home row
// "a s d f g h j k l ; '" gives the white keys, "w e t y u o p" the black.
// Example: 'a' → 0, 'w' → 1, '\'' → 17.
[[nodiscard]] const std::map<char, int>& virtualKeyMap();

// Key code (see KeyCode) → semitone above the keyboard base, the same 18
// positions as virtualKeyMap. Example: 0 (A) → 0, 13 (W) → 1, 39 (') → 17.
[[nodiscard]] const std::map<KeyCode, int>& virtualHardwareKeyMap();

// Index, counted from 0 at the key A, of the white key just left of the
// black key at that semitone offset: 1 → 0, 3 → 1, 6 → 3, 13 → 7, 15 → 8.
// An offset of 0 or less gives 0.
[[nodiscard]] int whiteKeyIndexBeforeBlackOffset(int offset);

// The key code at the same position as an X11 / Wayland keycode (the evdev
// code plus 8, which Qt reports as the native scan code), or none for a key
// outside the letter block, Tab and the punctuation next to it.
// Example: 38 (evdev KEY_A + 8) → 0.
[[nodiscard]] std::optional<KeyCode> keyCodeForLinuxScanCode(std::uint32_t nativeScanCode);

// Where typed notes go: the MIDI manager's typing state in the application.
class NoteSink {
public:
    virtual ~NoteSink() = default;
    virtual void noteOn(int note) = 0;
    virtual void noteOff(int note) = 0;
    virtual void setVirtualSustain(bool down) = 0;
};

// What the view should do after a key event.
enum class KeyOutcome {
    None, // nothing changed; no redraw
    Redraw, // the panel's picture changed (base, pedal or held keys)
    ToggleKeyboard, // Ctrl+K: the panel should be shown or hidden
};

enum class Modifier : bool { None = false, Command = true };
enum class Repeat : bool { First = false, AutoRepeat = true };

// The key handling of the computer keyboard: Z and X move the base by an
// octave within 24…96, Tab is the sustain pedal, the 18 mapped positions
// play base + offset. Each held key remembers the note it started, so a key
// released after an octave change still stops its own note.
class TypingKeyHandler {
public:
    explicit TypingKeyHandler(NoteSink* sink = nullptr);

    // The sink may be changed or cleared at any time; notes already held
    // are released through whichever sink is set when their key goes up.
    void setSink(NoteSink* sink) { _sink = sink; }
    [[nodiscard]] NoteSink* sink() const { return _sink; }

    [[nodiscard]] std::int64_t keyboardBase() const { return _keyboardBase; }
    // Any value is taken to the nearest multiple of 12 inside 24…96.
    void setKeyboardBase(std::int64_t base);

    [[nodiscard]] const std::map<KeyCode, int>& heldComputerKeys() const { return _heldComputerKeys; }

    KeyOutcome keyDown(KeyCode code, Modifier modifier = Modifier::None, Repeat repeat = Repeat::First);
    KeyOutcome keyUp(KeyCode code);

    // Releases every held note and lifts the pedal; for hiding the panel.
    void releaseComputerKeys();

private:
    std::map<KeyCode, int> _heldComputerKeys;
    NoteSink* _sink = nullptr;
    std::int64_t _keyboardBase = kKeyboardBaseStart;
};

} // namespace orvane
