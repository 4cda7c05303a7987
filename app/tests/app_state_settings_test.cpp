#include "app/app_state_settings.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace orvane {
namespace {

    class AppStateSettingsTest : public ::testing::Test {
    protected:
        QTemporaryDir folder;
        [[nodiscard]] QString path() const { return folder.filePath(QStringLiteral("Orvane.ini")); }
        void write(const QByteArray& contents) const
        {
            QFile file(path());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(contents);
        }
        [[nodiscard]] QVariant stored(const char* key) const
        {
            return QSettings(path(), QSettings::IniFormat).value(QLatin1String(key));
        }
    };

    TEST_F(AppStateSettingsTest, WhatIsStoredComesBackOnTheNextLaunch)
    {
        {
            AppSettings settings(path());
            AppState state;
            AppStateSettings adapter(state, settings);
            adapter.load();
            state.setLanguage(Language::Chinese);
            UpdateState update;
            update.available = true;
            update.lastSeenVersion = "2.0.0";
            state.setUpdate(update);
            // Not persisted: they start afresh on every launch.
            state.setPinned(true);
            state.setInterfaceMode(InterfaceMode::Strip);
            state.setLeftModuleWidth(500);
            state.setKeyName("Eb");
            state.setKeyboardPanelVisible(true);
        }
        EXPECT_EQ(QSettings(path(), QSettings::IniFormat).allKeys(),
            (QStringList { QStringLiteral("OVUpdateLastSeenVersion"), QStringLiteral("OrvaneLanguage") }));
        EXPECT_EQ(stored(kLanguageKey).toString(), QStringLiteral("zh"));

        AppSettings settings(path());
        AppState state;
        AppStateSettings adapter(state, settings);
        adapter.load();
        EXPECT_EQ(state.language(), Language::Chinese);
        EXPECT_EQ(adapter.readLastSeenVersion(), std::optional<std::string>("2.0.0"));
        // Loading stores nothing of its own; a switch back stores "en".
        state.setLanguage(Language::English);
        EXPECT_EQ(stored(kLanguageKey).toString(), QStringLiteral("en"));
    }

    TEST_F(AppStateSettingsTest, MissingOrGarbledValuesReadAsDefaults)
    {
        struct Row {
            const char* contents;
            Language language;
            std::optional<std::string> lastSeen;
        };
        const Row rows[] = {
            { nullptr, Language::English, std::nullopt },
            { "[General]\nOrvaneLanguage=zh\nOVUpdateLastSeenVersion=1.4.0\n", Language::Chinese, "1.4.0" },
            { "[General]\nOrvaneLanguage=fr\nOVUpdateLastSeenVersion=\n", Language::English, std::nullopt },
            { "[General]\nOrvaneLanguage=ZH\n", Language::English, std::nullopt },
            { "\x01\x02garbage=[[[\n\xff\xfe", Language::English, std::nullopt },
        };
        for (const Row& row : rows) {
            SCOPED_TRACE(row.contents ? row.contents : "(no file)");
            QFile::remove(path());
            if (row.contents)
                write(row.contents);
            AppSettings settings(path());
            AppState state;
            AppStateSettings adapter(state, settings);
            adapter.load();
            EXPECT_EQ(state.language(), row.language);
            EXPECT_EQ(adapter.readLastSeenVersion(), row.lastSeen);
        }
    }

    TEST_F(AppStateSettingsTest, AStoredKeyNameIsRemovedAndTheRestKept)
    {
        write("[General]\nOrvaneKeyName=Eb\nOrvaneMIDIDestinationID=77\nOrvaneLanguage=zh\n");
        AppSettings settings(path());
        AppState state;
        AppStateSettings adapter(state, settings);
        adapter.load();
        adapter.forgetStoredKey();
        EXPECT_EQ(state.keyName(), std::nullopt);
        const QSettings file(path(), QSettings::IniFormat);
        EXPECT_FALSE(file.contains(QStringLiteral("OrvaneKeyName")));
        EXPECT_EQ(file.value(QStringLiteral("OrvaneMIDIDestinationID")).toLongLong(), 77);
        EXPECT_EQ(file.value(QStringLiteral("OrvaneLanguage")).toString(), QStringLiteral("zh"));
    }

    TEST_F(AppStateSettingsTest, TheLastSeenVersionIsStoredOnlyWhenItChangesToAVersion)
    {
        AppSettings settings(path());
        AppState state;
        AppStateSettings adapter(state, settings);
        adapter.load();
        UpdateState update;
        update.checking = true;
        state.setUpdate(update);
        EXPECT_FALSE(stored(kLastSeenVersionKey).isValid());
        update.lastSeenVersion = "";
        state.setUpdate(update);
        EXPECT_FALSE(stored(kLastSeenVersionKey).isValid());
        update.lastSeenVersion = "3.1.0";
        state.setUpdate(update);
        EXPECT_EQ(stored(kLastSeenVersionKey).toString(), QStringLiteral("3.1.0"));
    }

