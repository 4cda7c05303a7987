#pragma once

#include <QImage>
#include <QPainter>
#include <QRectF>

#include <cstddef>
#include <functional>
#include <string>
#include <unordered_map>

namespace orvane {

// A part of a picture that stays the same from one redraw to the next (the
// keyboard with no key down, the empty staff with its key signature, a
// layout's background), drawn once into an opaque image of its device
// pixels and copied on later redraws.
//
// The copy is the same to the pixel as drawing the part in place, provided
// the part is drawn, from its ground up, over exactly what the region held
// before: the image's origin is a whole device pixel, so every stroke falls
// on the same fraction of a pixel as on the device. Copying a finished image
// one to one is also far cheaper than rasterizing tall shapes, which the
// raster engine hands out in bands to its worker threads.
class CachedLayer {
public:
    // Copies the layer for region (view coordinates, grown outwards to whole
    // device pixels) onto painter, drawing it first with draw when there is
    // none yet or it was drawn for another region, device, render hints or
    // key. draw paints in view coordinates; it must cover the whole region
    // with opaque paint. Returns false, drawing nothing, when the painter's
    // device or state would not give a copy equal to a direct drawing (not a
    // raster device, a fractional pixel ratio, a transformation, a clip):
    // the caller draws directly.
    bool draw(QPainter& painter, const QRectF& region, const std::string& key,
        const std::function<void(QPainter&)>& paint);
    // The same for a picture that looks alike wherever it stands, on whole
    // device pixels (a chip over a plain ground, at the same fractions of a
    // pixel within region, as key must say): drawn once, for the region it
    // first stands in, and copied to any region of that size.
    bool drawMovable(QPainter& painter, const QRectF& region, const std::string& key,
        const std::function<void(QPainter&)>& paint);

    // Copies the layer as last drawn onto painter at its region, moved as
    // painter's transformation says (whole pixels, onto another layer).
    void drawKept(QPainter& painter) const;

    // Whether a copy onto painter can stand for drawing directly.
    [[nodiscard]] static bool usable(const QPainter& painter);
    // region grown outwards to whole device pixels at ratio.
    [[nodiscard]] static QRectF devicePixels(const QRectF& region, qreal ratio);

    // Forgets the image, e.g. when the view's pictures change.
    void clear() { _image = {}; }

private:
    bool draw(QPainter& painter, const QRectF& region, const std::string& key,
        const std::function<void(QPainter&)>& paint, bool movable);
    // Copies the image one to one onto painter at topLeft.
    void copyAt(QPainter& painter, QPointF topLeft) const;

    QImage _image;
    QRectF _region;
    qreal _ratio = 0;
    int _dpi = 0;
    QPainter::RenderHints _hints;
    std::string _key;
};

// Layers kept by what they show, within a budget of image bytes: when a new
// one would pass it, all are let go and kept anew.
class KeptLayers {
public:
    explicit KeptLayers(std::size_t budgetBytes)
        : _budget(budgetBytes)
    {
    }

    // The layer kept under key, a new one when there is none; region is
    // what it will cover (view coordinates) at ratio.
    CachedLayer& layerFor(std::string key, const QRectF& region, qreal ratio);

private:
    std::unordered_map<std::string, CachedLayer> _layers;
    std::size_t _bytes = 0;
    std::size_t _budget;
};

} // namespace orvane
