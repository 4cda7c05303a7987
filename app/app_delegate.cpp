#include "app/app_delegate.h"

#include "app/app_translations.h"
#include "app/frame_coordinates.h"
#include "app/header_layout.h"
#include "app/interface_fonts.h"
#include "app/key_list.h"
#include "app/resize_handle_view.h"
#include "app/toolbar_icons.h"
#include "drawing/drawing_toolkit.h"
#include "presentation/translations.h"
#include "typing/typing_view.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStandardItemModel>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include <cmath>

namespace orvane {

namespace {

    const QColor kStandardBackground = QColor::fromRgbF(0.105f, 0.105f, 0.105f, 1);
    const QColor kStripBackground = colors::stripBackground();

    // The content view of the main window: the header band's background, and
    // in the strip interface the handle by which the borderless window moves.
    class RootView : public QWidget {
    public:
        using QWidget::QWidget;
        QColor background = kStandardBackground;
        bool movableByBackground = false;

    protected:
        void paintEvent(QPaintEvent*) override
        {
            QPainter painter(this);
            painter.fillRect(rect(), background);
        }
        void mousePressEvent(QMouseEvent* event) override
        {
            if (movableByBackground && event->button() == Qt::LeftButton && window()->windowHandle()) {
                window()->windowHandle()->startSystemMove();
                event->accept();
                return;
            }
            QWidget::mousePressEvent(event);
        }
    };

    // The keyboard panel: a tool window above the main window. Closing it only
    // hides it, so the typing view and its octave survive.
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

    QString keyTitle(const QString& language, const MenuKey& key)
    {
        QString tonic = QString::fromStdString(key.tonic);
        tonic.replace(QLatin1Char('#'), QStringLiteral("♯"));
        tonic.replace(QLatin1Char('b'), QStringLiteral("♭"));
        return QStringLiteral("%1 %2").arg(
            tonic, appTr(language, key.minor ? QStringLiteral("minor") : QStringLiteral("major")));
    }

    const char* const kHeaderStyle = R"(
QToolButton {
    color: rgb(225, 225, 225);
    background: rgb(44, 44, 46);
    border: 1px solid rgb(62, 62, 66);
    border-radius: 6px;
    padding: 0px;
}
QToolButton:hover { background: rgb(54, 54, 58); }
QToolButton:pressed { background: rgb(70, 70, 74); }
QToolButton:checked { background: rgb(86, 86, 92); border-color: rgb(110, 110, 118); }
QToolButton:disabled { color: rgb(120, 120, 120); }
QComboBox {
    color: rgb(235, 235, 235);
    background: rgb(44, 44, 46);
    border: 1px solid rgb(62, 62, 66);
    border-radius: 6px;
    padding: 0px 6px 0px 8px;
}
QComboBox:hover { background: rgb(54, 54, 58); }
QComboBox:disabled { color: rgb(130, 130, 130); }
QComboBox::drop-down { border: none; width: 18px; }
QComboBox::down-arrow { image: url(:/orvane/icons/chevron.down.svg); width: 10px; height: 10px; }
QComboBox::down-arrow:disabled { image: none; }
QComboBox QAbstractItemView {
    color: rgb(235, 235, 235);
    background: rgb(38, 38, 40);
    selection-background-color: rgb(219, 61, 43);
    outline: none;
}
QToolTip { color: rgb(235, 235, 235); background: rgb(40, 40, 42); border: 1px solid rgb(80, 80, 84); }
)";

} // namespace

QAbstractButton* DialogRunner::run(QMessageBox& box)
{
    box.exec();
    return box.clickedButton();
}

bool DialogRunner::openURL(const QUrl& url) { return QDesktopServices::openUrl(url); }

