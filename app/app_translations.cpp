#include "app/app_translations.h"

#include "presentation/translations.h"

namespace orvane {

QString appTr(const QString& language, const QString& text)
{
    return QString::fromStdString(
        translate(controllerTranslations(), LanguageFromCode(language.toStdString()), text.toStdString()));
}

} // namespace orvane
