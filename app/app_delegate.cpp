#include "app/app_delegate.h"

#include "app/app_translations.h"
#include "app/header_bar.h"
#include "app/keyboard_panel.h"
#include "app/main_menu.h"
#include "app/main_window.h"
#include "app/window_modes.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

namespace orvane {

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
    applicationWillTerminate();
    _panel.reset();
    if (_modes)
        _modes->detach();
    delete _window;
}

QString AppDelegate::tr(const QString& text) const { return appTr(_state.language(), text); }

void AppDelegate::applicationDidFinishLaunching()
{
    if (_launched)
        return;
    _launched = true;
    QPointer<AppDelegate> self(this);
    const auto weakly = [self](void (AppDelegate::*action)()) {
        return [self, action] {
            if (self)
                (self.data()->*action)();
        };
    };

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
    _panel = std::make_unique<KeyboardPanel>(
        _state, _midi.get(), weakly(&AppDelegate::focusCanvas), [this] { return _terminating; });
    _modes
        = std::make_unique<WindowModes>(_state, *_header, *_panel, weakly(&AppDelegate::restoreInputFocus));

    // The main window; the menu bar sits above the 920 × 520 content.
    _window = new MainWindow;
    _window->setWindowTitle(QStringLiteral("Orvane"));
    _window->setAttribute(Qt::WA_DeleteOnClose, false);
    _mainMenu = std::make_unique<MainMenu>(
        *_window, [this] { _panel->toggleScreenKeyboard(); }, [this] { clear(); });
    _mainMenu->addHistoryCommands({
        .openMidiFile = [this] { _history->chooseFile(_window); },
        .copyChord = [this] { _history->copyChord(ChordCopyDetail::Symbol); },
        .copyChordAndNotes = [this] { _history->copyChord(ChordCopyDetail::SymbolAndNotes); },
        .toggleChordHistory = [this] { _history->toggleWindow(); },
    });
    _mainMenu->addNamingMenus([this](const NamingPreferences& naming) { _state.setNaming(naming); });
    _mainMenu->showNaming(_state.naming());
    _history->setShownHandler([this](bool shown) { _mainMenu->setChordHistoryShown(shown); });
    _history->setDialogParent(_window);
    _history->acceptDropsOn(_window);

    // Root view.
    auto* root = new RootView;
    root->setMinimumSize(920, 520);
    root->setStyleSheet(HeaderBar::styleSheet());
    _window->setCentralWidget(root);
    _window->resize(920, 520 + _window->menuBar()->sizeHint().height());

    // Logo, labels and header controls.
    _header->build(root, _updates->currentVersion());
    _updates->attach(_header->updateButton(), _window);

    // Canvas, below every header control.
    _canvas = makeCanvas(_history.get(), root, [self] {
        if (self)
            self->_panel->toggleScreenKeyboard();
    });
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

    // Drag handles of the strip modules.
    _modes->createResizeHandles();
    _modes->setContextMenuFiller([this](QMenu& menu) { fillContextMenu(menu); });
    observeState();

    // The key always starts at Auto.
    _state.setKeyName(std::nullopt);
    _storedState.forgetStoredKey();

    // MIDI callbacks, holding the controller weakly.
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

    connect(_window, &MainWindow::resized, this, [this] {
        layoutMainInterface();
        _panel->followWindow();
    });
    connect(_window, &MainWindow::closed, this, [] { QCoreApplication::quit(); });
    // The panel travels with the main window.
    connect(_window, &MainWindow::moved, this, [this] { _panel->followWindow(); });

    // Texts in the stored language, then the layout and a first redraw.
    applyLanguage();
    _header->updateWindowButtonChrome();
    layoutMainInterface();
    updateUI();

    // Show centred, with the canvas focused so Ctrl+K works at once.
    if (const auto area = _modes->availableScreenArea()) {
        const QSize size = _window->frameGeometry().size();
        _window->move(area->center() - QPoint(size.width() / 2, size.height() / 2));
    }
    _window->show();
    _window->raise();
    _window->activateWindow();
    _canvas->widget()->setFocus(Qt::OtherFocusReason);
    _modes->watchScreenChanges();

    // The silent update check.
    QTimer::singleShot(
        _environment.silentCheckDelayMs, this, [this] { _updates->performSilentUpdateCheck(); });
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
        _canvas->setKeyName(_state.keyName());
        _canvas->refresh();
    });
    _state.observe(AppField::KeyboardPanel, [this] { _header->updateKeyboardButtonChrome(); });
    _state.observe(AppField::Naming, [this] {
        _canvas->setNaming(_state.naming());
        _header->rebuildKeyMenu();
        layoutMainInterface();
        if (_mainMenu)
            _mainMenu->showNaming(_state.naming());
        updateUI();
    });
}

void AppDelegate::applicationWillTerminate()
{
    if (_terminating)
        return;
    _terminating = true;
    ++shutdownCount;
    if (_midi)
        _midi->shutdown();
    if (_panel)
        _panel->releaseAndHide();
}

void AppDelegate::updateUI()
{
    if (_canvas)
        _canvas->refresh();
    if (_panel)
        _panel->redraw();
}

void AppDelegate::layoutMainInterface()
{
    if (_modes)
        _modes->layoutMainInterface();
}

bool AppDelegate::openMidiFile(const QString& path) { return _history && _history->openFile(path); }

bool AppDelegate::openEncodedMidiFile(const QByteArray& path)
{
    return _history && _history->openEncodedFile(path);
}

void AppDelegate::clear()
{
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
    _header->applyLanguageButton();
    _updates->applyUpdateButtonChrome();
    if (_canvas)
        _canvas->setLanguage(_state.language());
    _panel->setLanguage(_state.language());
    _header->rebuildKeyMenu();
    _header->rebuildMenu();
    _header->updateKeyboardButtonChrome();
    _header->updateWindowButtonChrome();
    layoutMainInterface();
    if (_mainMenu)
        _mainMenu->retitle(_state.language());
    updateUI();
}

} // namespace orvane
