#include "display/cached_layer.h"

#include <QPaintEngine>

#include <cmath>

namespace orvane {

bool CachedLayer::usable(const QPainter& painter)
{
    // At a fractional ratio a whole device pixel is no whole number of view
    // pixels, and the copy's edges would not meet the strokes drawn beside
    // it exactly. Under a clip of one rectangle a copy is still a plain copy
    // of the rows the clip keeps.
    const QPaintDevice* device = painter.device();
    return device && device->devicePixelRatioF() == std::floor(device->devicePixelRatioF())
        && painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Raster
        && painter.worldTransform().isIdentity()
        && (!painter.hasClipping() || painter.clipRegion().rectCount() == 1) && painter.opacity() == 1.0
        && painter.compositionMode() == QPainter::CompositionMode_SourceOver;
}

QRectF CachedLayer::devicePixels(const QRectF& region, qreal ratio)
{
    const double left = std::floor(region.left() * ratio);
    const double top = std::floor(region.top() * ratio);
    const double right = std::ceil(region.right() * ratio);
    const double bottom = std::ceil(region.bottom() * ratio);
    return { left / ratio, top / ratio, (right - left) / ratio, (bottom - top) / ratio };
}

bool CachedLayer::draw(QPainter& painter, const QRectF& region, const std::string& key,
    const std::function<void(QPainter&)>& paint)
{
    if (!prepare(painter, region, key, paint))
        return false;
    copy(painter, _region);
    return true;
}

bool CachedLayer::prepare(const QPainter& painter, const QRectF& region, const std::string& key,
    const std::function<void(QPainter&)>& paint)
{
    if (!usable(painter) || region.isEmpty())
        return false;
    const QPaintDevice* device = painter.device();
    const qreal ratio = device->devicePixelRatioF();
    const int dpi = device->logicalDpiY();
    const QRectF area = devicePixels(region, ratio);
    if (_image.isNull() || _region != area || _ratio != ratio || _dpi != dpi
        || _hints != painter.renderHints() || _key != key) {
        // Opaque by contract, so the copy is a plain copy of its rows.
        QImage image(qRound(area.width() * ratio), qRound(area.height() * ratio), QImage::Format_RGB32);
        image.setDevicePixelRatio(ratio);
        // The same fonts as on the device: texts are sized by its dpi.
        const int dotsPerMeter = qRound(dpi / 0.0254);
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        QPainter imagePainter(&image);
        imagePainter.setRenderHints(painter.renderHints());
        imagePainter.translate(-area.topLeft());
        paint(imagePainter);
        imagePainter.end();
        _image = std::move(image);
        _region = area;
        _ratio = ratio;
        _dpi = dpi;
        _hints = painter.renderHints();
        _key = key;
    }
    return true;
}

void CachedLayer::copy(QPainter& painter, const QRectF& part) const
{
    const QRectF source = part.intersected(_region);
    if (source.isEmpty() || _image.isNull())
        return;
    // Smooth scaling has nothing to do one to one, but asking for it takes
    // the raster engine off its plain copy onto its general path, which
    // hands tall images out to worker threads.
    const bool smooth = painter.testRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(source.topLeft(), _image,
        QRectF((source.topLeft() - _region.topLeft()) * _ratio, source.size() * _ratio));
    painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
}

} // namespace orvane
