/*
 * Checks the triad built on a degree of a seven-note scale given as note names: its symbol, root,
 * bass and inversion, and that a degree past the end gives no chord.
 */
#include "engine/chord_analysis.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace orvane {
namespace {

    using Scale = std::array<std::string, 7>;

    TEST(OVAnalyzeScaleTriad, NamesTheTriadOnEachDegree)
    {
        const Scale cMajor { "C", "D", "E", "F", "G", "A", "B" };
        const Scale aMinor { "A", "B", "C", "D", "E", "F", "G" };
        const Scale cFlatMajor { "Cb", "Db", "Eb", "Fb", "Gb", "Ab", "Bb" };
        const Scale cMinor { "C", "D", "Eb", "F", "G", "Ab", "Bb" };
        // Degrees count from 0, and the triad takes every second scale note, going round at the
        // end: degree 6 of C major is B, D, F. Cb major is expected as Bmaj because Cb and B share
        // pitch class 11, while Eb, Ab and Bb keep their flats.
        const struct {
            const Scale* scale;
            unsigned degree;
            const char* symbol;
            int root;
        } cases[] = {
            { &cMajor, 0, "Cmaj", 0 },
            { &cMajor, 1, "Dm", 2 },
            { &cMajor, 6, "Bdim", 11 },
            { &aMinor, 2, "Cmaj", 0 },
            { &aMinor, 1, "Bdim", 11 },
            { &cFlatMajor, 0, "Bmaj", 11 },
            { &cMinor, 2, "Ebmaj", 3 },
            { &cMinor, 5, "Abmaj", 8 },
            { &cMinor, 6, "Bbmaj", 10 },
        };
        for (const auto& row : cases) {
            SCOPED_TRACE(row.symbol);
            const auto chord = OVAnalyzeScaleTriad(*row.scale, row.degree);
            ASSERT_TRUE(chord);
            EXPECT_EQ(chord->symbol, row.symbol);
            EXPECT_EQ(chord->root, row.root);
            // The triad is in root position, so its bass equals its root.
            EXPECT_EQ(chord->bass, row.root);
            EXPECT_EQ(chord->inversion, "Root position");
        }
        EXPECT_EQ(OVAnalyzeScaleTriad(cMajor, 6)->name, "Diminished");
    }

    TEST(OVAnalyzeScaleTriad, RejectsDegreesOutsideTheScale)
    {
        const Scale cMajor { "C", "D", "E", "F", "G", "A", "B" };
        // 7 is the first degree out of range, since the seven notes have indexes 0 to 6.
        EXPECT_FALSE(OVAnalyzeScaleTriad(cMajor, 7).has_value());
    }

} // namespace
} // namespace orvane
