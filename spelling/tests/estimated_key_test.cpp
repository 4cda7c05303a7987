#include "spelling/estimated_key.h"

#include "engine/pitch.h"
#include "spelling/keys.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

    TEST(OVKeyNameForEstimate, NamesEachSoundByTheKeyWithFewerAccidentals)
    {
        const char* const major[] = { "C", "Db", "D", "Eb", "E", "F", "Gb", "G", "Ab", "A", "Bb", "B" };
        const char* const minor[]
            = { "Cm", "C#m", "Dm", "Ebm", "Em", "Fm", "F#m", "Gm", "G#m", "Am", "Bbm", "Bm" };
        for (int tonic = 0; tonic < 12; ++tonic) {
            EXPECT_EQ(OVKeyNameForEstimate({ tonic, false }), major[tonic]);
            EXPECT_EQ(OVKeyNameForEstimate({ tonic, true }), minor[tonic]);
        }
        // Any integer tonic by its pitch class.
        EXPECT_EQ(OVKeyNameForEstimate({ -1, false }), "B");
        EXPECT_EQ(OVKeyNameForEstimate({ 15, true }), "Ebm");
    }

    TEST(OVEstimateForKeyName, GivesEveryTableKeysSound)
    {
        for (const OVKey& key : OVKey::allKeys()) {
            SCOPED_TRACE(key.name());
            const auto sound = OVEstimateForKeyName(key.name());
            ASSERT_TRUE(sound);
            EXPECT_EQ(sound->minor, key.minor());
            EXPECT_EQ(sound->tonic, PitchClassForName(key.tonic()));
            EXPECT_EQ(OVEstimateForKeyName(OVKeyNameForEstimate(*sound)), sound);
        }
        EXPECT_FALSE(OVEstimateForKeyName(""));
        EXPECT_FALSE(OVEstimateForKeyName("H"));
        EXPECT_FALSE(OVEstimateForKeyName("cm"));
    }

} // namespace
} // namespace orvane
