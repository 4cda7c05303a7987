/*
 * Runs a table of strings through PrintableToken and compares each result whole. The rows cover
 * text that passes unchanged, characters replaced by question marks, and long input that is cut.
 */
#include "tools/note_parse.h"

#include <gtest/gtest.h>

#include <vector>

namespace orvane {
namespace {

    TEST(PrintableToken, KeepsTextAndHidesWhatCouldMislead)
    {
        struct Case {
            std::string input;
            std::string shown;
        };
        // Each byte outside valid UTF-8 becomes its own question mark, so the cut-off \xe2\x99
        // shows as two, while a well-formed U+202E gives one for its three bytes. The limit counts
        // characters: 25 flats keep 24 and gain the dots.
        const std::vector<Case> cases {
            { "F#2", "F#2" },
            { "E\u266d major", "E\u266d major" },
            { "\u8c03\u6027", "\u8c03\u6027" },
            { "say \"hi\"\\", "say ?hi??" },
            { "tab\there", "tab?here" },
            { "\xff\xfe", "??" },
            { "cut \xe2\x99", "cut ??" },
            { "overlong \xc0\xaf", "overlong ??" },
            { "c1 \u0085", "c1 ?" },
            { "bidi \u202Eabc", "bidi ?abc" },
            { std::string(24, 'x'), std::string(24, 'x') },
            { std::string(25, 'x'), std::string(24, 'x') + "..." },
            { std::string(30, 'a') + "\u266d", std::string(24, 'a') + "..." },
            { "\u266d\u266d\u266d\u266d\u266d\u266d\u266d\u266d\u266d\u266d\u266d\u266d\u266d\u266d\u266d"
              "\u266d"
              "\u266d\u266d\u266d\u266d\u266d\u266d\u266d\u266d\u266d",
                "\u266d\u266d\u266d\u266d\u266d\u266d\u266d\u266d\u266d\u266d\u266d\u266d\u266d\u266d\u266d"
                "\u266d\u266d\u266d\u266d\u266d\u266d\u266d\u266d\u266d..." },
        };
        for (const Case& row : cases) {
            SCOPED_TRACE(row.input);
            EXPECT_EQ(PrintableToken(row.input), row.shown);
        }
    }

} // namespace
} // namespace orvane
