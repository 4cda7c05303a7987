#pragma once

#include "presentation/language.h"

#include <map>
#include <string>
#include <string_view>

// The interface's Chinese texts, looked up by their English wording. Chord
// symbols, note names, interval labels and key names are never translated.

namespace orvane {

using TranslationTable = std::map<std::string, std::string, std::less<>>;

// The three fixed tables, built once on first use (thread-safe) and read-only
// afterwards: the controller's, the canvas's and the typing view's.
[[nodiscard]] const TranslationTable& controllerTranslations();
[[nodiscard]] const TranslationTable& canvasTranslations();
[[nodiscard]] const TranslationTable& typingTranslations();
// The texts of the update dialogs, a table of their own beside the three.
[[nodiscard]] const TranslationTable& updateDialogTranslations();

// The Chinese form of text when the language is Chinese and the table has
// one; text itself otherwise.
// translate(canvasTranslations(), Language::Chinese, "Sustain") == "延音".
[[nodiscard]] std::string translate(const TranslationTable& table, Language language, std::string_view text);

} // namespace orvane
