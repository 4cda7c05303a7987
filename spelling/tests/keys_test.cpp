/*
 * Checks the table of keys, the lookup by name and the spelling of major, minor and borrowed
 * scales. Lookups return pointers into one shared table, so several tests compare addresses as
 * well as contents. Scales are flattened to a single string so that a whole spelling is compared
 * at once. Keys and tonics outside the table are built directly to reach the fallback spellings,
 * and the last test looks up one key from several threads.
 */
#include "spelling/keys.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace orvane {
namespace {

    std::string joined(const Scale& scale)
    {
        std::string text;
        for (const std::string& degree : scale)
            text += (text.empty() ? "" : " ") + degree;
        return text;
    }

    TEST(Keys, TableHoldsThirtyKeysInSignatureOrder)
    {
        const std::vector<std::string> names { "C#", "F#", "B", "E", "A", "D", "G", "C", "F", "Bb", "Eb",
            "Ab", "Db", "Gb", "Cb", "A#m", "D#m", "G#m", "C#m", "F#m", "Bm", "Em", "Am", "Dm", "Gm", "Cm",
            "Fm", "Bbm", "Ebm", "Abm" };
        const std::vector<OVKey>& keys = OVKey::allKeys();
        // Stops here on a size mismatch, since the loop indexes names by the table's positions.
        ASSERT_EQ(keys.size(), names.size());
        for (std::size_t i = 0; i < keys.size(); ++i) {
            SCOPED_TRACE(names[i]);
            EXPECT_EQ(keys[i].name(), names[i]);
            EXPECT_EQ(keys[i].minor(), i >= 15);
            // Both halves of the table run from seven sharps to seven flats. Index 14 gives -7,
            // index 15 starts again at 7, and index 17, G#m, gives 5.
            EXPECT_EQ(keys[i].signature(), 7 - static_cast<int>(i % 15));
            EXPECT_EQ(keys[i].tonic() + (keys[i].minor() ? "m" : ""), names[i]);
            EXPECT_EQ(keys[i].borrowedScale().has_value(), !keys[i].minor());
        }
        EXPECT_EQ(&OVKey::allKeys(), &keys);
    }

    TEST(Keys, LookupIsExactAndCaseSensitive)
    {
        const OVKey* bbMinor = OVKey::keyNamed("Bbm");
        ASSERT_NE(bbMinor, nullptr);
        EXPECT_EQ(bbMinor->tonic(), "Bb");
        EXPECT_TRUE(bbMinor->minor());
        EXPECT_EQ(bbMinor->signature(), -5);

        // Cbm and A# are absent even though Cb and A#m are present: a tonic listed in one mode
        // need not exist in the other.
        for (const char* unknown : { "", "bbm", "BBm", "Bbm ", " C", "H", "Cbm", "A#" }) {
            SCOPED_TRACE(unknown);
            EXPECT_EQ(OVKey::keyNamed(unknown), nullptr);
        }
        // The explicit length keeps the trailing null character in the view. A lookup that
        // compared C strings would stop there and wrongly find C.
        EXPECT_EQ(OVKey::keyNamed(std::string_view("C\0", 2)), nullptr);

        // Every name finds the table's own entry, not a copy.
        for (const OVKey& key : OVKey::allKeys())
            EXPECT_EQ(OVKey::keyNamed(key.name()), &key) << key.name();
    }

