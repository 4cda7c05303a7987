#include "app/app_state_settings.h"

namespace orvane {

AppStateSettings::AppStateSettings(AppState& state, AppSettings& settings)
    : _state(state)
    , _settings(settings)
{
}

void AppStateSettings::load()
{
    if (_loaded)
        return;
    _loaded = true;
    const std::optional<QString> code = _settings.string(kLanguageKey);
    _state.setLanguage(LanguageFromCode(code ? code->toStdString() : std::string()));
    _state.observe(AppField::Language,
        [this] { _settings.setString(kLanguageKey, QString::fromUtf8(LanguageCode(_state.language()))); });
    _state.observe(AppField::Update, [this] { store(); });
}

void AppStateSettings::forgetStoredKey() { _settings.remove(kKeyNameKey); }

std::optional<std::string> AppStateSettings::readLastSeenVersion()
{
    const std::optional<QString> stored = _settings.string(kLastSeenVersionKey);
    _storedLastSeen = stored && !stored->isEmpty() ? std::optional(stored->toStdString()) : std::nullopt;
    return _storedLastSeen;
}

void AppStateSettings::store()
{
    const std::optional<std::string>& version = _state.update().lastSeenVersion;
    if (!version || version->empty() || version == _storedLastSeen)
        return;
    _storedLastSeen = version;
    _settings.setString(kLastSeenVersionKey, QString::fromStdString(*version));
}

} // namespace orvane