void MainWindow::closeEvent(QCloseEvent* event)
{
    QMainWindow::closeEvent(event);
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

AppDelegate::AppDelegate(AppEnvironment environment)
    : _environment(std::move(environment))
{
    _settings = _environment.settings ? std::move(_environment.settings) : std::make_unique<AppSettings>();
    _dialogs = _environment.dialogs ? std::move(_environment.dialogs) : std::make_unique<DialogRunner>();
}

AppDelegate::~AppDelegate()
{
    applicationWillTerminate();
    delete _typingPanel;
    delete _window;
}

QString AppDelegate::tr(const QString& text) const { return appTr(_language, text); }

QMenuBar* AppDelegate::menuBar() const { return _window ? _window->menuBar() : nullptr; }

void AppDelegate::applicationDidFinishLaunching()
{
    if (_launched)
        return;
    _launched = true;

    // Update client; module widths.
    if (_environment.makeUpdateClient)
        _updateManager = _environment.makeUpdateClient();
    _leftModuleWidth = 360;
    _rightModuleWidth = 760;

    // Language: only a stored "zh" gives Chinese.
    _language = _settings->string(kLanguageKey) == QStringLiteral("zh") ? QStringLiteral("zh")
                                                                        : QStringLiteral("en");

    // The MIDI manager; creating it connects every input.
    if (_environment.makeMidi)
        _midi = _environment.makeMidi(*_settings);

    // The main window; the menu bar sits above the 920 × 520 content.
    _window = new MainWindow;
    _window->setWindowTitle(QStringLiteral("Orvane"));
    _window->setAttribute(Qt::WA_DeleteOnClose, false);
    _standardWindowFlags = _window->windowFlags();
    buildMainMenu();

    // Root view.
    auto* root = new RootView;
    root->setMinimumSize(920, 520);
    root->setStyleSheet(QString::fromLatin1(kHeaderStyle));
    _rootView = root;
    _window->setCentralWidget(root);
    _window->resize(920, 520 + _window->menuBar()->sizeHint().height());

    // Logo, also the window icon.
    QPixmap logo(QStringLiteral(":/orvane/orvane_logo_v1.png"));
    if (!logo.isNull()) {
        QGuiApplication::setWindowIcon(QIcon(logo));
        _logoView = new QLabel(root);
        _logoView->setObjectName(QStringLiteral("logo"));
        _logoView->setAlignment(Qt::AlignCenter);
        logo.setDevicePixelRatio(logo.width() / 52.0);
        _logoView->setProperty("logoPixmap", logo);
    }

    // Labels.
    _brandLabel = new QLabel(QStringLiteral("Orvane"), root);
    _brandLabel->setFont(appInterfaceFontBold(28));
    _brandLabel->setStyleSheet(QStringLiteral("color: white;"));
    _creditLabel = new QLabel(QStringLiteral("by Ostrel Lab"), root);
    _creditLabel->setFont(appInterfaceFont(11));
    _creditLabel->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 87);"));
    _creditLabel->adjustSize();
    const QString version
        = _updateManager ? QString::fromStdString(_updateManager->currentVersion()) : QStringLiteral("0.0.0");
    _versionLabel
        = new QLabel(QStringLiteral("V%1").arg(version.isEmpty() ? QStringLiteral("0.0.0") : version), root);
    _versionLabel->setFont(appInterfaceFont(9));
    _versionLabel->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 46);"));
    _versionLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    // Header controls.
    const auto makeButton = [&](const QString& title, const char* name, bool toggle) {
        auto* button = new QToolButton(root);
        button->setObjectName(QLatin1String(name));
        button->setText(title);
        button->setCheckable(toggle);
        button->setFocusPolicy(Qt::NoFocus);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        return button;
    };
    _languageButton = makeButton(QString(), "languageButton", false);
    _languageButton->setIcon(TranslationIconImage(false));
    _languageButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
    connect(_languageButton, &QToolButton::clicked, this, &AppDelegate::toggleLanguage);
    _updateButton = makeButton(QString(), "updateButton", false);
    setToolbarIcon(_updateButton,
        ToolbarSymbolImage(
            QStringLiteral("arrow.triangle.2.circlepath"), QStringLiteral("Check for Updates")),
        QString());
    connect(_updateButton, &QToolButton::clicked, this, &AppDelegate::checkForUpdates);
    _keyboardButton = makeButton(QStringLiteral("Ctrl+K"), "keyboardButton", true);
    _keyboardButton->setFont(appInterfaceFontBold(12));
    connect(_keyboardButton, &QToolButton::clicked, this, &AppDelegate::toggleScreenKeyboard);
    _keyPopup = new QComboBox(root);
    _keyPopup->setObjectName(QStringLiteral("keyMenu"));
    _keyPopup->setFont(appInterfaceFontBold(13));
    _keyPopup->setFocusPolicy(Qt::NoFocus);
    _keyPopup->setMaxVisibleItems(34);
    connect(_keyPopup, &QComboBox::activated, this, &AppDelegate::keyChanged);
    _popup = new QComboBox(root);
    _popup->setObjectName(QStringLiteral("inputMenu"));
    _popup->setFont(appInterfaceFont(13));
    _popup->setFocusPolicy(Qt::NoFocus);
    connect(_popup, &QComboBox::activated, this, &AppDelegate::deviceChanged);
    _layoutButton = makeButton(QStringLiteral("Strip"), "layoutButton", true);
    connect(_layoutButton, &QToolButton::clicked, this, &AppDelegate::toggleInterfaceMode);
    _pinButton = makeButton(QStringLiteral("Pin"), "pinButton", true);
    connect(_pinButton, &QToolButton::clicked, this, &AppDelegate::togglePinned);

    // Canvas, below every header control.
    QPointer<AppDelegate> self(this);
    _canvas = makeCanvas(_midi.get(), root, [self] {
        if (self)
            self->toggleScreenKeyboard();
    });
    _canvas->widget()->setObjectName(QStringLiteral("canvas"));
    _canvas->widget()->installEventFilter(this);
    _canvas->setLanguage(LanguageFromCode(_language.toStdString()));
    _canvas->widget()->lower();

    // Drag handles of the strip modules.
    _leftResizeHandle = new ResizeHandleView(root);
    _rightResizeHandle = new ResizeHandleView(root);
    _leftResizeHandle->hide();
    _rightResizeHandle->hide();
    _leftResizeHandle->setDragHandler([self](double delta, bool began) {
        if (self)
            self->resizeLeftModuleBy(delta, began);
    });
    _rightResizeHandle->setDragHandler([self](double delta, bool began) {
        if (self)
            self->resizeRightModuleBy(delta, began);
    });

    // The key always starts at Auto.
    resetKeySelection();

    // MIDI callbacks, holding the controller weakly.
    if (_midi) {
        _midi->setChangeHandler([self] {
            if (self)
                self->updateUI();
        });
        _midi->setDevicesChangedHandler([self] {
            if (self)
                self->rebuildMenu();
        });
    }

    connect(_window, &MainWindow::resized, this, [this] { layoutMainInterface(); });
    connect(_window, &MainWindow::closed, this, [] { QCoreApplication::quit(); });
    connect(_window, &MainWindow::moved, this, [this] {
        // The panel travels with the main window.
        if (_typingPanel && _typingPanel->isVisible() && _window)
            _typingPanel->move(_window->pos() + _panelOffsetFromWindow);
    });

    // Texts in the stored language, then the layout and a first redraw.
    applyLanguage();
    updateWindowButtonChrome();
    layoutMainInterface();
    updateUI();

    // Show centred, with the canvas focused so Ctrl+K works at once.
    if (const auto area = availableScreenArea()) {
        const QSize size = _window->frameGeometry().size();
        _window->move(area->center() - QPoint(size.width() / 2, size.height() / 2));
    }
    _window->show();
    _window->raise();
    _window->activateWindow();
    _canvas->widget()->setFocus(Qt::OtherFocusReason);
    watchScreenChanges();

    // The silent update check.
    QTimer::singleShot(_environment.silentCheckDelayMs, this, [this] { performSilentUpdateCheck(); });
}