    TEST_F(AppStateSettingsTest, NamingPreferencesComeBackOnTheNextLaunch)
    {
        NamingPreferences chosen;
        chosen.noteNames = NoteNames::Solfege;
        chosen.middleC = MiddleC::C5;
        chosen.symbolStyle = SymbolStyle::Jazz;
        chosen.showNumerals = true;
        chosen.intervalNames = true;
        chosen.splitNote = 0;
        chosen.harmony = Harmony::Theory;
        {
            AppSettings settings(path());
            AppState state;
            AppStateSettings adapter(state, settings);
            adapter.load();
            EXPECT_EQ(state.naming(), NamingPreferences {});
            state.setNaming(chosen);
        }
        EXPECT_EQ(stored(kNoteNamesKey).toString(), QStringLiteral("solfege"));
        EXPECT_EQ(stored(kMiddleCKey).toString(), QStringLiteral("C5"));
        EXPECT_EQ(stored(kSymbolStyleKey).toString(), QStringLiteral("jazz"));
        EXPECT_EQ(stored(kShowNumeralsKey).toString(), QStringLiteral("true"));
        EXPECT_EQ(stored(kIntervalNamesKey).toString(), QStringLiteral("true"));
        EXPECT_EQ(stored(kSplitNoteKey).toString(), QStringLiteral("0"));
        EXPECT_EQ(stored(kHarmonyKey).toString(), QStringLiteral("theory"));
        {
            AppSettings settings(path());
            AppState state;
            AppStateSettings adapter(state, settings);
            adapter.load();
            EXPECT_EQ(state.naming(), chosen);
            // Back to the defaults: the split is stored as "off".
            state.setNaming({});
        }
        EXPECT_EQ(stored(kSplitNoteKey).toString(), QStringLiteral("off"));
        EXPECT_EQ(stored(kHarmonyKey).toString(), QStringLiteral("standard"));
        AppSettings settings(path());
        AppState state;
        AppStateSettings adapter(state, settings);
        adapter.load();
        EXPECT_EQ(state.naming(), NamingPreferences {});
    }

    TEST_F(AppStateSettingsTest, GarbledNamingValuesReadAsDefaults)
    {
        struct Row {
            const char* contents;
            NamingPreferences expected;
        };
        NamingPreferences german;
        german.noteNames = NoteNames::German;
        NamingPreferences c4;
        c4.middleC = MiddleC::C4;
        NamingPreferences shortStyle;
        shortStyle.symbolStyle = SymbolStyle::Short;
        NamingPreferences numerals;
        numerals.showNumerals = true;
        NamingPreferences split;
        split.splitNote = 127;
        NamingPreferences theory;
        theory.harmony = Harmony::Theory;
        const Row rows[] = {
            { "[General]\nOrvaneNoteNames=german\n", german },
            { "[General]\nOrvaneNoteNames=German\nOrvaneMiddleC=c4\n", {} },
            { "[General]\nOrvaneNoteNames=dutch\nOrvaneMiddleC=C4\n", c4 },
            { "[General]\nOrvaneMiddleC=C6\nOrvaneSymbolStyle=short\n", shortStyle },
            { "[General]\nOrvaneSymbolStyle=bebop\nOrvaneShowNumerals=true\n", numerals },
            { "[General]\nOrvaneShowNumerals=yes\nOrvaneIntervalNames=1\n", {} },
            { "[General]\nOrvaneSplitNote=127\n", split },
            { "[General]\nOrvaneHarmony=theory\n", theory },
            { "[General]\nOrvaneHarmony=Theory\n", {} },
            { "[General]\nOrvaneHarmony=jazz\n", {} },
            { "[General]\nOrvaneSplitNote=128\n", {} },
            { "[General]\nOrvaneSplitNote=-1\n", {} },
            { "[General]\nOrvaneSplitNote=60x\n", {} },
            { "[General]\nOrvaneSplitNote=off\n", {} },
            { "[General]\nOrvaneSplitNote=\n", {} },
            { "\x01\x02garbage=[[[\n\xff\xfe", {} },
        };
        int file = 0;
        for (const Row& row : rows) {
            SCOPED_TRACE(row.contents);
            // A file of its own per row: the settings of one file name are
            // cached within the second they were written.
            const QString name = folder.filePath(QStringLiteral("Naming%1.ini").arg(++file));
            QFile out(name);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(row.contents);
            out.close();
            AppSettings settings(name);
            AppState state;
            AppStateSettings adapter(state, settings);
            adapter.load();
            EXPECT_EQ(state.naming(), row.expected);
        }
    }

} // namespace
} // namespace orvane
