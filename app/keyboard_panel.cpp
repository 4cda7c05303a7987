#include "app/keyboard_panel.h"

#include "app/app_translations.h"
#include "app/interface_fonts.h"
#include "typing/typing_view.h"

#include <QCloseEvent>
#include <QEvent>
#include <QVBoxLayout>

#include <algorithm>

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

KeyboardPanel::KeyboardPanel(AppState& state, MidiControl* midi, std::function<void()> focusCanvas,
    std::function<bool()> terminating, AppSettings* settings)
    : _state(state)
    , _midi(midi)
    , _focusCanvas(std::move(focusCanvas))
    , _terminating(std::move(terminating))
    , _settings(settings)
{
    if (_settings) {
        if (const auto text = _settings->string(kKeyboardPanelOffsetKey))
            _offset = keyboardPanelOffsetFromText(text->trimmed().toStdString());
        _storedOffset = _offset;
    }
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
    panel->installEventFilter(this);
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
        rememberPlace();
        _typingPanel->hide();
        storeOffset();
        _state.setKeyboardPanelVisible(false);
        if (_window)
            _focusCanvas();
        return;
    }

    placePanel();
    _typingPanel->show();
    _typingPanel->raise();
    _typingPanel->activateWindow();
    _typingView->setFocus(Qt::OtherFocusReason);
    rememberPlace();
    _state.setKeyboardPanelVisible(true);
}

void KeyboardPanel::typingPanelClosed()
{
    if (_typingView)
        _typingView->releaseComputerKeys();
    rememberPlace();
    storeOffset();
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

namespace {

    ScreenBox screenBox(const QRect& rect) { return { rect.x(), rect.y(), rect.width(), rect.height() }; }

} // namespace

// The panel hangs from the main window's bottom-left corner, so it keeps
// its height above the bottom edge however the window changes its size;
// over the strip it sits on the strip's top edge.
void KeyboardPanel::placePanel()
{
    if (!_typingPanel || !_window)
        return;
    KeyboardPanelPlacement placement;
    placement.windowFrame = screenBox(_window->frameGeometry());
    placement.windowClient = screenBox(_window->geometry());
    const QSize frame = _typingPanel->frameGeometry().size();
    placement.panelWidth = frame.width();
    placement.panelHeight = frame.height();
    placement.strip = _state.stripMode();
    placement.offset = _offset;
    placement.stripX = _stripX;
    if (_screenArea) {
        if (const std::optional<QRect> area = _screenArea())
            placement.available = screenBox(*area);
    }
    const ScreenPoint position = keyboardPanelPosition(placement);
    const QPoint at(position.x, position.y);
    _placedPositions.push_back(at);
    if (_placedPositions.size() > 8)
        _placedPositions.pop_front();
    _typingPanel->move(at);
}

// Where the panel stands now, as the user's place for it.
void KeyboardPanel::rememberPlace()
{
    if (!_typingPanel || !_window)
        return;
    const QPoint at = _typingPanel->pos();
    if (_state.stripMode())
        _stripX = at.x() - _window->geometry().x();
    else
        _offset = keyboardPanelOffset({ at.x(), at.y() }, screenBox(_window->geometry()));
}

void KeyboardPanel::storeOffset()
{
    if (!_settings || !_offset || _offset == _storedOffset)
        return;
    _storedOffset = _offset;
    _settings->setString(kKeyboardPanelOffsetKey, QString::fromStdString(keyboardPanelOffsetText(*_offset)));
}

bool KeyboardPanel::eventFilter(QObject* watched, QEvent* event)
{
    // A move the panel was not given is the user's: it becomes its place.
    if (watched == _typingPanel && event->type() == QEvent::Move && _typingPanel->isVisible()) {
        const QPoint at = _typingPanel->pos();
        if (std::find(_placedPositions.begin(), _placedPositions.end(), at) == _placedPositions.end())
            rememberPlace();
    }
    return QObject::eventFilter(watched, event);
}

void KeyboardPanel::followWindow()
{
    if (_typingPanel && _typingPanel->isVisible())
        placePanel();
}

void KeyboardPanel::showAgainFollowing()
{
    if (!_typingPanel)
        return;
    _typingPanel->hide();
    placePanel();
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
    if (_typingPanel->isVisible())
        rememberPlace();
    _typingPanel->hide();
    storeOffset();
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
