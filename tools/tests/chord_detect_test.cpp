#include "tools/chord_detect.h"
#include "tools/chord_json.h"

#include "engine/pitch.h"
#include "spelling/keys.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace orvane {
namespace {

    using nlohmann::json;

    struct DetectRun {
        DetectedKey key { DetectionWindow::Recent };
        double beat = 0;

        std::string answer(const std::string& line, bool* good = nullptr)
        {
            std::string out;
            const bool accepted = AnswerDetectLine(line, key, beat, out);
            if (good != nullptr)
                *good = accepted;
            return out;
        }
    };

    // "detect" and the notes of one chord, the root an octave down.
    std::string detectLine(int tonic, const std::vector<int>& chord)
    {
        std::string line = "detect " + std::to_string(48 + (tonic + chord.front()) % 12);
        for (const int tone : chord)
            line += " " + std::to_string(60 + (tonic + tone) % 12);
        return line;
    }

    TEST(AppendWithDetectedKey, AddsTheKeyAsTheLastMember)
    {
        const DetectedKey undecided(DetectionWindow::Recent);
        const struct {
            const char* object;
            const char* expected;
        } cases[] = {
            { "{\"symbol\":\"Cmaj\"}", "{\"symbol\":\"Cmaj\",\"detectedKey\":null}" },
            { "null", "{\"detectedKey\":null}" },
            { "{}", "{\"detectedKey\":null}" },
        };
        for (const auto& row : cases) {
            std::string out;
            AppendWithDetectedKey(out, row.object, undecided);
            EXPECT_EQ(out, row.expected);
        }
    }

    // After four chords every line is spelled, numbered and named exactly
    // as the same line in the key found, and says which key that is.
    TEST(AnswerDetectLine, CadencesInAll24KeysAreSpelledInTheKeyFound)
    {
        const std::vector<std::vector<int>> major { { 0, 4, 7 }, { 5, 9, 0 }, { 7, 11, 2, 5 }, { 0, 4, 7 },
            { 9, 0, 4 }, { 2, 5, 9 }, { 7, 11, 2 }, { 0, 4, 7 } };
        const std::vector<std::vector<int>> minor { { 0, 3, 7 }, { 5, 8, 0 }, { 7, 11, 2, 5 }, { 0, 3, 7 },
            { 8, 0, 3 }, { 2, 5, 8 }, { 7, 11, 2 }, { 0, 3, 7 } };
        for (const OVKey& key : OVKey::allKeys()) {
            SCOPED_TRACE(key.name());
            DetectRun run;
            const int tonic = PitchClassForName(key.tonic());
            const auto& chords = key.minor() ? minor : major;
            for (std::size_t chord = 0; chord < chords.size(); ++chord) {
                const std::string line = detectLine(tonic, chords[chord]);
                const json answer = json::parse(run.answer(line));
                if (chord == 0) {
                    EXPECT_TRUE(answer["detectedKey"].is_null());
                }
                if (chord < 3)
                    continue;
                // Of two enharmonic keys the one with fewer accidentals is named.
                const std::string found = answer["detectedKey"].get<std::string>();
                ASSERT_EQ(PitchClassForName(OVKey::keyNamed(found)->tonic()), tonic) << "chord " << chord + 1;
                EXPECT_EQ(OVKey::keyNamed(found)->minor(), key.minor());
                std::string inKey;
                ASSERT_TRUE(AnswerChordLine(found + line.substr(6), inKey));
                json expected = json::parse(inKey);
                expected["detectedKey"] = found;
                EXPECT_EQ(answer, expected) << "chord " << chord + 1;
            }
        }
    }

    TEST(AnswerDetectLine, RestsBadNotesAndOtherLinesLeaveTheEstimateAlone)
    {
        DetectRun run;
        for (const auto& chord :
            std::vector<std::vector<int>> { { 0, 3, 7 }, { 5, 8, 0 }, { 7, 11, 2 }, { 0, 3, 7 } })
            run.answer(detectLine(9, chord));
        // A rest is a beat of silence, with no chord.
        EXPECT_EQ(run.answer("detect"), "{\"detectedKey\":\"Am\"}\n");
        EXPECT_EQ(run.answer(" detect \t"), "{\"detectedKey\":\"Am\"}\n");
        bool good = true;
        EXPECT_EQ(run.answer("detect 57 H3", &good), "{\"error\":\"unreadable note \\\"H3\\\"\"}\n");
        EXPECT_FALSE(good);
        EXPECT_EQ(run.beat, 6);
        // Names with octaves read as on any line.
        const json named = json::parse(run.answer("detect E2 G#3 B3 D4"));
        EXPECT_EQ(named["symbol"], "E7");
        EXPECT_EQ(named["detectedKey"], "Am");
        EXPECT_EQ(named["spelled"], json({ "E", "G#", "B", "D" }));
    }

} // namespace
} // namespace orvane
