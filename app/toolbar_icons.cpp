/*
 * Builds the toolbar's icons in code and puts them on buttons. Symbols come from SVG resources
 * coloured before they are parsed, while the translation icon is drawn as text. Both are made at
 * single and double pixel density, so they stay sharp on either kind of screen. A symbol that
 * cannot be loaded gives a null icon, which applyToolbarIcon() answers with a text title.
 */
#include "app/toolbar_icons.h"

#include "app/interface_fonts.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>
#include <QToolButton>

namespace orvane {

QColor toolbarSymbolColor() { return QColor::fromRgbF(0.88f, 0.88f, 0.88f, 1); }

QColor updateAvailableColor() { return QColor(255, 149, 0); }

// The icon wins over the title, and whichever is used clears the other. With a null icon and an
// empty title the button keeps what it had.
void applyToolbarIcon(QToolButton* button, const QIcon& icon, const QString& fallbackTitle)
{
    if (!icon.isNull()) {
        button->setText(QString());
        button->setIcon(icon);
        button->setIconSize(QSize(18, 18));
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    } else if (!fallbackTitle.isEmpty()) {
        button->setIcon(QIcon());
        button->setText(fallbackTitle);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    }
}

QIcon ToolbarSymbolImage(const QString& symbol, const QString& description, const QColor& color)
{
    Q_UNUSED(description); // the button's tool tip carries the description
    QFile file(QStringLiteral(":/orvane/icons/%1.svg").arg(symbol));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray svg = file.readAll();
    // The colour is put into the SVG text itself, as #rrggbb without alpha: the orange (255, 149,
    // 0) becomes #ff9500. This has to happen before the renderer parses the bytes.
    svg.replace("currentColor", color.name(QColor::HexRgb).toLatin1());
    QSvgRenderer renderer(svg);
    if (!renderer.isValid())
        return {};
    QIcon icon;
    constexpr int side = 18; // a 15-point symbol in its 18-point box
    for (const qreal ratio : { 1.0, 2.0 }) {
        // 18 by 18 pixels at ratio 1, 36 by 36 at ratio 2.
        QPixmap pixmap(QSize(side, side) * ratio);
        pixmap.fill(Qt::transparent);
        {
            QPainter painter(&pixmap);
            painter.setRenderHint(QPainter::Antialiasing);
            renderer.render(&painter, QRectF(0, 0, side * ratio, side * ratio));
        }
        // Set only after the symbol is painted, because the rectangle above is already in pixels.
        pixmap.setDevicePixelRatio(ratio);
        icon.addPixmap(pixmap, QIcon::Normal);
        // Disabled buttons show the same symbol, dimmed.
        QPixmap dimmed(pixmap.size());
        dimmed.fill(Qt::transparent);
        {
            QPainter painter(&dimmed);
            painter.setOpacity(0.4);
            painter.drawPixmap(0, 0, pixmap);
        }
        dimmed.setDevicePixelRatio(ratio);
        icon.addPixmap(dimmed, QIcon::Disabled);
    }
    return icon;
}

QImage translationIconPicture(bool chineseShown, qreal devicePixelRatio)
{
    QImage image(QSize(18, 18) * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // Set before the painter starts, so the drawing below uses 18-point coordinates at either
    // density.
    image.setDevicePixelRatio(devicePixelRatio);
    const float level = chineseShown ? 0.92f : 0.7f;
    const QColor color = QColor::fromRgbF(level, level, level, 1);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(color);
    // The rectangles are given from the image's bottom edge: "文" fills the
    // lower left, the small "A" the upper right.
    painter.setFont(appInterfaceFontBold(11));
    painter.drawText(QRectF(0, 18 - 15, 13, 15), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("文"));
    painter.setFont(appInterfaceFontBold(8));
    // The "A" spans 0 to 11 from the top, since 18 - 7 - 11 is 0, while "文" spans 3 to 18.
    painter.drawText(QRectF(8, 18 - 7 - 11, 10, 11), Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("A"));
    return image;
}

QIcon TranslationIconImage(bool chineseShown)
{
    QIcon icon;
    for (const qreal ratio : { 1.0, 2.0 })
        icon.addPixmap(QPixmap::fromImage(translationIconPicture(chineseShown, ratio)));
    return icon;
}

// Copies the tool tip as it is now, so set the tool tip first and call this again whenever it
// changes. A null control is ignored.
void describeControl(QWidget* control, const QString& name)
{
    if (!control)
        return;
    control->setAccessibleName(name);
    control->setAccessibleDescription(control->toolTip());
}

} // namespace orvane
