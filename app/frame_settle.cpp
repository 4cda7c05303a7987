#include "app/frame_settle.h"

#include <QAbstractEventDispatcher>
#include <QBackingStore>
#include <QEvent>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QWidget>

namespace orvane {

FrameSettle::FrameSettle(QWidget* widget)
    : QObject(widget)
    , _widget(widget)
{
    // A begin and end of painting with nothing painted is all it takes on
    // X11; on other platforms it may swap or wait for buffers.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(widget->thread());
    if (!dispatcher)
        return;
    widget->installEventFilter(this);
    connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &FrameSettle::settle);
}

bool FrameSettle::eventFilter(QObject* watched, QEvent* event)
{
    // The region is painted and flushed before the loop runs on.
    if (watched == _widget && event->type() == QEvent::Paint) {
        const QRegion& region = static_cast<QPaintEvent*>(event)->region();
        _painted += region.translated(_widget->mapTo(_widget->window(), QPoint()));
    }
    return false;
}

void FrameSettle::settle()
{
    if (_painted.isEmpty())
        return;
    QWidget* window = _widget->window();
    QBackingStore* store = window ? window->backingStore() : nullptr;
    // A surface with alpha is cleared where painting begins.
    if (store && window->isVisible() && store->handle()
        && !window->testAttribute(Qt::WA_TranslucentBackground)) {
        // The surface waits here, once, for the server to have read what
        // was flushed over these pixels.
        store->beginPaint(_painted);
        store->endPaint();
    }
    _painted = QRegion();
}

} // namespace orvane
