/*
 * Reports the main window's close, move and resize events as signals once QMainWindow has handled
 * them, paints the content view's background, and places widgets from bottom-left frames.
 */
#include "app/main_window.h"

#include <QCloseEvent>
#include <QPainter>
#include <QWindow>

namespace orvane {

void MainWindow::closeEvent(QCloseEvent* event)
{
    QMainWindow::closeEvent(event);
    // A refused close leaves the window open, so it must not be reported.
    if (event->isAccepted())
        emit closed();
}

void MainWindow::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    emit moved();
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    emit resized();
}

QColor RootView::standardBackground() { return QColor::fromRgbF(0.105f, 0.105f, 0.105f, 1); }

QColor RootView::stripBackground() { return QColor::fromRgbF(0.055f, 0.065f, 0.085f, 1); }

void RootView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), background);
}

void placeFromBottomLeft(QWidget* widget, const QWidget* root, const BottomLeftFrame& frame)
{
    if (!widget || !root)
        return;
    // Uses root's present height, so a widget has to be placed again after root is resized.
    const TopLeftFrame placed = toTopLeft(frame, root->height());
    widget->setGeometry(QRectF(placed.x, placed.y, placed.width, placed.height).toRect());
}

} // namespace orvane
