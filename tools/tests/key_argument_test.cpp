#include "tools/key_argument.h"

#include <gtest/gtest.h>

#include <vector>

namespace orvane {
namespace {

    TEST(KeyArgument, AcceptsKeyNamesMenuTitlesAndAuto)
    {
        struct Case {
            std::string_view argument;
            std::optional<std::string> key;
        };
        const std::vector<Case> cases {
            // Auto.
            { "-", "" },
            { "Auto", "" },
            { "auto", "" },
            { "AUTO", "" },
            { "Key: Auto", "" },
            { "\u81ea\u52a8", "" },
            { "\u8c03\u6027: \u81ea\u52a8", "" },
            // The key table's own names.
            { "C", "C" },
            { "Eb", "Eb" },
            { "F#m", "F#m" },
            { "Bbm", "Bbm" },
            { "Am", "Am" },
            // What the key menu shows.
            { "E\u266d major", "Eb" },
            { "A minor", "Am" },
            { "F\u266f major", "F#" },
            { "B\u266d minor", "Bbm" },
            { "C\u266d major", "Cb" },
            { "E\u266d \u5927\u8c03", "Eb" },
            { "A \u5c0f\u8c03", "Am" },
            // Plain-text spellings of those titles.
            { "Eb major", "Eb" },
            { "F# minor", "F#m" },
            { "a minor", "Am" },
            { "A Minor", "Am" },
            { "  G major  ", "G" },
            { "Gmajor", "G" },
            // Not keys.
            { "", std::nullopt },
            { "am", std::nullopt },
            { "H major", std::nullopt },
            { "C\u266d minor", std::nullopt },
            { "E\u266d\u266d major", std::nullopt },
            { "E major minor", std::nullopt },
            { "major", std::nullopt },
            { "E dorian", std::nullopt },
            { "--", std::nullopt },
            { "Autox", std::nullopt },
        };
        for (const Case& row : cases) {
            SCOPED_TRACE(std::string(row.argument));
            EXPECT_EQ(KeyNameForArgument(row.argument), row.key);
        }
    }

    TEST(KeyArgument, DetectIsTheWordOrTheMenuTitles)
    {
        for (const char* yes :
            { "detect", "Detect", "DETECT", " detect ", "Detect Key", "detect key", "检测调性" })
            EXPECT_TRUE(IsDetectKeyArgument(yes)) << yes;
        for (const char* no : { "", "-", "auto", "detected", "Key: Detecting…", "C", "detectkey" })
            EXPECT_FALSE(IsDetectKeyArgument(no)) << no;
    }

} // namespace
} // namespace orvane
