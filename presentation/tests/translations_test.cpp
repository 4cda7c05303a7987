#include "presentation/translations.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

    TEST(Translations, ChineseOnlyForZhAndOnlyForKnownTexts)
    {
        struct Case {
            const TranslationTable& table;
            const char* language;
            const char* text;
            const char* expected;
        };
        const Case cases[] = {
            { canvasTranslations(), "zh", "Sustain", "延音" },
            { canvasTranslations(), "zh", "Alternate", "其他叫法" },
            { canvasTranslations(), "zh", "root", "根音" },
            { canvasTranslations(), "zh", "4th inversion", "4th inversion" },
            { canvasTranslations(), "en", "Sustain", "Sustain" },
            { canvasTranslations(), "ZH", "Sustain", "Sustain" },
            { canvasTranslations(), "", "Sustain", "Sustain" },
            { controllerTranslations(), "zh", "Quit Orvane", "退出 Orvane" },
            { controllerTranslations(), "zh", "Key: Auto", "调性: 自动" },
            { controllerTranslations(), "zh", "Detect Key", "检测调性" },
            { controllerTranslations(), "zh", "Key: %1 (detected)", "调性：%1（检测）" },
            { controllerTranslations(), "zh", "Key: Detecting…", "调性：检测中…" },
            { controllerTranslations(), "zh", "Sustain", "Sustain" }, // each view has its own table
            { controllerTranslations(), "zh", "Chord History", "和弦记录" },
            { controllerTranslations(), "zh", "Hide Chord History", "隐藏和弦记录" },
            { controllerTranslations(), "zh", "Copy Chord and Notes", "复制和弦与音符" },
            { controllerTranslations(), "en", "Open MIDI File…", "Open MIDI File…" },
            { typingTranslations(), "zh", "sustain  tab", "延音  Tab" },
            { typingTranslations(), "zh", "nothing like it", "nothing like it" },
            { updateDialogTranslations(), "zh", "Orvane %1 Is Available", "Orvane %1 可用" },
            { updateDialogTranslations(), "zh", "OK", "好" },
            { updateDialogTranslations(), "en", "Later", "Later" },
            { updateDialogTranslations(), "zh", "Check for Updates", "Check for Updates" },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.language) + " " + c.text);
            EXPECT_EQ(translate(c.table, LanguageFromCode(c.language), c.text), c.expected);
        }
    }

} // namespace
} // namespace orvane
