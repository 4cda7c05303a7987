#include "app/app_translations.h"

#include "display/translations.h"

namespace orvane {

QString appTr(const QString& language, const QString& text)
{
    return QString::fromStdString(
        translate(controllerTranslations(), language.toStdString(), text.toStdString()));
}

} // namespace orvane
