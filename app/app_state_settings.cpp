#include "app/app_state_settings.h"

#include <charconv>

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
    _state.setNaming(readNaming());
    _state.observe(AppField::Naming, [this] { storeNaming(); });
}

NamingPreferences AppStateSettings::readNaming() const
{
    const auto text = [this](const char* key) {
        const std::optional<QString> value = _settings.string(key);
        return value ? value->trimmed().toStdString() : std::string();
    };
    const auto flag = [&](const char* key) { return text(key) == "true"; };
    NamingPreferences naming;
    naming.noteNames = NoteNamesFromCode(text(kNoteNamesKey)).value_or(naming.noteNames);
    naming.middleC = MiddleCFromCode(text(kMiddleCKey)).value_or(naming.middleC);
    naming.symbolStyle = SymbolStyleFromCode(text(kSymbolStyleKey)).value_or(naming.symbolStyle);
    naming.showNumerals = flag(kShowNumeralsKey);
    naming.intervalNames = flag(kIntervalNamesKey);
    naming.harmony = HarmonyFromCode(text(kHarmonyKey)).value_or(naming.harmony);
    const std::string split = text(kSplitNoteKey);
    int note = 0;
    const auto [end, error] = std::from_chars(split.data(), split.data() + split.size(), note);
    if (!split.empty() && error == std::errc() && end == split.data() + split.size() && note >= 0
        && note <= 127)
        naming.splitNote = note;
    return naming;
}

void AppStateSettings::storeNaming()
{
    const NamingPreferences& naming = _state.naming();
    const auto code
        = [](std::string_view word) { return QString::fromUtf8(word.data(), qsizetype(word.size())); };
    _settings.setString(kNoteNamesKey, code(NoteNamesCode(naming.noteNames)));
    _settings.setString(kMiddleCKey, code(MiddleCCode(naming.middleC)));
    _settings.setString(kSymbolStyleKey, code(SymbolStyleCode(naming.symbolStyle)));
    _settings.setString(
        kShowNumeralsKey, naming.showNumerals ? QStringLiteral("true") : QStringLiteral("false"));
    _settings.setString(
        kIntervalNamesKey, naming.intervalNames ? QStringLiteral("true") : QStringLiteral("false"));
    _settings.setString(kHarmonyKey, code(HarmonyCode(naming.harmony)));
    _settings.setString(
        kSplitNoteKey, naming.splitNote ? QString::number(*naming.splitNote) : QStringLiteral("off"));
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
