#include "app/keyboard_panel.h"

#include "app/app_translations.h"
#include "app/interface_fonts.h"
#include "display/frame_coordinates.h"
#include "typing/typing_view.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

#include <cmath>

namespace orvane {

namespace {

    // Closing the panel only hides it.
    class TypingPanel : public QWidget {
    public:
        TypingPanel(QWidget* parent, std::function<void()> closed)
            : QWidget(
                parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
            , _closed(std::move(closed))
        {
        }

    protected:
        void closeEvent(QCloseEvent* event) override
        {
            QWidget::closeEvent(event);
            // Hidden before the controller looks at it.
            hide();
            if (_closed)
                _closed();
        }

    private:
        std::function<void()> _closed;
    };

} // namespace

KeyboardPanel::KeyboardPanel(
    AppState& state, MidiControl* midi, std::function<void()> focusCanvas, std::function<bool()> terminating)
    : _state(state)
    , _midi(midi)
    , _focusCanvas(std::move(focusCanvas))
    , _terminating(std::move(terminating))
{
}

KeyboardPanel::~KeyboardPanel() { delete _typingPanel; }

void KeyboardPanel::attach(QWidget* window, const ChordPresentation* presentation)
{
    _window = window;
    _presentation = presentation;
}

void KeyboardPanel::createTypingPanel()
{
    QPointer<KeyboardPanel> self(this);
    auto* panel = new TypingPanel(_window, [self] {
        if (self)
            self->typingPanelClosed();
    });
    panel->setObjectName(QStringLiteral("typingPanel"));
    panel->setFixedSize(608, 198);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    _typingView = new TypingView(panel);
    _typingView->setObjectName(QStringLiteral("typingView"));
    _typingView->setFontProvider(
        [](double size, bool bold) { return bold ? appInterfaceFontBold(size) : appInterfaceFont(size); });
    // The view speaks the codes; the enum is used everywhere else.
    _typingView->setTranslator([](const QString& language, const QString& text) {
        return translated(typingTranslations(), LanguageFromCode(language.toStdString()), text);
    });
    _typingView->setMidi(_midi);
    _typingView->setPresentation(_presentation);
    setLanguage(_state.language());
    layout->addWidget(_typingView);
    connect(
        _typingView, &TypingView::toggleScreenKeyboardRequested, this, [this] { toggleScreenKeyboard(); });
    _typingPanel = panel;
}

void KeyboardPanel::toggleScreenKeyboard()
{
    const bool visible = _typingPanel && _typingPanel->isVisible();
    if (!_typingPanel)
        createTypingPanel();
    retitle();

    if (visible) {
        _typingView->releaseComputerKeys();
        _typingPanel->hide();
        _state.setKeyboardPanelVisible(false);
        if (_window)
            _focusCanvas();
        return;
    }

    // Centred over the main window, its top edge 246 points above the
    // main window's bottom edge (screen coordinates from the bottom left).
    const QRect screen
        = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->virtualGeometry() : QRect();
    BottomLeftFrame main;
    if (_window) {
        const QRect frame = _window->frameGeometry();
        main = toBottomLeft(
            { double(frame.x()), double(frame.y()), double(frame.width()), double(frame.height()) },
            screen.height());
    }
    const double panelTop = main.y + 246; // bottom-left space
    const double left = main.x + main.width * 0.5 - 304;
    const TopLeftFrame placed = toTopLeft({ left, panelTop, 0, 0 }, screen.height());
    _typingPanel->move(int(std::lround(placed.x)), int(std::lround(placed.y)));
    _typingPanel->show();
    _typingPanel->raise();
    _typingPanel->activateWindow();
    _typingView->setFocus(Qt::OtherFocusReason);
    rememberOffset();
    _state.setKeyboardPanelVisible(true);
}

void KeyboardPanel::typingPanelClosed()
{
    if (_typingView)
        _typingView->releaseComputerKeys();
    _state.setKeyboardPanelVisible(false);
    if (!_terminating() && _window && _window->isVisible())
        _focusCanvas();
}

void KeyboardPanel::retitle()
{
    if (_typingPanel) {
        _typingPanel->setWindowTitle(
            QStringLiteral("%1 - Orvane").arg(appTr(_state.language(), QStringLiteral("Virtual Keyboard"))));
    }
}

// The panel hangs from the main window's bottom-left corner, so it keeps
// its height above the bottom edge when the window becomes the strip.
QPoint KeyboardPanel::windowAnchor() const { return _window ? _window->geometry().bottomLeft() : QPoint(); }

void KeyboardPanel::rememberOffset()
{
    if (_typingPanel && _window)
        _panelOffsetFromWindow = _typingPanel->pos() - windowAnchor();
}

void KeyboardPanel::followWindow()
{
    if (_typingPanel && _typingPanel->isVisible() && _window)
        _typingPanel->move(windowAnchor() + _panelOffsetFromWindow);
}

void KeyboardPanel::showAgainFollowing()
{
    if (!_typingPanel)
        return;
    _typingPanel->hide();
    _typingPanel->move(windowAnchor() + _panelOffsetFromWindow);
    _typingPanel->show();
    _typingPanel->raise();
}

void KeyboardPanel::releaseTypedKeys()
{
    if (!_typingView)
        return;
    _typingView->releaseComputerKeys();
    _typingView->update();
}

void KeyboardPanel::releaseAndHide()
{
    if (!_typingPanel)
        return;
    if (_typingView)
        _typingView->releaseComputerKeys();
    _typingPanel->hide();
    _state.setKeyboardPanelVisible(false);
}

bool KeyboardPanel::takesFocus() const { return _typingPanel && _typingPanel->isVisible() && _typingView; }

void KeyboardPanel::focusView()
{
    if (!takesFocus())
        return;
    _typingPanel->activateWindow();
    _typingView->setFocus(Qt::OtherFocusReason);
}

void KeyboardPanel::setLanguage(Language language)
{
    retitle();
    if (_typingView)
        _typingView->setLanguage(QString::fromUtf8(LanguageCode(language)));
}

void KeyboardPanel::redraw()
{
    if (_typingView)
        _typingView->update();
}

} // namespace orvane
