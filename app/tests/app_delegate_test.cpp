#include "app/tests/app_test_support.h"

#include "app/header_bar.h"
#include "app/keyboard_panel.h"
#include "app/main_menu.h"
#include "app/resize_handle_view.h"
#include "app/settings_banner.h"
#include "app/toolbar_icons.h"
#include "app/window_desktops.h"
#include "app/window_modes.h"
#include "display/canvas_view.h"
#include "display/header_layout.h"
#include "drawing/drawing_toolkit.h"

#include <QAccessible>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QStandardItemModel>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include <QElapsedTimer>

namespace orvane {
namespace {

    using testing::AppHarness;
    using testing::processEvents;

    // Bottom-left frames of a control inside the root view, as the layout
    // gives them.
    BottomLeftFrame frameOf(const AppDelegate& app, const QWidget* widget)
    {
        // geometry() is relative to the widget's parent, so the result is right just for direct
        // children of the central widget. The height is read at the call, which keeps the flip
        // valid after a resize. At a height of 520, a canvas 438 high that starts 82 below the top
        // comes out at y 0: 520 − 82 − 438.
        const QRect g = widget->geometry();
        return toBottomLeft({ double(g.x()), double(g.y()), double(g.width()), double(g.height()) },
            app.window()->centralWidget()->height());
    }

    // Lists a combo box's entries with separators shown as "---". A separator is an item with an
    // index of its own, so positions in this list equal the box's indexes. The device test relies
    // on that when it passes a position found here straight to deviceChanged().
    QStringList itemTexts(const QComboBox* box)
    {
        QStringList texts;
        for (int i = 0; i < box->count(); ++i) {
            // Qt's insertSeparator() marks the item by storing this word under the
            // accessible-description role. The item has no text to tell it by, so the role has to
            // be asked.
            const bool separator
                = box->itemData(i, Qt::AccessibleDescriptionRole).toString() == QLatin1String("separator");
            texts << (separator ? QStringLiteral("---") : box->itemText(i));
        }
        return texts;
    }

    // A key event as the X11 platform delivers it: the evdev code + 8 as the
    // native scan code.
    void sendKey(QWidget* target, QEvent::Type type, quint32 scanCode, Qt::Key key,
        Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool autoRepeat = false)
    {
        // This constructor is the one that carries a native scan code. The native virtual key, the
        // native modifiers and the text stay empty, so the receiver can go by the position, the Qt
        // key and the modifiers, which the tests set apart from one another on purpose.
        QKeyEvent event(type, key, modifiers, scanCode, 0, 0, QString(), autoRepeat);
        // sendEvent() delivers before it returns, so callers may check the notes right away. It
        // hands the event to the target whether or not that has the focus, and without the
        // shortcut lookup that QTest::keyClick() does first.
        QApplication::sendEvent(target, &event);
    }

    // Positions, named after the letter a US keyboard has there. The evdev code of A is 30, which
    // gives 38 here. Other layouts report another Qt key for the same number, so these constants
    // say where a key is and not what it types.
    constexpr quint32 kScanA = 38, kScanW = 25, kScanD = 40, kScanG = 42, kScanTab = 23, kScanZ = 52,
                      kScanX = 53, kScanK = 45, kScanApostrophe = 48;

    // Checks the launch layout in bottom-left coordinates, then which parts follow a resize and
    // which stay put. The expected numbers belong to a 920 × 520 root view, so a change to that
    // size moves most of them.
    TEST(AppDelegate, StartsCentredWithTheHeaderPlacedFromTheRight)
    {
        AppHarness harness;
        harness.launch();
        AppDelegate& app = harness.app();
        ASSERT_TRUE(app.window()->isVisible());
        EXPECT_EQ(app.window()->centralWidget()->size(), QSize(920, 520));
        // The x of 370 is 920 − 550, the same distance from the right edge that the wider window
        // is checked for below. The controls share a centre line: 467 + 12, 468 + 11 and 453 + 26
        // all give 479, which is 41 below the top and so the middle of the 82-high header.
        EXPECT_EQ(frameOf(app, app.header().inputMenu()), (BottomLeftFrame { 370, 467, 210, 24 }));
        EXPECT_EQ(frameOf(app, app.header().updateButton()), (BottomLeftFrame { 890, 468, 22, 22 }));
        EXPECT_EQ(frameOf(app, app.canvas()->widget()), (BottomLeftFrame { 0, 0, 920, 438 }));
        EXPECT_EQ(frameOf(app, app.header().logoView()), (BottomLeftFrame { 34, 453, 52, 52 }));
        EXPECT_EQ(app.header().brandLabel()->x(), 106);
        EXPECT_EQ(app.header().versionLabel()->text(), QStringLiteral("V1.0.0"));
        EXPECT_TRUE(app.canvas()->widget()->hasFocus());

        // Wider: the row follows the right edge, the labels stay, the band is 82.
        app.window()->resize(1300, app.window()->height() + 100);
        processEvents();
        // The width is read back rather than taken as 1300, since a window system may grant
        // another size than the one asked for. The rule under test is the distance of 550 from the
        // right edge, whatever the width became.
        EXPECT_EQ(frameOf(app, app.header().inputMenu()).x, app.window()->centralWidget()->width() - 550);
        EXPECT_EQ(app.header().brandLabel()->x(), 106);
        EXPECT_EQ(app.canvas()->widget()->height(), app.window()->centralWidget()->height() - 82);
        // Never smaller than 920 × 520.
        app.window()->resize(400, 300);
        processEvents();
        // The minimum holds for the central widget, which leaves out the menu bar's height. The
        // checks accept a larger size because the rule is a lower bound.
        EXPECT_GE(app.window()->centralWidget()->width(), 920);
        EXPECT_GE(app.window()->centralWidget()->height(), 520);
    }

    // A row covers one state of the settings file: none at all, a known code, an unknown code and
    // bytes that are no settings file. In each case the launch must succeed with a language the
    // app has. A new harness per row keeps the language stored by one row out of the next.
    TEST(AppDelegate, LanguageComesFromTheSettingsFile)
    {
        struct Row {
            const char* contents;
            const char* language;
            const char* autoTitle;
        };
        // The language column holds what the app must settle on, which differs from what is
        // stored: "fr" is well formed but not offered, so it ends in English just as a missing
        // file does. The title column shows that the choice has reached the header too.
        const Row rows[] = {
            { nullptr, "en", "Key: Auto" },
            { "[General]\nOrvaneLanguage=zh\n", "zh", "调性: 自动" },
            { "[General]\nOrvaneLanguage=fr\n", "en", "Key: Auto" },
            { "\x01\x02garbage=[[[\n\xff\xfe", "en", "Key: Auto" },
        };
        for (const Row& row : rows) {
            SCOPED_TRACE(row.contents ? row.contents : "(no file)");
            AppHarness harness;
            // The file has to be in place before launch(), since the language is taken from it at
            // that point. A null pointer means that no file is written, which is a different case
            // from an empty one.
            if (row.contents)
                harness.writeSettings(row.contents);
            harness.launch();
            EXPECT_EQ(LanguageCode(harness.app().state().language()), row.language);
            EXPECT_EQ(harness.app().header().keyMenu()->itemText(0), QString::fromUtf8(row.autoTitle));
            // The next switch is stored whatever the file held before.
            harness.app().toggleLanguage();
            // The opposite of the language in use, not of the one in the file. For "fr" the app
            // runs in English, so the switch must store "zh".
            const QString expected = QLatin1String(row.language) == QLatin1String("zh")
                ? QStringLiteral("en")
                : QStringLiteral("zh");
            // Reads the value through a separate QSettings object on the same path instead of
            // asking the app. That pins down the key's name and the stored code, which a later
            // launch depends on.
            EXPECT_EQ(QSettings(harness.settingsPath(), QSettings::IniFormat)
                          .value(QStringLiteral("OrvaneLanguage"))
                          .toString(),
                expected);
        }
    }

    // Makes a full round trip, English to Chinese and back, over ten texts from the header and the
    // menu. A chosen key must come through both switches unchanged, with just its label
    // translated.
    TEST(AppDelegate, LanguageSwitchPersistsAndRetitlesEverything)
    {
        AppHarness harness;
        harness.writeSettings("[General]\nOrvaneLanguage=fr\nOrvaneKeyName=Eb\n");
        harness.launch();
        AppDelegate& app = harness.app();
        // A stored key never survives a launch.
        EXPECT_EQ(app.canvas()->keyName(), std::nullopt);
        // The key must be gone from the file as well as from the canvas. If it were merely
        // ignored, a later reader of the file would still find it.
        EXPECT_FALSE(QSettings(harness.settingsPath(), QSettings::IniFormat)
                         .contains(QStringLiteral("OrvaneKeyName")));

        // The lookup goes by the item data, "Eb", which stays the same in both languages, while
        // the label reads "E♭ major" or "E♭ 大调". Asking for more than 0 rules out both −1 for not
        // found and item 0, which is the automatic choice.
        const int eFlatMajor = app.header().keyMenu()->findData(QStringLiteral("Eb"));
        ASSERT_GT(eFlatMajor, 0);
        // setCurrentIndex() does not emit activated(), the signal a user's choice raises. The
        // handler is therefore called by hand on the next line, with the index the menu now shows.
        app.header().keyMenu()->setCurrentIndex(eFlatMajor);
        app.header().keyChanged(eFlatMajor);
        EXPECT_EQ(app.canvas()->keyName(), std::optional<std::string>("Eb"));

        // Reads the widgets afresh at each call, so the same list serves before the switch, after
        // it and after the switch back. The order of the entries has to match the two expected
        // lists below.
        const auto texts = [&] {
            return QStringList { app.header().keyMenu()->currentText(),
                app.header().languageButton()->toolTip(), app.header().pinButton()->toolTip(),
                app.header().layoutButton()->toolTip(), app.header().keyboardButton()->toolTip(),
                app.header().updateButton()->toolTip(), app.header().inputMenu()->itemText(0),
                app.mainMenu().toggleKeyboardAction()->text(), app.mainMenu().clearAction()->text(),
                app.mainMenu().quitAction()->text() };
        };
        // Kept as a snapshot, so that the last check compares with what was really shown at the
        // start. A text that stayed Chinese after the second switch would show up there.
        const QStringList english = texts();
        EXPECT_EQ(english,
            (QStringList { QStringLiteral("E♭ major"), "Switch to Chinese", "Keep Window on Top",
                "Switch to Strip Interface", "Show Virtual Keyboard (Ctrl+K)", "Check for Updates",
                "All Devices", "Toggle Screen Keyboard", "Clear MIDI Notes", "Quit Orvane" }));

        app.toggleLanguage();
        EXPECT_EQ(QSettings(harness.settingsPath(), QSettings::IniFormat)
                      .value(QStringLiteral("OrvaneLanguage"))
                      .toString(),
            QStringLiteral("zh"));
        EXPECT_EQ(texts(),
            (QStringList { QStringLiteral("E♭ 大调"), "切换为英文", "窗口置顶", "切换到横条界面",
                "显示虚拟键盘 (Ctrl+K)", "检查更新", "全部设备", "切换虚拟键盘", "清除 MIDI 音符",
                "退出 Orvane" }));
        EXPECT_EQ(app.canvas()->keyName(), std::optional<std::string>("Eb"));

        app.toggleLanguage();
        EXPECT_EQ(texts(), english);
    }

    // Tests both directions. The first part writes to the state and expects the views, the menus
    // and the settings file to follow; the second part acts through the panel and the window modes
    // and expects the state to follow.
    TEST(AppDelegate, TheStateDrivesTheViewsAndFollowsEveryChoice)
    {
        AppHarness harness;
        harness.launch();
        AppDelegate& app = harness.app();
        AppState& state = app.state();

        // A key set on the state reaches the canvas; the menu keeps it when rebuilt.
        const int fSharpMinor = app.header().keyMenu()->findText(QStringLiteral("F♯ minor"));
        // Item 0 and a missing item both fail here, before the index is used to read item data.
        // With −1 the data would be an empty string and the later checks would fail far from the
        // cause.
        ASSERT_GT(fSharpMinor, 0);
        const std::string name = app.header().keyMenu()->itemData(fSharpMinor).toString().toStdString();
        state.setKeyName(name);
        EXPECT_EQ(app.canvas()->keyName(), std::optional(name));
        // The language set on the state is applied everywhere and stored.
        state.setLanguage(Language::Chinese);
        // The menu is rebuilt in the other language, so the selection has to be found again by its
        // key name. Were it dropped, the box would fall back to the automatic entry here.
        EXPECT_EQ(app.header().keyMenu()->currentText(), QStringLiteral("F♯ 小调"));
        EXPECT_EQ(app.mainMenu().quitAction()->text(), QStringLiteral("退出 Orvane"));
        EXPECT_EQ(QSettings(harness.settingsPath(), QSettings::IniFormat)
                      .value(QStringLiteral("OrvaneLanguage"))
                      .toString(),
            QStringLiteral("zh"));

        // The panel's visibility, the interface and pinning are the state's.
        app.keyboardPanel().toggleScreenKeyboard();
        EXPECT_TRUE(state.keyboardPanelVisible());
        // The panel is closed as a window this time and not through toggleScreenKeyboard(). The
        // state and the header button still have to learn of it, or the next toggle would start
        // from a wrong idea of what is open.
        app.keyboardPanel().panel()->close();
        processEvents();
        EXPECT_FALSE(state.keyboardPanelVisible());
        EXPECT_FALSE(app.header().keyboardButton()->isChecked());
        app.windowModes().togglePinned();
        EXPECT_TRUE(state.pinned());
        app.windowModes().toggleInterfaceMode();
        EXPECT_EQ(state.interfaceMode(), InterfaceMode::Strip);
        app.windowModes().toggleInterfaceMode();
        EXPECT_EQ(state.interfaceMode(), InterfaceMode::Standard);
        // Pinning was set before the trip to the strip and back, so this shows that changing the
        // interface leaves it alone in the state. The test on pinning further down checks the same
        // for the real window.
        EXPECT_TRUE(state.pinned());
    }

