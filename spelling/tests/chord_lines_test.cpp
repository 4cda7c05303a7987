#include "spelling/chord_lines.h"

#include "engine/chord_analysis.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvane {
namespace {

    using Strings = std::vector<std::string>;

    TEST(ChordLines, AlternateNamesFollowTheKey)
    {
        struct Row {
            std::vector<int> notes;
            const char* key;
            Strings expected;
        };
        const Row rows[] = {
            { { 55, 59, 63, 65, 68 }, "", { "G7(b9,#5)", "Abm6/G" } },
            { { 55, 59, 63, 65, 68 }, "C", { "G7(b9,#5)", "Abm6/G" } },
            // Over a bass other than the root the suffix name keeps the slash bass;
            // the symbol alternate needs the root in the bass and is not offered.
            { { 53, 55, 59, 63, 68 }, "", { "G7(b9,#5)/F" } },
            // The suffix name takes the key's root, the symbol name stays as written.
            { { 56, 60, 64, 66, 69 }, "", { "Ab7(b9,#5)", "Am6/Ab" } },
            { { 56, 60, 64, 66, 69 }, "C#m", { "G#7(b9,#5)", "Am6/Ab" } },
            { { 60, 64, 67 }, "", {} },
        };
        for (const Row& row : rows) {
            const auto chord = AnalyzeChord(std::span<const int>(row.notes));
            SCOPED_TRACE(std::string(chord->symbol) + " in '" + row.key + "'");
            EXPECT_EQ(alternateSymbolsForChord(&*chord, row.key), row.expected);
        }
        EXPECT_TRUE(alternateSymbolsForChord(nullptr, "").empty());

        ChordResult built;
        built.symbol = "Cmaj";
        built.root = 0;
        built.bass = 4;
        built.intervals = { { 0, "R" }, { 4, "3" }, { 7, "5" } };
        built.alternates = { { AlternateType::Symbol, "", "" }, { AlternateType::Symbol, "", "Em#5" },
            { AlternateType::Suffix, "", "" } };
        EXPECT_EQ(alternateSymbolsForChord(&built, "Db"), (Strings { "Em#5", "C/E" }));
    }

    TEST(ChordLines, IntervalItemsFollowTheVoicing)
    {
        struct Row {
            std::vector<int> notes;
            Strings expected;
        };
        const Row rows[] = {
            { { 52, 60, 67 }, { "3 bass", "R root", "5 tone" } },
            { { 48, 64, 67, 76 }, { "R root", "3 tone", "5 tone" } }, // a root in the bass is "root"
            { { 60, 63, 66, 69 }, { "R root", "b3 tone", "b5 tone", "bb7 tone" } },
            { { 60, 67, 76 }, { "R root", "5 tone", "3 tone" } },
            { { 61 }, { "R root" } },
        };
        for (const Row& row : rows) {
            const auto chord = AnalyzeChord(std::span<const int>(row.notes));
            SCOPED_TRACE(chord->symbol);
            EXPECT_EQ(intervalLineItems(&*chord, row.notes), row.expected);
        }

        // Chord tones that do not sound follow in the chord's order; notes outside
        // the chord add nothing; the notes are taken in ascending order.
        const auto cMajor = AnalyzeChord({ 60, 64, 67 });
        EXPECT_EQ(intervalLineItems(&*cMajor, std::vector<int> { 79, 61, 64 }),
            (Strings { "3 tone", "5 tone", "R root" }));
        EXPECT_EQ(intervalLineItems(&*cMajor, {}), (Strings { "R root", "3 tone", "5 tone" }));
        EXPECT_TRUE(intervalLineItems(nullptr, std::vector<int> { 60 }).empty());

        // A repeated pitch class is shown once, with the later entry's label.
        ChordResult built;
        built.root = 0;
        built.bass = 7;
        built.intervals = { { 0, "R" }, { 7, "5" }, { 7, "x" } };
        EXPECT_EQ(intervalLineItems(&built, std::vector<int> { 55, 60 }), (Strings { "x bass", "R root" }));
    }

    TEST(ChordLines, ChipWidths)
    {
        struct Row {
            std::size_t length;
            int normal;
            int compact;
        };
        const Row rows[] = {
            { 0, 32, 20 },
            { 1, 32, 20 },
            { 2, 40, 20 },
            { 3, 46, 26 }, // F## counts three characters
            { 4, 46, 29 },
            { 1000000, 46, 29 },
        };
        for (const Row& row : rows) {
            SCOPED_TRACE(row.length);
            EXPECT_EQ(noteChipWidth(row.length, LineSize::Normal), row.normal);
            EXPECT_EQ(noteChipWidth(row.length, LineSize::Compact), row.compact);
        }
        static_assert(infoLineMetrics(LineSize::Compact).chipFontSize == 9.5);
        static_assert(infoLineMetrics(LineSize::Normal).chipRowReserve == 28);
    }

} // namespace
} // namespace orvane
