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

} // namespace
} // namespace orvane