    // A change of the key, the language or the naming refreshes the canvas
    // once, and the canvas shows it.
    TEST(AppDelegate, EachStateChangeRefreshesTheCanvasOnce)
    {
        AppHarness harness;
        harness.launch();
        AppDelegate& app = harness.app();
        AppState& state = app.state();
        const std::function<void()> changes[] = {
            [&] { state.setKeyName("Bb"); },
            [&] { state.setLanguage(Language::Chinese); },
            [&] {
                NamingPreferences naming = state.naming();
                naming.symbolStyle = SymbolStyle::Jazz;
                state.setNaming(naming);
            },
            [&] { state.setKeyName(std::nullopt); },
        };
        for (std::size_t i = 0; i < std::size(changes); ++i) {
            SCOPED_TRACE(i);
            const std::size_t refreshes = app.canvas()->refreshes();
            const std::size_t computed = app.canvas()->presentationComputations();
            changes[i]();
            EXPECT_EQ(app.canvas()->refreshes(), refreshes + 1);
            EXPECT_EQ(app.canvas()->presentationComputations(), computed + 1);
        }
        EXPECT_EQ(app.canvas()->presentation().input.keyName, std::nullopt);
        EXPECT_EQ(app.canvas()->presentation().input.language, Language::Chinese);
        EXPECT_EQ(app.canvas()->presentation().input.naming.symbolStyle, SymbolStyle::Jazz);
    }

    // The naming submenu's choices by their text, and the checked one.
    QStringList choicesOf(QMenu* menu)
    {
        // Marks a checked entry with "*", so one comparison covers the texts, their order and the
        // check marks. Hidden actions are left out, which means a position in the result equals
        // the index in actions() just as long as no hidden action comes earlier.
        QStringList texts;
        for (QAction* action : menu->actions()) {
            if (action->isVisible())
                texts << (action->isChecked() ? QStringLiteral("*") : QString()) + action->text();
        }
        return texts;
    }

    TEST(AppDelegate, ViewMenuChoosesTheNamingChecksItAndKeepsIt)
    {
        AppHarness harness;
        harness.launch();
        AppDelegate& app = harness.app();
        AppState& state = app.state();
        MainMenu& menu = app.mainMenu();
        const QList<QAction*> top = app.window()->menuBar()->actions();
        ASSERT_EQ(top.size(), 4);
        EXPECT_EQ(top[3]->text(), QStringLiteral("View"));

        struct Row {
            const char* menu;
            QStringList choices; // checked first: the defaults
            int choose;
        };
        const Row rows[] = {
            { "Note Names", { "*English", "German", "Solfège" }, 1 },
            { "Middle C", { "*C3", "C4", "C5" }, 1 },
            { "Chord Symbols", { "*Standard", "Short", "Jazz" }, 2 },
            { "Degree Numerals", { "*Off", "On" }, 1 },
            { "Interval Names", { "*Off", "On" }, 1 },
            // In the numbering chosen above: C4 is middle C.
            { "Melody Split", { "*Off", "Split at C3", "Split at C4", "Split at C5" }, 2 },
            { "Chord Names", { "*Standard", "Theory" }, 1 },
        };
        for (const Row& row : rows) {
            SCOPED_TRACE(row.menu);
            QMenu* submenu = menu.namingMenu(QString::fromUtf8(row.menu));
            ASSERT_TRUE(submenu);
            EXPECT_TRUE(top[3]->menu()->actions().contains(submenu->menuAction()));
            EXPECT_EQ(choicesOf(submenu), row.choices);
            submenu->actions()[row.choose]->trigger();
            EXPECT_TRUE(submenu->actions()[row.choose]->isChecked());
            EXPECT_EQ(submenu->actions()[0]->isChecked(), false);
        }
        NamingPreferences expected;
        expected.noteNames = NoteNames::German;
        expected.middleC = MiddleC::C4;
        expected.symbolStyle = SymbolStyle::Jazz;
        expected.showNumerals = true;
        expected.intervalNames = true;
        expected.splitNote = 60;
        expected.harmony = Harmony::Theory;
        EXPECT_EQ(state.naming(), expected);

        // The views follow: the key menu, the canvas's symbol, numeral and melody.
        const int bFlat = app.header().keyMenu()->findText(QStringLiteral("B major"));
        ASSERT_GT(bFlat, 0);
        EXPECT_EQ(app.header().keyMenu()->findText(QStringLiteral("B♭ major")), -1);
        EXPECT_GT(app.header().keyMenu()->findText(QStringLiteral("H major")), 0);
        state.setKeyName(app.header().keyMenu()->itemData(bFlat).toString().toStdString());
        for (const int note : { 46, 50, 53, 56, 72 })
            harness.manager().noteOn(note);
        processEvents();
        const ChordPresentation& shown = app.canvas()->presentation();
        EXPECT_EQ(shown.symbol, "B7");
        // Theory names B-flat 7 in B-flat as the dominant of IV.
        EXPECT_EQ(shown.numeral, "V7/IV");
        EXPECT_EQ(shown.melody, std::vector<int> { 72 });

        // In Chinese, the titles too.
        state.setLanguage(Language::Chinese);
        EXPECT_EQ(menu.namingMenu(QStringLiteral("Note Names"))->title(), QStringLiteral("音名"));
        EXPECT_EQ(menu.namingMenu(QStringLiteral("Melody Split"))->actions()[2]->text(),
            QStringLiteral("分割于 C4"));
        EXPECT_EQ(choicesOf(menu.namingMenu(QStringLiteral("Chord Names"))),
            (QStringList { QStringLiteral("标准"), QStringLiteral("*乐理") }));
        EXPECT_EQ(menu.namingMenu(QStringLiteral("Chord Names"))->title(), QStringLiteral("和弦命名"));

        // Stored, and back after a restart with the same checks.
        const QSettings file(harness.settingsPath(), QSettings::IniFormat);
        EXPECT_EQ(file.value(QStringLiteral("OrvaneNoteNames")).toString(), QStringLiteral("german"));
        EXPECT_EQ(file.value(QStringLiteral("OrvaneSplitNote")).toString(), QStringLiteral("60"));
        EXPECT_EQ(file.value(QStringLiteral("OrvaneHarmony")).toString(), QStringLiteral("theory"));
        harness.relaunch();
        EXPECT_EQ(harness.app().state().naming(), expected);
        EXPECT_EQ(choicesOf(harness.app().mainMenu().namingMenu(QStringLiteral("Chord Symbols"))),
            (QStringList { QStringLiteral("标准"), QStringLiteral("简写"), QStringLiteral("*爵士") }));
        // A stored split that the menu does not offer is shown, checked, as it is.
        NamingPreferences g3 = expected;
        g3.splitNote = 55;
        harness.app().state().setNaming(g3);
        EXPECT_EQ(choicesOf(harness.app().mainMenu().namingMenu(QStringLiteral("Melody Split"))),
            (QStringList { QStringLiteral("关"), QStringLiteral("分割于 C3"), QStringLiteral("分割于 C4"),
                QStringLiteral("分割于 C5"), QStringLiteral("*分割于 G3") }));
    }

    // Fixes the order of the first menu: toggle the keyboard, clear the notes, a separator, quit.
    // Other tests reach these entries by index, so moving one breaks them as well.
    TEST(AppDelegate, MainMenuHoldsItsThreeCommands)
    {
        AppHarness harness;
        harness.launch();
        AppDelegate& app = harness.app();
        const QList<QAction*> top = app.window()->menuBar()->actions();
        ASSERT_EQ(top.size(), 4); // then File, Edit and View
        EXPECT_EQ(top[0]->text(), QStringLiteral("&Orvane"));
        const QList<QAction*> items = top[0]->menu()->actions();
        ASSERT_EQ(items.size(), 4);
        EXPECT_EQ(items[0]->shortcut(), QKeySequence(QStringLiteral("Ctrl+K")));
        EXPECT_EQ(items[1]->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+K")));
        EXPECT_TRUE(items[2]->isSeparator());
        EXPECT_EQ(items[3]->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));

        // Ctrl+Shift+K clears, distinct from Ctrl+K.
        harness.manager().noteOn(60);
        // The note sounding beforehand gives the command something to clear. The null panel
        // checked afterwards shows that the neighbouring shortcut's command did not run too, as
        // the panel is not created until it is first opened.
        items[1]->trigger();
        EXPECT_TRUE(harness.manager().activeNotes().empty());
        EXPECT_FALSE(app.keyboardPanel().panel());
    }

    TEST(AppDelegate, KeyMenuListsThirtyKeysInTwoGroups)
    {
        AppHarness harness;
        harness.launch();
        const QStringList items = itemTexts(harness.app().header().keyMenu());
        ASSERT_EQ(items.size(), 34);
        EXPECT_EQ(items[0], QStringLiteral("Key: Auto"));
        EXPECT_EQ(items[1], QStringLiteral("Detect Key"));
        EXPECT_EQ(items[2], QStringLiteral("---"));
        EXPECT_EQ(items[3], QStringLiteral("C♯ major"));
        EXPECT_EQ(items[12], QStringLiteral("B♭ major"));
        EXPECT_EQ(items[17], QStringLiteral("C♭ major"));
        EXPECT_EQ(items[18], QStringLiteral("---"));
        EXPECT_EQ(items[19], QStringLiteral("A♯ minor"));
        EXPECT_EQ(items[33], QStringLiteral("A♭ minor"));
        EXPECT_EQ(harness.app().header().keyMenu()->currentIndex(), 0);

        // "Key: Auto" after a key clears it.
        AppDelegate& app = harness.app();
        app.header().keyChanged(6);
        EXPECT_TRUE(app.canvas()->keyName().has_value());
        app.header().keyChanged(0);
        EXPECT_EQ(app.canvas()->keyName(), std::nullopt);
    }

    TEST(AppDelegate, DetectKeySpellsInTheKeyItHears)
    {
        AppHarness harness;
        harness.launch();
        AppDelegate& app = harness.app();
        QComboBox* menu = app.header().keyMenu();
        const int detect = menu->findText(QStringLiteral("Detect Key"));
        ASSERT_EQ(detect, 1);
        const BottomLeftFrame keyFrame = frameOf(app, menu);
        const BottomLeftFrame inputFrame = frameOf(app, app.header().inputMenu());

        menu->setCurrentIndex(detect);
        app.header().keyChanged(detect);
        EXPECT_EQ(menu->currentText(), QStringLiteral("Key: Detecting…"));
        EXPECT_EQ(app.canvas()->keyName(), std::nullopt);

        // I IV V7 I in E flat, a second a chord, each note let go apart.
        const std::vector<std::vector<int>> cadence { { 51, 67, 70, 75 }, { 56, 68, 72, 75 },
            { 58, 65, 68, 70, 74 }, { 51, 67, 70, 75 } };
        for (const auto& chord : cadence) {
            for (const int note : chord)
                harness.manager().noteOn(note);
            processEvents();
            harness.clockMilliseconds += 1000;
            for (const int note : chord)
                harness.manager().noteOff(note);
            processEvents();
        }
        EXPECT_EQ(menu->currentText(), QStringLiteral("Key: E♭ major (detected)"));
        EXPECT_EQ(menu->currentIndex(), detect);
        EXPECT_EQ(app.canvas()->keyName(), std::optional<std::string>("Eb"));
        // Spelled, drawn and numbered in the key heard.
        NamingPreferences numerals = app.state().naming();
        numerals.showNumerals = true;
        app.state().setNaming(numerals);
        for (const int note : { 58, 62, 65 })
            harness.manager().noteOn(note);
        processEvents();
        EXPECT_EQ(app.canvas()->presentation().keyName, "Eb");
        EXPECT_EQ(app.canvas()->presentation().numeral, "V");
        for (const int note : { 62, 65 })
            harness.manager().noteOff(note);
        processEvents();
        // A lone B flat, A♯ in Auto.
        ASSERT_EQ(app.canvas()->presentation().chips.size(), 1u);
        EXPECT_EQ(app.canvas()->presentation().chips[0].spelling, "Bb");
        // The longer title takes room from the input menu, only while detecting.
        EXPECT_GT(frameOf(app, menu).width, keyFrame.width);
        EXPECT_LT(frameOf(app, app.header().inputMenu()).width, inputFrame.width);
        EXPECT_EQ(frameOf(app, app.header().inputMenu()).x, inputFrame.x);

        app.state().setLanguage(Language::Chinese);
        EXPECT_EQ(menu->currentText(), QStringLiteral("调性：E♭ 大调（检测）"));
        EXPECT_EQ(menu->itemText(0), QStringLiteral("调性: 自动"));

        // Auto again: no key, the entry reads as it did, the layout as before.
        app.header().keyChanged(0);
        EXPECT_EQ(app.canvas()->keyName(), std::nullopt);
        EXPECT_EQ(menu->currentIndex(), 0);
        EXPECT_EQ(menu->itemText(detect), QStringLiteral("检测调性"));
        EXPECT_EQ(frameOf(app, menu), keyFrame);
        EXPECT_EQ(frameOf(app, app.header().inputMenu()), inputFrame);

        // Never stored: the next start is in Auto.
        menu->setCurrentIndex(detect);
        app.header().keyChanged(detect);
        harness.relaunch();
        EXPECT_FALSE(harness.app().state().keyDetection());
        EXPECT_EQ(harness.app().header().keyMenu()->currentIndex(), 0);
        EXPECT_EQ(harness.app().canvas()->keyName(), std::nullopt);
    }

