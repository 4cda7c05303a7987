#include "presentation/translations.h"

namespace orvane {

namespace {

    // The View menu's entries, the panel's title and the modes' words, added
    // to the controller's table.
    TranslationTable withViewMenu(TranslationTable table)
    {
        table.insert({
            { "View", "显示" },
            { "Note Names", "音名" },
            { "English", "英式 (C D E)" },
            { "German", "德式 (H = B)" },
            { "Solfège", "固定唱名 (Do Re Mi)" },
            { "Middle C", "中央 C" },
            { "Chord Symbols", "和弦符号" },
            { "Standard", "标准" },
            { "Short", "简写" },
            { "Jazz", "爵士" },
            { "Degree Numerals", "级数" },
            { "Interval Names", "音程名称" },
            { "Melody Split", "旋律分割" },
            { "Chord Names", "和弦命名" },
            { "Theory", "乐理" },
            { "Off", "关" },
            { "On", "开" },
            { "Split at", "分割于" },
            { "Virtual Keyboard", "虚拟键盘" },
            { "major", "大调" },
            { "minor", "小调" },
        });
        return table;
    }

} // namespace

const TranslationTable& controllerTranslations()
{
    // Ordered by English text, as the table is keyed.
    static const TranslationTable table = withViewMenu({
        { "All Devices", "全部设备" },
        { "Cancel", "取消" },
        { "Check for Updates", "检查更新" },
        { "Checking for Updates", "正在检查更新" },
        { "Choose a major or minor key. Auto spells the current notes without a key signature.",
            "选择大调或小调。自动模式按当前音符拼写，不使用调号。" },
        { "Chord", "和弦" },
        { "Chord History", "和弦记录" },
        { "Orvane MIDI In could not start. Try reopening the app.",
            "Orvane MIDI In 无法启动，请重新打开应用。" },
        { "Clear MIDI Notes", "清除 MIDI 音符" },
        { "Clear History", "清除记录" },
        { "Copy Chord", "复制和弦" },
        { "Copy Chord and Notes", "复制和弦与音符" },
        { "Couldn't open the MIDI file", "无法打开 MIDI 文件" },
        { "Couldn't save the history", "无法保存和弦记录" },
        { "Detect Key", "检测调性" },
        { "Couldn't export the chord chart", "无法导出和弦谱" },
        { "Export Chord Chart…", "导出和弦谱…" },
        { "ChordPro Files (*.cho *.chordpro)", "ChordPro 文件 (*.cho *.chordpro)" },
        { "MusicXML Files (*.musicxml)", "MusicXML 文件 (*.musicxml)" },
        { "Every Change", "每次变化" },
        { "Beat", "每拍" },
        { "Half Bar", "每半小节" },
        { "Bar", "每小节" },
        { "Ignore Pedal", "忽略踏板" },
        { "Key from File", "使用文件调号" },
        { "Tracks", "音轨" },
        { "Edit", "编辑" },
        { "File", "文件" },
        { "Hide Chord History", "隐藏和弦记录" },
        { "Hide Virtual Keyboard", "隐藏虚拟键盘" },
        { "Interface", "界面" },
        { "Keep Window on Top", "窗口置顶" },
        { "Key", "调性" },
        { "Key: Auto", "调性: 自动" },
        { "Key: %1 (detected)", "调性：%1（检测）" },
        { "Key: Detecting…", "调性：检测中…" },
        { "MIDI Files (*.mid *.midi)", "MIDI 文件 (*.mid *.midi)" },
        { "Language", "语言" },
        { "MIDI Input", "MIDI 输入" },
        { "New version available", "有新版本" },
        { "Notes", "音符" },
        { "OK", "好" },
        { "Open MIDI File…", "打开 MIDI 文件…" },
        { "Opening the MIDI file…", "正在打开 MIDI 文件…" },
        { "Position", "位置" },
        { "Quit Orvane", "退出 Orvane" },
        { "Save History…", "保存记录…" },
        { "The ALSA sequencer (/dev/snd/seq) is missing or cannot be opened: load it with \"sudo modprobe "
          "snd-seq\", make sure your user may open it (the audio group), then reopen Orvane.",
            "ALSA 音序器（/dev/snd/seq）不存在或无法打开：请用“sudo modprobe snd-seq”加载它，"
            "确认当前用户有权打开它（audio 组），然后重新打开 Orvane。" },
        { "Send MIDI from your DAW to Orvane MIDI In.", "在 DAW 中将 MIDI 发送到 Orvane MIDI In。" },
        { "The compositor decides which window stays on top.", "由窗口合成器决定哪个窗口置顶。" },
        { "Drag the strip to move it.", "拖动横条即可移动它。" },
        { "Dismiss", "关闭" },
        { "Zoom In", "放大" },
        { "Zoom Out", "缩小" },
        { "Actual Size", "实际大小" },
        { "Hold Last Chord", "保持上一个和弦" },
        { "Last chord: %1", "上一个和弦：%1" },
        { "Your settings file could not be read and was set aside as %1; Orvane started with its default "
          "settings.",
            "设置文件无法读取，已另存为 %1；Orvane 已使用默认设置启动。" },
        { "Your settings file could not be read or set aside; Orvane started with its default settings and "
          "will not save them this time.",
            "设置文件无法读取，也无法移开；Orvane 已使用默认设置启动，本次不会保存设置。" },
        { "Show Chord History", "显示和弦记录" },
        { "Show Virtual Keyboard", "显示虚拟键盘" },
        { "Stop Keeping Window on Top", "取消窗口置顶" },
        { "Switch to Chinese", "切换为中文" },
        { "Switch to English", "切换为英文" },
        { "Switch to Standard Interface", "切换到标准界面" },
        { "Switch to Strip Interface", "切换到横条界面" },
        { "Text Files (*.txt)", "文本文件 (*.txt)" },
        { "Time", "时间" },
        { "Toggle Screen Keyboard", "切换虚拟键盘" },
    });
    return table;
}

const TranslationTable& canvasTranslations()
{
    static const TranslationTable table {
        { "1st inversion", "第一转位" },
        { "2nd inversion", "第二转位" },
        { "3rd inversion", "第三转位" },
        { "Alternate", "其他叫法" },
        { "Alternate bass", "替代低音" },
        { "Augmented", "增三和弦" },
        { "Diminished", "减三和弦" },
        { "Major", "大调" },
        { "Minor", "小调" },
        { "No MIDI input: the ALSA sequencer is not available — Ctrl+K plays from the computer keyboard",
            "没有 MIDI 输入：ALSA 音序器不可用 — 按 Ctrl+K 用电脑键盘演奏" },
        { "No MIDI input — Ctrl+K plays", "没有 MIDI 输入 — 按 Ctrl+K 演奏" },
        { "No notes sounding", "没有发声的音符" },
        { "Root position", "原位" },
        { "Single note", "单音" },
        { "Sustain", "延音" },
        { "Unclassified pitch set", "未分类音组" },
        { "bass", "低音" },
        { "root", "根音" },
        { "tone", "音" },
    };
    return table;
}

const TranslationTable& typingTranslations()
{
    static const TranslationTable table {
        { "HOME ROW PLAYS NOTES", "主键区演奏音符" },
        { "INPUT", "输入" },
        { "Octave", "八度" },
        { "sustain  tab", "延音  Tab" },
    };
    return table;
}

const TranslationTable& updateDialogTranslations()
{
    static const TranslationTable table {
        { "Couldn't open the download page.", "无法打开下载页。" },
        { "It's up to date", "已是最新版本" },
        { "Later", "稍后更新" },
        { "No release notes were provided.", "本次更新暂无说明。" },
        { "OK", "好" },
        { "Orvane %1 Is Available", "Orvane %1 可用" },
        { "This update is required.", "此版本为必须更新版本。" },
        { "Try again later.", "请稍后重试。" },
        { "Update Now", "立即更新" },
        { "Update check failed", "检查更新失败" },
    };
    return table;
}

std::string translate(const TranslationTable& table, Language language, std::string_view text)
{
    if (language == Language::Chinese) {
        if (auto found = table.find(text); found != table.end())
            return found->second;
    }
    return std::string(text);
}

} // namespace orvane
