#include "app/resize_handle_view.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace orvane {

ResizeHandleView::ResizeHandleView(QWidget* parent)
    : QWidget(parent)
{
    setCursor(Qt::SizeHorCursor);
    setAttribute(Qt::WA_TranslucentBackground);
}

void ResizeHandleView::mousePressEvent(QMouseEvent* event)
{
    // Window coordinates: the handle itself moves while the module grows.
    _dragStartWindowX = mapTo(window(), event->position()).x();
    event->accept();
    if (_dragHandler)
        _dragHandler(0, true);
}

void ResizeHandleView::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    if (!(event->buttons() & Qt::LeftButton) || !_dragHandler)
        return;
    _dragHandler(mapTo(window(), event->position()).x() - _dragStartWindowX, false);
}

void ResizeHandleView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(QRectF(std::floor(width() * 0.5), 0, 1, height()), QColor::fromRgbF(1, 1, 1, 0.2f));
}

TopEdgeHandleView::TopEdgeHandleView(QWidget* parent)
    : QWidget(parent)
{
    setCursor(Qt::SizeVerCursor);
    // Only a grip: what lies under it shows.
    setAttribute(Qt::WA_TranslucentBackground);
}

void TopEdgeHandleView::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    _dragStartScreenY = event->globalPosition().y();
    if (_dragHandler)
        _dragHandler(0, true);
}

void TopEdgeHandleView::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    if (!(event->buttons() & Qt::LeftButton) || !_dragHandler)
        return;
    _dragHandler(event->globalPosition().y() - _dragStartScreenY, false);
}

} // namespace orvane