    TEST(AppDelegate, DetectKeyCountsAChordWhileItIsHeld)
    {
        AppHarness harness;
        harness.launch();
        AppDelegate& app = harness.app();
        QComboBox* menu = app.header().keyMenu();
        app.header().keyChanged(menu->findText(QStringLiteral("Detect Key")));
        // The E flat major scale over E flat and B flat in the bass, struck and held.
        for (const int note : { 39, 46, 51, 63, 65, 67, 68, 70, 72, 74 })
            harness.manager().noteOn(note);
        processEvents();
        EXPECT_EQ(menu->currentText(), QStringLiteral("Key: Detecting…"));
        harness.clockMilliseconds += 2000;
        QTest::qWait(400);
        EXPECT_EQ(menu->currentText(), QStringLiteral("Key: E♭ major (detected)"));
        EXPECT_EQ(app.canvas()->keyName(), std::optional<std::string>("Eb"));
    }

    // Uses two sources with the same name, so a menu that identified devices by name would list
    // one of them or select the wrong one.
    TEST(AppDelegate, InputMenuFollowsTheManagerDevices)
    {
        AppHarness harness;
        MIDIObjectRef second = 0;
        // The callback receives the MIDI platform before the app starts on it, so the sources
        // exist when the manager first looks. The reference of the second source is kept because
        // its name cannot tell it from the first.
        harness.launch([&](MemoryMIDIPlatform& service) {
            service.addSource(std::string("Keys"));
            second = service.addSource(std::string("Keys"));
        });
        AppDelegate& app = harness.app();
        const QStringList items = itemTexts(app.header().inputMenu());
        // Both same-named sources appear, each at its device index + 1.
        ASSERT_EQ(items.size(), int(harness.manager().devices().size()) + 1);
        EXPECT_EQ(items[0], QStringLiteral("All Devices"));
        EXPECT_EQ(items.count(QStringLiteral("Keys")), 2);
        EXPECT_TRUE(app.header().inputMenu()->isEnabled());
        EXPECT_EQ(app.header().inputMenu()->toolTip(),
            QStringLiteral("Send MIDI from your DAW to Orvane MIDI In."));

        // Takes the later of the two equal names. Entry 0 stands for all devices, so a menu index
        // is one more than the device index: choosing entry 2 selects device 1. The endpoint
        // comparison then proves that it is the second source and not its twin.
        const int secondKeys = items.lastIndexOf(QStringLiteral("Keys"));
        app.header().deviceChanged(secondKeys);
        EXPECT_EQ(harness.manager().selectedIndex(), secondKeys - 1);
        EXPECT_EQ(harness.manager().devices()[std::size_t(secondKeys - 1)].endpoint, second);

        // The selected device goes away: the rebuilt menu shows All Devices.
        harness.platform().removeSource(second);
        // Lets the news of the removed source travel through the event loop to the manager and on
        // to the menu. The selection must not stay on an index that now belongs to another device
        // or to none.
        processEvents();
        EXPECT_EQ(app.header().inputMenu()->currentIndex(), 0);
        EXPECT_EQ(itemTexts(app.header().inputMenu()).count(QStringLiteral("Keys")), 1);
    }

    TEST(AppDelegate, InputMenuSaysSoWhenMIDICannotStart)
    {
        AppHarness harness;
        // Has to be set in the callback, since the client is created during the launch. The window
        // must open all the same: without MIDI the app still plays from the computer keyboard.
        harness.launch([](MemoryMIDIPlatform& service) { service.failClientCreate = true; });
        AppDelegate& app = harness.app();
        EXPECT_EQ(itemTexts(app.header().inputMenu()), QStringList { QStringLiteral("All Devices") });
        EXPECT_FALSE(app.header().inputMenu()->isEnabled());
        EXPECT_EQ(app.header().inputMenu()->toolTip(),
            QStringLiteral(
                "Orvane MIDI In could not start. Try reopening the app.\nThe ALSA sequencer "
                "(/dev/snd/seq) is missing or cannot be opened: load it with \"sudo modprobe "
                "snd-seq\", make sure your user may open it (the audio group), then reopen Orvane."));
        EXPECT_TRUE(app.window()->isVisible());

        // The silent canvas says why it stays blank and how to play anyway.
        auto* canvas = static_cast<CanvasView*>(app.canvas()->widget());
        const QString line = QStringLiteral(
            "No MIDI input: the ALSA sequencer is not available — Ctrl+K plays from the computer keyboard");
        EXPECT_EQ(canvas->quietLine(), line);
        // Counts the dark pixels in a band across the canvas, rows 140 to 179 and 68 in from
        // either side. qGray() runs from 0 for black to 255 for white, so below 160 means drawn
        // text on the light ground. The comparison adds 1 or 0 to the sum.
        const auto inkInChordArea = [](QWidget* view) {
            const QImage picture = view->grab().toImage();
            int ink = 0;
            for (int y = 140; y < 180; ++y) {
                for (int x = 68; x < view->width() - 68; ++x)
                    ink += qGray(picture.pixel(x, y)) < 160;
            }
            return ink;
        };
        // A low bound, since the exact count depends on the font and its smoothing. The healthy
        // canvas below has a count of 0 in the same band, so anything found here comes from the
        // line of text.
        EXPECT_GT(inkInChordArea(canvas), 50);
        harness.manager().noteOn(60);
        EXPECT_TRUE(canvas->quietLine().isEmpty());
        // The line belongs to a silent canvas, so the note has to end before the Chinese wording
        // can be checked. Left sounding, it would keep the line empty.
        harness.manager().noteOff(60);
        app.toggleLanguage();
        EXPECT_EQ(canvas->quietLine(),
            QStringLiteral("没有 MIDI 输入：ALSA 音序器不可用 — 按 Ctrl+K 用电脑键盘演奏"));
        EXPECT_TRUE(app.header().inputMenu()->toolTip().startsWith(
            QStringLiteral("Orvane MIDI In 无法启动，请重新打开应用。\nALSA 音序器（/dev/snd/seq）")));
        app.toggleLanguage();

        // With MIDI running the silent canvas stays as it was.
        AppHarness running;
        // A second harness with working MIDI runs beside the first and gives the reference: no
        // line and no dark pixel in the band where the other canvas has its text.
        running.launch();
        auto* healthy = static_cast<CanvasView*>(running.app().canvas()->widget());
        EXPECT_TRUE(healthy->quietLine().isEmpty());
        EXPECT_EQ(inkInChordArea(healthy), 0);
    }

    // Follows the panel through several openings and three ways of hiding it: the shortcut inside
    // the panel, the toggle and the window's own close. The last check after a close looks for
    // notes left sounding and for a header button that still shows the panel as open.
    TEST(AppDelegate, CtrlKTogglesThePanelAndHidingReleasesEverything)
    {
        AppHarness harness;
        harness.launch();
        AppDelegate& app = harness.app();
        // Immediately after launch the canvas takes Ctrl+K.
        QTest::keyClick(app.canvas()->widget(), Qt::Key_K, Qt::ControlModifier);
        processEvents();
        // The panel does not exist before the first opening. An assertion and not an expectation,
        // because the lines below go through the pointer.
        ASSERT_TRUE(app.keyboardPanel().panel());
        ASSERT_TRUE(app.keyboardPanel().panel()->isVisible());
        EXPECT_TRUE(app.keyboardPanel().view()->hasFocus());
        EXPECT_TRUE(app.header().keyboardButton()->isChecked());
        EXPECT_EQ(app.header().keyboardButton()->toolTip(), QStringLiteral("Hide Virtual Keyboard (Ctrl+K)"));
        EXPECT_EQ(app.keyboardPanel().panel()->windowTitle(), QStringLiteral("Virtual Keyboard - Orvane"));
        EXPECT_EQ(app.keyboardPanel().view()->size(), QSize(608, 198));
        // Centred over the main window.
        const QRect main = app.window()->frameGeometry();
        // Half of the view's 608 width is 304, which centres the panel on the main window. Its top
        // sits 246 above the window's lower edge, so the 198-high view leaves 48 below it where
        // the platform adds no frame.
        EXPECT_EQ(app.keyboardPanel().panel()->frameGeometry().x(), main.x() + main.width() / 2 - 304);
        EXPECT_EQ(app.keyboardPanel().panel()->frameGeometry().y(), main.y() + main.height() - 246);

        TypingView* view = app.keyboardPanel().view();
        sendKey(view, QEvent::KeyPress, kScanTab, Qt::Key_Tab);
        sendKey(view, QEvent::KeyPress, kScanA, Qt::Key_A);
        sendKey(view, QEvent::KeyPress, kScanW, Qt::Key_W);
        // A plays the base note 60 and W the semitone above it. Tab has put the sustain pedal down
        // first, which matters for the hiding below: releasing the keys alone would leave both
        // notes held by the pedal.
        EXPECT_EQ(harness.manager().activeNotes(), (std::set<int> { 60, 61 }));
        EXPECT_TRUE(harness.manager().sustain());

        // Ctrl+K inside the panel hides it; nothing typed stays down.
        QTest::keyClick(view, Qt::Key_K, Qt::ControlModifier);
        processEvents();
        EXPECT_FALSE(app.keyboardPanel().panel()->isVisible());
        EXPECT_TRUE(harness.manager().activeNotes().empty());
        EXPECT_FALSE(harness.manager().sustain());
        EXPECT_FALSE(app.header().keyboardButton()->isChecked());
        EXPECT_EQ(app.header().keyboardButton()->toolTip(), QStringLiteral("Show Virtual Keyboard (Ctrl+K)"));

        // Reopened, the panel follows the main window when it moves.
        app.keyboardPanel().toggleScreenKeyboard();
        processEvents();
        const QPoint panelAt = app.keyboardPanel().panel()->pos();
        // The window's starting point is kept so the panel's shift can be compared with the shift
        // that really took place. A window system may place the window somewhat differently from
        // the 40 and 25 asked for; the assertion that follows makes sure it moved at all.
        const QPoint windowAt = app.window()->pos();
        app.window()->move(windowAt + QPoint(40, 25));
        processEvents();
        ASSERT_NE(app.window()->pos(), windowAt);
        EXPECT_EQ(app.keyboardPanel().panel()->pos(), panelAt + (app.window()->pos() - windowAt));
        app.keyboardPanel().toggleScreenKeyboard();

        // Reopened, the same view keeps its octave; the close button releases too.
        app.keyboardPanel().toggleScreenKeyboard();
        // The pointer is the same as at the first opening, so the view was hidden and not rebuilt.
        // State kept in it, such as the octave, would be lost with a new one.
        EXPECT_EQ(app.keyboardPanel().view(), view);
        sendKey(view, QEvent::KeyPress, kScanD, Qt::Key_D);
        app.keyboardPanel().panel()->close();
        processEvents();
        EXPECT_TRUE(harness.manager().activeNotes().empty());
        EXPECT_FALSE(app.header().keyboardButton()->isChecked());
    }

