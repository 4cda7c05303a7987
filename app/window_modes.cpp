// Window modes, pinning and module resizing.

#include "app/window_modes.h"

#include "app/app_translations.h"
#include "app/header_bar.h"
#include "app/keyboard_panel.h"
#include "app/main_window.h"
#include "app/resize_handle_view.h"
#include "app/window_desktops.h"
#include "display/frame_coordinates.h"
#include "display/header_layout.h"

#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace orvane {

WindowModes::WindowModes(
    AppState& state, HeaderBar& header, KeyboardPanel& panel, std::function<void()> restoreInputFocus)
    : _state(state)
    , _header(header)
    , _panel(panel)
    , _restoreInputFocus(std::move(restoreInputFocus))
{
}

void WindowModes::attach(MainWindow* window, RootView* root, CanvasPort* canvas)
{
    _window = window;
    _rootView = root;
    _canvas = canvas;
    _standardWindowFlags = window->windowFlags();
    canvas->widget()->installEventFilter(this);
    // The logo and brand pass their presses on to the root view.
    root->installEventFilter(this);
}

void WindowModes::detach()
{
    // The canvas still sends events while the window around it is being
    // destroyed; by then nothing of the window may be touched.
    if (_canvas && _canvas->widget())
        _canvas->widget()->removeEventFilter(this);
    _canvas = nullptr;
}

void WindowModes::createResizeHandles()
{
    _leftResizeHandle = new ResizeHandleView(_rootView);
    _rightResizeHandle = new ResizeHandleView(_rootView);
    _topEdgeHandle = new TopEdgeHandleView(_rootView);
    _leftResizeHandle->hide();
    _rightResizeHandle->hide();
    _topEdgeHandle->hide();
    QPointer<WindowModes> self(this);
    _topEdgeHandle->setDragHandler([self](double delta, bool began) {
        if (self)
            self->resizeStripHeightBy(delta, began);
    });
    _leftResizeHandle->setDragHandler([self](double delta, bool began) {
        if (self)
            self->resizeLeftModuleBy(delta, began);
    });
    _rightResizeHandle->setDragHandler([self](double delta, bool began) {
        if (self)
            self->resizeRightModuleBy(delta, began);
    });
}

std::optional<QRect> WindowModes::availableScreenArea() const
{
    if (_screenAreaOverride)
        return _screenAreaOverride;
    QScreen* screen = _window ? _window->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return std::nullopt;
    return screen->availableGeometry();
}

