#include "presentation/naming.h"
#include "presentation/translations.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace orvane {
namespace {

    bool hasLatinLetter(const std::string& text)
    {
        for (char c : text) {
            if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
                return true;
        }
        return false;
    }

    TEST(ChineseChordNames, EveryNameAndInversionTheAnalysisGivesIsChinese)
    {
        std::set<std::string> names;
        std::set<std::string> inversions;
        for (int mask = 1; mask < 4096; ++mask) {
            for (int bass = 0; bass < 12; ++bass) {
                if (((mask >> bass) & 1) == 0)
                    continue;
                std::vector<int> notes { 48 + bass };
                for (int pc = 0; pc < 12; ++pc) {
                    if (((mask >> pc) & 1) != 0)
                        notes.push_back(60 + pc);
                }
                const auto chord = AnalyzeChord(std::span<const int>(notes));
                ASSERT_TRUE(chord);
                names.emplace(chord->name);
                inversions.emplace(chord->inversion);
            }
        }
        // Sanity of the walk: the higher inversions are reached too.
        EXPECT_TRUE(inversions.contains("4th inversion"));
        EXPECT_TRUE(names.contains("Major 7 Sharp 5"));
        for (const std::string& name : names) {
            SCOPED_TRACE(name);
            const std::string chinese = ChineseChordName(name);
            EXPECT_FALSE(chinese.empty());
            EXPECT_FALSE(hasLatinLetter(chinese)) << chinese;
        }
        for (const std::string& inversion : inversions) {
            SCOPED_TRACE(inversion);
            const std::string chinese = ChineseInversionName(inversion);
            EXPECT_FALSE(chinese.empty());
            EXPECT_FALSE(hasLatinLetter(chinese)) << chinese;
        }
    }

    TEST(ChineseChordNames, StandardTermsAndUnknownTextsKept)
    {
        struct Case {
            const char* english;
            const char* chinese;
        };
        const Case chords[] = {
            { "Major", "大三和弦" },
            { "Minor", "小三和弦" },
            { "Dominant 7th", "属七和弦" },
            { "Major 7th", "大七和弦" },
            { "Minor 7th", "小七和弦" },
            { "Half-diminished 7th", "半减七和弦" },
            { "Diminished 7th", "减七和弦" },
            { "Augmented", "增三和弦" },
            { "Diminished", "减三和弦" },
            { "Suspended 2nd", "挂二和弦" },
            { "Suspended 4th", "挂四和弦" },
            { "Add 9", "加九和弦" },
            { "Dominant 9th", "属九和弦" },
            { "Dominant 11th", "属十一和弦" },
            { "Dominant 13th", "属十三和弦" },
            { "Power Chord", "强力和弦" },
            { "Dominant 7th (no 3)", "属七和弦（省略三音）" },
            { "Minor 13th (no 9)", "小十三和弦（省略九音）" },
            { "Single note", "单音" },
            { "Unclassified pitch set", "未分类音组" },
            { "No such chord", "No such chord" },
            { "", "" },
        };
        for (const Case& c : chords) {
            SCOPED_TRACE(c.english);
            EXPECT_EQ(ChineseChordName(c.english), c.chinese);
        }
        const Case inversions[] = {
            { "Root position", "原位" },
            { "1st inversion", "第一转位" },
            { "3rd inversion", "第三转位" },
            { "4th inversion", "第四转位" },
            { "10th inversion", "第十转位" },
            { "11th inversion", "第十一转位" },
            { "No reliable chord match", "无可靠和弦匹配" },
            { "12th inversion", "12th inversion" },
        };
        for (const Case& c : inversions) {
            SCOPED_TRACE(c.english);
            EXPECT_EQ(ChineseInversionName(c.english), c.chinese);
        }
        // The canvas table keeps its key words; chords take the table above.
        EXPECT_EQ(translate(canvasTranslations(), Language::Chinese, "Major"), "大调");
    }

} // namespace
} // namespace orvane
