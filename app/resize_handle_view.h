#pragma once

#include <QWidget>

#include <functional>

namespace orvane {

// A thin drag handle on the outer edge of a strip module. The delta it
// reports is always measured from where the mouse went down.
class ResizeHandleView : public QWidget {
    Q_OBJECT
public:
    using DragHandler = std::function<void(double delta, bool began)>;

    explicit ResizeHandleView(QWidget* parent = nullptr);
    void setDragHandler(DragHandler handler) { _dragHandler = std::move(handler); }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    double _dragStartWindowX = 0;
    DragHandler _dragHandler;
};

// The strip's top edge: dragging it changes the strip's height. The delta
// is vertical, in screen coordinates (the window moves while it grows), and
// measured from where the mouse went down; upwards is negative.
class TopEdgeHandleView : public QWidget {
    Q_OBJECT
public:
    using DragHandler = std::function<void(double delta, bool began)>;
    explicit TopEdgeHandleView(QWidget* parent = nullptr);
    void setDragHandler(DragHandler handler) { _dragHandler = std::move(handler); }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    double _dragStartScreenY = 0;
    DragHandler _dragHandler;
};

} // namespace orvane