bool WindowModes::eventFilter(QObject* watched, QEvent* event)
{
    const bool background = _canvas && (watched == _canvas->widget() || watched == _rootView);
    if (!background || !_window)
        return QObject::eventFilter(watched, event);
    // A right click anywhere on the background (and on the controls, which
    // pass it on) opens the menu the hidden menu bar and title bar cannot.
    if (event->type() == QEvent::ContextMenu && _fillContextMenu) {
        showContextMenu(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    }
    // The strip has no title bar: it moves by dragging its background, and
    // the canvas, logo and brand are all background there.
    if (!_state.stripMode())
        return QObject::eventFilter(watched, event);
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return QObject::eventFilter(watched, event);
    const auto* mouse = static_cast<QMouseEvent*>(event);
    switch (type) {
    case QEvent::MouseButtonPress:
        if (mouse->button() != Qt::LeftButton)
            break;
        // The window manager moves it where it can; otherwise follow the
        // pointer ourselves.
        if (!_window->windowHandle() || !_window->windowHandle()->startSystemMove())
            _stripDragOffset = mouse->globalPosition().toPoint() - _window->pos();
        return true;
    case QEvent::MouseMove:
        if (_stripDragOffset && (mouse->buttons() & Qt::LeftButton)) {
            _window->move(mouse->globalPosition().toPoint() - *_stripDragOffset);
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
        if (_stripDragOffset) {
            _stripDragOffset.reset();
            return true;
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void WindowModes::showContextMenu(QPoint globalPosition)
{
    if (_contextMenu)
        _contextMenu->close();
    auto* menu = new QMenu(_window);
    menu->setObjectName(QStringLiteral("backgroundMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    _fillContextMenu(*menu);
    _contextMenu = menu;
    menu->popup(globalPosition);
}

void WindowModes::watchScreenChanges()
{
    // The native window can be replaced when the interface changes, so
    // connect again each time; a strip moved to another screen refits.
    if (QWindow* handle = _window ? _window->windowHandle() : nullptr) {
        connect(
            handle, &QWindow::screenChanged, this, &WindowModes::windowDidChangeScreen, Qt::UniqueConnection);
    }
}

void WindowModes::windowDidChangeScreen()
{
    if (_state.stripMode())
        fitStripToCurrentScreen();
}

void WindowModes::toggleInterfaceMode() { setStripMode(!_state.stripMode()); }

void WindowModes::setStripMode(bool strip)
{
    if (strip == _state.stripMode() || !_window)
        return;
    // Changing the window's flags gives it a new native window, and the
    // keyboard panel above it loses its place; it is shown again after,
    // following the new frame.
    QWidget* panel = _panel.panel();
    const bool panelShown = panel && panel->isVisible();
    const bool pinned = _state.pinned();

    if (strip) {
        _standardFrame = _window->geometry();
        _standardWindowFlags = _window->windowFlags();
        _state.setInterfaceMode(InterfaceMode::Strip);
        _canvas->setStripMode(true);
        // A borderless band; the menu bar's shortcuts stay on the window.
        Qt::WindowFlags flags = Qt::Window | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint;
        if (pinned)
            flags |= Qt::WindowStaysOnTopHint;
        _window->setWindowFlags(flags);
        _window->menuBar()->hide();
        _rootView->setMinimumSize(0, 0);
        const auto area = availableScreenArea();
        _window->setMinimumSize(area ? std::min(1280, area->width()) : 980, stripHeight(96));
        _window->setMaximumSize(QWIDGETSIZE_MAX, stripHeight(180));
        fitStripToCurrentScreen();
        // A tiling window manager floats the strip instead of tiling it.
        _window->winId();
        setUtilityWindowType(_window->windowHandle());
        _window->show();
    } else {
        _state.setInterfaceMode(InterfaceMode::Standard);
        _canvas->setStripMode(false);
        Qt::WindowFlags flags = _standardWindowFlags;
        flags.setFlag(Qt::WindowStaysOnTopHint, pinned);
        _window->setWindowFlags(flags);
        _window->menuBar()->show();
        _window->setMinimumSize(0, 0);
        _window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        _rootView->setMinimumSize(standardMinimumSize());
        if (_standardFrame.isEmpty()) {
            // No saved frame: the standard size at the screen's bottom-left corner.
            const int height = 520 + _window->menuBar()->sizeHint().height();
            const auto area = availableScreenArea();
            const TopLeftFrame frame
                = toTopLeft({ 0, 0, 920, double(height) }, area ? area->bottom() + 1 : height);
            _window->setGeometry(QRectF(frame.x, frame.y, frame.width, frame.height).toRect());
        } else {
            _window->setGeometry(_standardFrame);
        }
        _window->show();
    }
    if (panelShown)
        _panel.showAgainFollowing();
    applyPinnedFlags();
    watchScreenChanges();
    _header.updateWindowButtonChrome();
    layoutMainInterface();
    _restoreInputFocus();
}

void WindowModes::fitStripToCurrentScreen()
{
    if (!_window)
        return;
    const auto area = availableScreenArea();
    if (!area)
        return;
    // Along the bottom edge of the visible area, its full width.
    const int height = stripHeight(100);
    _window->setGeometry(area->x(), area->y() + area->height() - height, area->width(), height);
}

void WindowModes::togglePinned()
{
    _state.setPinned(!_state.pinned());
    applyPinnedFlags();
    _header.updateWindowButtonChrome();
    _restoreInputFocus();
}

void WindowModes::applyPinnedFlags()
{
    if (!_window)
        return;
    const bool pinned = _state.pinned();
    // On the native window, so a shown window is not hidden and re-shown.
    if (QWindow* handle = _window->windowHandle()) {
        handle->setFlag(Qt::WindowStaysOnTopHint, pinned);
        setShownOnAllDesktops(handle, pinned);
    } else {
        _window->setWindowFlag(Qt::WindowStaysOnTopHint, pinned);
    }
}

int WindowModes::stripHeight(int height) const { return int(std::lround(height * _zoom)); }

QSize WindowModes::standardMinimumSize() const
{
    QSize least(int(std::lround(920 * _zoom)), int(kHeaderHeight + std::lround(438 * _zoom)));
    if (const auto area = availableScreenArea(); area && _window) {
        // What the window's frame and menu bar take besides the root view.
        const QSize around = _window->frameGeometry().size() - _rootView->size();
        least = least.boundedTo(area->size() - around);
    }
    return least.expandedTo(QSize(920, 520));
}

void WindowModes::applyStandardMinimumSize()
{
    if (!_rootView)
        return;
    _rootView->setMinimumSize(standardMinimumSize());
}

void WindowModes::setZoom(double zoom)
{
    _zoom = zoom > 0 ? zoom : 1.0;
    if (!_window || !_rootView)
        return;
    if (_state.stripMode()) {
        _window->setMinimumHeight(stripHeight(96));
        _window->setMaximumHeight(stripHeight(180));
        fitStripToCurrentScreen();
        layoutMainInterface();
        return;
    }
    // The standard window grows to its new least size, and is moved where
    // it must be to stay within the work area.
    // What the menu bar and the frame take, before the window changes: the
    // window system may report the new size later, so the frame is reckoned
    // from the size asked for.
    const QSize menuBar = _window->geometry().size() - _rootView->size();
    const QSize decorations = _window->frameGeometry().size() - _window->geometry().size();
    const QSize before = _rootView->size();
    applyStandardMinimumSize();
    const QSize grown = before.expandedTo(_rootView->minimumSize());
    const QSize client = grown + menuBar;
    if (client != _window->geometry().size())
        _window->resize(client);
    if (const auto area = availableScreenArea()) {
        const QRect frame(_window->frameGeometry().topLeft(), client + decorations);
        const int x
            = std::clamp(frame.x(), area->x(), std::max(area->x(), area->right() + 1 - frame.width()));
        const int y
            = std::clamp(frame.y(), area->y(), std::max(area->y(), area->bottom() + 1 - frame.height()));
        if (QPoint(x, y) != frame.topLeft())
            _window->move(x, y);
    }
    layoutMainInterface();
}

void WindowModes::resizeLeftModuleBy(double delta, bool began)
{
    if (!_state.stripMode())
        return;
    if (began)
        _dragStartLeftWidth = _state.leftModuleWidth();
    const double width = _rootView ? _rootView->width() / _zoom : 0;
    _state.setLeftModuleWidth(resizedLeftModuleWidth(width, _dragStartLeftWidth, delta / _zoom));
    layoutMainInterface();
}

void WindowModes::resizeRightModuleBy(double delta, bool began)
{
    if (!_state.stripMode())
        return;
    if (began)
        _dragStartRightWidth = _state.rightModuleWidth();
    const double width = _rootView ? _rootView->width() / _zoom : 0;
    _state.setRightModuleWidth(resizedRightModuleWidth(width, _dragStartRightWidth, delta / _zoom));
    layoutMainInterface();
}

void WindowModes::resizeStripHeightBy(double delta, bool began)
{
    if (!_state.stripMode() || !_window)
        return;
    if (began)
        _dragStartStripFrame = _window->geometry();
    if (_dragStartStripFrame.isEmpty())
        return;
    const int height = std::clamp(
        int(std::lround(_dragStartStripFrame.height() - delta)), stripHeight(96), stripHeight(180));
    QRect frame = _dragStartStripFrame;
    frame.setTop(frame.bottom() + 1 - height);
    _window->setGeometry(frame);
}

void WindowModes::layoutMainInterface()
{
    if (!_rootView || !_canvas)
        return;
    RootView* root = _rootView;
    const double width = root->width();
    const double height = root->height();
    QWidget* canvas = _canvas->widget();

    if (!_state.stripMode()) {
        root->background = RootView::standardBackground();
        _leftResizeHandle->hide();
        _rightResizeHandle->hide();
        _topEdgeHandle->hide();
        placeFromBottomLeft(canvas, root, _header.layoutStandard(width, height));
        canvas->setToolTip(QString());
        canvas->update();
        root->update();
        return;
    }

    root->background = RootView::stripBackground();
    // The canvas lays the strip out for its size over the zoom; the controls
    // keep their size, centred in the module that grew with it.
    const StripModules modules = stripModulesForSize(
        width / _zoom, height / _zoom, _state.leftModuleWidth(), _state.rightModuleWidth());
    _state.setLeftModuleWidth(modules.storedLeftWidth);
    _state.setRightModuleWidth(modules.storedRightWidth);
    const StripModules shown = _zoom == 1.0 ? modules : stripModulesScaled(modules, _zoom, height);
    _header.layoutStrip(shown);

    const StripCanvasValues values = stripCanvasValuesFor(modules);
    _canvas->setStripGeometry(values.keyboardX, values.keyboardScale, values.contentScale, values.rightWidth);
    placeFromBottomLeft(canvas, root, { 0, 0, width, height });
    // Where the compositor places windows the strip cannot put itself at
    // the screen's edge; the user can.
    canvas->setToolTip(_header.compositorPlacesWindows()
            ? appTr(_state.language(), QStringLiteral("Drag the strip to move it."))
            : QString());

    if (modules.handlesVisible) {
        // The handle rectangles are already top-left; they span the height.
        _leftResizeHandle->show();
        _rightResizeHandle->show();
        const auto placeTopLeft = [](QWidget* widget, const LayoutRect& rect) {
            widget->setGeometry(QRectF(rect.x, rect.y, rect.width, rect.height).toRect());
        };
        placeTopLeft(_leftResizeHandle, shown.leftHandle);
        placeTopLeft(_rightResizeHandle, shown.rightHandle);
        _leftResizeHandle->raise();
        _rightResizeHandle->raise();
    } else {
        _leftResizeHandle->hide();
        _rightResizeHandle->hide();
    }
    // A strip of grip along the top edge, above everything else.
    _topEdgeHandle->setGeometry(0, 0, int(width), 4);
    _topEdgeHandle->show();
    _topEdgeHandle->raise();
    canvas->update();
    root->update();
}

} // namespace orvane
