#pragma once

#include "presentation/language.h"
#include "presentation/translations.h"

#include <QString>

namespace orvane {

// The controller's `tr:`: the Chinese form from its table in Chinese,
// the text unchanged otherwise.
[[nodiscard]] QString appTr(Language language, const QString& text);

// The same lookup in any of the tables, for Qt strings.
[[nodiscard]] QString translated(const TranslationTable& table, Language language, const QString& text);

} // namespace orvane
