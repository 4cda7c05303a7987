#include "app/interface_fonts.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>

namespace orvane {

namespace {

// Sizes are in points of one logical pixel each; Qt's point is 1/72 inch,
// so convert through the screen's logical resolution.
double pointSizeFor(double size)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    return size * 72.0 / (dpi > 0 ? dpi : 96.0);
}

QFont sized(const QString& family, double size, QFont::Weight weight)
{
    QFont font = family.isEmpty() ? QFontDatabase::systemFont(QFontDatabase::GeneralFont) : QFont(family);
    font.setPointSizeF(pointSizeFor(size));
    font.setWeight(weight);
    font.setHintingPreference(QFont::PreferVerticalHinting);
    return font;
}

}  // namespace

QString appInterfaceFamily()
{
    return {};
}

QString appInterfaceBoldFamily()
{
    return {};
}

QFont appInterfaceFont(double size)
{
    return sized(appInterfaceFamily(), size, QFont::Normal);
}

QFont appInterfaceFontBold(double size)
{
    return sized(appInterfaceBoldFamily(), size, QFont::DemiBold);
}

}  // namespace orvane
