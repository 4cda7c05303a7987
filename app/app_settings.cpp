#include "app/app_settings.h"

#include <QFile>

namespace orvane {

AppSettings::AppSettings()
    : _settings(std::make_unique<QSettings>(
        QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Orvane"), QStringLiteral("Orvane")))
{
}

AppSettings::AppSettings(const QString& fileName)
    : _settings(std::make_unique<QSettings>(fileName, QSettings::IniFormat))
{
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
