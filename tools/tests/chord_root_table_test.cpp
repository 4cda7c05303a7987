#include "engine/chord_table.h"
#include "spelling/keys.h"
#include "spelling/spelling_internal.h"
#include "tools/chord_root_table.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

    // The compiled-in root names are rootNameInKey's, for every pair and key.
    TEST(ChordRootTable, EveryPairInEveryKeyIsRootNameInKey)
    {
        const auto& keys = OVKey::allKeys();
        ASSERT_EQ(keys.size(), detail::autoKeyColumn);
        std::size_t pairs = 0;
        for (unsigned set = 1; set < 4096; ++set) {
            for (int bass = 0; bass < 12; ++bass) {
                if ((set >> bass & 1u) == 0) {
                    continue;
                }
                const auto mask = static_cast<detail::PitchMask>(set);
                const ChordResult chord = detail::tableChord(mask, bass);
                const std::size_t ordinal
                    = detail::chordTable[set * 12 + static_cast<unsigned>(bass)].ordinal;
                for (std::size_t column = 0; column < detail::rootKeyColumns; ++column) {
                    const OVKey* key = column == detail::autoKeyColumn ? nullptr : &keys[column];
                    const auto expected = detail::rootNameInKey(&chord, key);
                    ASSERT_TRUE(expected);
                    ASSERT_EQ(detail::chordRootNames[detail::chordRootIndex[ordinal * detail::rootKeyColumns
                                  + column]],
                        *expected)
                        << chord.symbol << " in column " << column;
                }
                ++pairs;
            }
        }
        EXPECT_EQ(pairs, detail::chordPairCount);
    }

} // namespace
} // namespace orvane