    // Checks that position decides the note, and that a key's release ends the note its press
    // began. The base starts at 60 and is moved by X and Z in steps of 12 as the test goes on, so
    // the expected notes depend on the steps before them.
    TEST(AppDelegate, TypedKeysPlayByPositionWhateverTheLayout)
    {
        AppHarness harness;
        harness.launch();
        AppDelegate& app = harness.app();
        app.keyboardPanel().toggleScreenKeyboard();
        processEvents();
        TypingView* view = app.keyboardPanel().view();
        MIDIManager& manager = harness.manager();

        // The Qt key is what a French layout reports; the position decides.
        sendKey(view, QEvent::KeyPress, kScanA, Qt::Key_Q);
        sendKey(view, QEvent::KeyPress, kScanApostrophe, Qt::Key_Ugrave);
        // A at the base gives 60, and the apostrophe position lies 17 semitones higher, at 77. The
        // Qt keys sent along are Q and Ù, so a handler that went by the letter would play other
        // notes or none.
        EXPECT_EQ(manager.activeNotes(), (std::set<int> { 60, 77 }));
        // Auto-repeat neither retriggers nor releases.
        sendKey(view, QEvent::KeyRelease, kScanA, Qt::Key_Q, Qt::NoModifier, true);
        // X11 reports a held key as repeated pairs of release and press. Both events carry the
        // auto-repeat flag here and have to be passed over, or a held note would stop and start
        // again.
        sendKey(view, QEvent::KeyPress, kScanA, Qt::Key_Q, Qt::NoModifier, true);
        EXPECT_EQ(manager.activeNotes(), (std::set<int> { 60, 77 }));
        // An octave change while A is down: A still stops its own note.
        sendKey(view, QEvent::KeyPress, kScanX, Qt::Key_X);
        // X has raised the base to 72 while A was down at 60. The release must look up the note
        // recorded at the press; working it out again from the new base would stop 72 and leave 60
        // sounding.
        sendKey(view, QEvent::KeyRelease, kScanA, Qt::Key_Q);
        sendKey(view, QEvent::KeyRelease, kScanApostrophe, Qt::Key_Ugrave);
        EXPECT_TRUE(manager.activeNotes().empty());
        sendKey(view, QEvent::KeyPress, kScanA, Qt::Key_A);
        EXPECT_EQ(manager.activeNotes(), (std::set<int> { 72 }));
        sendKey(view, QEvent::KeyRelease, kScanA, Qt::Key_A);
        // Tab is the pedal and never moves the focus.
        sendKey(view, QEvent::KeyPress, kScanTab, Qt::Key_Tab);
        sendKey(view, QEvent::KeyPress, kScanG, Qt::Key_G);
        sendKey(view, QEvent::KeyRelease, kScanG, Qt::Key_G);
        // With the base at 72, G plays 72 + 7 = 79. Its key is up again, so it is the pedal that
        // keeps it sounding until Tab is released.
        EXPECT_EQ(manager.activeNotes(), (std::set<int> { 79 }));
        // Qt normally uses Tab to move on to the next widget. Losing the focus here would also let
        // go of the typed notes, so the view has to take the key for itself.
        EXPECT_TRUE(view->hasFocus());
        sendKey(view, QEvent::KeyRelease, kScanTab, Qt::Key_Tab);
        EXPECT_TRUE(manager.activeNotes().empty());
        // Z twice from 72, then K alone plays base + 12.
        sendKey(view, QEvent::KeyPress, kScanZ, Qt::Key_Z);
        sendKey(view, QEvent::KeyPress, kScanZ, Qt::Key_Z);
        // Two steps down from 72 leave 48. K is the octave key of the row, so it plays 48 + 12 =
        // 60.
        EXPECT_EQ(view->keyboardBase(), 48);
        sendKey(view, QEvent::KeyPress, kScanK, Qt::Key_K);
        EXPECT_EQ(manager.activeNotes(), (std::set<int> { 60 }));
        // Letters in the main window play nothing.
        app.keyboardPanel().toggleScreenKeyboard();
        // K was still down when the panel was hidden, so the manager is emptied first. What sounds
        // after the next line could then come from the main window alone.
        manager.clear();
        QTest::keyClick(app.canvas()->widget(), Qt::Key_A);
        EXPECT_TRUE(manager.activeNotes().empty());
    }

    // Picks an entry of the first menu by its index, with the separator counted: 0 toggles the
    // keyboard, 1 clears the notes, 2 is the separator and 3 quits. The index must be in range, as
    // QList::at() requires.
    QAction* mainMenuItem(AppDelegate& app, int index)
    {
        return app.window()->menuBar()->actions().first()->menu()->actions().at(index);
    }

    // Once the view loses the focus, the key releases go elsewhere, so whatever was typed has to
    // be let go at that moment. Both records are checked: the notes in the manager and the keys
    // the view believes to be down.
    TEST(AppDelegate, TypedNotesLetGoWhenThePanelLosesTheFocusIsHiddenOrCleared)
    {
        AppHarness harness;
        harness.launch();
        AppDelegate& app = harness.app();
        MIDIManager& manager = harness.manager();
        app.keyboardPanel().toggleScreenKeyboard();
        processEvents();
        TypingView* view = app.keyboardPanel().view();
        ASSERT_TRUE(view->hasFocus());

        // A held key and the pedal, then a click in the main window.
        sendKey(view, QEvent::KeyPress, kScanTab, Qt::Key_Tab);
        sendKey(view, QEvent::KeyPress, kScanA, Qt::Key_A);
        ASSERT_EQ(manager.activeNotes(), (std::set<int> { 60 }));
        // The view sits in a window of its own, and hasFocus() holds just within the active
        // window. Both the activation and the focus change are asked for, and the assertion below
        // confirms that they worked before the released notes are judged.
        app.window()->activateWindow();
        app.canvas()->widget()->setFocus(Qt::MouseFocusReason);
        processEvents();
        ASSERT_FALSE(view->hasFocus());
        EXPECT_TRUE(manager.activeNotes().empty());
        EXPECT_FALSE(manager.sustain());
        // A key left in this set would count as already down, and its next press would be taken
        // for a repeat and stay silent.
        EXPECT_TRUE(view->heldComputerKeys().empty());
        // The release that arrives later changes nothing; the next press plays.
        sendKey(view, QEvent::KeyRelease, kScanA, Qt::Key_A);
        app.keyboardPanel().focusView();
        processEvents();
        sendKey(view, QEvent::KeyPress, kScanA, Qt::Key_A);
        EXPECT_EQ(manager.activeNotes(), (std::set<int> { 60 }));

        // "Clear MIDI Notes" with A still down: a second press sounds again.
        mainMenuItem(app, 1)->trigger();
        EXPECT_TRUE(manager.activeNotes().empty());
        EXPECT_TRUE(view->heldComputerKeys().empty());
        sendKey(view, QEvent::KeyPress, kScanA, Qt::Key_A);
        EXPECT_EQ(manager.activeNotes(), (std::set<int> { 60 }));

        // Hidden by the window system rather than by the controller.
        app.keyboardPanel().panel()->hide();
        EXPECT_TRUE(manager.activeNotes().empty());
        EXPECT_TRUE(view->heldComputerKeys().empty());
    }

    // Ctrl+K goes by the character the layout gives, wherever focus is: on
    // Dvorak the character K sits on the V position and the K position gives T.
    TEST(AppDelegate, CtrlKTogglesByTheCharacterWhereverTheFocusIs)
    {
        AppHarness harness;
        harness.launch();
        AppDelegate& app = harness.app();
        // The button and the key menu handle key presses of their own; a combo box, for one, picks
        // entries by typed letters. Ctrl+K must still reach the application from them.
        QWidget* const focusTargets[]
            = { app.canvas()->widget(), app.header().keyboardButton(), app.header().keyMenu() };
        for (QWidget* target : focusTargets) {
            SCOPED_TRACE(target->metaObject()->className());
            target->setFocus(Qt::TabFocusReason);
            QTest::keyClick(target, Qt::Key_K, Qt::ControlModifier);
            processEvents();
            ASSERT_TRUE(app.keyboardPanel().panel());
            EXPECT_TRUE(app.keyboardPanel().panel()->isVisible());
            // Closes the panel again for the next target. Left open, the next Ctrl+K would hide it
            // and the visibility check would fail.
            app.keyboardPanel().toggleScreenKeyboard();
            processEvents();
        }

        app.keyboardPanel().toggleScreenKeyboard();
        processEvents();
        TypingView* view = app.keyboardPanel().view();
        // The V position by the rule used for the other constants: evdev code 47 + 8.
        constexpr quint32 kScanV = 55;
        // Ctrl and the K position, which is T here: no toggle.
        sendKey(view, QEvent::KeyPress, kScanK, Qt::Key_T, Qt::ControlModifier);
        sendKey(view, QEvent::KeyRelease, kScanK, Qt::Key_T, Qt::ControlModifier);
        EXPECT_TRUE(app.keyboardPanel().panel()->isVisible());
        // Ctrl and the character K on the V position: hidden.
        sendKey(view, QEvent::KeyPress, kScanV, Qt::Key_K, Qt::ControlModifier);
        processEvents();
        EXPECT_FALSE(app.keyboardPanel().panel()->isVisible());
        // Through the application's shortcut it toggles exactly once.
        app.keyboardPanel().toggleScreenKeyboard();
        processEvents();
        // Goes through the shortcut lookup, unlike the events above. If the shortcut and the
        // view's own handling both acted on one press, the panel would be hidden and shown again,
        // and it would be visible at the check.
        QTest::keyClick(view, Qt::Key_K, Qt::ControlModifier);
        processEvents();
        EXPECT_FALSE(app.keyboardPanel().panel()->isVisible());
    }

    // What assistive technology reads: every header control named and
    // described in the interface language, Tab through the header, and the
    // canvas naming the chord with an event on each change.
    TEST(AppDelegate, AccessibilityTreeNamesTheControlsAndTheChord)
    {
        AppHarness harness;
        harness.launch();
        AppDelegate& app = harness.app();
        HeaderBar& header = app.header();
        const auto read = [](QWidget* widget, QAccessible::Text which) {
            QAccessibleInterface* node = QAccessible::queryAccessibleInterface(widget);
            return node ? node->text(which) : QStringLiteral("<none>");
        };
        struct Control {
            QWidget* widget;
            const char* name;
            const char* description;
            const char* chineseName;
            const char* chineseDescription;
        };
        const Control controls[] = {
            // A menu's name is its current item, as the desktop's bridge reads it.
            { header.inputMenu(), "All Devices", "Send MIDI from your DAW to Orvane MIDI In.", "全部设备",
                "在 DAW 中将 MIDI 发送到 Orvane MIDI In。" },
            { header.keyMenu(), "Key: Auto",
                "Choose a major or minor key. Auto spells the current notes without a key signature.",
                "调性: 自动", "选择大调或小调。自动模式按当前音符拼写，不使用调号。" },
            { header.keyboardButton(), "Virtual Keyboard", "Show Virtual Keyboard (Ctrl+K)", "虚拟键盘",
                "显示虚拟键盘 (Ctrl+K)" },
            { header.layoutButton(), "Interface", "Switch to Strip Interface", "界面", "切换到横条界面" },
            { header.pinButton(), "Keep Window on Top", "Keep Window on Top", "窗口置顶", "窗口置顶" },
            { header.languageButton(), "Language", "Switch to Chinese", "语言", "切换为英文" },
            { header.updateButton(), "Check for Updates", "Check for Updates", "检查更新", "检查更新" },
        };
        for (const bool chinese : { false, true }) {
            if (chinese)
                app.toggleLanguage();
            EXPECT_EQ(app.window()->menuBar()->actions().first()->text(),
                chinese ? QStringLiteral("Orvane(&O)") : QStringLiteral("&Orvane"));
            for (const Control& control : controls) {
                SCOPED_TRACE(control.widget->objectName().toStdString());
                EXPECT_EQ(read(control.widget, QAccessible::Name),
                    QString::fromUtf8(chinese ? control.chineseName : control.name));
                EXPECT_EQ(read(control.widget, QAccessible::Description),
                    QString::fromUtf8(chinese ? control.chineseDescription : control.description));
            }
        }
        app.toggleLanguage();
        EXPECT_EQ(app.window()->menuBar()->actions().first()->text(), QStringLiteral("&Orvane"));

        // Tab from the canvas visits the controls from left to right and returns.
        QWidget* focused = app.canvas()->widget();
        std::vector<QWidget*> visited;
        for (std::size_t step = 0; step <= std::size(controls); ++step) {
            focused = focused->nextInFocusChain();
            while (!(focused->focusPolicy() & Qt::TabFocus) || !focused->isVisibleTo(app.window()))
                focused = focused->nextInFocusChain();
            visited.push_back(focused);
        }
        for (std::size_t i = 0; i < std::size(controls); ++i)
            EXPECT_EQ(visited[i], controls[i].widget) << i << " " << visited[i]->objectName().toStdString()
                                                      << " " << visited[i]->metaObject()->className();
        EXPECT_EQ(visited.back(), app.canvas()->widget());

        // The canvas names the chord as the display does, in the language.
        // (Without a desktop bridge Qt raises no accessibility events here;
        // the test over the accessibility bus sees those.)
        QWidget* canvas = app.canvas()->widget();
        EXPECT_EQ(read(canvas, QAccessible::Name), QStringLiteral("No notes sounding"));
        for (int note : { 60, 64, 67, 71 })
            harness.manager().noteOn(note);
        processEvents();
        EXPECT_EQ(read(canvas, QAccessible::Name), QStringLiteral("Cmaj7, Major 7th, Root position"));
        harness.manager().noteOff(60);
        EXPECT_EQ(read(canvas, QAccessible::Name), QStringLiteral("Em, Minor, Root position"));
        harness.manager().noteOff(71);
        harness.manager().noteOn(60);
        app.toggleLanguage();
        EXPECT_EQ(read(canvas, QAccessible::Name), QStringLiteral("Cmaj, 大三和弦, 原位"));
        harness.manager().clear();
        EXPECT_EQ(read(canvas, QAccessible::Name), QStringLiteral("没有发声的音符"));
        app.toggleLanguage();

        // Without MIDI input the line the view draws under the empty chord,
        // and its remedy, are read out as the canvas's description.
        EXPECT_EQ(read(canvas, QAccessible::Description), QString());
        app.canvas()->setMidiAvailable(false);
        const QString quiet = read(canvas, QAccessible::Description);
        EXPECT_TRUE(quiet.startsWith(QStringLiteral("No MIDI input"))) << quiet.toStdString();
        EXPECT_TRUE(quiet.contains(QStringLiteral("Ctrl+K"))) << quiet.toStdString();
        harness.manager().noteOn(60);
        EXPECT_EQ(read(canvas, QAccessible::Description), QString());
        harness.manager().noteOff(60);
        EXPECT_EQ(read(canvas, QAccessible::Description), quiet);
    }

