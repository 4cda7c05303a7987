// What AppSettings writes passes the check its file meets at the next
// start, so the user's own settings are never set aside.

#include "app/app_settings.h"
#include "app/settings_file_check.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>
#include <iterator>
#include <string>

namespace orvane {
namespace {

    TEST(SettingsRoundTrip, EveryStoredValueFormPassesTheCheck)
    {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString fileName = dir.filePath(QStringLiteral("Orvane.ini"));
        {
            AppSettings settings(fileName);
            settings.setString(kLanguageKey, QStringLiteral("zh"));
            settings.setString(kLastSeenVersionKey, QStringLiteral("1.12.3"));
            settings.setInteger(kMIDIDestinationIDKey, 4294967295LL);
            for (const char* name :
                { "Am", "Eb", "-", "Auto", "A minor", "C\u266F major, \"x\"; y=z", "\u4E2D\u6587\t\\" }) {
                settings.setString(kKeyNameKey, QString::fromUtf8(name));
                std::ifstream in(fileName.toStdString(), std::ios::binary);
                const std::string text { std::istreambuf_iterator<char>(in),
                    std::istreambuf_iterator<char>() };
                EXPECT_TRUE(settingsTextAcceptable(text)) << name << "\n" << text;
                EXPECT_EQ(checkSettingsFile(fileName.toStdString()).verdict, SettingsFileVerdict::Acceptable)
                    << name;
            }
        }
        AppSettings reread(fileName);
        EXPECT_EQ(reread.string(kLanguageKey), QStringLiteral("zh"));
        EXPECT_EQ(reread.integer(kMIDIDestinationIDKey), 4294967295LL);
    }

} // namespace
} // namespace orvane
