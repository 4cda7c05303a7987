/*
 * Turns key presses into notes, octave changes and pedal moves. Constant tables tie characters,
 * key codes and Linux scan codes to positions on the keyboard, and small lookup functions expose
 * them. A press is looked up by key code, its note is base plus offset, and that note is stored
 * with the key until its release takes it out again. The sink may be null; the base and the held
 * keys are kept all the same.
 */
#include "typing/typing_keys.h"

#include <algorithm>
#include <array>
#include <utility>

namespace orvane {

namespace {

    // Ordered by semitone offset, 0 … 17.
    constexpr std::array<std::pair<char, int>, 18> kCharacterOffsets { {
        { 'a', 0 },
        { 'w', 1 },
        { 's', 2 },
        { 'e', 3 },
        { 'd', 4 },
        { 'f', 5 },
        { 't', 6 },
        { 'g', 7 },
        { 'y', 8 },
        { 'h', 9 },
        { 'u', 10 },
        { 'j', 11 },
        { 'k', 12 },
        { 'o', 13 },
        { 'l', 14 },
        { 'p', 15 },
        { ';', 16 },
        { '\'', 17 },
    } };

    // Ordered by semitone offset, 0 … 17: A W S E D F T G Y H U J K O L P ; '.
    constexpr std::array<std::pair<KeyCode, int>, 18> kHardwareOffsets { {
        { 0, 0 },
        { 13, 1 },
        { 1, 2 },
        { 14, 3 },
        { 2, 4 },
        { 3, 5 },
        { 17, 6 },
        { 5, 7 },
        { 16, 8 },
        { 4, 9 },
        { 32, 10 },
        { 38, 11 },
        { 40, 12 },
        { 31, 13 },
        { 37, 14 },
        { 35, 15 },
        { 41, 16 },
        { 39, 17 },
    } };

    // X11 keycode (evdev code + 8) → key code at the same ANSI position.
    // Ordered by the evdev rows: Tab and the Q row, the A row, the Z row.
    constexpr std::array<std::pair<std::uint32_t, KeyCode>, 35> kLinuxScanCodes { {
        { 15 + 8, 48 }, // Tab
        { 16 + 8, 12 }, // Q
        { 17 + 8, 13 }, // W
        { 18 + 8, 14 }, // E
        { 19 + 8, 15 }, // R
        { 20 + 8, 17 }, // T
        { 21 + 8, 16 }, // Y
        { 22 + 8, 32 }, // U
        { 23 + 8, 34 }, // I
        { 24 + 8, 31 }, // O
        { 25 + 8, 35 }, // P
        { 26 + 8, 33 }, // [
        { 27 + 8, 30 }, // ]
        { 30 + 8, 0 }, // A
        { 31 + 8, 1 }, // S
        { 32 + 8, 2 }, // D
        { 33 + 8, 3 }, // F
        { 34 + 8, 5 }, // G
        { 35 + 8, 4 }, // H
        { 36 + 8, 38 }, // J
        { 37 + 8, 40 }, // K
        { 38 + 8, 37 }, // L
        { 39 + 8, 41 }, // ;
        { 40 + 8, 39 }, // '
        { 43 + 8, 42 }, // backslash
        { 44 + 8, 6 }, // Z
        { 45 + 8, 7 }, // X
        { 46 + 8, 8 }, // C
        { 47 + 8, 9 }, // V
        { 48 + 8, 11 }, // B
        { 49 + 8, 45 }, // N
        { 50 + 8, 46 }, // M
        { 51 + 8, 43 }, // ,
        { 52 + 8, 47 }, // .
        { 53 + 8, 44 }, // /
    } };

    bool isWhitePitchClass(int pitchClass)
    {
        switch (pitchClass) {
        case 1:
        case 3:
        case 6:
        case 8:
        case 10:
            return false;
        default:
            return true;
        }
    }

} // namespace

const std::map<char, int>& virtualKeyMap()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    // Iteration runs by character, not in the semitone order of the table.
    static const std::map<char, int> map(kCharacterOffsets.begin(), kCharacterOffsets.end());
    return map;
}