    // The header's faded labels read at 4.5:1 or more over its background,
    // as do the piano's octave labels on idle and sounding keys.
    TEST(AppDelegate, SmallTextsReadAtFourAndAHalfToOne)
    {
        // The text colours are partly transparent, so a contrast ratio means something just in
        // relation to the ground they are drawn on. The comparison of the alpha values below rests
        // on the same fact: the lower alpha gives the fainter text.
        const QColor header = RootView::standardBackground();
        EXPECT_GE(contrastRatio(HeaderBar::versionTextColour(), header), 4.5);
        EXPECT_GE(contrastRatio(HeaderBar::creditTextColour(), header), 4.5);
        // The version stays the fainter of the two.
        EXPECT_LT(HeaderBar::versionTextColour().alpha(), HeaderBar::creditTextColour().alpha());
        // The label colour is worked out per key, since one grey cannot stand out enough on white,
        // on the darker grey and on the accent colour. The check that follows the loop makes sure
        // that white keys nevertheless keep the design's grey.
        for (const QColor& key : { colors::grey(1.0), colors::grey(0.66), accentColor() }) {
            SCOPED_TRACE(key.name().toStdString());
            EXPECT_GE(contrastRatio(octaveLabelColour(key), key), 4.5);
        }
        // The design's grey stays on idle keys.
        EXPECT_EQ(octaveLabelColour(colors::grey(1.0)), QColor::fromRgbF(0.42f, 0.41f, 0.38f, 1.0f));
        // The measure itself: black on white, and the same colour.
        EXPECT_NEAR(contrastRatio(Qt::black, Qt::white), 21.0, 1e-9);
        // The ratio is (lighter + 0.05) / (darker + 0.05) in relative luminance. Black and white
        // give 1.05 / 0.05 = 21, its largest value, and two equal colours give 1, its smallest.
        EXPECT_NEAR(contrastRatio(Qt::white, Qt::white), 1.0, 1e-9);
        // White at an alpha of 46 out of 255 is faint over the header and measures 1.77. Without
        // blending the colour over its ground first, the function would return the far higher
        // ratio of full white.
        EXPECT_NEAR(contrastRatio(QColor(255, 255, 255, 46), header), 1.77, 0.05);

        // The labels wear those colours.
        AppHarness harness;
        harness.launch();
        EXPECT_EQ(harness.app().header().versionLabel()->palette().color(QPalette::WindowText),
            HeaderBar::versionTextColour());
    }

    // Enters the strip, moves it, refits it and leaves it again. The standard frame must come back
    // to the pixel, untouched by what happened to the window in between.
    TEST(AppDelegate, StripModeRestoresTheExactStandardFrame)
    {
        AppHarness harness;
        harness.launch();
        AppDelegate& app = harness.app();
        // Fixes the screen area, so the expected frames do not depend on the machine that runs the
        // test. It has to be set before the strip is entered: a strip 100 high then starts at 900
        // − 100 = 800.
        app.windowModes().setScreenAreaOverride(QRect(0, 0, 1440, 900));
        app.window()->setGeometry(QRect(123, 77, 1000, 600));
        processEvents();
        const QRect before = app.window()->geometry();

        app.windowModes().setStripMode(true);
        processEvents();
        EXPECT_TRUE(app.state().stripMode());
        EXPECT_EQ(app.window()->geometry(), QRect(0, 800, 1440, 100));
        EXPECT_FALSE(app.window()->menuBar()->isVisible());
        EXPECT_FALSE(app.header().updateButton()->isVisible());
        // At a width of 1440 the side modules cannot be resized, so their handles are hidden. The
        // test with 2560 covers the case where they appear.
        EXPECT_FALSE(app.windowModes().leftResizeHandle()->isVisible());
        EXPECT_TRUE(app.header().layoutButton()->isChecked());
        EXPECT_EQ(app.header().layoutButton()->toolTip(), QStringLiteral("Switch to Standard Interface"));
        // Left module of a 1440 strip: scale 1, menus at x 144.
        EXPECT_EQ(frameOf(app, app.header().inputMenu()), (BottomLeftFrame { 144, 61, 146, 26 }));
        EXPECT_EQ(frameOf(app, app.header().pinButton()), (BottomLeftFrame { 109, 17, 28, 26 }));
        // Shortcuts still work with the menu bar hidden.
        EXPECT_TRUE(app.window()->actions().contains(app.mainMenu().toggleKeyboardAction()));

        // Entering the strip twice must not save the frame twice. The second time the window
        // already has the strip's frame, and saving that would lose the standard one that is
        // checked at the end.
        app.windowModes().setStripMode(true); // the same value changes nothing
        EXPECT_EQ(app.window()->geometry(), QRect(0, 800, 1440, 100));

        // Without a title bar the strip moves by its background.
        QWidget* canvas = app.canvas()->widget();
        const QPoint stripAt = app.window()->pos();
        QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(700, 50));
        // Built by hand to hold both the left button as pressed and a screen position 30 higher
        // than the press. The strip moves with the pointer, so the screen position is the one that
        // stays meaningful.
        QMouseEvent drag(QEvent::MouseMove, QPointF(700, 20), canvas->mapToGlobal(QPointF(700, 20)),
            Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(canvas, &drag);
        QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(700, 20));
        EXPECT_EQ(app.window()->pos(), stripAt + QPoint(0, -30));
        app.windowModes().fitStripToCurrentScreen();

        app.windowModes().setStripMode(false);
        processEvents();
        // Compared with the frame from before the strip. Neither the drag nor the refit that
        // followed may have found its way into the saved frame.
        EXPECT_EQ(app.window()->geometry(), before);
        EXPECT_TRUE(app.window()->menuBar()->isVisible());
        EXPECT_TRUE(app.header().updateButton()->isVisible());
        // The menu bar is back and takes its height out of the window's 600, so the content gets
        // the rest.
        EXPECT_EQ(app.window()->centralWidget()->height(), 600 - app.window()->menuBar()->height());
    }

    // Entering and leaving the strip rearranges the main window while the panel is open. The focus
    // has to stay in the typing view, or the typed notes would be let go and further letters would
    // play nothing.
    TEST(AppDelegate, OpenPanelStaysOpenAcrossInterfaces)
    {
        AppHarness harness;
        harness.launch();
        AppDelegate& app = harness.app();
        app.windowModes().setScreenAreaOverride(QRect(0, 0, 1440, 900));
        app.keyboardPanel().toggleScreenKeyboard();
        processEvents();
        for (const bool strip : { true, false }) {
            SCOPED_TRACE(strip);
            app.windowModes().setStripMode(strip);
            processEvents();
            EXPECT_TRUE(app.keyboardPanel().panel()->isVisible());
            EXPECT_TRUE(app.header().keyboardButton()->isChecked());
            EXPECT_TRUE(app.keyboardPanel().view()->hasFocus());
        }
    }

    // Entering the strip moves the window; the open panel goes just above
    // the strip, never over it, and follows it; back in the standard window
    // it is where it was. Its title follows the language.
    TEST(AppDelegate, PanelSitsAboveTheStripAndFollowsTheFrameAndTheLanguage)
    {
        AppHarness harness;
        harness.launch();
        AppDelegate& app = harness.app();
        app.windowModes().setScreenAreaOverride(QRect(0, 0, 1440, 900));
        app.window()->move(200, 150);
        app.keyboardPanel().toggleScreenKeyboard();
        processEvents();
        QWidget* panel = app.keyboardPanel().panel();
        const QPoint standardAt = panel->pos();

        app.windowModes().setStripMode(true);
        processEvents();
        ASSERT_EQ(app.window()->geometry(), QRect(0, 800, 1440, 100));
        EXPECT_TRUE(panel->isVisible());
        EXPECT_EQ(panel->frameGeometry().bottom() + 1, app.window()->frameGeometry().top());
        EXPECT_FALSE(panel->frameGeometry().intersects(app.window()->frameGeometry()));
        EXPECT_EQ(panel->frameGeometry().center().x(), app.window()->frameGeometry().center().x());
        // The strip dragged up by 50: the panel goes with it.
        app.window()->move(0, 750);
        processEvents();
        EXPECT_EQ(panel->frameGeometry().bottom() + 1, 750);

        app.windowModes().setStripMode(false);
        processEvents();
        EXPECT_EQ(panel->pos(), standardAt);

        EXPECT_EQ(panel->windowTitle(), QStringLiteral("Virtual Keyboard - Orvane"));
        app.toggleLanguage();
        EXPECT_EQ(panel->windowTitle(), QStringLiteral("虚拟键盘 - Orvane"));
        app.toggleLanguage();
        EXPECT_EQ(panel->windowTitle(), QStringLiteral("Virtual Keyboard - Orvane"));
    }

    // Moved by the user, the panel reopens where it was put, in this run and
    // the next, at the same offset from the main window; a garbled stored
    // place opens it at the designed place.
    TEST(AppDelegate, PanelKeepsThePlaceTheUserGivesIt)
    {
        AppHarness harness;
        harness.launch();
        AppDelegate& app = harness.app();
        app.windowModes().setScreenAreaOverride(QRect(0, 0, 1920, 1080));
        app.window()->move(100, 80);
        processEvents();
        app.keyboardPanel().toggleScreenKeyboard();
        processEvents();
        QWidget* panel = app.keyboardPanel().panel();
        const QPoint moved = app.window()->geometry().bottomLeft() + QPoint(700, -150);
        panel->move(moved);
        processEvents();
        app.keyboardPanel().toggleScreenKeyboard();
        EXPECT_FALSE(panel->isVisible());
        app.keyboardPanel().toggleScreenKeyboard();
        processEvents();
        EXPECT_EQ(panel->pos(), moved);
        panel->close();
        processEvents();

        harness.relaunch();
        AppDelegate& again = harness.app();
        again.windowModes().setScreenAreaOverride(QRect(0, 0, 1920, 1080));
        again.window()->move(40, 60);
        processEvents();
        again.keyboardPanel().toggleScreenKeyboard();
        processEvents();
        EXPECT_EQ(again.keyboardPanel().panel()->pos(),
            again.window()->geometry().bottomLeft() + QPoint(700, -150));

        AppHarness garbledHarness;
        garbledHarness.writeSettings("[General]\nOrvaneKeyboardPanelOffset=700;-150\n");
        garbledHarness.launch();
        AppDelegate& garbled = garbledHarness.app();
        garbled.keyboardPanel().toggleScreenKeyboard();
        processEvents();
        const QRect main = garbled.window()->frameGeometry();
        EXPECT_EQ(garbled.keyboardPanel().panel()->pos(),
            QPoint(main.x() + main.width() / 2 - 304, main.y() + main.height() - 246));
    }

