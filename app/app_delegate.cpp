#include "app/app_delegate.h"

#include "app/app_translations.h"
#include "app/header_bar.h"
#include "app/key_detection.h"
#include "app/keyboard_panel.h"
#include "app/main_menu.h"
#include "app/main_window.h"
#include "app/settings_banner.h"
#include "app/window_desktops.h"
#include "app/window_modes.h"
#include "display/header_layout.h"
#include "display/zoom_steps.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <optional>

namespace orvane {

// Moves the three services out of the environment, putting a default in place of a null one, so
// their pointers in _environment are empty afterwards. The factories, clock, speed and delay stay
// there for launch. _storedState refers to _state and _settings, so both must stay declared before
// it.
AppDelegate::AppDelegate(AppEnvironment environment)
    : _environment(std::move(environment))
    , _settings(_environment.settings ? std::move(_environment.settings) : std::make_unique<AppSettings>())
    , _dialogs(_environment.dialogs ? std::move(_environment.dialogs) : std::make_unique<DialogRunner>())
    , _fileDialogs(
          _environment.fileDialogs ? std::move(_environment.fileDialogs) : std::make_unique<FileDialogs>())
    , _storedState(_state, *_settings)
{
}

AppDelegate::~AppDelegate()
{
    // Shuts MIDI down and releases the panel while both still exist; if the application has
    // already terminated, this returns at once.
    applicationWillTerminate();
    // The panel was attached to the window and to the canvas's presentation, so it goes before
    // either of them.
    _panel.reset();
    if (_modes)
        _modes->detach();
    // _window is a QPointer: if Qt has already destroyed the window it reads as null, and deleting
    // null does nothing.
    delete _window;
}

// Hides QObject::tr, so texts in this class follow the language held in the state.
QString AppDelegate::tr(const QString& text) const { return appTr(_state.language(), text); }

void AppDelegate::applicationDidFinishLaunching()
{
    if (_launched)
        return;
    _launched = true;
    buildControllers();
    RootView* root = buildWindow();
    buildCanvas(root);
    connectSources(root);
    showFirstFrame();
}

std::function<void()> AppDelegate::weakly(void (AppDelegate::*action)())
{
    return [self = QPointer<AppDelegate>(this), action] {
        if (self)
            (self.data()->*action)();
    };
}

// The controllers around the state, the MIDI manager and the history.
void AppDelegate::buildControllers()
{
    // Update client; module widths.
    _updates = std::make_unique<UpdateController>(_state, _storedState, *_dialogs,
        _environment.makeUpdateClient ? _environment.makeUpdateClient() : nullptr,
        weakly(&AppDelegate::restoreInputFocus));
    _state.setLeftModuleWidth(360);
    _state.setRightModuleWidth(760);

    // Language: only a stored "zh" gives Chinese.
    _storedState.load();

    // The MIDI manager; creating it connects every input.
    if (_environment.makeMidi)
        _midi = _environment.makeMidi(*_settings);
    // The history, and the notes the display shows: a MIDI file's chosen
    // chord until live notes arrive.
    _history = std::make_unique<HistoryController>(_state, _midi.get(), *_dialogs, *_fileDialogs,
        _environment.historyClock, _environment.playbackSpeed, weakly(&AppDelegate::updateUI));
    // The key estimated from those same notes, for Detect Key.
    _keyDetection = std::make_unique<KeyDetection>(_state, *_history, _environment.historyClock);

    // The pieces around the state.
    _header = std::make_unique<HeaderBar>(_state, _midi.get(),
        HeaderActions {
            .toggleLanguage = weakly(&AppDelegate::toggleLanguage),
            .checkForUpdates = [this] { _updates->checkForUpdates(); },
            .toggleScreenKeyboard = [this] { _panel->toggleScreenKeyboard(); },
            .toggleInterfaceMode = [this] { _modes->toggleInterfaceMode(); },
            .togglePinned = [this] { _modes->togglePinned(); },
            .restoreInputFocus = weakly(&AppDelegate::restoreInputFocus),
        });
    _header->setCompositorPlacesWindows(onNativeWayland());
    _panel = std::make_unique<KeyboardPanel>(
        _state, _midi.get(), weakly(&AppDelegate::focusCanvas), [this] { return _terminating; },
        _settings.get());
    _modes
        = std::make_unique<WindowModes>(_state, *_header, *_panel, weakly(&AppDelegate::restoreInputFocus));
}

// The main window with its menus, root view and header controls; gives the root view.
RootView* AppDelegate::buildWindow()
{
    // The main window; the menu bar sits above the 920 × 520 content.
    _window = new MainWindow;
    _window->setWindowTitle(QStringLiteral("Orvane"));
    _window->setAttribute(Qt::WA_DeleteOnClose, false);
    buildMainMenu();

    // Root view.
    auto* root = new RootView;
    root->setMinimumSize(920, 520);
    root->setStyleSheet(HeaderBar::styleSheet());
    _window->setCentralWidget(root);
    _window->resize(920, 520 + _window->menuBar()->sizeHint().height());

    // Logo, labels and header controls.
    _header->build(root, _updates->currentVersion());
    _updates->attach(_header->updateButton(), _window);
    return root;
}

// What changes the display: the state, the MIDI manager and the window.
void AppDelegate::connectSources(RootView* root)
{
    // A settings file that was not in order is said so over the canvas.
    if (const auto& setAside = _settings->setAside())
        _settingsBanner = new SettingsBanner(root, setAside->movedTo);

    // Drag handles of the strip modules.
    _modes->createResizeHandles();
    _modes->setContextMenuFiller([this](QMenu& menu) { fillContextMenu(menu); });
    observeState();

    // The key always starts at Auto.
    _state.setKeyDetection(false);
    _state.setKeyName(std::nullopt);
    _storedState.forgetStoredKey();

    connectMidi();

    connect(_window, &MainWindow::resized, this, [this] {
        layoutMainInterface();
        _panel->followWindow();
    });
    connect(_window, &MainWindow::closed, this, [] { QCoreApplication::quit(); });
    // The panel travels with the main window.
    connect(_window, &MainWindow::moved, this, [this] { _panel->followWindow(); });
}

// The first redraw at the stored zoom, then the window shown and the silent update check.
void AppDelegate::showFirstFrame()
{
    // Texts in the stored language, then the layout and a first redraw, at
    // the stored zoom.
    applyLanguage();
    _header->updateWindowButtonChrome();
    layoutMainInterface();
    _zoomPercent = zoomStepOf(_settings->integer(kZoomKey).value_or(100));
    _holdChord = _settings->string(kHoldChordKey).value_or(QString()).trimmed() == QLatin1String("true");
    applyViewChoices();
    updateUI();

    showWindow();

    // The silent update check.
    QTimer::singleShot(
        _environment.silentCheckDelayMs, this, [this] { _updates->performSilentUpdateCheck(); });
}

// The canvas, below every header control, in the tab order before them.
void AppDelegate::buildCanvas(RootView* root)
{
    QPointer<AppDelegate> self(this);
    _canvas = makeCanvas(
        _history.get(), root,
        [self] {
            if (self)
                self->_panel->toggleScreenKeyboard();
        },
        _environment.historyClock);
    _canvas->widget()->setObjectName(QStringLiteral("canvas"));
    _canvas->setLanguage(_state.language());
    _canvas->setNaming(_state.naming());
    _canvas->widget()->lower();
    // Tab from the canvas goes through the header controls and comes back.
    QWidget* previous = _canvas->widget();
    for (QWidget* control : _header->tabOrder()) {
        QWidget::setTabOrder(previous, control);
        previous = control;
    }
    _modes->attach(_window, root, _canvas.get());
    _panel->attach(_window, &_canvas->presentation());
    _panel->setScreenArea([this] { return _modes->availableScreenArea(); });
}

// Centred, with the canvas focused so Ctrl+K works at once.
void AppDelegate::showWindow()
{
    if (const auto area = _modes->availableScreenArea()) {
        const QSize size = _window->frameGeometry().size();
        _window->move(area->center() - QPoint(size.width() / 2, size.height() / 2));
    }
    _window->show();
    _window->raise();
    _window->activateWindow();
    _canvas->widget()->setFocus(Qt::OtherFocusReason);
    _modes->watchScreenChanges();
}

// The main menu: the application menu, File, Edit and View with the
// history commands, the zoom and hold, and the naming submenus.
void AppDelegate::buildMainMenu()
{
    _mainMenu = std::make_unique<MainMenu>(
        *_window, [this] { _panel->toggleScreenKeyboard(); }, [this] { clear(); });
    _mainMenu->addHistoryCommands({
        .openMidiFile = [this] { _history->chooseFile(_window); },
        .exportChordChart = [this] { _history->exportChart(_window); },
        .copyChord = [this] { _history->copyChord(ChordCopyDetail::Symbol); },
        .copyChordAndNotes = [this] { _history->copyChord(ChordCopyDetail::SymbolAndNotes); },
        .toggleChordHistory = [this] { _history->toggleWindow(); },
    });
    _mainMenu->addViewCommands({
        .zoomIn = [this] { zoomBy(1); },
        .zoomOut = [this] { zoomBy(-1); },
        .actualSize = [this] { setZoomPercent(100); },
        .holdLastChord = [this](bool hold) { setHoldChord(hold); },
    });
    _mainMenu->addNamingMenus([this](const NamingPreferences& naming) { _state.setNaming(naming); });
    _mainMenu->showNaming(_state.naming());
    _history->setShownHandler([this](bool shown) { _mainMenu->setChordHistoryShown(shown); });
    _history->setDialogParent(_window);
    _history->acceptDropsOn(_window);
}

// The MIDI manager's callbacks, holding the controller weakly.
void AppDelegate::connectMidi()
{
    QPointer<AppDelegate> self(this);
    if (_midi) {
        _midi->setChangeHandler([self] {
            if (!self)
                return;
            self->_history->liveNotesChanged();
            self->updateUI();
        });
        _midi->setDevicesChangedHandler([self] {
            if (!self)
                return;
            self->_header->rebuildMenu();
            self->_canvas->setMidiAvailable(self->_midi->hasDAWInput());
            self->_canvas->refresh();
        });
    }
    _canvas->setMidiAvailable(_midi && _midi->hasDAWInput());
}

// The right-click menu: the main menu's items, then the interface switch,
// pinning and the language, titled as their header buttons' tool tips, then
// the menu bar's other menus (File, Edit, View) as submenus. In the strip,
// which hides the menu bar, it is the way to all of them.
void AppDelegate::fillContextMenu(QMenu& menu)
{
    const QList<QAction*> top = _window->menuBar()->actions();
    if (!top.isEmpty() && top.first()->menu())
        menu.addActions(top.first()->menu()->actions());
    menu.addSeparator();
    QPointer<AppDelegate> self(this);
    const auto add = [&menu](QToolButton* button, std::function<void()> action) {
        QAction* item = menu.addAction(button->toolTip());
        item->setCheckable(button->isCheckable());
        item->setChecked(button->isChecked());
        item->setEnabled(button->isEnabled());
        QObject::connect(item, &QAction::triggered, &menu, std::move(action));
    };
    add(_header->layoutButton(), [self] {
        if (self)
            self->_modes->toggleInterfaceMode();
    });
    add(_header->pinButton(), [self] {
        if (self)
            self->_modes->togglePinned();
    });
    add(_header->languageButton(), [self] {
        if (self)
            self->toggleLanguage();
    });
    if (top.size() > 1)
        menu.addSeparator();
    for (qsizetype i = 1; i < top.size(); ++i) {
        if (top[i]->menu())
            menu.addMenu(top[i]->menu());
    }
}

void AppDelegate::observeState()
{
    _state.observe(AppField::Language, [this] { applyLanguage(); });
    _state.observe(AppField::Key, [this] {
        _canvas->setKeyName(_history->displayKeyName());
        _header->showKeyChoice();
        if (_state.keyDetection() || _header->laidOutForDetection())
            layoutMainInterface();
        // The canvas's setter refreshed it; nothing refreshes it again.
    });
    _state.observe(AppField::KeyboardPanel, [this] { _header->updateKeyboardButtonChrome(); });
    _state.observe(AppField::InterfaceMode, [this] { placeSettingsBanner(); });
    _state.observe(AppField::Naming, [this] {
        _canvas->setNaming(_state.naming());
        _header->rebuildKeyMenu();
        layoutMainInterface();
        if (_mainMenu)
            _mainMenu->showNaming(_state.naming());
        _panel->redraw();
    });
}

// Runs its body once, whether the application or the destructor calls it first. The null checks
// let it run before launch has created anything.
void AppDelegate::applicationWillTerminate()
{
    if (_terminating)
        return;
    // Set before the shutdown steps, so a callback they trigger already sees the application as
    // terminating.
    _terminating = true;
    ++shutdownCount;
    if (_midi)
        _midi->shutdown();
    if (_panel)
        _panel->releaseAndHide();
}

void AppDelegate::updateUI()
{
    // The key heard so far, before the notes are drawn in it.
    if (_keyDetection)
        _keyDetection->notesChanged();
    // A chosen row of a file may stand in another key than the live notes.
    if (_canvas && _history && _canvas->keyName() != _history->displayKeyName())
        _canvas->setKeyName(_history->displayKeyName());
    else if (_canvas)
        _canvas->refresh();
    if (_panel)
        _panel->redraw();
}

void AppDelegate::layoutMainInterface()
{
    if (_modes)
        _modes->layoutMainInterface();
    placeSettingsBanner();
}

// Across the top of the canvas, under the header, in the standard window.
void AppDelegate::placeSettingsBanner()
{
    if (!_settingsBanner || _settingsBanner->dismissed() || !_window)
        return;
    QWidget* root = _window->centralWidget();
    if (_state.stripMode() || !root) {
        _settingsBanner->hide();
        return;
    }
    _settingsBanner->setGeometry(0, int(kHeaderHeight), root->width(), SettingsBanner::kHeight);
    _settingsBanner->show();
    _settingsBanner->raise();
}

void AppDelegate::setZoomPercent(int percent)
{
    percent = zoomStepOf(percent);
    if (percent == _zoomPercent)
        return;
    _zoomPercent = percent;
    _settings->setString(kZoomKey, QString::number(percent));
    applyViewChoices();
}

void AppDelegate::zoomBy(int direction) { setZoomPercent(zoomedBy(_zoomPercent, direction)); }

void AppDelegate::setHoldChord(bool hold)
{
    if (hold == _holdChord)
        return;
    _holdChord = hold;
    _settings->setString(kHoldChordKey, hold ? QStringLiteral("true") : QStringLiteral("false"));
    applyViewChoices();
}

void AppDelegate::applyViewChoices()
{
    if (!_canvas || !_modes)
        return;
    _canvas->setZoom(_zoomPercent / 100.0);
    _canvas->setHoldChord(_holdChord);
    _modes->setZoom(_zoomPercent / 100.0);
    placeSettingsBanner();
    if (_mainMenu)
        _mainMenu->showView(_zoomPercent, _holdChord);
}

// Returns false before launch, when there is no history to open the file into.
bool AppDelegate::openMidiFile(const QString& path) { return _history && _history->openFile(path); }

bool AppDelegate::openEncodedMidiFile(const QByteArray& path)
{
    return _history && _history->openEncodedFile(path);
}

void AppDelegate::clear()
{
    // Typed keys are released first, so the panel no longer holds notes when the MIDI side is
    // cleared.
    if (_panel)
        _panel->releaseTypedKeys();
    if (_midi)
        _midi->clear();
    restoreInputFocus();
}

void AppDelegate::focusCanvas()
{
    if (_window && _canvas) {
        _window->activateWindow();
        _canvas->widget()->setFocus(Qt::OtherFocusReason);
    }
}

void AppDelegate::restoreInputFocus()
{
    // Waits for the event loop, so a menu or dialog that is just closing can finish its own focus
    // changes first. Whether the panel or the canvas gets the focus is decided then, not at the
    // time of the call.
    QTimer::singleShot(0, this, [this] {
        if (_panel && _panel->takesFocus())
            _panel->focusView();
        else
            focusCanvas();
    });
}

// Language.

void AppDelegate::toggleLanguage()
{
    // The settings adapter stores the new language; the state's watcher
    // applies it everywhere.
    _state.setLanguage(_state.language() == Language::Chinese ? Language::English : Language::Chinese);
    restoreInputFocus();
}

void AppDelegate::applyLanguage()
{
    if (!_header)
        return;
    // The menu bar's height follows its font, which follows the language;
    // the content keeps its size and the window follows the menu bar.
    const QWidget* root = _window ? _window->centralWidget() : nullptr;
    const std::optional<int> contentHeight
        = root && _window->isVisible() && !_state.stripMode() ? std::optional(root->height()) : std::nullopt;
    _header->applyLanguageButton();
    _updates->applyUpdateButtonChrome();
    if (_canvas)
        _canvas->setLanguage(_state.language());
    _panel->setLanguage(_state.language());
    if (_settingsBanner)
        _settingsBanner->setLanguage(_state.language());
    _header->rebuildKeyMenu();
    _header->rebuildMenu();
    _header->updateKeyboardButtonChrome();
    _header->updateWindowButtonChrome();
    layoutMainInterface();
    if (_mainMenu)
        _mainMenu->retitle(_state.language());
    if (contentHeight) {
        // Once the menu bar has its new height.
        QTimer::singleShot(0, this, [this, content = *contentHeight] {
            if (!_window || _state.stripMode())
                return;
            const int height = content + _window->menuBar()->height();
            if (_window->height() != height)
                _window->resize(_window->width(), height);
        });
    }
    // The canvas refreshed when it took the language.
    _panel->redraw();
}

} // namespace orvane
