// What AppSettings writes passes the check its file meets at the next
// start, so the user's own settings are never set aside.

#include "app/app_settings.h"
#include "app/settings_file_check.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <fstream>
#include <iterator>
#include <string>

namespace orvane {
namespace {

    // Writes each form of value through AppSettings and runs both checks on the resulting file
    // after every change of the key name.
    TEST(SettingsRoundTrip, EveryStoredValueFormPassesTheCheck)
    {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString fileName = dir.filePath(QStringLiteral("Orvane.ini"));
        {
            AppSettings settings(fileName);
            settings.setString(kLanguageKey, QStringLiteral("zh"));
            settings.setString(kLastSeenVersionKey, QStringLiteral("1.12.3"));
            // 4294967295 is the largest unsigned 32-bit number and does not fit a signed 32-bit
            // integer, so a narrower type on the way would show below.
            settings.setInteger(kMIDIDestinationIDKey, 4294967295LL);
            // The last two values hold characters with a meaning in the file format: comma,
            // quotes, semicolon, equals sign, tab and backslash, besides text outside ASCII.
            for (const char* name :
                { "Am", "Eb", "-", "Auto", "A minor", "C\u266F major, \"x\"; y=z", "\u4E2D\u6587\t\\" }) {
                settings.setString(kKeyNameKey, QString::fromUtf8(name));
                // The settings object is still open here, so setString() must have put the value
                // on disk already.
                std::ifstream in(fileName.toStdString(), std::ios::binary);
                const std::string text { std::istreambuf_iterator<char>(in),
                    std::istreambuf_iterator<char>() };
                EXPECT_TRUE(settingsTextAcceptable(text)) << name << "\n" << text;
                EXPECT_EQ(checkSettingsFile(fileName.toStdString()).verdict, SettingsFileVerdict::Acceptable)
                    << name;
            }
        }
        // The writer is gone by now, and a second object reads the values back from the same path.
        AppSettings reread(fileName);
        EXPECT_EQ(reread.string(kLanguageKey), QStringLiteral("zh"));
        EXPECT_EQ(reread.integer(kMIDIDestinationIDKey), 4294967295LL);
    }

    // The check looks at the very file QSettings opens for the user's settings.
    TEST(SettingsRoundTrip, CheckedFileIsTheOneQSettingsReads)
    {
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        // Set before AppSettings is built, since the path without a file name given depends on it.
        // It stays set for the rest of the process, so a later test needing its own folder sets it
        // again.
        qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
        const QString expected = home.filePath(QStringLiteral("config/Orvane/Orvane.ini"));
        ASSERT_TRUE(QDir().mkpath(home.filePath(QStringLiteral("config/Orvane"))));
        {
            QFile file(expected);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            // The doubled backslashes put the escapes in the file as text. The block closes the
            // file before AppSettings looks at it.
            file.write("[General]\nOrvaneLanguage=@Variant(\\0\\0\\0\\x7f)\n");
        }
        // Building the object runs the check: the refused file is moved to .bad before any value
        // is read, so the language is unset.
        AppSettings settings;
        EXPECT_EQ(settings.fileName(), expected);
        EXPECT_TRUE(QFile::exists(expected + QStringLiteral(".bad")));
        EXPECT_EQ(settings.string(kLanguageKey), std::nullopt);
    }

    // A file that can be neither read nor moved aside is left alone: the
    // settings start empty and what is set goes to a file of the run's own.
    TEST(SettingsRoundTrip, UnmovableBadFileIsNeitherReadNorWritten)
    {
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
        const QString bad = home.filePath(QStringLiteral("config/Orvane/Orvane.ini"));
        ASSERT_TRUE(QDir().mkpath(home.filePath(QStringLiteral("config/Orvane"))));
        const QByteArray bytes = "[General]\nOrvaneLanguage=@Variant(\\0)\n";
        // A failed ASSERT leaves only the lambda, not the test.
        const auto put = [](const QString& name, const QByteArray& content) {
            QFile file(name);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(content);
        };
        put(bad + QStringLiteral(".bad"), "0");
        // Takes all 1000 names the check may move a file to, so the bad file has to stay where it
        // is.
        for (int n = 1; n < 1000; ++n)
            put(bad + QStringLiteral(".bad.%1").arg(n), "n");
        put(bad, bytes);
        AppSettings settings;
        EXPECT_EQ(settings.string(kLanguageKey), std::nullopt);
        settings.setString(kLanguageKey, QStringLiteral("zh"));
        // The new value went to another file, and the comparison below shows the bad one still has
        // its original bytes.
        EXPECT_NE(settings.fileName(), bad);
        QFile file(bad);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), bytes);
    }

} // namespace
} // namespace orvane
