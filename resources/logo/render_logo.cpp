// Draws the Orvane logo, "orvane_logo_v1": three stacked note heads of a
// chord on a short staff, the lowest (the root) in the accent colour, over
// a strip of piano keys, on a dark rounded square. Run once; the PNGs and
// the scalable SVG it writes are committed. Small icons (32 pixels and
// below) leave out the staff lines, which would only blur there.
//
//   render_logo <output folder>
//
// Built by hand: c++ -std=c++20 -fPIC render_logo.cpp
//   $(pkg-config --cflags --libs Qt6Gui Qt6Svg) -o render_logo

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QSvgGenerator>

namespace {

// The logo in a 512 x 512 square; staffLines off for the small icons.
void paintLogo(QPainter& painter, bool staffLines)
{
    painter.setRenderHint(QPainter::Antialiasing);

    QPainterPath square;
    square.addRoundedRect(QRectF(16, 16, 480, 480), 108, 108);
    QLinearGradient background(0, 16, 0, 496);
    background.setColorAt(0, QColor(46, 46, 52));
    background.setColorAt(1, QColor(18, 18, 22));
    painter.fillPath(square, background);
    painter.setPen(QPen(QColor(255, 255, 255, 28), 3));
    painter.drawPath(square);

    painter.save();
    painter.setClipPath(square);
    // Piano keys along the bottom.
    const double keysTop = 356;
    for (int i = 0; i < 7; ++i) {
        QPainterPath key;
        key.addRoundedRect(QRectF(60 + i * 56.5, keysTop, 50, 100), 8, 8);
        painter.fillPath(key, QColor(238, 236, 230));
    }
    const int blacks[] = { 0, 1, 3, 4, 5 };
    for (int index : blacks) {
        QPainterPath key;
        key.addRoundedRect(QRectF(60 + index * 56.5 + 36, keysTop, 34, 60), 6, 6);
        painter.fillPath(key, QColor(22, 22, 26));
    }
    painter.restore();

    // Staff lines.
    painter.setPen(QPen(QColor(255, 255, 255, 70), 6, Qt::SolidLine, Qt::RoundCap));
    for (int line = 0; staffLines && line < 5; ++line) {
        const double y = 96 + line * 46;
        painter.drawLine(QPointF(72, y), QPointF(440, y));
    }

    // A triad: root on a line, third and fifth stacked above, slightly
    // tilted heads as engravers draw them.
    const auto head = [&](double cx, double cy, const QColor& color) {
        painter.save();
        painter.translate(cx, cy);
        painter.rotate(-20);
        QPainterPath path;
        path.addEllipse(QPointF(0, 0), 31, 21.5);
        painter.fillPath(path, color);
        painter.restore();
    };
    const QColor accent = QColor::fromRgbF(0.86f, 0.24f, 0.17f, 1);
    head(236, 280, accent);
    head(236, 234, QColor(245, 243, 238));
    head(236, 188, QColor(245, 243, 238));
    // Shared stem.
    painter.setPen(QPen(QColor(245, 243, 238), 9, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(265, 182), QPointF(265, 60));
}

QImage drawLogo(int side)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.scale(side / 512.0, side / 512.0);
    paintLogo(painter, side > 32);
    return image;
}

bool writeSvg(const QString& path)
{
    QSvgGenerator generator;
    generator.setFileName(path);
    generator.setSize(QSize(512, 512));
    generator.setViewBox(QRect(0, 0, 512, 512));
    generator.setTitle(QStringLiteral("Orvane"));
    QPainter painter;
    if (!painter.begin(&generator))
        return false;
    paintLogo(painter, true);
    if (!painter.end())
        return false;
    // Sized in pixels, as icon themes read it, rather than in millimetres.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QString text = QString::fromUtf8(file.readAll());
    file.close();
    text.replace(QRegularExpression(QStringLiteral("<svg width=\"[0-9.]+mm\" height=\"[0-9.]+mm\"")),
        QStringLiteral("<svg width=\"512\" height=\"512\""));
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text.toUtf8()) > 0;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication application(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    if (!drawLogo(512).save(folder + QStringLiteral("/orvane_logo_v1.png")))
        return 1;
    for (int side : { 16, 24, 32, 48, 64, 128, 256 }) {
        if (!drawLogo(side).save(folder + QStringLiteral("/orvane_%1.png").arg(side)))
            return 1;
    }
    return writeSvg(folder + QStringLiteral("/orvane.svg")) ? 0 : 1;
}
