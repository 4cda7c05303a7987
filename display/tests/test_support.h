#pragma once

#include "display/canvas_view.h"
#include "presentation/chord_presentation.h"
#include "tests/qt/qt_test_application.h"

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <functional>
#include <set>

namespace orvane::testing {

inline void ensureApplication() { qtTestApplication(); }

// What the canvas shows for these notes in a key ("" for Auto), in English.
inline ChordPresentation presentationOf(std::set<int> notes, std::string_view key = {}, bool sustain = false)
{
    return makeChordPresentation({ std::move(notes), sustain,
        key.empty() ? std::nullopt : std::optional<std::string>(std::string(key)), Language::English, {} });
}

// A picture of width x height on a white ground, painted by draw.
inline QImage paint(int width, int height, const std::function<void(QPainter&)>& draw)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHints(
        QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    draw(painter);
    painter.end();
    return image;
}

inline QImage renderCanvas(const CanvasView& canvas, int width, int height)
{
    return paint(width, height, [&](QPainter& painter) { canvas.drawRect(painter, width, height); });
}

// Colours within a few levels per channel (antialiasing and rounding aside).
inline bool near(QColor actual, QColor expected, int tolerance = 3)
{
    return std::abs(actual.red() - expected.red()) <= tolerance
        && std::abs(actual.green() - expected.green()) <= tolerance
        && std::abs(actual.blue() - expected.blue()) <= tolerance;
}

inline QColor pixel(const QImage& image, double x, double y)
{
    return image.pixelColor(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)));
}

// Pixels in the box clearly darker than the paper.
inline int darkPixels(const QImage& image, double x, double y, double width, double height, int below = 128)
{
    int count = 0;
    for (int py = static_cast<int>(std::floor(y)); py < static_cast<int>(std::ceil(y + height)); ++py) {
        for (int px = static_cast<int>(std::floor(x)); px < static_cast<int>(std::ceil(x + width)); ++px) {
            if (px >= 0 && py >= 0 && px < image.width() && py < image.height()
                && qGray(image.pixel(px, py)) < below)
                ++count;
        }
    }
    return count;
}

// Pixels in the box that differ from colour.
inline int pixelsOtherThan(const QImage& image, const QRect& box, QColor colour, int tolerance = 2)
{
    int count = 0;
    for (int py = box.top(); py <= box.bottom(); ++py) {
        for (int px = box.left(); px <= box.right(); ++px) {
            if (!near(image.pixelColor(px, py), colour, tolerance))
                ++count;
        }
    }
    return count;
}

} // namespace orvane::testing
