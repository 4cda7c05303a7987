#include "update/display_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace orvane {
namespace {

    struct TextCase {
        std::string input;
        std::string shown;
    };

    // Counts code points of valid UTF-8.
    std::size_t codePoints(std::string_view text)
    {
        std::size_t count = 0;
        for (char c : text) {
            count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        }
        return count;
    }

    std::string repeated(std::string_view piece, std::size_t times)
    {
        std::string out;
        for (std::size_t index = 0; index < times; ++index) {
            out += piece;
        }
        return out;
    }

    TEST(DisplayText, StripsCharactersThatReorderOrHideText)
    {
        const std::vector<TextCase> cases {
            { "plain text", "plain text" },
            { "Zeile 2 · 第三行 ♭", "Zeile 2 · 第三行 ♭" },
            { "keeps\nlines\tand tabs", "keeps\nlines\tand tabs" },
            // Overrides and embeddings.
            { "github.com\u202Emoc.live", "github.commoc.live" },
            { "\u202Aa\u202Bb\u202Cc\u202Dd\u202Ee", "abcde" },
            // Isolates and marks.
            { "\u2066x\u2067y\u2068z\u2069", "xyz" },
            { "left\u200Eright\u200F", "leftright" },
            // C0 controls but line feed and tab, DEL, C1 controls.
            { std::string("a\0b", 3), "ab" },
            { "bell\a esc\x1b[31m cr\r\n", "bell esc[31m cr\n" },
            { "del\x7f", "del" },
            { "c1\u0080\u0085\u009f end", "c1 end" },
            // Neighbours of the removed ranges stay.
            { "\u200D\u2029\u206A\u00A0", "\u200D\u2029\u206A\u00A0" },
            // Broken UTF-8 cannot hide a control either.
            { "bad\xff byte", "bad\uFFFD byte" },
            { "overlong \xc0\xaf slash", "overlong \uFFFD\uFFFD slash" },
            { "cut \xe2\x80", "cut \uFFFD\uFFFD" },
        };
        for (const TextCase& row : cases) {
            SCOPED_TRACE(row.input);
            EXPECT_EQ(StripInvisibleControls(row.input), row.shown);
        }
    }

    TEST(DisplayText, BoundsTheVersion)
    {
        const std::string longest(maximumShownVersionLength, '7');
        const std::vector<TextCase> cases {
            { "1.3.0", "1.3.0" },
            { " V1.3.0\n", "V1.3.0" },
            { "1.\u202E3.0", "1.3.0" },
            { "1.3.0\n\nbanner", "1.3.0  banner" },
            { longest, longest },
            { longest + "7", std::string(maximumShownVersionLength - 1, '7') + "\u2026" },
            { "1.0." + std::string(500'000, '9'), "1.0." + std::string(59, '9') + "\u2026" },
        };
        for (const TextCase& row : cases) {
            SCOPED_TRACE(row.input.substr(0, 80));
            const std::string shown = ShownUpdateVersion(row.input);
            EXPECT_EQ(shown, row.shown);
            EXPECT_LE(codePoints(shown), maximumShownVersionLength);
        }
    }

    TEST(DisplayText, BoundsTheReleaseNotes)
    {
        const std::string ellipsis = "\u2026";
        const std::string lines16 = repeated("line\n", maximumShownNotesLines - 1) + "line";
        const std::string word80(maximumShownWordLength, 'w');
        const std::vector<TextCase> cases {
            { "Faster chord naming.", "Faster chord naming." },
            { "\n\n  Trimmed.  \n\n", "Trimmed." },
            { repeated("\n", 2000) + "After many blank lines.", "After many blank lines." },
            { "a  \nb\t\nc", "a\nb\nc" },
            { "<a href=\"https://evil.example/pay\">pay</a>",
                "<a href=\"https://evil.example/pay\">pay</a>" },
            { "x\u202Eyz", "xyz" },
            // Lines.
            { lines16, lines16 },
            { lines16 + "\n\n  \n", lines16 },
            { lines16 + "\nmore", lines16 + ellipsis },
            { "top" + repeated("\n", 2000) + "bottom", "top" + ellipsis },
            // Words.
            { word80, word80 },
            { word80 + "w", word80 + "\nw" },
            { word80 + " " + word80, word80 + " " + word80 },
            { std::string(3 * maximumShownWordLength, 'w'), word80 + "\n" + word80 + "\n" + word80 },
            // Length.
            { repeated("abcdefghi ", 200),
                repeated("abcdefghi ", 150).substr(0, maximumShownNotesLength - 1) + ellipsis },
        };
        for (const TextCase& row : cases) {
            SCOPED_TRACE(row.input.substr(0, 80));
            EXPECT_EQ(ShownReleaseNotes(row.input), row.shown);
        }
    }

    TEST(DisplayText, HostileNotesStayWithinTheBounds)
    {
        const std::vector<std::string> hostile {
            std::string(900 * 1024, 'w'),
            repeated("\n", 2000) + std::string(900 * 1024, 'w'),
            repeated("word ", 200'000),
            repeated("\u202E\u2066\u200F", 100'000) + "visible",
            repeated("a\n", 100'000),
            repeated("\xe2\x99\xad", 300'000),
        };
        for (const std::string& notes : hostile) {
            SCOPED_TRACE(notes.substr(0, 40));
            const std::string shown = ShownReleaseNotes(notes);
            EXPECT_LE(codePoints(shown), maximumShownNotesLength);
            std::size_t lines = 1;
            std::size_t longestRun = 0;
            std::size_t run = 0;
            for (std::size_t at = 0; at < shown.size(); ++at) {
                const char c = shown[at];
                if (c == '\n') {
                    ++lines;
                }
                run = c == '\n' || c == ' ' ? 0 : run + ((static_cast<unsigned char>(c) & 0xC0) != 0x80);
                longestRun = std::max(longestRun, run);
            }
            EXPECT_LE(lines, maximumShownNotesLines);
            // The ellipsis may end a full-length word.
            EXPECT_LE(longestRun, maximumShownWordLength + 1);
        }
    }

} // namespace
} // namespace orvane