    // Checks the sizes of the side modules of a 2560 strip, where the handles show. The middle
    // takes 950, which leaves 2560 − 950 = 1610 and so up to 805 for a side.
    TEST(AppDelegate, WideStripModulesResizeFromTheirHandles)
    {
        AppHarness harness;
        harness.launch();
        AppDelegate& app = harness.app();
        app.windowModes().setScreenAreaOverride(QRect(0, 0, 2560, 1440));
        app.windowModes().setStripMode(true);
        processEvents();
        ASSERT_EQ(app.window()->centralWidget()->width(), 2560);
        ResizeHandleView* left = app.windowModes().leftResizeHandle();
        ASSERT_TRUE(left->isVisible());
        // The handle is centred on 445. The middle module begins at 805, so the left module starts
        // out 805 − 445 = 360 wide. On the right the module runs from 1755 for 760, and its handle
        // straddles that end.
        EXPECT_EQ(left->geometry(), QRect(440, 0, 10, 100));
        EXPECT_EQ(app.windowModes().rightResizeHandle()->geometry(), QRect(1755 + 760 - 5, 0, 10, 100));

        // Moves are given in the window's coordinates from the point of the press. The handle
        // itself shifts as its module changes, so its local position is worked out again for each
        // move; a fixed local point would drift along with it.
        const auto drag = [&](QWidget* handle, std::initializer_list<int> moves) {
            QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, QPoint(5, 50));
            const QPoint start = handle->mapTo(app.window(), QPoint(5, 50));
            for (int dx : moves) {
                QMouseEvent move(QEvent::MouseMove, handle->mapFrom(app.window(), start + QPoint(dx, 0)),
                    handle->mapToGlobal(handle->mapFrom(app.window(), start + QPoint(dx, 0))), Qt::NoButton,
                    Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(handle, &move);
            }
        };
        // Dragging the left handle outwards, towards smaller x, widens the module: 360 + 100 =
        // 460. On the right a positive distance widens it.
        drag(left, { -100 });
        EXPECT_EQ(app.state().leftModuleWidth(), 460);
        // Measured from the mouse-down point: out and back gives the start width.
        drag(left, { -50, 0 });
        EXPECT_EQ(app.state().leftModuleWidth(), 460);
        // 460 + 1000 would go past the window's edge, so the width stops at 805. The opposite drag
        // stops at 360, the smallest width.
        drag(left, { -1000 });
        EXPECT_EQ(app.state().leftModuleWidth(), 805);
        drag(left, { 5000 });
        EXPECT_EQ(app.state().leftModuleWidth(), 360);
        drag(app.windowModes().rightResizeHandle(), { 40 });
        EXPECT_EQ(app.state().rightModuleWidth(), 800);
        drag(app.windowModes().rightResizeHandle(), { 400 });
        EXPECT_EQ(app.state().rightModuleWidth(), 805); // no room beyond 2560 − 950 − 805

        // Outside the strip the drags do nothing.
        app.windowModes().setStripMode(false);
        // Calls the resize directly, since the handles cannot be used outside the strip. A width
        // of 560 afterwards would mean that the 200 had been applied to the standard interface.
        app.windowModes().resizeLeftModuleBy(-200, true);
        EXPECT_EQ(app.state().leftModuleWidth(), 360);
    }

