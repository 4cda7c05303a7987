#include "app/tests/app_test_support.h"

#include "app/history_controller.h"
#include "app/history_window.h"
#include "app/main_menu.h"
#include "app/window_modes.h"
#include "midi/tests/smf_bytes.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFontMetrics>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace orvane {
namespace {

    using testing::AppHarness;
    using testing::processEvents;
    namespace smf = smf_bytes;

    QString clipboardText() { return QGuiApplication::clipboard()->text(); }

    // Live MIDI into "Orvane MIDI In": note on or off on channel 1.
    void play(AppHarness& harness, std::initializer_list<int> notes, bool on = true)
    {
        for (const int note : notes) {
            const uint32_t word
                = (on ? 0x20900000u : 0x20800000u) | (uint32_t(note) << 8) | (on ? 0x64u : 0u);
            ASSERT_TRUE(harness.platform().sendToDestination({ word }));
        }
        processEvents();
    }

    QStringList rowTexts(const HistoryWindow& window)
    {
        QStringList rows;
        const QAbstractItemModel* list = window.list()->model();
        for (int i = 0; i < list->rowCount(); ++i) {
            rows << list->index(i, 0).data().toString() + QLatin1Char('|')
                    + list->index(i, 1).data().toString() + QLatin1Char('|')
                    + list->index(i, 2).data().toString();
        }
        return rows;
    }

