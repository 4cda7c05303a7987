#include "presentation/naming.h"
#include "presentation/translations.h"

#include <array>
#include <cstddef>

// The Chinese names of the analysis's long chord names and inversion texts.

namespace orvane {

namespace {

    // Every long name the analysis gives: the template names, the partial
    // match names, the single note and the unclassified set. Ordered by
    // English text, as the table is keyed.
    const TranslationTable& chineseChordNames()
    {
        static const TranslationTable table {
            { "Add 11", "加十一和弦" },
            { "Add 9", "加九和弦" },
            { "Add 9 (no 3)", "加九和弦（省略三音）" },
            { "Augmented", "增三和弦" },
            { "Italian augmented 6th", "意大利增六和弦" },
            { "French augmented 6th", "法国增六和弦" },
            { "German augmented 6th", "德国增六和弦" },
            { "Diminished", "减三和弦" },
            { "Diminished 7th", "减七和弦" },
            { "Diminished Major 7th", "减大七和弦" },
            { "Dominant 11th", "属十一和弦" },
            { "Dominant 11th (no 9)", "属十一和弦（省略九音）" },
            { "Dominant 13th", "属十三和弦" },
            { "Dominant 13th (no 3)", "属十三和弦（省略三音）" },
            { "Dominant 13th (no 9)", "属十三和弦（省略九音）" },
            { "Dominant 7 Altered", "变化属七和弦" },
            { "Dominant 7 Flat 5", "属七降五和弦" },
            { "Dominant 7 Flat 9", "属七降九和弦" },
            { "Dominant 7 Sharp 5", "属七升五和弦" },
            { "Dominant 7 Sharp 9", "属七升九和弦" },
            { "Dominant 7 Sus 2", "属七挂二和弦" },
            { "Dominant 7 Sus 4", "属七挂四和弦" },
            { "Dominant 7th", "属七和弦" },
            { "Dominant 7th (no 3)", "属七和弦（省略三音）" },
            { "Dominant 9th", "属九和弦" },
            { "Dominant 9th (no 3)", "属九和弦（省略三音）" },
            { "Half-diminished 7th", "半减七和弦" },
            { "Major", "大三和弦" },
            { "Major 13th", "大十三和弦" },
            { "Major 13th (no 3)", "大十三和弦（省略三音）" },
            { "Major 6th", "大六和弦" },
            { "Major 7 Sharp 11", "大七升十一和弦" },
            { "Major 7 Sharp 5", "大七升五和弦" },
            { "Major 7 Sus 2", "大七挂二和弦" },
            { "Major 7 Sus 4", "大七挂四和弦" },
            { "Major 7th", "大七和弦" },
            { "Major 7th (no 3)", "大七和弦（省略三音）" },
            { "Major 9 Sharp 11", "大九升十一和弦" },
            { "Major 9th", "大九和弦" },
            { "Major 9th (no 3)", "大九和弦（省略三音）" },
            { "Minor", "小三和弦" },
            { "Minor 11th", "小十一和弦" },
            { "Minor 11th (no 9)", "小十一和弦（省略九音）" },
            { "Minor 13th", "小十三和弦" },
            { "Minor 13th (no 9)", "小十三和弦（省略九音）" },
            { "Minor 6th", "小六和弦" },
            { "Minor 7 Flat 9", "小七降九和弦" },
            { "Minor 7th", "小七和弦" },
            { "Minor 9th", "小九和弦" },
            { "Minor Add 11", "小三加十一和弦" },
            { "Minor Add 9", "小三加九和弦" },
            { "Minor Major 7th", "小大七和弦" },
            { "Minor Six Nine", "小六九和弦" },
            { "Power Chord", "强力和弦" },
            { "Single note", "单音" },
            { "Six Nine", "六九和弦" },
            { "Sixth (no 3)", "六和弦（省略三音）" },
            { "Suspended 2nd", "挂二和弦" },
            { "Suspended 4th", "挂四和弦" },
            { "Unclassified pitch set", "未分类音组" },
        };
        return table;
    }

    // "Root position", "1st inversion" ... "11th inversion" (a chord has at
    // most twelve tones) and the unclassified set's "No reliable chord match".
    const TranslationTable& chineseInversionNames()
    {
        static const TranslationTable table = [] {
            static constexpr std::array<std::string_view, 12> numbers { "", "一", "二", "三", "四", "五",
                "六", "七", "八", "九", "十", "十一" };
            TranslationTable built {
                { "Root position", "原位" },
                { "No reliable chord match", "无可靠和弦匹配" },
                { "1st inversion", "第一转位" },
                { "2nd inversion", "第二转位" },
                { "3rd inversion", "第三转位" },
            };
            for (std::size_t position = 4; position < numbers.size(); ++position) {
                built.emplace(std::to_string(position) + "th inversion",
                    "第" + std::string(numbers[position]) + "转位");
            }
            return built;
        }();
        return table;
    }

} // namespace

std::string ChineseChordName(std::string_view englishLongName)
{
    return translate(chineseChordNames(), Language::Chinese, englishLongName);
}

std::string ChineseInversionName(std::string_view englishInversion)
{
    return translate(chineseInversionNames(), Language::Chinese, englishInversion);
}

} // namespace orvane