    // A press and moves, given on screen from where the press went down.
    void dragOnScreen(QWidget* widget, QPoint at, std::initializer_list<QPoint> moves)
    {
        // The screen position of the press is taken once, before anything moves, and the moves are
        // added to it as a real pointer would travel. The local positions take no account of a
        // widget that has moved meanwhile, so a widget that moves its window has to go by the
        // screen position.
        const QPoint start = widget->mapToGlobal(at);
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), QPointF(start), Qt::LeftButton,
            Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &press);
        for (const QPoint& by : moves) {
            QMouseEvent move(QEvent::MouseMove, QPointF(at + by), QPointF(start + by), Qt::NoButton,
                Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(widget, &move);
        }
        // The button is released at the point of the press and not at the last move. The drag's
        // result must therefore come from the moves alone; a handler that also moved on release
        // would undo it.
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), QPointF(start), Qt::LeftButton,
            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &release);
    }

    // Texts of the entries with separators as "---". Unlike choicesOf() it keeps hidden actions,
    // so the positions match the list it was given.
    QStringList menuTexts(const QList<QAction*>& actions)
    {
        QStringList texts;
        for (const QAction* action : actions)
            texts << (action->isSeparator() ? QStringLiteral("---") : action->text());
        return texts;
    }

    // Without menu bar and title bar the strip offers a right-click menu, a
    // top edge that sets its height, and a logo and brand that move it.
    TEST(AppDelegate, StripHasAContextMenuAHeightEdgeAndMovesByItsBrand)
    {
        AppHarness harness;
        harness.launch();
        AppDelegate& app = harness.app();
        app.windowModes().setScreenAreaOverride(QRect(0, 0, 1440, 900));
        app.windowModes().setStripMode(true);
        processEvents();
        ASSERT_EQ(app.window()->geometry(), QRect(0, 800, 1440, 100));

        // The menu, from the canvas and from the brand label alike.
        const QList<QAction*> mainItems = app.window()->menuBar()->actions().first()->menu()->actions();
        // The casts give the list a single element type. The two targets stand for the canvas and
        // for the header's labels, which must both lead to the same menu.
        for (QWidget* target : { app.canvas()->widget(), static_cast<QWidget*>(app.header().brandLabel()) }) {
            SCOPED_TRACE(target->objectName().toStdString());
            QContextMenuEvent click(
                QContextMenuEvent::Mouse, QPoint(5, 5), target->mapToGlobal(QPoint(5, 5)));
            QApplication::sendEvent(target, &click);
            processEvents();
            QMenu* menu = app.windowModes().contextMenu();
            ASSERT_TRUE(menu);
            EXPECT_TRUE(menu->isVisible());
            const QList<QAction*> items = menu->actions();
            // The menu bar's other menus follow, as submenus.
            const QList<QAction*> others = app.window()->menuBar()->actions().mid(1);
            // Four entries of the main menu, five that the strip adds and the three remaining
            // menus make twelve. The five are a separator, the three commands compared below and
            // one more entry ahead of the submenus.
            ASSERT_EQ(items.size(), mainItems.size() + 5 + others.size());
            // Compares pointers: the context menu shows the very actions of the main menu. Their
            // texts, shortcuts and effects therefore cannot drift apart. The same goes for the
            // submenus below.
            EXPECT_EQ(items.mid(0, mainItems.size()), mainItems);
            EXPECT_EQ(menuTexts(items.mid(mainItems.size(), 4)),
                (QStringList {
                    "---", "Switch to Standard Interface", "Keep Window on Top", "Switch to Chinese" }));
            for (qsizetype i = 0; i < others.size(); ++i)
                EXPECT_EQ(items.at(mainItems.size() + 5 + i)->menu(), others.at(i)->menu());
            menu->close();
            processEvents();
        }
        // Its items act, and the next menu shows the new states and language.
        QContextMenuEvent click(
            QContextMenuEvent::Mouse, QPoint(5, 5), app.canvas()->widget()->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(app.canvas()->widget(), &click);
        // Counted from the end of the main menu's entries, 0 is the separator, 1 the interface, 2
        // the pinning and 3 the language. contextMenu() is asked again after every click, so the
        // entries belong to the menu now open.
        app.windowModes().contextMenu()->actions().at(mainItems.size() + 2)->trigger();
        EXPECT_TRUE(app.state().pinned());
        QApplication::sendEvent(app.canvas()->widget(), &click);
        app.windowModes().contextMenu()->actions().at(mainItems.size() + 3)->trigger();
        EXPECT_EQ(app.state().language(), Language::Chinese);
        QApplication::sendEvent(app.canvas()->widget(), &click);
        EXPECT_EQ(menuTexts(app.windowModes().contextMenu()->actions().mid(mainItems.size(), 4)),
            (QStringList { "---", "切换到标准界面", "取消窗口置顶", "切换为英文" }));
        app.windowModes().contextMenu()->close();
        app.toggleLanguage();

        // The top edge: the bottom stays, the height keeps within 96…180.
        QWidget* edge = app.windowModes().topEdgeHandle();
        ASSERT_TRUE(edge->isVisible());
        EXPECT_EQ(edge->geometry(), QRect(0, 0, 1440, 4));
        struct Drag {
            int by;
            int height;
        };
        // The rows build on each other, starting from a height of 100. Dragging up by 50 gives
        // 150, up by 200 stops at 180, down by 300 stops at 96, and up by 24 gives 120. Reordering
        // them changes the expected heights.
        for (const Drag row :
            { Drag { -50, 150 }, Drag { -200, 180 }, Drag { 300, 96 }, Drag { -24, 120 } }) {
            SCOPED_TRACE(row.by);
            const int startHeight = app.window()->height();
            // Two moves, the first half way, both measured from the press. A handler that added up
            // the moves would turn 50 into 75.
            dragOnScreen(edge, QPoint(700, 2), { QPoint(0, row.by / 2), QPoint(0, row.by) });
            processEvents();
            // The bottom edge stays at 900, so the top follows from the height: at 150 the strip
            // starts at 750.
            EXPECT_EQ(app.window()->geometry(), QRect(0, 900 - row.height, 1440, row.height));
            EXPECT_EQ(app.window()->height(), std::clamp(startHeight - row.by, 96, 180));
        }
        // The layout centres the 100-point content in the taller strip.
        EXPECT_EQ(app.canvas()->widget()->geometry(), QRect(0, 0, 1440, 120));
        // The strip is 120 high and its content 100, so 10 remain above and below. The menu's own
        // place in the content is 17 from the bottom.
        EXPECT_EQ(frameOf(app, app.header().keyMenu()).y, 10 + 17);

        // Dragging the brand or the logo moves the strip.
        for (QWidget* handle : { static_cast<QWidget*>(app.header().brandLabel()),
                 static_cast<QWidget*>(app.header().logoView()) }) {
            ASSERT_TRUE(handle);
            const QPoint before = app.window()->pos();
            // The last move decides, not the sum: the strip ends up 30 to the right and 20 higher,
            // where adding both moves would give 40 and 25.
            dragOnScreen(handle, QPoint(3, 3), { QPoint(10, -5), QPoint(30, -20) });
            processEvents();
            EXPECT_EQ(app.window()->pos(), before + QPoint(30, -20));
        }
    }

    // Where the compositor places windows and decides which stays on top,
    // Pin says so instead of lighting up for nothing, and the strip tells
    // how to move it.
    TEST(AppDelegate, OnACompositorThatPlacesWindowsPinIsDisabledAndSaysWhy)
    {
        AppHarness harness;
        harness.launch();
        AppDelegate& app = harness.app();
        QToolButton* pin = app.header().pinButton();
        EXPECT_TRUE(pin->isEnabled());
        app.header().setCompositorPlacesWindows(true);
        app.header().updateWindowButtonChrome();
        EXPECT_FALSE(pin->isEnabled());
        EXPECT_EQ(pin->toolTip(), QStringLiteral("The compositor decides which window stays on top."));
        app.windowModes().setScreenAreaOverride(QRect(0, 0, 1440, 900));
        app.windowModes().setStripMode(true);
        processEvents();
        EXPECT_FALSE(pin->isEnabled());
        EXPECT_EQ(app.canvas()->widget()->toolTip(), QStringLiteral("Drag the strip to move it."));
        app.toggleLanguage();
        EXPECT_EQ(pin->toolTip(), QStringLiteral("由窗口合成器决定哪个窗口置顶。"));
        EXPECT_EQ(app.canvas()->widget()->toolTip(), QStringLiteral("拖动横条即可移动它。"));
        app.windowModes().setStripMode(false);
        EXPECT_TRUE(app.canvas()->widget()->toolTip().isEmpty());
    }

    // On a real Wayland compositor (the run the Wayland session test makes,
    // with ORVANE_TEST_PLATFORM=wayland): the controller sees it, so Pin is
    // disabled and says the compositor decides. Skipped on other platforms.
    TEST(NativeWayland, PinIsDisabledAndSaysWhy)
    {
        AppHarness harness;
        if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
            GTEST_SKIP() << "not on a Wayland compositor";
        harness.launch();
        AppDelegate& app = harness.app();
        EXPECT_TRUE(onNativeWayland());
        EXPECT_TRUE(app.header().compositorPlacesWindows());
        EXPECT_FALSE(app.header().pinButton()->isEnabled());
        EXPECT_EQ(app.header().pinButton()->toolTip(),
            QStringLiteral("The compositor decides which window stays on top."));
    }

    TEST(WindowDesktops, AWaylandSessionWithAnXServerPrefersIt)
    {
        struct Row {
            const char* wayland;
            const char* x11;
            const char* platform;
            bool platformArgument;
            bool prefers;
        };
        const Row rows[] = {
            { "wayland-1", ":0", nullptr, false, true },
            { "wayland-1", ":0", "", false, true },
            { "wayland-1", nullptr, nullptr, false, false }, // no XWayland
            { "wayland-1", "", nullptr, false, false },
            { "wayland-1", ":0", "wayland", false, false }, // the user's choice
            { "wayland-1", ":0", nullptr, true, false },
            { nullptr, ":0", nullptr, false, false }, // X11 anyway
            { "", ":0", nullptr, false, false },
        };
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.wayland ? row.wayland : "-") + " " + (row.x11 ? row.x11 : "-") + " "
                + (row.platform ? row.platform : "-"));
            EXPECT_EQ(prefersXWayland(row.wayland, row.x11, row.platform, row.platformArgument), row.prefers);
        }
    }

    // A settings file not in the form Orvane writes is set aside; the window
    // says so in a band under the header, in the language, until dismissed.
    TEST(AppDelegate, ASetAsideSettingsFileIsToldInADismissableBanner)
    {
        AppHarness harness;
        harness.checkSettingsFile = true;
        harness.writeSettings("not a settings file \x01\x02\n[[[\n");
        harness.launch();
        AppDelegate& app = harness.app();
        SettingsBanner* banner = app.settingsBanner();
        ASSERT_TRUE(banner);
        EXPECT_TRUE(banner->isVisible());
        EXPECT_EQ(banner->geometry(), QRect(0, 82, 920, SettingsBanner::kHeight));
        EXPECT_EQ(banner->text(),
            QStringLiteral("Your settings file could not be read and was set aside as Orvane.ini.bad; Orvane "
                           "started with its default settings."));
        EXPECT_TRUE(QFile::exists(harness.settingsPath() + QStringLiteral(".bad")));
        app.toggleLanguage();
        EXPECT_EQ(banner->text(),
            QStringLiteral("设置文件无法读取，已另存为 Orvane.ini.bad；Orvane 已使用默认设置启动。"));
        EXPECT_EQ(banner->closeButton()->toolTip(), QStringLiteral("关闭"));
        app.toggleLanguage();
        // Not over the strip; back in the standard window, and wider with it.
        app.windowModes().setScreenAreaOverride(QRect(0, 0, 1440, 900));
        app.windowModes().setStripMode(true);
        processEvents();
        EXPECT_FALSE(banner->isVisible());
        app.windowModes().setStripMode(false);
        app.window()->resize(1100, app.window()->height());
        processEvents();
        EXPECT_TRUE(banner->isVisible());
        EXPECT_EQ(banner->width(), 1100);
        QTest::mouseClick(banner->closeButton(), Qt::LeftButton);
        EXPECT_FALSE(banner->isVisible());
        app.layoutMainInterface();
        EXPECT_FALSE(banner->isVisible());

        // The next start finds the defaults it saved, and says nothing.
        harness.relaunch();
        EXPECT_FALSE(harness.app().settingsBanner());
    }

    // View ▸ Zoom steps through the sizes; the canvas is drawn scaled, the
    // window's least size grows with it and the window grows to fit, within
    // the work area; the choice is kept for the next run.
    TEST(AppDelegate, ZoomStepsScaleTheCanvasAndTheWindowAndPersist)
    {
        AppHarness harness;
        harness.launch();
        AppDelegate& app = harness.app();
        app.windowModes().setScreenAreaOverride(QRect(0, 0, 3200, 1800));
        MainMenu& menu = app.mainMenu();
        EXPECT_EQ(menu.zoomInAction()->shortcuts(),
            (QList<QKeySequence> {
                QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal) }));
        EXPECT_EQ(menu.zoomOutAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Minus));
        EXPECT_EQ(menu.actualSizeAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_0));
        EXPECT_FALSE(menu.zoomOutAction()->isEnabled());
        auto* canvas = static_cast<CanvasView*>(app.canvas()->widget());
        QWidget* root = app.window()->centralWidget();
        for (const int percent : { 125, 150, 175, 200, 250, 300, 300 }) {
            SCOPED_TRACE(percent);
            menu.zoomInAction()->trigger();
            processEvents();
            EXPECT_EQ(app.zoomPercent(), percent);
            EXPECT_DOUBLE_EQ(canvas->zoom(), percent / 100.0);
            const QSize least(int(std::lround(9.2 * percent)), 82 + int(std::lround(4.38 * percent)));
            EXPECT_EQ(root->minimumSize(), least);
            EXPECT_GE(root->width(), least.width());
            EXPECT_GE(root->height(), least.height());
            // The canvas is laid out at its size over the zoom.
            EXPECT_NEAR(canvas->layoutWidth(), canvas->width() * 100.0 / percent, 1e-9);
        }
        EXPECT_FALSE(menu.zoomInAction()->isEnabled());
        EXPECT_TRUE(app.windowModes().availableScreenArea()->contains(app.window()->frameGeometry()));
        menu.zoomOutAction()->trigger();
        EXPECT_EQ(app.zoomPercent(), 250);
        harness.relaunch();
        EXPECT_EQ(harness.app().zoomPercent(), 250);
        harness.app().mainMenu().actualSizeAction()->trigger();
        EXPECT_EQ(harness.app().zoomPercent(), 100);
        EXPECT_EQ(harness.app().window()->centralWidget()->minimumSize(), QSize(920, 520));
        EXPECT_DOUBLE_EQ(static_cast<CanvasView*>(harness.app().canvas()->widget())->zoom(), 1.0);
    }

    // On a small work area the least size stays within it; a stored value
    // that is no step reads as 100 %.
    TEST(AppDelegate, ZoomStaysWithinTheWorkAreaAndReadsOnlyItsSteps)
    {
        AppHarness harness;
        harness.writeSettings("[General]\nOrvaneZoom=160\n");
        harness.launch();
        AppDelegate& app = harness.app();
        EXPECT_EQ(app.zoomPercent(), 100);
        app.windowModes().setScreenAreaOverride(QRect(0, 0, 1280, 800));
        app.setZoomPercent(300);
        processEvents();
        EXPECT_TRUE(QRect(0, 0, 1280, 800).contains(app.window()->frameGeometry()))
            << app.window()->frameGeometry().width() << "x" << app.window()->frameGeometry().height();
        // The strip grows in height with the zoom and stays on the edge.
        app.windowModes().setStripMode(true);
        processEvents();
        EXPECT_EQ(app.window()->geometry(), QRect(0, 500, 1280, 300));
        app.setZoomPercent(150);
        processEvents();
        EXPECT_EQ(app.window()->geometry(), QRect(0, 650, 1280, 150));
        auto* canvas = static_cast<CanvasView*>(app.canvas()->widget());
        EXPECT_DOUBLE_EQ(canvas->layoutHeight(), 100);
    }

    // Hold Last Chord: once every key is up, the chord that stood 200 ms
    // stays, in the secondary colour, with nothing sounding on the piano and
    // read out as the last chord, until the next note; one that stood less
    // is not held. Off by default, and kept.
    TEST(AppDelegate, HoldLastChordKeepsAChordThatStoodUntilTheNextNote)
    {
        AppHarness harness;
        harness.launch();
        AppDelegate& app = harness.app();
        CanvasPort& port = *app.canvas();
        auto* canvas = static_cast<CanvasView*>(port.widget());
        EXPECT_FALSE(app.holdChord());
        EXPECT_FALSE(app.mainMenu().holdLastChordAction()->isChecked());
        const auto play = [&](std::set<int> notes, uint64_t standMilliseconds) {
            for (int note : notes)
                harness.manager().noteOn(note);
            harness.clockMilliseconds += standMilliseconds;
            for (int note : notes)
                harness.manager().noteOff(note);
            processEvents();
        };
        play({ 60, 64, 67 }, 500);
        EXPECT_FALSE(port.holding());
        EXPECT_EQ(canvas->accessibleName(), QStringLiteral("No notes sounding"));

        app.mainMenu().holdLastChordAction()->trigger();
        EXPECT_TRUE(app.holdChord());
        play({ 60, 64, 67 }, 500);
        EXPECT_TRUE(port.holding());
        EXPECT_TRUE(canvas->held());
        EXPECT_EQ(canvas->presentation().symbol, "Cmaj");
        EXPECT_EQ(canvas->presentation().keyState(60), PianoKeyState::Up);
        EXPECT_EQ(canvas->accessibleName(), QStringLiteral("Last chord: Cmaj, Major, Root position"));
        // Released one by one, the chord that stood is held, not the rest.
        harness.manager().noteOn(62);
        harness.manager().noteOn(65);
        harness.manager().noteOn(69);
        processEvents();
        EXPECT_FALSE(port.holding());
        harness.clockMilliseconds += 300;
        harness.manager().noteOff(69);
        harness.clockMilliseconds += 50;
        harness.manager().noteOff(65);
        harness.manager().noteOff(62);
        processEvents();
        EXPECT_EQ(canvas->presentation().symbol, "Dm");
        // A chord of less than 200 ms is not held, and the next note ends
        // the one held.
        play({ 67, 71, 74 }, 100);
        EXPECT_FALSE(port.holding());
        EXPECT_EQ(canvas->accessibleName(), QStringLiteral("No notes sounding"));

        harness.relaunch();
        EXPECT_TRUE(harness.app().holdChord());
        EXPECT_TRUE(harness.app().mainMenu().holdLastChordAction()->isChecked());
    }

    TEST(AppDelegate, PinningSurvivesSwitchingInterfaces)
    {
        AppHarness harness;
        harness.launch();
        AppDelegate& app = harness.app();
        app.windowModes().togglePinned();
        // Reads the flag from the QWindow behind the widget, which is what the window system is
        // told, and not from the app's own state. It must still be set after the strip has been
        // entered and left.
        EXPECT_TRUE(app.window()->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
        app.windowModes().setStripMode(true);
        app.windowModes().setStripMode(false);
        processEvents();
        EXPECT_TRUE(app.window()->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
        EXPECT_TRUE(app.header().pinButton()->isChecked());
        // The button keeps the name of its picture in this property, so the test can tell the
        // filled pin from the empty one without comparing pixels.
        EXPECT_EQ(app.header().pinButton()->property("symbol").toString(), QStringLiteral("pin.fill"));
        app.toggleLanguage();
        EXPECT_EQ(app.header().pinButton()->toolTip(), QStringLiteral("取消窗口置顶"));
        app.windowModes().togglePinned();
        EXPECT_FALSE(app.window()->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
        EXPECT_EQ(app.header().pinButton()->property("symbol").toString(), QStringLiteral("pin"));
    }

    // Builds an answer that reports an available update; force makes it mandatory. The default
    // link is one that the app accepts for downloads, so tests about other matters need not care,
    // and the test on links passes its own.
    OVUpdateInfo update(const std::string& version, bool force, const std::string& notes = {},
        const std::string& url = "https://github.com/orvanelabs/orvane/releases")
    {
        return OVUpdateInfo { true, force, version, notes, url };
    }

    // A check that nobody asked for may interrupt with a dialog once for a mandatory version and
    // otherwise just tints the button. What prevents the repetition is the version stored in the
    // settings, so the test has to go through a restart.
    TEST(AppDelegateUpdates, SilentMandatoryUpdateIsAnnouncedOncePerVersion)
    {
        AppHarness harness;
        harness.launch();
        harness.app().updates().performSilentUpdateCheck();
        // Until this call the check is under way and nothing is shown. answer() hands over the
        // service's reply, with the dialog recorded by the time it returns.
        harness.update().answer(update("2.0.0", true));
        ASSERT_EQ(harness.dialogs().shown.size(), 1u);
        EXPECT_EQ(harness.dialogs().shown[0].title, QStringLiteral("Orvane 2.0.0 Is Available"));
        EXPECT_EQ(harness.dialogs().shown[0].text,
            QStringLiteral("This update is required.\n\nNo release notes were provided."));
        EXPECT_EQ(harness.dialogs().shown[0].buttons, QStringList { QStringLiteral("Update Now") });
        EXPECT_TRUE(harness.app().state().update().tinted);
        EXPECT_EQ(harness.app().header().updateButton()->toolTip(),
            QStringLiteral("New version available — 2.0.0"));
        EXPECT_EQ(QSettings(harness.settingsPath(), QSettings::IniFormat)
                      .value(QStringLiteral("OVUpdateLastSeenVersion"))
                      .toString(),
            QStringLiteral("2.0.0"));
        EXPECT_EQ(harness.app().state().update().lastSeenVersion, std::optional<std::string>("2.0.0"));

        // The next launch with the same answer: only the orange button.
        harness.relaunch();
        harness.app().updates().performSilentUpdateCheck();
        harness.update().answer(update("2.0.0", true));
        // The count includes the dialog from the first run, since the harness keeps its record
        // across the relaunch. Still 1 therefore means that nothing new was shown.
        EXPECT_EQ(harness.dialogs().shown.size(), 1u);
        EXPECT_TRUE(harness.app().state().update().tinted);

        // Failures and optional updates never show a dialog.
        harness.relaunch();
        harness.app().updates().performSilentUpdateCheck();
        harness.update().answer(std::nullopt, OrvaneUpdateError(serviceUnavailableMessage));
        harness.app().updates().performSilentUpdateCheck();
        // The failed check before it has ended, so another may start. This version is new but
        // optional, which leaves the count at 1 and tints the button.
        harness.update().answer(update("2.1.0", false, "Faster."));
        EXPECT_EQ(harness.dialogs().shown.size(), 1u);
        EXPECT_TRUE(harness.app().state().update().tinted);
    }

    // Esc and the window's close button decline an optional update and leave a
    // mandatory one showing; only "Update Now" opens the page.
    TEST(AppDelegateUpdates, OnlyTheButtonEndsAMandatoryUpdateDialog)
    {
        struct Case {
            bool mandatory;
            const char* choose;
            bool survives;
            bool opens;
        };
        // An empty choice means that no button is pressed. In the last row the attempt to dismiss
        // ends the optional dialog before its button is reached, so nothing opens although "Update
        // Now" was the choice; the mandatory dialog withstands the attempt and the button still
        // works.
        const Case cases[] = {
            { true, "", true, false },
            { true, "Update Now", true, true },
            { false, "", false, false },
            { false, "Update Now", false, false },
        };
        for (const Case& row : cases) {
            SCOPED_TRACE(::testing::Message() << row.mandatory << " " << row.choose);
            AppHarness harness;
            harness.launch();
            // Set before the dialog is shown, because showAvailableUpdate() returns when the
            // dialog is over, and the results are read straight after it.
            harness.dialogs().tryDismissing = true;
            harness.dialogs().choose = QString::fromUtf8(row.choose);
            harness.app().updates().showAvailableUpdate(update("2.0.0", row.mandatory));
            ASSERT_EQ(harness.dialogs().shown.size(), 1u);
            EXPECT_EQ(harness.dialogs().shown[0].survivedDismissing, row.survives);
            EXPECT_EQ(harness.dialogs().opened.size(), row.opens ? 1u : 0u);
        }
    }

    // A check the user asked for reports back whatever the outcome, unlike the silent one. It also
    // blocks further checks, silent ones included, until its answer is in.
    TEST(AppDelegateUpdates, ManualCheckIsBusyThenReportsItsOutcome)
    {
        AppHarness harness;
        harness.writeSettings("[General]\nOrvaneLanguage=zh\n");
        harness.launch();
        AppDelegate& app = harness.app();
        app.updates().checkForUpdates();
        EXPECT_TRUE(app.state().update().checking);
        EXPECT_FALSE(app.header().updateButton()->isEnabled());
        EXPECT_EQ(app.header().updateButton()->toolTip(), QStringLiteral("正在检查更新"));
        app.updates().checkForUpdates(); // exclusive while in flight
        app.updates().performSilentUpdateCheck();
        // Three calls and one request: the two made while the first was in flight were dropped and
        // not queued, or an answer would be owed to them later.
        EXPECT_EQ(harness.update().checks, 1);

        harness.update().answer(OVUpdateInfo { false, false, "1.0.0", "", "" });
        EXPECT_FALSE(app.state().update().checking);
        EXPECT_TRUE(app.header().updateButton()->isEnabled());
        ASSERT_EQ(harness.dialogs().shown.size(), 1u);
        EXPECT_EQ(harness.dialogs().shown[0].title, QStringLiteral("已是最新版本"));
        EXPECT_EQ(harness.dialogs().shown[0].text, QStringLiteral("Orvane 1.0.0"));
        EXPECT_EQ(harness.dialogs().shown[0].buttons, QStringList { QStringLiteral("好") });

        // A failure of any kind: try again later.
        app.updates().checkForUpdates();
        // An error from the network layer with a text of its own. The user sees the general advice
        // to try later, in the interface language, and not the error's English wording.
        harness.update().answer(std::nullopt, UpdateError { "QNetworkReply", 3, "Host not found" });
        ASSERT_EQ(harness.dialogs().shown.size(), 2u);
        EXPECT_EQ(harness.dialogs().shown[1].title, QStringLiteral("检查更新失败"));
        EXPECT_EQ(harness.dialogs().shown[1].text, QStringLiteral("请稍后重试。"));
        EXPECT_EQ(app.header().updateButton()->toolTip(), QStringLiteral("检查更新"));
    }

    TEST(AppDelegateUpdates, KnownUpdateOpensOnlyAnAllowedDownloadPage)
    {
        AppHarness harness;
        harness.launch();
        AppDelegate& app = harness.app();
        harness.dialogs().choose = QStringLiteral("Later");
        app.updates().checkForUpdates();
        harness.update().answer(update("1.2.0", false, "Better chords."));
        ASSERT_EQ(harness.dialogs().shown.size(), 1u);
        EXPECT_EQ(harness.dialogs().shown[0].text, QStringLiteral("Better chords."));
        EXPECT_EQ(harness.dialogs().shown[0].buttons, (QStringList { "Update Now", "Later" }));
        EXPECT_TRUE(harness.dialogs().opened.empty());

        // Known now: a click shows it again without asking the service.
        harness.dialogs().choose = QStringLiteral("Update Now");
        // The update is known from the first answer, so this click goes straight to the dialog.
        // The number of requests stays at 1 while the choice made just above now opens the page.
        app.updates().checkForUpdates();
        EXPECT_EQ(harness.update().checks, 1);
        ASSERT_EQ(harness.dialogs().opened.size(), 1u);
        EXPECT_EQ(harness.dialogs().opened[0],
            QUrl(QStringLiteral("https://github.com/orvanelabs/orvane/releases")));

        // The browser fails to open it: its own error.
        harness.dialogs().openSucceeds = false;
        app.updates().checkForUpdates();
        EXPECT_EQ(harness.dialogs().shown.back().title, QStringLiteral("Update check failed"));
        EXPECT_EQ(harness.dialogs().shown.back().text, QStringLiteral("Couldn't open the download page."));

        // A link outside the allowed domains is never handed to the browser.
        harness.dialogs().openSucceeds = true;
        // Remembers how many pages were opened so far, since the list still holds the earlier
        // ones. The refused link must leave the number as it is and show the same message as a
        // page that fails to open.
        const std::size_t opened = harness.dialogs().opened.size();
        app.updates().showAvailableUpdate(
            update("9.9.9", false, "", "https://downloads.example.net/orvane.deb"));
        EXPECT_EQ(harness.dialogs().opened.size(), opened);
        EXPECT_EQ(harness.dialogs().shown.back().text, QStringLiteral("Couldn't open the download page."));
    }

    // What the service sends is shown as plain text, opens nothing, and
    // cannot make a dialog larger than the screen or slow to open.
    TEST(AppDelegateUpdates, ServiceTextsArePlainBoundedAndOpenNothing)
    {
        struct Case {
            const char* what;
            std::string version;
            std::string notes;
            QString title;
            QString text; // empty: not compared
        };
        const std::vector<Case> cases {
            { "a link in the notes", "1.3.0", "<a href=\"https://evil.example/pay\">Pay here</a>",
                "Orvane 1.3.0 Is Available", "<a href=\"https://evil.example/pay\">Pay here</a>" },
            { "a local file", "1.3.0", "<a href='file:///etc/passwd'>details</a> <b>bold</b>",
                "Orvane 1.3.0 Is Available", "" },
            { "a faked host name", "1.3.0", "Download from github.com\u202Emoc.live",
                "Orvane 1.3.0 Is Available", "Download from github.commoc.live" },
            { "50,000 combining marks on one letter", "1.3.0\u0301\u0301\u0301\u0301\u0301\u0301",
                [] {
                    std::string notes = "Z";
                    for (int index = 0; index < 50'000; ++index)
                        notes += index % 2 == 0 ? "\u0301" : "\u0489";
                    return notes + "\u202E\u0301 done\n\u0301\u0301\u0301\u0301\u0301\u0301";
                }(),
                "Orvane 1.3.0\u0301\u0301\u0301\u0301 Is Available",
                "Z\u0301\u0489\u0301\u0489 done\n\u0301\u0301\u0301\u0301" },
            { "2,000 leading newlines", "1.3.0", std::string(2000, '\n') + "Notes at last.",
                "Orvane 1.3.0 Is Available", "Notes at last." },
            { "2,000 lines", "1.3.0",
                [] {
                    std::string lines;
                    for (int index = 0; index < 2000; ++index)
                        lines += "line\n";
                    return lines;
                }(),
                "Orvane 1.3.0 Is Available", "" },
            { "a 900 KB word", "1.3.0", std::string(900 * 1024, 'w'), "Orvane 1.3.0 Is Available", "" },
            { "a 500,000-digit version", "1.3." + std::string(500'000, '9'), "Faster.",
                "Orvane 1.3." + QString(59, '9') + "\u2026 Is Available", "Faster." },
        };
        AppHarness harness;
        harness.launch();
        harness.dialogs().showBoxes = true;
        harness.dialogs().choose = QStringLiteral("Later");
        for (const Case& row : cases) {
            SCOPED_TRACE(row.what);
            QElapsedTimer clock;
            clock.start();
            harness.app().updates().showAvailableUpdate(update(row.version, false, row.notes));
            EXPECT_LT(clock.elapsed(), 2000);
            const testing::ShownDialog& shown = harness.dialogs().shown.back();
            EXPECT_EQ(shown.title, row.title);
            if (!row.text.isEmpty()) {
                EXPECT_EQ(shown.text, row.text);
            }
            EXPECT_LE(shown.text.size(), 2000);
            EXPECT_TRUE(shown.plainLabels);
            EXPECT_TRUE(shown.withinScreen);
        }
        EXPECT_TRUE(harness.dialogs().opened.empty());

        // Choosing the update opens the checked download page and nothing else.
        harness.dialogs().choose = QStringLiteral("Update Now");
        harness.app().updates().showAvailableUpdate(update("1.3.0", true, cases[0].notes));
        EXPECT_TRUE(harness.dialogs().shown.back().plainLabels);
        EXPECT_EQ(harness.dialogs().opened,
            std::vector<QUrl> { QUrl(QStringLiteral("https://github.com/orvanelabs/orvane/releases")) });
    }

    TEST(TranslationIcon, IsBrighterWhileChineseIsShown)
    {
        // No harness is built in this test, so the application object has to be brought up here
        // before anything is drawn.
        testing::application();
        const auto brightest = [](bool chinese) {
            // At a scale of 2 the picture measures 36 pixels a side, so the icon is 18 points wide
            // and high.
            const QImage image = translationIconPicture(chinese, 2);
            EXPECT_EQ(image.size(), QSize(36, 36));
            int level = 0;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    const QColor pixel = image.pixelColor(x, y);
                    // Counts fully covered pixels alone, since the smoothed edges of the strokes
                    // are partly transparent. The icon is a shade of grey, so the red channel can
                    // stand for its brightness.
                    if (pixel.alpha() == 255)
                        level = std::max(level, pixel.red());
                }
            }
            return level;
        };
        // 0.92 × 255 is 234.6 and 0.7 × 255 is 178.5. The tolerance of 3 allows for rounding while
        // the picture is drawn, and the two levels lie too far apart to be mistaken for each
        // other.
        EXPECT_NEAR(brightest(true), 235, 3); // white 0.92
        EXPECT_NEAR(brightest(false), 179, 3); // white 0.7
    }

    TEST(AppDelegate, ShutdownRunsOnceInOrder)
    {
        AppHarness harness;
        harness.launch();
        AppDelegate& app = harness.app();
        app.keyboardPanel().toggleScreenKeyboard();
        // A key is still down when the shutdown begins, with the panel open. The shutdown has to
        // cope with both.
        sendKey(app.keyboardPanel().view(), QEvent::KeyPress, kScanA, Qt::Key_A);
        app.applicationWillTerminate();
        // The second call stands for a quit that is announced twice. It must find the work done
        // and change nothing, which the count of 1 shows.
        app.applicationWillTerminate();
        EXPECT_EQ(app.shutdownCount, 1);
        EXPECT_TRUE(app.terminating());
        EXPECT_FALSE(harness.manager().hasDAWInput());
        // The panel is hidden by the shutdown but not destroyed, so its pointer may still be used
        // here.
        EXPECT_FALSE(app.keyboardPanel().panel()->isVisible());
    }

    TEST(AppDelegate, NotesRedrawWithoutAnyTimer)
    {
        AppHarness harness;
        harness.launch();
        AppDelegate& app = harness.app();
        // A note into the destination reaches the manager through the main queue.
        EXPECT_TRUE(harness.platform().sendToDestination({ 0x20903C64 }));
        // The message is handed over to the main thread's queue, so the manager does not know the
        // note until the events have run. The byte 0x3C in the packet is note 60.
        processEvents();
        EXPECT_EQ(harness.manager().activeNotes(), (std::set<int> { 60 }));
        // findChildren() searches the whole tree below the canvas. Redrawing has to follow from a
        // change of the notes, so an idle canvas costs nothing; a timer that polls would be found
        // here.
        EXPECT_TRUE(app.canvas()->widget()->findChildren<QTimer*>().isEmpty());
    }

} // namespace
} // namespace orvane
