#pragma once

#include <QString>

namespace orvane {

// The controller's translations: "zh" gives Chinese where the table has
// the text, anything else returns the text unchanged.
[[nodiscard]] QString appTr(const QString& language, const QString& text);

// The dialog texts, which choose between two literals directly.
[[nodiscard]] inline QString zhOr(const QString& language, const char* english, const char* chinese)
{
    return language == QLatin1String("zh") ? QString::fromUtf8(chinese) : QString::fromUtf8(english);
}

} // namespace orvane
