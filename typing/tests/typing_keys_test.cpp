/*
 * Checks the key tables and TypingKeyHandler without any window. The table tests hold the
 * character, key code and Linux scan code lookups against fixed rows, since a mismatch would draw
 * a letter on one key and play another. The handler tests feed presses and releases by key code
 * and compare the returned outcomes, the base or the exact log of a RecordingSink, so a missing,
 * extra or reordered call fails. A fresh handler starts at base 60.
 */
#include "typing/typing_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvane {
namespace {

    // Records every call so a test can compare the exact sequence.
    class RecordingSink : public NoteSink {
    public:
        void noteOn(int note) override { calls.push_back("on " + std::to_string(note)); }
        void noteOff(int note) override { calls.push_back("off " + std::to_string(note)); }
        void setVirtualSustain(bool down) override { calls.push_back(down ? "pedal down" : "pedal up"); }
        std::vector<std::string> calls;
    };

    using Calls = std::vector<std::string>;

    TEST(TypingKeyMaps, CharacterAndHardwareMapsAgreeOnEveryPosition)
    {
        // Position letter, its character, its key code, its offset.
        struct Row {
            char character;
            KeyCode code;
            int offset;
        };
        const Row rows[] = {
            { 'a', 0, 0 },
            { 'w', 13, 1 },
            { 's', 1, 2 },
            { 'e', 14, 3 },
            { 'd', 2, 4 },
            { 'f', 3, 5 },
            { 't', 17, 6 },
            { 'g', 5, 7 },
            { 'y', 16, 8 },
            { 'h', 4, 9 },
            { 'u', 32, 10 },
            { 'j', 38, 11 },
            { 'k', 40, 12 },
            { 'o', 31, 13 },
            { 'l', 37, 14 },
            { 'p', 35, 15 },
            { ';', 41, 16 },
            { '\'', 39, 17 },
        };
        // The equal sizes make the check work both ways: the 18 rows are distinct, so a map of 18
        // entries in which each row is found can hold nothing else.
        ASSERT_EQ(virtualKeyMap().size(), std::size(rows));
        ASSERT_EQ(virtualHardwareKeyMap().size(), std::size(rows));
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(1, row.character));
            EXPECT_EQ(virtualKeyMap().at(row.character), row.offset);
            EXPECT_EQ(virtualHardwareKeyMap().at(row.code), row.offset);
        }
    }

    // The answer is the number of white offsets below the given one, less one. For 6 those are 0,
    // 2, 4 and 5, so the index is 3; for 13 there are eight, giving 7. The last two rows pin the
    // floor at 0.
    TEST(TypingKeyMaps, WhiteKeyBeforeBlackOffset)
    {
        const std::pair<int, int> rows[] = { { 1, 0 }, { 3, 1 }, { 6, 3 }, { 8, 4 }, { 10, 5 }, { 13, 7 },
            { 15, 8 }, { 0, 0 }, { -4, 0 } };
        for (const auto& [offset, index] : rows) {
            SCOPED_TRACE(offset);
            EXPECT_EQ(whiteKeyIndexBeforeBlackOffset(offset), index);
        }
    }

    TEST(TypingKeyMaps, LinuxScanCodesLandOnTheSamePositions)
    {
        // X11 keycodes are evdev codes + 8; each position must reach the
        // key code whose offset the panel draws under that letter.
        const std::pair<std::uint32_t, KeyCode> rows[] = {
            { 38, 0 }, // A
            { 25, 13 }, // W
            { 39, 1 }, // S
            { 47, 41 }, // ;
            { 48, 39 }, // '
            { 23, kKeyCodeTab },
            { 52, kKeyCodeZ },
            { 53, kKeyCodeX },
            { 45, kKeyCodeK },
        };
        for (const auto& [scanCode, code] : rows) {
            SCOPED_TRACE(scanCode);
            EXPECT_EQ(keyCodeForLinuxScanCode(scanCode), code);
        }
        // Every playable position has a scan code.
        for (const auto& [code, offset] : virtualHardwareKeyMap()) {
            // Searches the scan codes for each playable position, because the lookup runs only
            // from scan code to key code. The highest scan code in the table is 61, so trying 256
            // values covers it.
            bool found = false;
            for (std::uint32_t scan = 0; scan < 256; ++scan)
                found = found || keyCodeForLinuxScanCode(scan) == code;
            EXPECT_TRUE(found) << "key code " << code;
        }
        // Outside the letter block: Escape, Return, Space, F1, a huge value.
        for (std::uint32_t scanCode : { 9u, 36u, 65u, 67u, 0u, 0xFFFFFFFFu })
            EXPECT_EQ(keyCodeForLinuxScanCode(scanCode), std::nullopt) << scanCode;
    }

    TEST(TypingKeyHandler, PlaysBasePlusOffsetAndReleasesWhatItStarted)
    {
        RecordingSink sink;
        TypingKeyHandler keys(&sink);
        EXPECT_EQ(keys.keyDown(0), KeyOutcome::Redraw); // A
        EXPECT_EQ(keys.keyDown(13), KeyOutcome::Redraw); // W
        EXPECT_EQ(keys.keyDown(39), KeyOutcome::Redraw); // '
        EXPECT_EQ(keys.keyDown(0), KeyOutcome::None); // A again while held
        EXPECT_EQ(keys.keyUp(13), KeyOutcome::Redraw);
        EXPECT_EQ(keys.keyUp(13), KeyOutcome::None); // not held any more
        EXPECT_EQ(keys.keyDown(12), KeyOutcome::None); // Q plays nothing
        // Seven events give four calls: the second A, the second release of W and the Q are
        // silent. The apostrophe plays 60 + 17 = 77.
        EXPECT_EQ(sink.calls, (Calls { "on 60", "on 61", "on 77", "off 61" }));
        EXPECT_EQ(keys.heldComputerKeys(), (std::map<KeyCode, int> { { 0, 60 }, { 39, 77 } }));
    }

    TEST(TypingKeyHandler, OctaveChangesStopAtTheLimitsButStillRedraw)
    {
        TypingKeyHandler keys;
        std::vector<std::int64_t> down;
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(keys.keyDown(kKeyCodeZ), KeyOutcome::Redraw);
            down.push_back(keys.keyboardBase());
        }
        // The fourth press finds the base at 24 already and leaves it there, yet still answers
        // Redraw.
        EXPECT_EQ(down, (std::vector<std::int64_t> { 48, 36, 24, 24 }));

        keys.setKeyboardBase(60);
        std::vector<std::int64_t> up;
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(keys.keyDown(kKeyCodeX), KeyOutcome::Redraw);
            up.push_back(keys.keyboardBase());
        }
        EXPECT_EQ(up, (std::vector<std::int64_t> { 72, 84, 96, 96 }));
    }

    TEST(TypingKeyHandler, SetKeyboardBaseKeepsAnOctaveInsideTheRange)
    {
        // Values are clamped first and then rounded to a multiple of 12: (65 + 6) / 12 is 5, which
        // gives 60, while (67 + 6) / 12 is 6, which gives 72.
        const std::pair<std::int64_t, std::int64_t> rows[]
            = { { 60, 60 }, { 0, 24 }, { 200, 96 }, { -1000, 24 }, { 65, 60 }, { 67, 72 } };
        for (const auto& [given, kept] : rows) {
            SCOPED_TRACE(given);
            TypingKeyHandler keys;
            keys.setKeyboardBase(given);
            EXPECT_EQ(keys.keyboardBase(), kept);
        }
    }

    TEST(TypingKeyHandler, KeyReleasedAfterOctaveChangeStopsItsOwnNote)
    {
        RecordingSink sink;
        TypingKeyHandler keys(&sink);
        keys.keyDown(0);
        keys.keyDown(kKeyCodeX);
        // The base is 72 by now, so working the note out again would send "off 72" and leave 60
        // sounding; the handler has to use the note stored with the key.
        keys.keyUp(0);
        keys.keyDown(0);
        EXPECT_EQ(sink.calls, (Calls { "on 60", "off 60", "on 72" }));
    }

    TEST(TypingKeyHandler, AutoRepeatNeitherRetriggersNorRedraws)
    {
        RecordingSink sink;
        TypingKeyHandler keys(&sink);
        keys.keyDown(0);
        // Code 13 is not held here, so it shows that a repeat cannot start a note either. Repeated
        // Z and X must leave the base at 60.
        for (KeyCode code : { KeyCode { 0 }, kKeyCodeTab, kKeyCodeZ, kKeyCodeX, KeyCode { 13 } })
            EXPECT_EQ(keys.keyDown(code, Modifier::None, Repeat::AutoRepeat), KeyOutcome::None) << code;
        EXPECT_EQ(keys.keyboardBase(), 60);
        EXPECT_EQ(sink.calls, (Calls { "on 60" }));
    }

    TEST(TypingKeyHandler, TabIsThePedal)
    {
        RecordingSink sink;
        TypingKeyHandler keys(&sink);
        EXPECT_EQ(keys.keyDown(kKeyCodeTab), KeyOutcome::Redraw);
        keys.keyDown(0);
        keys.keyUp(0);
        EXPECT_EQ(keys.keyUp(kKeyCodeTab), KeyOutcome::Redraw);
        // The pedal's sustaining is the manager's; the handler passes both
        // the release and the pedal on in order.
        EXPECT_EQ(sink.calls, (Calls { "pedal down", "on 60", "off 60", "pedal up" }));
    }

    TEST(TypingKeyHandler, CtrlKTogglesAndPlaysNothingWhileKAlonePlays)
    {
        RecordingSink sink;
        TypingKeyHandler keys(&sink);
        EXPECT_EQ(keys.keyDown(kKeyCodeK, Modifier::Command), KeyOutcome::ToggleKeyboard);
        // A repeat of Ctrl+K is still a request: the check comes first.
        EXPECT_EQ(keys.keyDown(kKeyCodeK, Modifier::Command, Repeat::AutoRepeat), KeyOutcome::ToggleKeyboard);
        EXPECT_TRUE(sink.calls.empty());
        EXPECT_EQ(keys.keyDown(kKeyCodeK), KeyOutcome::Redraw);
        // Ctrl with another key plays like the key alone.
        EXPECT_EQ(keys.keyDown(0, Modifier::Command), KeyOutcome::Redraw);
        // K is offset 12 and so plays 72 from base 60. Neither Ctrl+K press left a held entry, or
        // the plain K would have answered None.
        EXPECT_EQ(sink.calls, (Calls { "on 72", "on 60" }));
    }

    TEST(TypingKeyHandler, ReleaseComputerKeysLeavesNothingHeldAndThePedalUp)
    {
        RecordingSink sink;
        TypingKeyHandler keys(&sink);
        keys.keyDown(kKeyCodeTab);
        keys.keyDown(0);
        keys.keyDown(1);
        sink.calls.clear();
        keys.releaseComputerKeys();
        // The notes stop in key code order, 0 before 1, because the held keys sit in an ordered
        // map, and the pedal comes up last.
        EXPECT_EQ(sink.calls, (Calls { "off 60", "off 62", "pedal up" }));
        EXPECT_TRUE(keys.heldComputerKeys().empty());
        // Releasing the keys afterwards sends nothing twice.
        keys.keyUp(0);
        EXPECT_EQ(sink.calls.size(), 3u);
    }

    TEST(TypingKeyHandler, WorksWithoutASink)
    {
        // With a null sink the held keys are still tracked, which is why the release answers
        // Redraw and not None.
        TypingKeyHandler keys;
        EXPECT_EQ(keys.keyDown(0), KeyOutcome::Redraw);
        EXPECT_EQ(keys.keyUp(0), KeyOutcome::Redraw);
        keys.keyDown(2);
        keys.releaseComputerKeys();
        EXPECT_TRUE(keys.heldComputerKeys().empty());
    }

} // namespace
} // namespace orvane
