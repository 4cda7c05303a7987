#include "app/app_translations.h"

namespace orvane {

QString translated(const TranslationTable& table, Language language, const QString& text)
{
    return QString::fromStdString(translate(table, language, text.toStdString()));
}

QString appTr(Language language, const QString& text)
{
    return translated(controllerTranslations(), language, text);
}

} // namespace orvane
