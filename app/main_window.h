#pragma once

#include "display/frame_coordinates.h"

#include <QColor>
#include <QMainWindow>
#include <QWidget>

namespace orvane {

// The main window: a menu bar above the content, closing it quits.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    using QMainWindow::QMainWindow;
signals:
    void closed();
    void moved();
    void resized();
    void screenChanged();

protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};

// The content view of the main window: the header band's background. In
// the strip interface the window modes move the borderless window when its
// background (the canvas, logo or brand) is dragged.
class RootView : public QWidget {
public:
    using QWidget::QWidget;
    QColor background = standardBackground();

    [[nodiscard]] static QColor standardBackground();
    [[nodiscard]] static QColor stripBackground();

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Gives widget, a child of root, the frame given from root's bottom-left
// corner with y growing upwards.
void placeFromBottomLeft(QWidget* widget, const QWidget* root, const BottomLeftFrame& frame);

} // namespace orvane