    // Writes `bytes` as `name` in `folder`; the path to open.
    QString writeMidiFile(const QTemporaryDir& folder, const QString& name, const smf::Bytes& bytes)
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
        return path;
    }

    // At 120 BPM in 4/4, 96 ticks a quarter: C major on beat 1, the pedal
    // alone on beat 2, D minor on beat 3 with a drum note, silence at bar 2.
    QString writeSong(const QTemporaryDir& folder)
    {
        const smf::Bytes bytes = smf::file({ smf::header(0, 1, 96),
            smf::track({
                smf::event(0, { 0x90, 60, 90 }),
                smf::event(0, { 64, 90 }),
                smf::event(0, { 67, 90 }),
                smf::event(96, { 0xB0, 64, 127 }),
                smf::event(96, { 0x80, 60, 0 }),
                smf::event(0, { 0xB0, 64, 0 }),
                smf::event(0, { 0x80, 64, 0 }),
                smf::event(0, { 0x80, 67, 0 }),
                smf::event(0, { 0x90, 62, 90 }),
                smf::event(0, { 65, 90 }),
                smf::event(0, { 69, 90 }),
                smf::event(0, { 0x99, 36, 100 }),
                smf::event(192, { 0x80, 62, 0 }),
                smf::event(0, { 0x80, 65, 0 }),
                smf::event(0, { 0x80, 69, 0 }),
            }) });
        return writeMidiFile(folder, QStringLiteral("song.mid"), bytes);
    }

    TEST(HistoryController, CopiesTheChordShownThenTheLastOne)
    {
        AppHarness harness;
        harness.launch();
        AppDelegate& app = harness.app();
        MainMenu& menu = app.mainMenu();
        EXPECT_EQ(menu.copyChordAction()->shortcut(), QKeySequence(QStringLiteral("Ctrl+C")));
        EXPECT_EQ(menu.copyChordAndNotesAction()->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+C")));

        // No chord was ever shown: the clipboard keeps what it had.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        menu.copyChordAction()->trigger();
        EXPECT_EQ(clipboardText(), QStringLiteral("before"));

        play(harness, { 60, 64, 67, 71 });
        menu.copyChordAction()->trigger();
        EXPECT_EQ(clipboardText(), QStringLiteral("Cmaj7"));
        menu.copyChordAndNotesAction()->trigger();
        EXPECT_EQ(clipboardText(), QStringLiteral("Cmaj7 — C E G B"));

        // Released finger by finger: the last chord that stood.
        harness.clockMilliseconds = 400;
        play(harness, { 60, 64, 67, 71 }, false);
        QGuiApplication::clipboard()->clear();
        menu.copyChordAction()->trigger();
        EXPECT_EQ(clipboardText(), QStringLiteral("Cmaj7"));

        // The key spells it; Ctrl+C works in the strip too.
        app.state().setKeyName("Ab");
        app.windowModes().setStripMode(true);
        processEvents();
        play(harness, { 61, 65, 68 });
        app.window()->activateWindow();
        QTest::keyClick(app.canvas()->widget(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(clipboardText(), QStringLiteral("Dbmaj — Db F Ab"));
    }

    TEST(HistoryController, CopiesTheChordInTheChosenNaming)
    {
        AppHarness harness;
        harness.launch();
        AppDelegate& app = harness.app();
        NamingPreferences naming;
        naming.noteNames = NoteNames::Solfege;
        naming.symbolStyle = SymbolStyle::Short;
        naming.splitNote = 72;
        app.state().setNaming(naming);
        play(harness, { 60, 64, 67, 74 });
        app.mainMenu().copyChordAndNotesAction()->trigger();
        EXPECT_EQ(clipboardText(), QStringLiteral("Do — Do Mi Sol Re"));
        // A change of the naming names the shown chord again.
        naming.noteNames = NoteNames::German;
        naming.splitNote.reset();
        app.state().setNaming(naming);
        app.mainMenu().copyChordAction()->trigger();
        EXPECT_EQ(clipboardText(), QStringLiteral("Cadd9"));
    }

    TEST(HistoryController, WindowListsChordsThatStoodNewestFirst)
    {
        AppHarness harness;
        harness.launch();
        AppDelegate& app = harness.app();
        play(harness, { 60, 64, 67 });
        harness.clockMilliseconds = 500;
        play(harness, { 60, 64, 67 }, false);
        harness.clockMilliseconds = 600;
        play(harness, { 62, 65, 69 });
        harness.clockMilliseconds = 700; // D minor for 100 ms only
        play(harness, { 57 });
        harness.clockMilliseconds = 2345;
        app.history().advance();

        app.mainMenu().chordHistoryAction()->trigger();
        processEvents();
        HistoryWindow* window = app.history().window();
        ASSERT_TRUE(window);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(app.mainMenu().chordHistoryAction()->text(), QStringLiteral("Hide Chord History"));
        EXPECT_EQ(rowTexts(*window),
            (QStringList {
                QStringLiteral("00:00.700|Dm/A|A D F A"), QStringLiteral("00:00.000|Cmaj|C E G") }));

        // The selected rows through Ctrl+C on the list.
        window->list()->selectAll();
        QTest::keyClick(window->list(), Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(clipboardText(), QStringLiteral("00:00.700\tDm/A\tA D F A\n00:00.000\tCmaj\tC E G\n"));

        // Saved as text; a file that cannot be written says so.
        QTemporaryDir folder;
        harness.files().save = folder.filePath(QStringLiteral("history.txt"));
        window->saveButton()->click();
        QFile saved(harness.files().save);
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        EXPECT_EQ(saved.readAll(), QByteArray("00:00.700\tDm/A\tA D F A\n00:00.000\tCmaj\tC E G\n"));
        harness.files().save = folder.filePath(QStringLiteral("missing/history.txt"));
        window->saveButton()->click();
        ASSERT_EQ(harness.dialogs().shown.size(), 1u);
        EXPECT_EQ(harness.dialogs().shown[0].title, QStringLiteral("Couldn't save the history"));

        // The window follows the language.
        app.toggleLanguage();
        processEvents();
        EXPECT_EQ(window->windowTitle(), QStringLiteral("和弦记录"));
        EXPECT_EQ(window->clearButton()->text(), QStringLiteral("清除记录"));
        EXPECT_EQ(app.mainMenu().chordHistoryAction()->text(), QStringLiteral("隐藏和弦记录"));
        EXPECT_EQ(app.mainMenu().copyChordAndNotesAction()->text(), QStringLiteral("复制和弦与音符"));
        EXPECT_EQ(app.mainMenu().openMidiFileAction()->text(), QStringLiteral("打开 MIDI 文件…"));

        window->clearButton()->click();
        EXPECT_EQ(window->list()->model()->rowCount(), 0);
        app.mainMenu().chordHistoryAction()->trigger();
        EXPECT_FALSE(window->isVisible());
        EXPECT_EQ(app.mainMenu().chordHistoryAction()->text(), QStringLiteral("显示和弦记录"));
    }

    TEST(HistoryController, OpenedFileListsItsChordsAndShowsTheChosenOne)
    {
        AppHarness harness;
        harness.launch();
        AppDelegate& app = harness.app();
        QTemporaryDir folder;
        harness.files().open = writeSong(folder);
        EXPECT_EQ(app.mainMenu().openMidiFileAction()->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));
        app.mainMenu().openMidiFileAction()->trigger();
        processEvents();
        HistoryWindow* window = app.history().window();
        ASSERT_TRUE(window && window->isVisible());
        EXPECT_EQ(
            window->list()->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Position"));
        // The drum on channel 10 is left out.
        EXPECT_EQ(rowTexts(*window),
            (QStringList { QStringLiteral("1:1|Cmaj|C E G"), QStringLiteral("1:3|Dm|D F A") }));

        window->list()->setCurrentIndex(window->list()->model()->index(1, 0));
        EXPECT_EQ(app.history().activeNotes(), (std::set<int> { 62, 65, 69 }));
        app.mainMenu().copyChordAction()->trigger();
        EXPECT_EQ(clipboardText(), QStringLiteral("Dm"));

        // Live notes take the display back.
        play(harness, { 72 });
        EXPECT_EQ(app.history().activeNotes(), (std::set<int> { 72 }));
        EXPECT_EQ(window->list()->model()->rowCount(), 2);

        // A broken file: a dialog, and nothing else changes.
        const QString broken = folder.filePath(QStringLiteral("broken.mid"));
        QFile file(broken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("MThd\0\0\0\6\0\0\0\1\0", 13);
        file.close();
        EXPECT_FALSE(app.openMidiFile(broken));
        ASSERT_EQ(harness.dialogs().shown.size(), 1u);
        EXPECT_EQ(harness.dialogs().shown[0].title, QStringLiteral("Couldn't open the MIDI file"));
        EXPECT_TRUE(harness.dialogs().shown[0].text.startsWith(QStringLiteral("broken.mid: ")));
        EXPECT_EQ(window->list()->model()->rowCount(), 2);
        EXPECT_TRUE(window->windowTitle().endsWith(QStringLiteral("song.mid")));
    }

    // The title names the file after the same separator as every title, and
    // the window is wide enough for it; a name too long for the screen loses
    // its middle.
    TEST(HistoryController, WindowIsWideEnoughForItsTitle)
    {
        AppHarness harness;
        harness.launch();
        AppDelegate& app = harness.app();
        QTemporaryDir folder;
        const QString song = writeSong(folder);
        const QString named = folder.filePath(QStringLiteral("Prelude in C major, first take.mid"));
        ASSERT_TRUE(QFile::rename(song, named));
        ASSERT_TRUE(app.openMidiFile(named));
        processEvents();
        HistoryWindow* window = app.history().window();
        ASSERT_TRUE(window);
        EXPECT_EQ(
            window->windowTitle(), QStringLiteral("Chord History - Prelude in C major, first take.mid"));
        QFont bold = QApplication::font();
        bold.setBold(true);
        EXPECT_GE(window->width(), QFontMetrics(bold).horizontalAdvance(window->windowTitle()) + 100);

        const QString longName = folder.filePath(QString(200, QLatin1Char('x')) + QStringLiteral(".mid"));
        ASSERT_TRUE(QFile::rename(named, longName));
        ASSERT_TRUE(app.openMidiFile(longName));
        processEvents();
        EXPECT_TRUE(window->windowTitle().contains(QStringLiteral("\u2026")))
            << window->windowTitle().toStdString();
        EXPECT_TRUE(window->windowTitle().endsWith(QStringLiteral("x.mid")));
        EXPECT_LE(window->width(), window->screen()->availableGeometry().width());
    }

    TEST(HistoryController, RefusesWhatIsNotAFileAtOnceAndOpensAnyNameTheSystemGives)
    {
        AppHarness harness;
        harness.launch();
        AppDelegate& app = harness.app();
        QTemporaryDir folder;
        const QByteArray base = QFile::encodeName(folder.path()) + '/';
        ASSERT_EQ(::mkfifo(base + "fifo.mid", 0600), 0);
        ASSERT_EQ(::symlink("/dev/zero", base + "zero.mid"), 0);
        ASSERT_EQ(::mkdir(base + "folder.mid", 0700), 0);
        const struct {
            QByteArray name;
            QString reason;
        } cases[] = {
            { "fifo.mid", QStringLiteral("a FIFO (named pipe), not a regular file") },
            { "zero.mid", QStringLiteral("a character device, not a regular file") },
            { "folder.mid", QStringLiteral("a directory, not a regular file") },
        };
        QElapsedTimer timer;
        timer.start();
        for (const auto& each : cases) {
            harness.dialogs().shown.clear();
            EXPECT_FALSE(app.openEncodedMidiFile(base + each.name)) << each.name.constData();
            ASSERT_EQ(harness.dialogs().shown.size(), 1u);
            EXPECT_TRUE(harness.dialogs().shown[0].text.endsWith(each.reason))
                << harness.dialogs().shown[0].text.toStdString();
        }
        EXPECT_LT(timer.elapsed(), 2000);

        // A Latin-1 name, not text in a UTF-8 locale, opens by its bytes.
        const QByteArray latin = base + "caf\xe9.mid";
        ASSERT_EQ(::rename(QFile::encodeName(writeSong(folder)), latin), 0);
        harness.dialogs().shown.clear();
        EXPECT_TRUE(app.openEncodedMidiFile(latin));
        EXPECT_TRUE(harness.dialogs().shown.empty());
        ASSERT_TRUE(app.history().window());
        EXPECT_EQ(app.history().window()->list()->model()->rowCount(), 2);
    }

    // Millions of chords, each a change from the one before: a file that
    // takes a while to read. Each stands about 208 ms (40 ticks at 96 a
    // quarter and 120 BPM), long enough to be a row of its own.
    QString writeDenseSong(const QTemporaryDir& folder, std::size_t changes)
    {
        std::string data = { 0x00, char(0x90), 60, 100 };
        data.reserve(changes * 3 + 8);
        for (std::size_t i = 0; i < changes; ++i) {
            const char note = char(64 + i % 8);
            data += { 0x28, note, char(i % 16 < 8 ? 100 : 0) };
        }
        data += { 0x00, char(0xFF), 0x2F, 0x00 };
        const uint32_t length = uint32_t(data.size());
        const std::string head = std::string("MThd\0\0\0\6\0\0\0\1\0\x60", 14) + "MTrk"
            + std::string { char(length >> 24), char(length >> 16), char(length >> 8), char(length) };
        const QString path = folder.filePath(QStringLiteral("dense.mid"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(head.data(), qint64(head.size()));
        file.write(data.data(), qint64(data.size()));
        return path;
    }

    TEST(HistoryController, ALongOpeningLetsTheWindowsGoOnShowsProgressAndCanBeCancelled)
    {
        AppHarness harness;
        harness.launch();
        AppDelegate& app = harness.app();
        QTemporaryDir folder;
        const QString path = writeDenseSong(folder, 2'900'000);
        app.history().setProgressDelay(150);
        int ticks = 0;
        bool progressShown = false;
        QTimer timer;
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            ++ticks;
            auto* progress = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
            if (progress && ticks >= 3) {
                progressShown = true;
                if (auto* cancel = progress->findChild<QPushButton*>())
                    cancel->click();
            }
        });
        timer.start();
        EXPECT_FALSE(app.openMidiFile(path));
        timer.stop();
        EXPECT_TRUE(progressShown);
        EXPECT_GE(ticks, 3); // the event loop ran all along
        EXPECT_TRUE(harness.dialogs().shown.empty());
        EXPECT_FALSE(app.history().model().file());

        // Past three million changes a file is refused, before its states are held.
        harness.dialogs().shown.clear();
        EXPECT_FALSE(app.openMidiFile(writeDenseSong(folder, 3'000'001)));
        ASSERT_EQ(harness.dialogs().shown.size(), 1u);
        EXPECT_EQ(harness.dialogs().shown[0].text,
            QStringLiteral(
                "dense.mid: more than 3000000 changes of the sounding notes and pedal, too many to list"));

        // Opened to the end, a file's rows cost its states, not their texts.
        const QString shorter = writeDenseSong(folder, 300'000);
        ASSERT_TRUE(app.openMidiFile(shorter));
        ASSERT_TRUE(app.history().model().file());
        EXPECT_EQ(app.history().window()->list()->model()->rowCount(), int(app.history().model().rowCount()));
        EXPECT_GT(app.history().model().rowCount(), 200'000u);
        EXPECT_EQ(app.history().model().row(0).chord.symbol, "C");
        EXPECT_EQ(app.history().model().row(1).chord.symbol, "C E");
    }

    // A choice above the rows reads the file again the same way: off the
    // window's thread, with progress, and cancelled it leaves the rows.
    TEST(HistoryController, AChoiceReadsTheFileAgainWithoutHoldingTheWindow)
    {
        AppHarness harness;
        harness.launch();
        AppDelegate& app = harness.app();
        QTemporaryDir folder;
        ASSERT_TRUE(app.openMidiFile(writeDenseSong(folder, 1'500'000)));
        HistoryWindow* window = app.history().window();
        ASSERT_TRUE(window);
        const std::size_t everyChange = app.history().model().rowCount();
        const uint64_t revision = app.history().model().revision();
        app.history().setProgressDelay(0);
        bool progressShown = false;
        QTimer timer;
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            if (auto* progress = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget())) {
                progressShown = true;
                if (auto* cancel = progress->findChild<QPushButton*>())
                    cancel->click();
            }
        });
        timer.start();
        window->pedalBox()->click(); // Ignore Pedal
        timer.stop();
        EXPECT_TRUE(progressShown);
        EXPECT_TRUE(harness.dialogs().shown.empty());
        EXPECT_EQ(app.history().model().rowCount(), everyChange);
        EXPECT_EQ(app.history().model().revision(), revision);

        // Let through, the rows are read per bar.
        app.history().setProgressDelay(500);
        window->rhythmBox()->setCurrentIndex(int(HistoryWindow::Rhythm::Bar));
        processEvents();
        EXPECT_LT(app.history().model().rowCount(), everyChange);
        EXPECT_GT(app.history().model().rowCount(), 0u);
    }

    TEST(HistoryController, SpacePlaysTheFileFromTheChosenRowAndStops)
    {
        AppHarness harness;
        harness.launch();
        AppDelegate& app = harness.app();
        QTemporaryDir folder;
        ASSERT_TRUE(app.openMidiFile(writeSong(folder)));
        HistoryWindow* window = app.history().window();
        ASSERT_TRUE(window);

        window->list()->setCurrentIndex(window->list()->model()->index(0, 0));
        QTest::keyClick(window->list(), Qt::Key_Space);
        EXPECT_TRUE(app.history().playing());
        QTest::keyClick(window->list(), Qt::Key_Space);
        EXPECT_FALSE(app.history().playing());
        EXPECT_EQ(app.history().activeNotes(), (std::set<int> { 60, 64, 67 }));

        // Played through (2 s at 50 times the speed): D minor passes and the
        // file's end releases everything.
        QTest::keyClick(window->list(), Qt::Key_Space);
        std::set<std::set<int>> seen;
        for (int i = 0; i < 200 && app.history().playing(); ++i) {
            seen.insert(app.history().activeNotes());
            QTest::qWait(2);
        }
        EXPECT_FALSE(app.history().playing());
        EXPECT_TRUE(seen.contains(std::set<int> { 62, 65, 69 }));
        EXPECT_TRUE(app.history().activeNotes().empty());
        EXPECT_EQ(window->list()->currentIndex().row(), 1);
    }

    // Two tracks at 96 ticks a quarter, 120 BPM: a bar of C major with a
    // passing D of 50 ms and another E on beat 3; then under the pedal an
    // arpeggio of G7 in eighths. The second track ("Melody") holds a high E
    // through the first bar.
    QString writeArpeggios(const QTemporaryDir& folder)
    {
        const smf::Bytes bytes = smf::file({ smf::header(1, 2, 96),
            smf::track({
                smf::event(0, { 0x90, 48, 90 }),
                smf::event(0, { 0x90, 52, 90 }),
                smf::event(0, { 0x90, 55, 90 }),
                smf::event(48, { 0x90, 62, 90 }),
                smf::event(10, { 0x80, 62, 0 }),
                smf::event(134, { 0x80, 52, 0 }),
                smf::event(0, { 0x90, 64, 90 }),
                smf::event(192, { 0x80, 48, 0 }),
                smf::event(0, { 0x80, 55, 0 }),
                smf::event(0, { 0x80, 64, 0 }),
                smf::event(0, { 0xB0, 64, 127 }),
                smf::event(0, { 0x90, 43, 90 }),
                smf::event(48, { 0x80, 43, 0 }),
                smf::event(0, { 0x90, 47, 90 }),
                smf::event(48, { 0x80, 47, 0 }),
                smf::event(0, { 0x90, 50, 90 }),
                smf::event(48, { 0x80, 50, 0 }),
                smf::event(0, { 0x90, 53, 90 }),
                smf::event(48, { 0x80, 53, 0 }),
                smf::event(192, { 0xB0, 64, 0 }),
            }),
            smf::track({ smf::event(0, { 0xFF, 0x03, 0x06, 'M', 'e', 'l', 'o', 'd', 'y' }),
                smf::event(0, { 0x91, 76, 90 }), smf::event(384, { 0x81, 76, 0 }) }) });
        return writeMidiFile(folder, QStringLiteral("arpeggios.mid"), bytes);
    }

    TEST(HistoryController, FileRowsStandTwoHundredMillisecondsAndFollowTheChoices)
    {
        AppHarness harness;
        harness.launch();
        AppDelegate& app = harness.app();
        QTemporaryDir folder;
        ASSERT_TRUE(app.openMidiFile(writeArpeggios(folder)));
        HistoryWindow* window = app.history().window();
        ASSERT_TRUE(window && window->rhythmBox()->isVisible());
        EXPECT_EQ(window->rhythmBox()->currentText(), QStringLiteral("Every Change"));
        // The passing D is too short to list, and C major with its E moved
        // up is the same row.
        EXPECT_EQ(rowTexts(*window),
            (QStringList { QStringLiteral("1:1|Cmaj|C E G E"), QStringLiteral("2:1|G|G"),
                QStringLiteral("2:1.5|G B|G B"), QStringLiteral("2:2|Gmaj|G B D"),
                QStringLiteral("2:2.5|G7|G B D F") }));

        // A bar pools the arpeggio into one chord, with or without the pedal:
        // each note sounds an eighth of the bar.
        window->rhythmBox()->setCurrentIndex(3); // Bar
        const QStringList bars { QStringLiteral("1:1|Cmaj|C E G"), QStringLiteral("2:1|G7|G B D F") };
        EXPECT_EQ(rowTexts(*window), bars);
        window->pedalBox()->setChecked(true);
        EXPECT_EQ(rowTexts(*window), bars);

        // Without the melody track and per beat, with the pedal ignored.
        QMenu* tracks = window->tracksButton()->menu();
        ASSERT_EQ(tracks->actions().size(), 2);
        EXPECT_EQ(tracks->actions()[1]->text(), QStringLiteral("2  Melody"));
        window->rhythmBox()->setCurrentIndex(1); // Beat
        tracks->actions()[1]->trigger();
        EXPECT_EQ(rowTexts(*window),
            (QStringList { QStringLiteral("1:1|Cmaj|C E G"), QStringLiteral("2:1|G B|G B"),
                QStringLiteral("2:2|D F|D F") }));

        // Clearing closes the file and its choices.
        window->clearButton()->click();
        EXPECT_FALSE(window->rhythmBox()->isVisible());
    }

    TEST(HistoryController, ExportsTheChordChartOfTheFileOrTheLiveHistory)
    {
        AppHarness harness;
        harness.launch();
        AppDelegate& app = harness.app();
        QTemporaryDir folder;
        QAction* exportAction = app.mainMenu().exportChordChartAction();
        EXPECT_EQ(exportAction->shortcut(), QKeySequence(QStringLiteral("Ctrl+E")));

        // The live history, chord by chord.
        play(harness, { 60, 64, 67 });
        harness.clockMilliseconds += 300;
        app.history().advance();
        play(harness, { 60, 64, 67 }, false);
        harness.files().save = folder.filePath(QStringLiteral("live.cho"));
        exportAction->trigger();
        QFile live(harness.files().save);
        ASSERT_TRUE(live.open(QIODevice::ReadOnly));
        EXPECT_EQ(QString::fromUtf8(live.readAll()),
            QStringLiteral("{title: Orvane}\n{time: 4/4}\n{tempo: 120}\n[Cmaj] . . . |\n"));

        ASSERT_TRUE(app.openMidiFile(writeSong(folder)));
        harness.files().save = folder.filePath(QStringLiteral("song.musicxml"));
        exportAction->trigger();
        QFile xml(harness.files().save);
        ASSERT_TRUE(xml.open(QIODevice::ReadOnly));
        const QString written = QString::fromUtf8(xml.readAll());
        EXPECT_TRUE(written.contains(QStringLiteral("<work-title>song.mid</work-title>")));
        EXPECT_EQ(written.count(QStringLiteral("<harmony ")), 2);

        harness.files().save = folder.filePath(QStringLiteral("missing/song.cho"));
        exportAction->trigger();
        ASSERT_EQ(harness.dialogs().shown.size(), 1u);
        EXPECT_EQ(harness.dialogs().shown[0].title, QStringLiteral("Couldn't export the chord chart"));
    }

    TEST(HistoryController, ExportsTheLiveHistoryInGermanNoteNames)
    {
        AppHarness harness;
        harness.launch();
        AppDelegate& app = harness.app();
        NamingPreferences german;
        german.noteNames = NoteNames::German;
        app.state().setNaming(german);
        // B-flat major, its chips "B D F", then B major, "H D♯ F♯".
        for (const auto& chord : { std::initializer_list<int> { 58, 62, 65 }, { 59, 63, 66 } }) {
            play(harness, chord);
            harness.clockMilliseconds += 300;
            app.history().advance();
            play(harness, chord, false);
        }
        QTemporaryDir folder;
        harness.files().save = folder.filePath(QStringLiteral("live.musicxml"));
        app.mainMenu().exportChordChartAction()->trigger();
        QFile xml(harness.files().save);
        ASSERT_TRUE(xml.open(QIODevice::ReadOnly));
        const QString written = QString::fromUtf8(xml.readAll());
        EXPECT_TRUE(written.contains(QStringLiteral("<root-step>B</root-step><root-alter>-1</root-alter>")));
        EXPECT_TRUE(written.contains(QStringLiteral("<root-step>B</root-step></root>")));
    }

    // A-flat minor twice, a rest between; E major from the second bar.
    QString writeKeysFile(const QTemporaryDir& folder)
    {
        const smf::Bytes bytes = smf::file({ smf::header(0, 1, 96),
            smf::track({ smf::event(0, { 0x90, 56, 90 }), smf::event(0, { 0x90, 59, 90 }),
                smf::event(0, { 0x90, 63, 90 }), smf::event(336, { 0x80, 56, 0 }),
                smf::event(0, { 0x80, 59, 0 }), smf::event(0, { 0x80, 63, 0 }),
                smf::event(48, { 0xFF, 0x59, 0x02, 0x04, 0x00 }), smf::event(0, { 0x90, 56, 90 }),
                smf::event(0, { 0x90, 59, 90 }), smf::event(0, { 0x90, 63, 90 }),
                smf::event(384, { 0x80, 56, 0 }), smf::event(0, { 0x80, 59, 0 }),
                smf::event(0, { 0x80, 63, 0 }) }) });
        return writeMidiFile(folder, QStringLiteral("keys.mid"), bytes);
    }

    TEST(HistoryController, KeyFromFileSpellsTheRowsByTheFilesKeySignatures)
    {
        AppHarness harness;
        harness.launch();
        AppDelegate& app = harness.app();
        QTemporaryDir folder;
        ASSERT_TRUE(app.openMidiFile(writeKeysFile(folder)));
        HistoryWindow* window = app.history().window();
        ASSERT_TRUE(window && window->fileKeyBox()->isEnabled());
        EXPECT_EQ(rowTexts(*window),
            (QStringList { QStringLiteral("1:1|Abm|Ab Cb Eb"), QStringLiteral("2:1|Abm|Ab Cb Eb") }));
        window->fileKeyBox()->setChecked(true);
        const QStringList inKeys { QStringLiteral("1:1|Abm|Ab Cb Eb"), QStringLiteral("2:1|G#m|G# B D#") };
        EXPECT_EQ(rowTexts(*window), inKeys);
        window->rhythmBox()->setCurrentIndex(3); // Bar
        EXPECT_EQ(rowTexts(*window), inKeys);
    }

    // The display shows a chosen row as the row reads: in the file's key
    // where it stands, with that key's signature and numerals; live notes
    // and rows before the first signature stay in the key menu's key.
    TEST(HistoryController, ChosenRowShowsInTheFilesKeyWhileKeyFromFileIsOn)
    {
        AppHarness harness;
        harness.launch();
        AppDelegate& app = harness.app();
        NamingPreferences naming = app.state().naming();
        naming.showNumerals = true;
        app.state().setNaming(naming);
        app.state().setKeyName("Eb");
        QTemporaryDir folder;
        ASSERT_TRUE(app.openMidiFile(writeKeysFile(folder)));
        HistoryWindow* window = app.history().window();
        ASSERT_TRUE(window);
        const auto shown = [&](std::size_t row) {
            app.history().chooseRow(row);
            processEvents();
            const ChordPresentation& presentation = app.canvas()->presentation();
            QStringList chips;
            for (const NoteChip& chip : presentation.chips)
                chips << QString::fromStdString(chip.spelling);
            return QStringLiteral("%1|%2|%3|%4|%5%6")
                .arg(QString::fromStdString(presentation.keyName),
                    QString::fromStdString(presentation.symbol), chips.join(QLatin1Char(' ')),
                    QString::fromStdString(presentation.numeral))
                .arg(presentation.staff.keySignature.size())
                .arg(presentation.staff.flatSignature ? QStringLiteral("b") : QStringLiteral("#"));
        };
        const QString inEFlat = QStringLiteral("Eb|Abm|Ab Cb Eb|iv|3b");
        EXPECT_EQ(shown(1), inEFlat);
        window->fileKeyBox()->setChecked(true);
        EXPECT_EQ(shown(1), QStringLiteral("E|G#m|G# B D#|iii|4#"));
        QGuiApplication::clipboard()->clear();
        app.history().copyChord(ChordCopyDetail::Symbol);
        EXPECT_EQ(clipboardText(), QStringLiteral("G#m"));
        EXPECT_EQ(shown(0), inEFlat);
        window->rhythmBox()->setCurrentIndex(3); // Bar
        EXPECT_EQ(shown(1), QStringLiteral("E|G#m|G# B D#|iii|4#"));
        EXPECT_EQ(app.state().keyName(), "Eb"); // the key menu's choice stays

        play(harness, { 56, 59, 63 });
        EXPECT_EQ(app.canvas()->presentation().keyName, "Eb");
        EXPECT_EQ(app.canvas()->presentation().symbol, "Abm");
        play(harness, { 56, 59, 63 }, false);
        window->rhythmBox()->setCurrentIndex(0); // Every Change
        window->fileKeyBox()->setChecked(false);
        EXPECT_EQ(shown(1), inEFlat);
    }

    TEST(HistoryController, FileChoicesInChinese)
    {
        AppHarness harness;
        harness.launch();
        AppDelegate& app = harness.app();
        app.state().setLanguage(Language::Chinese);
        QTemporaryDir folder;
        ASSERT_TRUE(app.openMidiFile(writeSong(folder)));
        HistoryWindow* window = app.history().window();
        ASSERT_TRUE(window);
        EXPECT_EQ(window->rhythmBox()->itemText(0), QStringLiteral("每次变化"));
        EXPECT_EQ(window->rhythmBox()->itemText(2), QStringLiteral("每半小节"));
        EXPECT_EQ(window->pedalBox()->text(), QStringLiteral("忽略踏板"));
        EXPECT_EQ(window->fileKeyBox()->text(), QStringLiteral("使用文件调号"));
        EXPECT_EQ(window->tracksButton()->text(), QStringLiteral("音轨"));
        EXPECT_EQ(app.mainMenu().exportChordChartAction()->text(), QStringLiteral("导出和弦谱…"));
    }

    TEST(HistoryController, DroppedFileOpens)
    {
        AppHarness harness;
        harness.launch();
        AppDelegate& app = harness.app();
        QTemporaryDir folder;
        QMimeData data;
        data.setUrls({ QUrl::fromLocalFile(writeSong(folder)) });
        QDropEvent drop(QPointF(100, 200), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QDragEnterEvent enter(QPoint(100, 200), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(app.window(), &enter);
        EXPECT_TRUE(enter.isAccepted());
        QApplication::sendEvent(app.window(), &drop);
        ASSERT_TRUE(app.history().model().file());
        EXPECT_EQ(app.history().model().file()->name, "song.mid");
    }

} // namespace
} // namespace orvane