bool AppDelegate::eventFilter(QObject* watched, QEvent* event)
{
    // The strip has no title bar: it moves by dragging its background, and
    // the canvas is all background there.
    if (!_stripMode || !_canvas || watched != _canvas->widget() || !_window)
        return QObject::eventFilter(watched, event);
    auto* mouse = static_cast<QMouseEvent*>(event);
    switch (event->type()) {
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

void AppDelegate::watchScreenChanges()
{
    // The native window can be replaced when the interface changes, so
    // connect again each time; a strip moved to another screen refits.
    if (QWindow* handle = _window ? _window->windowHandle() : nullptr) {
        connect(
            handle, &QWindow::screenChanged, this, &AppDelegate::windowDidChangeScreen, Qt::UniqueConnection);
    }
}

void AppDelegate::windowDidChangeScreen()
{
    if (_stripMode)
        fitStripToCurrentScreen();
}

void AppDelegate::buildMainMenu()
{
    // Titles come out in English here; applyLanguage retitles them.
    QMenu* menu = _window->menuBar()->addMenu(QStringLiteral("Orvane"));
    _toggleKeyboardAction
        = menu->addAction(appTr(QStringLiteral("en"), QStringLiteral("Toggle Screen Keyboard")));
    _toggleKeyboardAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
    connect(_toggleKeyboardAction, &QAction::triggered, this, [this] { toggleScreenKeyboard(); });
    _clearAction = menu->addAction(appTr(QStringLiteral("en"), QStringLiteral("Clear MIDI Notes")));
    _clearAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_K));
    connect(_clearAction, &QAction::triggered, this, [this] { clear(); });
    menu->addSeparator();
    _quitAction = menu->addAction(appTr(QStringLiteral("en"), QStringLiteral("Quit Orvane")));
    _quitAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    _quitAction->setMenuRole(QAction::QuitRole);
    connect(_quitAction, &QAction::triggered, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    // The shortcuts work in every window of the application, and keep
    // working while the strip hides the menu bar.
    for (QAction* action : { _toggleKeyboardAction, _clearAction, _quitAction }) {
        action->setShortcutContext(Qt::ApplicationShortcut);
        _window->addAction(action);
    }
}

void AppDelegate::applicationWillTerminate()
{
    if (_terminating)
        return;
    _terminating = true;
    ++shutdownCount;
    if (_midi)
        _midi->shutdown();
    if (_typingPanel) {
        if (_typingView)
            _typingView->releaseComputerKeys();
        _typingPanel->hide();
    }
}

void AppDelegate::updateUI()
{
    if (_canvas)
        _canvas->refresh();
    if (_typingView)
        _typingView->update();
}

std::optional<QRect> AppDelegate::availableScreenArea() const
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

void AppDelegate::place(QWidget* widget, double x, double y, double width, double height) const
{
    if (!widget || !_rootView)
        return;
    const TopLeftFrame frame = toTopLeft({ x, y, width, height }, _rootView->height());
    widget->setGeometry(QRectF(frame.x, frame.y, frame.width, frame.height).toRect());
}

void AppDelegate::layoutMainInterface()
{
    if (!_rootView || !_canvas)
        return;
    auto* root = static_cast<RootView*>(_rootView.data());
    const double width = root->width();
    const double height = root->height();
    QWidget* canvas = _canvas->widget();

    const auto showLogo = [&](double w, double h) {
        if (!_logoView)
            return;
        QPixmap pixmap = _logoView->property("logoPixmap").value<QPixmap>();
        const double side = std::min(w, h);
        pixmap.setDevicePixelRatio(pixmap.width() / std::max(1.0, side));
        _logoView->setPixmap(pixmap);
    };

    if (!_stripMode) {
        _updateButton->show();
        root->background = kStandardBackground;
        _leftResizeHandle->hide();
        _rightResizeHandle->hide();
        const QFont brandFont = appInterfaceFontBold(28);
        const double brandWidth
            = std::ceil(QFontMetricsF(brandFont).horizontalAdvance(QStringLiteral("Orvane")));
        const StandardLayout layout = standardLayout(width, height, brandWidth);
        if (_logoView) {
            _logoView->show();
            place(_logoView, layout.logo.x, layout.logo.y, layout.logo.width, layout.logo.height);
            showLogo(layout.logo.width, layout.logo.height);
        }
        _brandLabel->setFont(brandFont);
        place(_brandLabel, layout.brand.x, layout.brand.y, layout.brand.width, layout.brand.height);
        _creditLabel->show();
        place(_creditLabel, layout.credit.x, layout.credit.y, layout.credit.width, layout.credit.height);
        _creditLabel->adjustSize();
        _versionLabel->show();
        place(_versionLabel, layout.version.x, layout.version.y, layout.version.width, layout.version.height);
        const std::pair<HeaderControl, QWidget*> controls[] = {
            { HeaderControl::Update, _updateButton },
            { HeaderControl::Language, _languageButton },
            { HeaderControl::Pin, _pinButton },
            { HeaderControl::Layout, _layoutButton },
            { HeaderControl::Keyboard, _keyboardButton },
            { HeaderControl::KeyMenu, _keyPopup },
            { HeaderControl::InputMenu, _popup },
        };
        for (const auto& [which, widget] : controls) {
            const BottomLeftFrame& frame = layout.control(which);
            place(widget, frame.x, frame.y, frame.width, frame.height);
        }
        _keyPopup->setFont(appInterfaceFontBold(13));
        _popup->setFont(appInterfaceFont(13));
        place(canvas, layout.canvas.x, layout.canvas.y, layout.canvas.width, layout.canvas.height);
        canvas->update();
        root->update();
        return;
    }

    _updateButton->hide();
    root->background = kStripBackground;
    const StripModules modules = stripModulesForSize(width, height, _leftModuleWidth, _rightModuleWidth);
    _leftModuleWidth = modules.storedLeftWidth;
    _rightModuleWidth = modules.storedRightWidth;
    const StripLeftModuleLayout left = stripLeftModuleLayout(modules);
    if (_logoView) {
        place(_logoView, left.logo.x, left.logo.y, left.logo.width, left.logo.height);
        showLogo(left.logo.width, left.logo.height);
    }
    _brandLabel->setFont(appInterfaceFontBold(left.brandFontSize));
    place(_brandLabel, left.brand.x, left.brand.y, left.brand.width, left.brand.height);
    place(_popup, left.inputMenu.x, left.inputMenu.y, left.inputMenu.width, left.inputMenu.height);
    _popup->setFont(appInterfaceFont(left.inputMenuFontSize));
    place(_keyPopup, left.keyMenu.x, left.keyMenu.y, left.keyMenu.width, left.keyMenu.height);
    _keyPopup->setFont(appInterfaceFontBold(left.keyMenuFontSize));
    place(_languageButton, left.language.x, left.language.y, left.language.width, left.language.height);
    place(_keyboardButton, left.keyboard.x, left.keyboard.y, left.keyboard.width, left.keyboard.height);
    place(_layoutButton, left.layout.x, left.layout.y, left.layout.width, left.layout.height);
    place(_pinButton, left.pin.x, left.pin.y, left.pin.width, left.pin.height);
    _creditLabel->hide();
    _versionLabel->hide();

    const StripCanvasValues values = stripCanvasValuesFor(modules);
    _canvas->setStripGeometry(values.keyboardX, values.keyboardScale, values.contentScale, values.rightWidth);
    place(canvas, 0, 0, width, height);

    if (modules.handlesVisible) {
        // The handle rectangles are already top-left; they span the height.
        _leftResizeHandle->show();
        _rightResizeHandle->show();
        const auto placeTopLeft = [](QWidget* widget, const LayoutRect& rect) {
            widget->setGeometry(QRectF(rect.x, rect.y, rect.width, rect.height).toRect());
        };
        placeTopLeft(_leftResizeHandle, modules.leftHandle);
        placeTopLeft(_rightResizeHandle, modules.rightHandle);
        _leftResizeHandle->raise();
        _rightResizeHandle->raise();
    } else {
        _leftResizeHandle->hide();
        _rightResizeHandle->hide();
    }
    canvas->update();
    root->update();
}

// Menus and focus.

void AppDelegate::rebuildMenu()
{
    if (!_popup)
        return;
    const QSignalBlocker blocker(_popup);
    _popup->clear();
    _popup->addItem(tr(QStringLiteral("All Devices")));
    const std::vector<InputDevice> devices = _midi ? _midi->devices() : std::vector<InputDevice> {};
    // One item per device, duplicates included, so positions match indices.
    for (const InputDevice& device : devices)
        _popup->addItem(QString::fromStdString(device.name));
    _popup->setEnabled(!devices.empty());
    const int selected = _midi ? _midi->selectedIndex() : -1;
    _popup->setCurrentIndex(std::clamp(selected + 1, 0, _popup->count() - 1));
    _popup->setToolTip(_midi && _midi->hasDAWInput()
            ? tr(QStringLiteral("Send MIDI from your DAW to Orvane MIDI In."))
            : tr(QStringLiteral("Orvane MIDI In could not start. Try reopening the app.")));
}

void AppDelegate::deviceChanged(int menuIndex)
{
    if (_midi)
        _midi->connectIndex(menuIndex - 1);
    restoreInputFocus();
}

void AppDelegate::rebuildKeyMenu()
{
    if (!_keyPopup)
        return;
    const QSignalBlocker blocker(_keyPopup);
    _keyPopup->clear();
    _keyPopup->addItem(tr(QStringLiteral("Key: Auto")));
    _keyPopup->insertSeparator(_keyPopup->count());
    int selected = 0;
    bool previousMinor = false;
    const std::optional<std::string> current = _canvas ? _canvas->keyName() : std::nullopt;
    for (const MenuKey& key : menuKeys()) {
        if (key.minor && !previousMinor)
            _keyPopup->insertSeparator(_keyPopup->count());
        previousMinor = key.minor;
        _keyPopup->addItem(keyTitle(_language, key), QString::fromStdString(key.name));
        if (current && *current == key.name)
            selected = _keyPopup->count() - 1;
    }
    _keyPopup->setCurrentIndex(selected);
    _keyPopup->setToolTip(tr(QStringLiteral(
        "Choose a major or minor key. Auto spells the current notes without a key signature.")));
}

void AppDelegate::keyChanged(int menuIndex)
{
    if (!_canvas || !_keyPopup)
        return;
    const QVariant name = _keyPopup->itemData(menuIndex);
    _canvas->setKeyName(name.isValid() && !name.toString().isEmpty()
            ? std::optional(name.toString().toStdString())
            : std::nullopt);
    _canvas->widget()->update();
    restoreInputFocus();
}

void AppDelegate::resetKeySelection()
{
    if (_canvas)
        _canvas->setKeyName(std::nullopt);
    _settings->remove(kKeyNameKey);
}

void AppDelegate::clear()
{
    if (_midi)
        _midi->clear();
    restoreInputFocus();
}

void AppDelegate::restoreInputFocus()
{
    QTimer::singleShot(0, this, [this] {
        if (_typingPanel && _typingPanel->isVisible() && _typingView) {
            _typingPanel->activateWindow();
            _typingView->setFocus(Qt::OtherFocusReason);
        } else if (_window && _canvas) {
            _window->activateWindow();
            _canvas->widget()->setFocus(Qt::OtherFocusReason);
        }
    });
}

// The keyboard panel.

void AppDelegate::createTypingPanel()
{
    QPointer<AppDelegate> self(this);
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
    _typingView->setTranslator([](const QString& language, const QString& text) {
        return QString::fromStdString(
            translate(typingTranslations(), LanguageFromCode(language.toStdString()), text.toStdString()));
    });
    _typingView->setMidi(_midi.get());
    _typingView->setPresentation(_canvas ? &_canvas->presentation() : nullptr);
    _typingView->setLanguage(_language);
    layout->addWidget(_typingView);
    connect(
        _typingView, &TypingView::toggleScreenKeyboardRequested, this, [this] { toggleScreenKeyboard(); });
    _typingPanel = panel;
}

void AppDelegate::toggleScreenKeyboard()
{
    const bool visible = _typingPanel && _typingPanel->isVisible();
    if (!_typingPanel)
        createTypingPanel();
    _typingPanel->setWindowTitle(QStringLiteral("%1 - Orvane").arg(tr(QStringLiteral("Virtual Keyboard"))));

    if (visible) {
        _typingView->releaseComputerKeys();
        _typingPanel->hide();
        updateKeyboardButtonChrome();
        if (_window && _canvas) {
            _window->activateWindow();
            _canvas->widget()->setFocus(Qt::OtherFocusReason);
        }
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
    if (_window)
        _panelOffsetFromWindow = _typingPanel->pos() - _window->pos();
    updateKeyboardButtonChrome();
}

void AppDelegate::typingPanelClosed()
{
    if (_typingView)
        _typingView->releaseComputerKeys();
    updateKeyboardButtonChrome();
    if (!_terminating && _window && _window->isVisible() && _canvas) {
        _window->activateWindow();
        _canvas->widget()->setFocus(Qt::OtherFocusReason);
    }
}

void AppDelegate::setToolbarIcon(QToolButton* button, const QIcon& icon, const QString& fallbackTitle)
{
    if (!icon.isNull()) {
        button->setText(QString());
        button->setIcon(icon);
        button->setIconSize(QSize(18, 18));
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    } else if (!fallbackTitle.isEmpty()) {
        button->setIcon(QIcon());
        button->setText(fallbackTitle);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    }
}

void AppDelegate::updateKeyboardButtonChrome()
{
    if (!_keyboardButton)
        return;
    const bool shown = _typingPanel && _typingPanel->isVisible();
    _keyboardButton->setChecked(shown);
    const QString tip = QStringLiteral("%1 (Ctrl+K)")
                            .arg(tr(shown ? QStringLiteral("Hide Virtual Keyboard")
                                          : QStringLiteral("Show Virtual Keyboard")));
    _keyboardButton->setToolTip(tip);
    setToolbarIcon(
        _keyboardButton, ToolbarSymbolImage(QStringLiteral("pianokeys"), tip), QStringLiteral("Ctrl+K"));
}

// Language.

void AppDelegate::toggleLanguage()
{
    _language = _language == QLatin1String("zh") ? QStringLiteral("en") : QStringLiteral("zh");
    _settings->setString(kLanguageKey, _language);
    applyLanguage();
    restoreInputFocus();
}

void AppDelegate::applyLanguage()
{
    const bool chinese = _language == QLatin1String("zh");
    if (_languageButton) {
        _languageButton->setText(QString());
        _languageButton->setIcon(TranslationIconImage(chinese));
        _languageButton->setIconSize(QSize(18, 18));
        _languageButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
        _languageButton->setToolTip(
            tr(chinese ? QStringLiteral("Switch to English") : QStringLiteral("Switch to Chinese")));
    }
    applyUpdateButtonChrome();
    if (_canvas)
        _canvas->setLanguage(LanguageFromCode(_language.toStdString()));
    if (_typingView)
        _typingView->setLanguage(_language);
    rebuildKeyMenu();
    rebuildMenu();
    updateKeyboardButtonChrome();
    updateWindowButtonChrome();
    layoutMainInterface();
    updateMainMenuLanguage();
    updateUI();
}

void AppDelegate::updateMainMenuLanguage()
{
    if (!_window)
        return;
    const QList<QAction*> top = _window->menuBar()->actions();
    if (top.isEmpty() || !top.first()->menu())
        return;
    // Items are known by what they do, never by their title.
    for (QAction* item : top.first()->menu()->actions()) {
        if (item == _toggleKeyboardAction)
            item->setText(tr(QStringLiteral("Toggle Screen Keyboard")));
        else if (item == _clearAction)
            item->setText(tr(QStringLiteral("Clear MIDI Notes")));
        else if (item == _quitAction)
            item->setText(tr(QStringLiteral("Quit Orvane")));
    }
}

} // namespace orvane
