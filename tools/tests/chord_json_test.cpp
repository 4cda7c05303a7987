#include "tools/batch_lines.h"
#include "tools/chord_json.h"
#include "tools/naming_options.h"
#include "tools/note_parse.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace orvane {
namespace {

    using nlohmann::json;

    json answer(std::string_view line, bool* good = nullptr)
    {
        std::string out;
        const bool accepted = AnswerChordLine(line, out);
        if (good != nullptr) {
            *good = accepted;
        }
        EXPECT_EQ(out.back(), '\n');
        return json::parse(out);
    }

    TEST(ParseNoteToken, ReadsNumbersAndNamesWithOctave)
    {
        const struct {
            const char* token;
            int note; // -1: rejected
        } cases[] = {
            { "60", 60 },
            { "0", 0 },
            { "127", 127 },
            { "C3", 60 },
            { "F#2", 54 },
            { "Bb4", 82 },
            { "C-2", 0 },
            { "G8", 127 },
            { "Cb3", 59 },
            { "B#2", 60 },
            { "F##3", 67 },
            { "Ebb3", 62 },
            { "128", -1 },
            { "G#8", -1 },
            { "Cb-2", -1 },
            { "H3", -1 },
            { "c3", -1 },
            { "C", -1 },
            { "C#", -1 },
            { "C###3", -1 },
            { "6x", -1 },
            { "", -1 },
            { "-1", -1 },
            { "99999", -1 },
        };
        for (const auto& row : cases) {
            SCOPED_TRACE(row.token);
            std::string error;
            const auto note = ParseNoteToken(row.token, &error);
            if (row.note < 0) {
                EXPECT_FALSE(note.has_value());
                EXPECT_FALSE(error.empty());
            } else {
                EXPECT_EQ(note, row.note);
            }
        }
    }

    // A line reads every note word as ParseNoteToken does, for each middle
    // C: the same note, or the same error, for names in and out of range,
    // with too many signs or digits, other signs and trailing bytes.
    TEST(AnswerChordLine, ReadsEveryNoteWordAsParseNoteTokenDoes)
    {
        std::vector<std::string> words;
        for (const char* letter : { "A", "B", "C", "D", "E", "F", "G", "H", "c", "@" }) {
            for (const char* signs : { "", "#", "b", "##", "bb", "#b", "b#", "###", "bbb", "x" }) {
                for (const char* sign : { "", "-", "+", "--" }) {
                    for (const char* octave :
                        { "", "0", "1", "2", "3", "8", "9", "10", "0003", "00003", "9999" }) {
                        for (const char* after : { "", "x", "#", "\xc3\xa9" }) {
                            words.push_back(std::string(letter) + signs + sign + octave + after);
                        }
                    }
                }
            }
        }
        for (const char* number : { "0", "7", "60", "127", "128", "0127", "999", "6x", "-1", "+60", "1.5" }) {
            words.emplace_back(number);
        }
        for (const MiddleC middleC : { MiddleC::C3, MiddleC::C4, MiddleC::C5 }) {
            ChordNamingChoices choices;
            choices.preferences.middleC = middleC;
            SetChordNaming(choices);
            const int offset = OctaveOffset(middleC);
            for (const std::string& word : words) {
                SCOPED_TRACE(word);
                std::string expected;
                std::string error;
                const auto note = ParseNoteToken(word, &error, offset);
                if (note) {
                    (void)AnswerChordLine("C 40 " + std::to_string(*note) + " 90", expected);
                } else {
                    expected = "{\"error\":";
                    AppendJsonString(expected, error);
                    expected += "}\n";
                }
                std::string out;
                EXPECT_EQ(AnswerChordLine("C 40 " + word + " 90", out), note.has_value());
                EXPECT_EQ(out, expected);
            }
        }
        SetChordNaming({});
    }

