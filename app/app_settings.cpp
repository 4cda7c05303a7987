#include "app/app_settings.h"

#include "app/settings_file_check.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>

namespace orvane {

// The settings once their file has passed checkSettingsFile: a file that
// did not is moved aside (or, when it cannot be moved, neither read nor
// written) and the program starts with its defaults.
void AppSettings::open(const QString& fileName, bool userScope)
{
    const SettingsFileCheck check = checkSettingsFile(fileName.toStdString());
    if (check.verdict == SettingsFileVerdict::MovedAside) {
        std::fprintf(stderr,
            "orvane: settings file %s set aside as %s (%s); starting with the default settings.\n",
            qUtf8Printable(fileName), check.movedTo.c_str(), check.reason.c_str());
        _setAside = SetAside { QString::fromStdString(check.movedTo), QString::fromStdString(check.reason) };
    }
    if (check.verdict == SettingsFileVerdict::Unusable) {
        std::fprintf(stderr,
            "orvane: settings file %s is not usable (%s) and cannot be moved aside; starting with the "
            "default settings, which will not be saved.\n",
            qUtf8Printable(fileName), check.reason.c_str());
        _setAside = SetAside { QString(), QString::fromStdString(check.reason) };
        // A file of this run alone, removed at exit.
        static const QTemporaryDir unsaved;
        _settings = std::make_unique<QSettings>(
            unsaved.filePath(QStringLiteral("Orvane.ini")), QSettings::IniFormat);
        return;
    }
    _settings = userScope ? std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                    QStringLiteral("Orvane"), QStringLiteral("Orvane"))
                          : std::make_unique<QSettings>(fileName, QSettings::IniFormat);
}

AppSettings::AppSettings()
{
    open(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
            + QStringLiteral("/Orvane/Orvane.ini"),
        true);
}

AppSettings::AppSettings(const QString& fileName, bool check)
{
    if (check)
        open(fileName, false);
    else
        _settings = std::make_unique<QSettings>(fileName, QSettings::IniFormat);
}

std::optional<QString> AppSettings::string(const char* key) const
{
    const QVariant value = _settings->value(QLatin1String(key));
    if (!value.isValid() || !value.canConvert<QString>())
        return std::nullopt;
    return value.toString();
}

void AppSettings::setString(const char* key, const QString& value)
{
    _settings->setValue(QLatin1String(key), value);
    sync();
}

std::optional<qint64> AppSettings::integer(const char* key) const
{
    const QVariant value = _settings->value(QLatin1String(key));
    bool ok = false;
    const qint64 number = value.toLongLong(&ok);
    if (!value.isValid() || !ok)
        return std::nullopt;
    return number;
}

void AppSettings::setInteger(const char* key, qint64 value)
{
    _settings->setValue(QLatin1String(key), value);
    sync();
}

void AppSettings::remove(const char* key)
{
    if (_settings->contains(QLatin1String(key))) {
        _settings->remove(QLatin1String(key));
        sync();
    }
}

void AppSettings::sync() { _settings->sync(); }

} // namespace orvane
