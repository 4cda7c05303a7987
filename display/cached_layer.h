#pragma once

#include <QImage>
#include <QPainter>
#include <QRectF>

#include <functional>
#include <string>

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
    // device pixels) onto painter, drawing it first with paint when there is
    // none yet or it was drawn for another region, device, render hints or
    // key. draw paints in view coordinates; it must cover the whole region
    // with opaque paint. Returns false, drawing nothing, when the painter's
    // device or state would not give a copy equal to a direct drawing (not a
    // raster device, a fractional pixel ratio, a transformation, a clip):
    // the caller draws directly.
    bool draw(QPainter& painter, const QRectF& region, const std::string& key,
        const std::function<void(QPainter&)>& paint);
    // The same without the copy: makes the layer current for painter.
    bool prepare(const QPainter& painter, const QRectF& region, const std::string& key,
        const std::function<void(QPainter&)>& paint);
    // Copies the part of the layer within part (view coordinates, whole
    // device pixels) onto painter, after prepare.
    void copy(QPainter& painter, const QRectF& part) const;

    // Whether a copy onto painter can stand for drawing directly.
    [[nodiscard]] static bool usable(const QPainter& painter);
    // region grown outwards to whole device pixels at ratio.
    [[nodiscard]] static QRectF devicePixels(const QRectF& region, qreal ratio);

    // Forgets the image, e.g. when the view's pictures change.
    void clear() { _image = {}; }

private:
    QImage _image;
    QRectF _region;
    qreal _ratio = 0;
    int _dpi = 0;
    QPainter::RenderHints _hints;
    std::string _key;
};

} // namespace orvane