    TEST(AnswerChordLine, WritesTheWholeChordObject)
    {
        bool good = false;
        const json chord = answer("- 55 59 63 65 68", &good);
        EXPECT_TRUE(good);
        const json expected = json::parse(R"J({
        "symbol": "G7(b9,b13)", "name": "Dominant 7 Altered", "root": 7, "bass": 7,
        "inversion": "Root position",
        "intervals": [{"pc": 7, "label": "R"}, {"pc": 8, "label": "b9"}, {"pc": 11, "label": "3"},
                      {"pc": 3, "label": "b13"}, {"pc": 5, "label": "b7"}],
        "alternates": [{"type": "suffix", "suffix": "7(b9,#5)"}, {"type": "symbol", "symbol": "Abm6/G"}],
        "display": "G7(b9,b13)",
        "spelled": ["G", "B", "Eb", "F", "Ab"],
        "alternateSymbols": ["G7(b9,#5)", "Abm6/G"],
        "intervalItems": ["R root", "3 tone", "b13 tone", "b7 tone", "b9 tone"],
        "nameLine": "Dominant 7 Altered  Root position", "numeral": null
    })J");
        EXPECT_EQ(chord, expected) << chord.dump();
    }

    TEST(AnswerChordLine, SpellsForTheKeyAndKeepsKeyOrderInOutput)
    {
        const json chord = answer("G#m 67 70 73");
        EXPECT_EQ(chord["display"],
            "F\xF0\x9D\x84\xAA"
            "dim");
        EXPECT_EQ(chord["spelled"], json::parse(R"J(["F##", "A#", "C#"])J"));
        EXPECT_FALSE(chord.contains("alternates"));

        // Notes are a set: doubled and unordered notes give one ascending list.
        const json doubled = answer("C 67 60 64 60");
        EXPECT_EQ(doubled["spelled"], json::parse(R"J(["C", "E", "G"])J"));
        EXPECT_EQ(doubled["intervalItems"], json::parse(R"J(["R root", "3 tone", "5 tone"])J"));

        std::string out;
        AnswerChordLine("Eb 63", out);
        EXPECT_EQ(out.find("{\"symbol\":\"D#\",\"name\":\"Single note\",\"root\":3,\"bass\":3,"), 0u) << out;
    }

    // A line's key takes every form --key takes: the key's own name, Auto,
    // and the key menu's names, two words included; the notes follow.
    TEST(AnswerChordLine, TakesTheKeyInEveryFormTheKeyOptionTakes)
    {
        const std::pair<const char*, const char*> same[] = {
            { "Auto 58 61 65", "- 58 61 65" },
            { "auto 58 61 65", "- 58 61 65" },
            { "Key: Auto 58 61 65", "- 58 61 65" },
            { "\xe8\xb0\x83\xe6\x80\xa7: \xe8\x87\xaa\xe5\x8a\xa8 58 61 65", "- 58 61 65" },
            { "A minor 57 60 64", "Am 57 60 64" },
            { "F# Minor 54 57 61", "F#m 54 57 61" },
            { "E\xe2\x99\xad major 63 67 70", "Eb 63 67 70" },
            { "B\xe2\x99\xad \xe5\xb0\x8f\xe8\xb0\x83 58 61 65", "Bbm 58 61 65" },
            { "A minor", "Am" },
        };
        for (const auto& [line, plain] : same) {
            SCOPED_TRACE(line);
            bool good = false;
            EXPECT_EQ(answer(line, &good), answer(plain));
            EXPECT_TRUE(good);
        }
        for (const char* bad : { "Cb minor 60", "Key: 60", "A mixolydian 57" }) {
            SCOPED_TRACE(bad);
            bool good = true;
            EXPECT_TRUE(answer(bad, &good).contains("error"));
            EXPECT_FALSE(good);
        }
    }

    TEST(AnswerChordLine, NoNotesIsNullAndBadLinesSayWhy)
    {
        bool good = false;
        EXPECT_TRUE(answer("-", &good).is_null());
        EXPECT_TRUE(good);
        EXPECT_TRUE(answer("  Am   \r", &good).is_null());
        EXPECT_TRUE(good);

        const struct {
            const char* line;
            const char* message;
        } bad[] = {
            { "H 60", "unknown key \"H\"" },
            { "am 60", "unknown key \"am\"" },
            { "- 60 128", "note 128 is out of range 0-127" },
            { "C 60 X", "unreadable note \"X\"" },
            { "", "missing key: a line is KEY NOTE NOTE ... with - for Auto" },
            { "\xff\xfe 60", "unknown key \"??\"" },
        };
        for (const auto& row : bad) {
            SCOPED_TRACE(row.line);
            const json error = answer(row.line, &good);
            EXPECT_FALSE(good);
            EXPECT_EQ(error, json({ { "error", row.message } }));
        }
    }

    TEST(AppendJsonString, EscapesAndRepairsBytes)
    {
        std::string out;
        AppendJsonString(out, "a\"b\\c\n\x01\xE2\x99\xAF\xC3");
        EXPECT_EQ(out, "\"a\\\"b\\\\c\\n\\u0001\xE2\x99\xAF\xEF\xBF\xBD\"");
    }

    // Answers of any sizes leave in blocks of exactly the block's size, the
    // rest last, every byte once and in order.
    TEST(BlockOutput, HandsOnWholeBlocksThenTheRest)
    {
        std::vector<std::string> writes;
        BlockOutput blocks(16, [&](std::string_view text) { writes.emplace_back(text); });
        std::string expected;
        for (const std::size_t size : { 5, 11, 0, 40, 1, 15, 16, 3 }) {
            const std::string answer(size, static_cast<char>('a' + writes.size() % 26));
            blocks.text() += answer;
            expected += answer;
            blocks.flushBlocks();
        }
        blocks.finish();
        ASSERT_FALSE(writes.empty());
        std::string joined;
        for (std::size_t i = 0; i < writes.size(); ++i) {
            if (i + 1 < writes.size()) {
                EXPECT_EQ(writes[i].size(), 16u) << "write " << i;
            }
            joined += writes[i];
        }
        EXPECT_EQ(writes.back().size(), expected.size() % 16 == 0 ? 16u : expected.size() % 16);
        EXPECT_EQ(joined, expected);
    }

} // namespace
} // namespace orvane