    TEST(Keys, ScalesAndBorrowedScales)
    {
        struct Row {
            const char* key;
            const char* scale;
            const char* borrowed; // nullptr when absent
        };
        const Row rows[] = {
            { "C#", "C# D# E# F# G# A# B#", "C# D# E F# G# A B" },
            { "C", "C D E F G A B", "C D Eb F G Ab Bb" },
            { "Db", "Db Eb F Gb Ab Bb C", "Db Eb Fb Gb Ab Bbb Cb" },
            { "Gb", "Gb Ab Bb Cb Db Eb F", "Gb Ab Bbb Cb Db Ebb Fb" },
            { "Cb", "Cb Db Eb Fb Gb Ab Bb", "Cb Db Ebb Fb Gb Abb Bbb" },
            { "A#m", "A# B# C# D# E# F# G#", nullptr },
            { "Abm", "Ab Bb Cb Db Eb Fb Gb", nullptr },
        };
        for (const Row& row : rows) {
            SCOPED_TRACE(row.key);
            const OVKey* key = OVKey::keyNamed(row.key);
            ASSERT_NE(key, nullptr);
            EXPECT_EQ(joined(key->scale()), row.scale);
            if (row.borrowed) {
                // value() throws when the scale is absent, so a missing borrowed scale fails the
                // test instead of being read.
                EXPECT_EQ(joined(key->borrowedScale().value()), row.borrowed);
            } else {
                EXPECT_FALSE(key->borrowedScale().has_value());
            }
        }

        // A major key borrows exactly the scale of its parallel minor key.
        for (const OVKey& key : OVKey::allKeys()) {
            if (key.minor())
                continue;
            // Db, Gb and Cb have no parallel minor in the table and are skipped here; the rows
            // above spell out their borrowed scales.
            if (const OVKey* parallel = OVKey::keyNamed(key.name() + "m")) {
                EXPECT_EQ(*key.borrowedScale(), parallel->scale()) << key.name();
            }
        }
    }

    TEST(Keys, ScaleForUnusualTonics)
    {
        struct Row {
            const char* tonic;
            bool minor;
            const char* scale;
        };
        // In B## major the second degree is pitch class 3 on the letter C, three semitones up, so
        // it becomes D#. The fourth is pitch class 6 on E, only two up, so it stays E##.
        const Row rows[] = {
            { "", false, "C D E F G A B" }, // no letter reads as C
            { "H", false, "C D E F G A B" },
            { "c", true, "C D Eb F G Ab Bb" },
            { "E#", false, "E# F## G## A# B# C## D##" },
            { "Fb", true, "Fb Gb Abb Bbb Cb Dbb Ebb" },
            // Three sharps are too far from the letter: those degrees fall back to sharp names.
            { "B##", false, "B## D# F E## G# A# C" },
        };
        for (const Row& row : rows) {
            SCOPED_TRACE(row.tonic);
            EXPECT_EQ(joined(ScaleForTonic(row.tonic, row.minor)), row.scale);
        }

        const OVKey custom("D", true, -1);
        EXPECT_EQ(custom.name(), "Dm");
        EXPECT_EQ(joined(custom.scale()), "D E F G A Bb C");
        EXPECT_FALSE(custom.borrowedScale().has_value());
        EXPECT_EQ(*custom.scaleSpellingFor(10), "Bb");
        EXPECT_EQ(custom.scaleSpellingFor(11), nullptr);
        // Pitch classes are matched as given: -2 would be Bb if it were reduced to 10.
        EXPECT_EQ(custom.scaleSpellingFor(-2), nullptr);
        // A minor key has no borrowed scale to search, so even a pitch of its own scale finds
        // nothing.
        EXPECT_EQ(custom.borrowedSpellingFor(10), nullptr);
    }

    TEST(Keys, FirstUseFromManyThreadsSeesOneTable)
    {
        // Run under the sanitizer build this also shows the lazy tables are built once.
        std::vector<const OVKey*> found(8, nullptr);
        // Each thread writes its own element of a vector that is already full size, so no lock is
        // needed. The index is captured by copy because the loop moves on while threads run.
        std::vector<std::thread> threads;
        for (std::size_t i = 0; i < found.size(); ++i)
            threads.emplace_back([&found, i] { found[i] = OVKey::keyNamed("G#m"); });
        // Joining first makes the threads' writes visible to the checks below.
        for (std::thread& thread : threads)
            thread.join();
        for (const OVKey* key : found)
            EXPECT_EQ(key, &OVKey::allKeys()[17]);
    }

} // namespace
} // namespace orvane
