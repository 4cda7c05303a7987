#include "app/app_translations.h"

#include <array>
#include <utility>

namespace orvane {

namespace {

// Ordered alphabetically by the English text, as listed for translators.
const std::array<std::pair<const char*, const char*>, 22> kControllerTranslations{{
    {"All Devices", "全部设备"},
    {"Check for Updates", "检查更新"},
    {"Checking for Updates", "正在检查更新"},
    {"Choose a major or minor key. Auto spells the current notes without a key signature.",
     "选择大调或小调。自动模式按当前音符拼写，不使用调号。"},
    {"Orvane MIDI In could not start. Try reopening the app.", "Orvane MIDI In 无法启动，请重新打开应用。"},
    {"Clear MIDI Notes", "清除 MIDI 音符"},
    {"Hide Virtual Keyboard", "隐藏虚拟键盘"},
    {"Keep Window on Top", "窗口置顶"},
    {"Key: Auto", "调性: 自动"},
    {"New version available", "有新版本"},
    {"Quit Orvane", "退出 Orvane"},
    {"Send MIDI from your DAW to Orvane MIDI In.", "在 DAW 中将 MIDI 发送到 Orvane MIDI In。"},
    {"Show Virtual Keyboard", "显示虚拟键盘"},
    {"Stop Keeping Window on Top", "取消窗口置顶"},
    {"Switch to Chinese", "切换为中文"},
    {"Switch to English", "切换为英文"},
    {"Switch to Standard Interface", "切换到标准界面"},
    {"Switch to Strip Interface", "切换到横条界面"},
    {"Toggle Screen Keyboard", "切换虚拟键盘"},
    {"Virtual Keyboard", "虚拟键盘"},
    {"major", "大调"},
    {"minor", "小调"},
}};

}  // namespace

QString appTr(const QString& language, const QString& text)
{
    if (language != QLatin1String("zh"))
        return text;
    for (const auto& [english, chinese] : kControllerTranslations) {
        if (text == QLatin1String(english))
            return QString::fromUtf8(chinese);
    }
    return text;
}

}  // namespace orvane
