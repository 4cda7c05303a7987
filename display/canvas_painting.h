#pragma once

#include "display/layout_rect.h"
#include "presentation/chord_presentation.h"

#include <QColor>
#include <QPainter>
#include <QPen>
#include <QRectF>
#include <QString>

#include <string>
#include <string_view>

// Small helpers the canvas's painters share; not used outside display/.

namespace orvane {

inline QString qs(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline QRectF qrect(const LayoutRect& r) { return { r.x, r.y, r.width, r.height }; }

// Melody notes at or above the split note: keys, chips, rings on the staff
// and the split mark.
inline QColor melodyColour() { return QColor(232, 142, 36); }

inline void strokeLine(QPainter& painter, QPointF from, QPointF to, const QColor& color, double width)
{
    QPen pen(color);
    pen.setWidthF(width);
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    painter.drawLine(from, to);
}

// The device pixels per view pixel of painter's device.
inline qreal pixelRatioOf(const QPainter& painter)
{
    return painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
}

// Fills rect, on whole device pixels, with colour. Without antialiasing,
// which gives such a rectangle the same pixels, the raster engine fills
// rows at once instead of rasterizing the rectangle's outline.
inline void fillPixels(QPainter& painter, const QRectF& rect, const QColor& colour)
{
    const bool smooth = painter.testRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(rect, colour);
    painter.setRenderHint(QPainter::Antialiasing, smooth);
}

// Whether what is drawn in reach can meet a pixel painter's clip keeps.
inline bool clipReaches(const QPainter& painter, const QRectF& reach)
{
    return !painter.hasClipping() || painter.clipBoundingRect().intersects(reach);
}

// What a text may cover beyond its box: the smoothed edges of its glyphs,
// and a first line a little taller than the box, which is drawn all the
// same.
inline QRectF textReach(const QRectF& box) { return box.adjusted(-6, -8, 6, 8); }

// The pixels a panel covers, its rectangle grown by one to whole device
// pixels of painter.
QRectF panelPixels(const QPainter& painter, const QRectF& panelRect);

// A rounded panel with the empty staff of written in staffRect, drawn over
// ground within panelPixels, as a background layer holds it: drawn on an
// image of those pixels, which cuts a staff picture that would reach past
// them.
void drawPanelWithEmptyStaff(QPainter& painter, const QRectF& panelRect, double radius, const QColor& fill,
    const QColor& border, const QColor& ground, const QRectF& staffRect, const WrittenStaff& written);

// What a background layer was drawn from, as bytes to compare.
class LayerKey {
public:
    LayerKey& operator<<(double value)
    {
        _bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
        return *this;
    }
    LayerKey& operator<<(int value) { return *this << static_cast<double>(value); }
    LayerKey& operator<<(const QRectF& rect)
    {
        return *this << rect.x() << rect.y() << rect.width() << rect.height();
    }
    // What of the naming choices the keyboard shows: the C labels' numbering
    // and names, and the split mark.
    LayerKey& keyboardNaming(const ChordPresentation& shown)
    {
        const NamingPreferences& naming = shown.input.naming;
        return *this << static_cast<int>(naming.noteNames) << static_cast<int>(naming.middleC)
                     << shown.splitNote.value_or(-1);
    }
    // The key signature the empty staff shows.
    LayerKey& keySignature(const WrittenStaff& written)
    {
        *this << (written.flatSignature ? 1 : 0);
        for (const KeySignatureMark& mark : written.keySignature)
            *this << static_cast<int>(mark.type) << mark.treble << mark.bass;
        return *this;
    }
    [[nodiscard]] const std::string& bytes() const { return _bytes; }

private:
    std::string _bytes;
};

} // namespace orvane