const std::map<KeyCode, int>& virtualHardwareKeyMap()
{
    static const std::map<KeyCode, int> map(kHardwareOffsets.begin(), kHardwareOffsets.end());
    return map;
}

int whiteKeyIndexBeforeBlackOffset(int offset)
{
    int count = 0;
    for (int n = 0; n < offset; ++n) {
        if (isWhitePitchClass(n % 12))
            ++count;
    }
    // Offsets of 0 or less skip the loop and offset 1 counts one white key, so these give 0. For 8
    // the white offsets 0, 2, 4, 5 and 7 give 5 - 1 = 4.
    return count < 2 ? 0 : count - 1;
}

std::optional<KeyCode> keyCodeForLinuxScanCode(std::uint32_t nativeScanCode)
{
    for (const auto& [scanCode, keyCode] : kLinuxScanCodes) {
        if (scanCode == nativeScanCode)
            return keyCode;
    }
    return std::nullopt;
}

TypingKeyHandler::TypingKeyHandler(NoteSink* sink)
    : _sink(sink)
{
}

void TypingKeyHandler::setKeyboardBase(std::int64_t base)
{
    // Clamping comes first, so that adding 6 cannot overflow on extreme input. The 6 rounds to the
    // nearest multiple of 12, and the midpoint 66 goes up to 72.
    const std::int64_t clamped = std::clamp(base, kKeyboardBaseLowest, kKeyboardBaseHighest);
    _keyboardBase = (clamped + 6) / 12 * 12;
}

KeyOutcome TypingKeyHandler::keyDown(KeyCode code, Modifier modifier, Repeat repeat)
{
    if (modifier == Modifier::Command && code == kKeyCodeK)
        return KeyOutcome::ToggleKeyboard;
    if (repeat == Repeat::AutoRepeat)
        return KeyOutcome::None;

    if (code == kKeyCodeTab) {
        if (_sink)
            _sink->setVirtualSustain(true);
        return KeyOutcome::Redraw;
    }
    if (code == kKeyCodeZ) {
        // Raising the base to at least 36 before the subtraction keeps the result at 24 or more:
        // 24 gives 36 - 12 = 24, and 60 gives 48. The X branch mirrors this at 96.
        _keyboardBase = std::max(_keyboardBase, kKeyboardBaseLowest + 12) - 12;
        return KeyOutcome::Redraw;
    }
    if (code == kKeyCodeX) {
        _keyboardBase = std::min(_keyboardBase, kKeyboardBaseHighest - 12) + 12;
        return KeyOutcome::Redraw;
    }

    const auto& map = virtualHardwareKeyMap();
    const auto found = map.find(code);
    // Refusing a key that is already held keeps its stored note, which the release needs for the
    // matching noteOff.
    if (found == map.end() || _heldComputerKeys.contains(code))
        return KeyOutcome::None;
    // The base stays within 24 to 96 and the offset within 0 to 17, so the note lies between 24
    // and 113, inside the MIDI range.
    const int note = static_cast<int>(_keyboardBase) + found->second;
    _heldComputerKeys.emplace(code, note);
    if (_sink)
        _sink->noteOn(note);
    return KeyOutcome::Redraw;
}

KeyOutcome TypingKeyHandler::keyUp(KeyCode code)
{
    if (code == kKeyCodeTab) {
        if (_sink)
            _sink->setVirtualSustain(false);
        return KeyOutcome::Redraw;
    }
    const auto found = _heldComputerKeys.find(code);
    if (found == _heldComputerKeys.end())
        return KeyOutcome::None;
    // Copied before the erase, which invalidates the iterator.
    const int note = found->second;
    _heldComputerKeys.erase(found);
    if (_sink)
        _sink->noteOff(note);
    return KeyOutcome::Redraw;
}

void TypingKeyHandler::releaseComputerKeys()
{
    // Empties the map before the sink is called and loops over the local copy, so a sink that
    // calls back into the handler cannot disturb the loop.
    const auto held = std::exchange(_heldComputerKeys, {});
    if (_sink) {
        for (const auto& entry : held)
            _sink->noteOff(entry.second);
        // Sent whether or not Tab is down, as the handler keeps no pedal state.
        _sink->setVirtualSustain(false);
    }
}

} // namespace orvane
