#include "app/header_bar.h"

#include "app/app_translations.h"
#include "app/interface_fonts.h"
#include "app/key_list.h"
#include "app/main_window.h"
#include "app/toolbar_icons.h"
#include "display/header_layout.h"
#include "presentation/naming.h"
#include "spelling/keys.h"

#include <QComboBox>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLabel>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <map>

namespace orvane {

namespace {

    QString keyTitle(Language language, NoteNames names, const MenuKey& key)
    {
        if (const OVKey* known = OVKey::keyNamed(key.name))
            return QString::fromStdString(KeyTitle(*known, names, language));
        QString tonic = QString::fromStdString(key.tonic);
        tonic.replace(QLatin1Char('#'), QStringLiteral("♯"));
        tonic.replace(QLatin1Char('b'), QStringLiteral("♭"));
        return QStringLiteral("%1 %2").arg(
            tonic, appTr(language, key.minor ? QStringLiteral("minor") : QStringLiteral("major")));
    }

    // Marks the key menu's Detect Key item.
    constexpr int detectRole = Qt::UserRole + 1;

    // The narrowest the input menu gets when the key menu borrows its width.
    constexpr double narrowestInputMenu = 96;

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

HeaderBar::HeaderBar(AppState& state, MidiControl* midi, HeaderActions actions)
    : _state(state)
    , _midi(midi)
    , _actions(std::move(actions))
{
}

// White, faded into the header's background, yet readable at 4.5:1 or more.
QColor HeaderBar::creditTextColour() { return QColor(255, 255, 255, 140); }
QColor HeaderBar::versionTextColour() { return QColor(255, 255, 255, 125); }

QString HeaderBar::styleSheet() { return QString::fromLatin1(kHeaderStyle); }

QString HeaderBar::tr(const QString& text) const { return appTr(_state.language(), text); }

void HeaderBar::build(QWidget* root, const QString& version)
{
    _root = root;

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
    _creditLabel->setStyleSheet(
        QStringLiteral("color: rgba(255, 255, 255, %1);").arg(creditTextColour().alpha()));
    _creditLabel->adjustSize();
    _versionLabel
        = new QLabel(QStringLiteral("V%1").arg(version.isEmpty() ? QStringLiteral("0.0.0") : version), root);
    _versionLabel->setFont(appInterfaceFont(9));
    _versionLabel->setStyleSheet(
        QStringLiteral("color: rgba(255, 255, 255, %1);").arg(versionTextColour().alpha()));
    _versionLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    // Controls.
    const auto makeButton = [&](const QString& title, const char* name, bool toggle) {
        auto* button = new QToolButton(root);
        button->setObjectName(QLatin1String(name));
        button->setText(title);
        button->setCheckable(toggle);
        // Reached by Tab, never taken by a click, so a click leaves the
        // focus where notes are typed.
        button->setFocusPolicy(Qt::TabFocus);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        return button;
    };
    _languageButton = makeButton(QString(), "languageButton", false);
    _languageButton->setIcon(TranslationIconImage(false));
    _languageButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
    connect(_languageButton, &QToolButton::clicked, this, [this] { _actions.toggleLanguage(); });
    _updateButton = makeButton(QString(), "updateButton", false);
    applyToolbarIcon(_updateButton,
        ToolbarSymbolImage(
            QStringLiteral("arrow.triangle.2.circlepath"), QStringLiteral("Check for Updates")),
        QString());
    connect(_updateButton, &QToolButton::clicked, this, [this] { _actions.checkForUpdates(); });
    _keyboardButton = makeButton(QStringLiteral("Ctrl+K"), "keyboardButton", true);
    _keyboardButton->setFont(appInterfaceFontBold(12));
    connect(_keyboardButton, &QToolButton::clicked, this, [this] { _actions.toggleScreenKeyboard(); });
    _keyPopup = new QComboBox(root);
    _keyPopup->setObjectName(QStringLiteral("keyMenu"));
    _keyPopup->setFont(appInterfaceFontBold(13));
    _keyPopup->setFocusPolicy(Qt::TabFocus);
    _keyPopup->setMaxVisibleItems(35);
    connect(_keyPopup, &QComboBox::activated, this, &HeaderBar::keyChanged);
    _popup = new QComboBox(root);
    _popup->setObjectName(QStringLiteral("inputMenu"));
    _popup->setFont(appInterfaceFont(13));
    _popup->setFocusPolicy(Qt::TabFocus);
    connect(_popup, &QComboBox::activated, this, &HeaderBar::deviceChanged);
    _layoutButton = makeButton(QStringLiteral("Strip"), "layoutButton", true);
    connect(_layoutButton, &QToolButton::clicked, this, [this] { _actions.toggleInterfaceMode(); });
    _pinButton = makeButton(QStringLiteral("Pin"), "pinButton", true);
    connect(_pinButton, &QToolButton::clicked, this, [this] { _actions.togglePinned(); });
    if (_logoView)
        _logoView->setAccessibleName(QStringLiteral("Orvane"));
}

std::vector<QWidget*> HeaderBar::tabOrder() const
{
    return { _popup, _keyPopup, _keyboardButton, _layoutButton, _pinButton, _languageButton, _updateButton };
}

void HeaderBar::showLogo(double width, double height)
{
    if (!_logoView)
        return;
    QPixmap pixmap = _logoView->property("logoPixmap").value<QPixmap>();
    const double side = std::min(width, height);
    pixmap.setDevicePixelRatio(pixmap.width() / std::max(1.0, side));
    _logoView->setPixmap(pixmap);
}

BottomLeftFrame HeaderBar::layoutStandard(double width, double height)
{
    _updateButton->show();
    const QFont brandFont = appInterfaceFontBold(28);
    const double brandWidth = std::ceil(QFontMetricsF(brandFont).horizontalAdvance(QStringLiteral("Orvane")));
    const StandardLayout layout = standardLayout(width, height, brandWidth);
    if (_logoView) {
        _logoView->show();
        placeFromBottomLeft(_logoView, _root, layout.logo);
        showLogo(layout.logo.width, layout.logo.height);
    }
    _brandLabel->setFont(brandFont);
    placeFromBottomLeft(_brandLabel, _root, layout.brand);
    _creditLabel->show();
    placeFromBottomLeft(_creditLabel, _root, layout.credit);
    _creditLabel->adjustSize();
    _versionLabel->show();
    placeFromBottomLeft(_versionLabel, _root, layout.version);
    const std::pair<HeaderControl, QWidget*> controls[] = {
        { HeaderControl::Update, _updateButton },
        { HeaderControl::Language, _languageButton },
        { HeaderControl::Pin, _pinButton },
        { HeaderControl::Layout, _layoutButton },
        { HeaderControl::Keyboard, _keyboardButton },
        { HeaderControl::KeyMenu, _keyPopup },
        { HeaderControl::InputMenu, _popup },
    };
    // A detected key's title is longer than any other: the key menu takes
    // what it needs from the input menu beside it, while detecting only.
    std::map<HeaderControl, BottomLeftFrame> frames;
    for (const auto& [which, widget] : controls)
        frames[which] = layout.control(which);
    _laidOutForDetection = _state.keyDetection();
    if (_laidOutForDetection) {
        BottomLeftFrame& key = frames[HeaderControl::KeyMenu];
        BottomLeftFrame& input = frames[HeaderControl::InputMenu];
        const double needed
            = std::ceil(QFontMetricsF(appInterfaceFontBold(13)).horizontalAdvance(detectTitle())) + 40;
        const double extra
            = std::clamp(needed - key.width, 0.0, std::max(0.0, input.width - narrowestInputMenu));
        key.x -= extra;
        key.width += extra;
        input.width -= extra;
    }
    for (const auto& [which, widget] : controls)
        placeFromBottomLeft(widget, _root, frames[which]);
    _keyPopup->setFont(appInterfaceFontBold(13));
    _popup->setFont(appInterfaceFont(13));
    return layout.canvas;
}

void HeaderBar::layoutStrip(const StripModules& modules)
{
    _updateButton->hide();
    const StripLeftModuleLayout left = stripLeftModuleLayout(modules);
    if (_logoView) {
        placeFromBottomLeft(_logoView, _root, left.logo);
        showLogo(left.logo.width, left.logo.height);
    }
    _brandLabel->setFont(appInterfaceFontBold(left.brandFontSize));
    placeFromBottomLeft(_brandLabel, _root, left.brand);
    placeFromBottomLeft(_popup, _root, left.inputMenu);
    _popup->setFont(appInterfaceFont(left.inputMenuFontSize));
    placeFromBottomLeft(_keyPopup, _root, left.keyMenu);
    // A detected key's title gets a smaller font when it would not fit.
    double keyFontSize = left.keyMenuFontSize;
    _laidOutForDetection = _state.keyDetection();
    if (_laidOutForDetection) {
        const double room = left.keyMenu.width - 40;
        const double width
            = QFontMetricsF(appInterfaceFontBold(keyFontSize)).horizontalAdvance(detectTitle());
        if (width > room && width > 0)
            keyFontSize = std::max(8.0, std::floor(keyFontSize * room / width));
    }
    _keyPopup->setFont(appInterfaceFontBold(keyFontSize));
    placeFromBottomLeft(_languageButton, _root, left.language);
    placeFromBottomLeft(_keyboardButton, _root, left.keyboard);
    placeFromBottomLeft(_layoutButton, _root, left.layout);
    placeFromBottomLeft(_pinButton, _root, left.pin);
    _creditLabel->hide();
    _versionLabel->hide();
}

// The menus.

void HeaderBar::rebuildMenu()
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
            : QStringLiteral("%1\n%2").arg(
                tr(QStringLiteral("Orvane MIDI In could not start. Try reopening the app.")),
                tr(QStringLiteral(
                    "The ALSA sequencer (/dev/snd/seq) is missing or cannot be opened: load it "
                    "with \"sudo modprobe snd-seq\", make sure your user may open it (the audio "
                    "group), then reopen Orvane."))));
    describeControl(_popup, tr(QStringLiteral("MIDI Input")));
}

void HeaderBar::deviceChanged(int menuIndex)
{
    if (_midi)
        _midi->connectIndex(menuIndex - 1);
    _actions.restoreInputFocus();
}

void HeaderBar::rebuildKeyMenu()
{
    if (!_keyPopup)
        return;
    const QSignalBlocker blocker(_keyPopup);
    _keyPopup->clear();
    _keyPopup->addItem(tr(QStringLiteral("Key: Auto")));
    _keyPopup->addItem(detectTitle());
    _keyPopup->setItemData(_keyPopup->count() - 1, true, detectRole);
    _keyPopup->insertSeparator(_keyPopup->count());
    int selected = _state.keyDetection() ? detectIndex() : 0;
    bool previousMinor = false;
    const std::optional<std::string>& current = _state.keyName();
    for (const MenuKey& key : menuKeys()) {
        if (key.minor && !previousMinor)
            _keyPopup->insertSeparator(_keyPopup->count());
        previousMinor = key.minor;
        _keyPopup->addItem(
            keyTitle(_state.language(), _state.naming().noteNames, key), QString::fromStdString(key.name));
        if (!_state.keyDetection() && current && *current == key.name)
            selected = _keyPopup->count() - 1;
    }
    _keyPopup->setCurrentIndex(selected);
    _keyPopup->setToolTip(tr(QStringLiteral(
        "Choose a major or minor key. Auto spells the current notes without a key signature.")));
    describeControl(_keyPopup, tr(QStringLiteral("Key")));
}

void HeaderBar::keyChanged(int menuIndex)
{
    if (!_keyPopup)
        return;
    const bool detect = _keyPopup->itemData(menuIndex, detectRole).toBool();
    const QVariant name = _keyPopup->itemData(menuIndex);
    _state.setKeyName(!detect && name.isValid() && !name.toString().isEmpty()
            ? std::optional(name.toString().toStdString())
            : std::nullopt);
    _state.setKeyDetection(detect);
    _actions.restoreInputFocus();
}

int HeaderBar::detectIndex() const { return _keyPopup ? _keyPopup->findData(true, detectRole) : -1; }

QString HeaderBar::detectTitle() const
{
    if (!_state.keyDetection())
        return tr(QStringLiteral("Detect Key"));
    const std::optional<std::string>& detected = _state.detectedKeyName();
    const OVKey* key = detected ? OVKey::keyNamed(*detected) : nullptr;
    if (key == nullptr)
        return tr(QStringLiteral("Key: Detecting…"));
    return tr(QStringLiteral("Key: %1 (detected)"))
        .arg(QString::fromStdString(KeyTitle(*key, _state.naming().noteNames, _state.language())));
}

void HeaderBar::showKeyChoice()
{
    const int detect = detectIndex();
    if (detect < 0)
        return;
    const QSignalBlocker blocker(_keyPopup);
    _keyPopup->setItemText(detect, detectTitle());
    if (_state.keyDetection()) {
        _keyPopup->setCurrentIndex(detect);
        return;
    }
    const std::optional<std::string>& current = _state.keyName();
    const int chosen = current ? _keyPopup->findData(QString::fromStdString(*current)) : 0;
    _keyPopup->setCurrentIndex(std::max(chosen, 0));
}

// The buttons.

void HeaderBar::applyLanguageButton()
{
    if (!_languageButton)
        return;
    const bool chinese = _state.language() == Language::Chinese;
    _languageButton->setText(QString());
    _languageButton->setIcon(TranslationIconImage(chinese));
    _languageButton->setIconSize(QSize(18, 18));
    _languageButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
    _languageButton->setToolTip(
        tr(chinese ? QStringLiteral("Switch to English") : QStringLiteral("Switch to Chinese")));
    describeControl(_languageButton, tr(QStringLiteral("Language")));
}

void HeaderBar::updateKeyboardButtonChrome()
{
    if (!_keyboardButton)
        return;
    const bool shown = _state.keyboardPanelVisible();
    _keyboardButton->setChecked(shown);
    const QString tip = QStringLiteral("%1 (Ctrl+K)")
                            .arg(tr(shown ? QStringLiteral("Hide Virtual Keyboard")
                                          : QStringLiteral("Show Virtual Keyboard")));
    _keyboardButton->setToolTip(tip);
    applyToolbarIcon(
        _keyboardButton, ToolbarSymbolImage(QStringLiteral("pianokeys"), tip), QStringLiteral("Ctrl+K"));
    describeControl(_keyboardButton, tr(QStringLiteral("Virtual Keyboard")));
}

void HeaderBar::updateWindowButtonChrome()
{
    if (!_layoutButton || !_pinButton)
        return;
    const bool strip = _state.stripMode();
    const bool pinned = _state.pinned();
    _layoutButton->setChecked(strip);
    const QString layoutTip = tr(
        strip ? QStringLiteral("Switch to Standard Interface") : QStringLiteral("Switch to Strip Interface"));
    _layoutButton->setToolTip(layoutTip);
    applyToolbarIcon(_layoutButton,
        ToolbarSymbolImage(strip ? QStringLiteral("rectangle.expand.vertical")
                                 : QStringLiteral("rectangle.compress.vertical"),
            layoutTip),
        QStringLiteral("Strip"));
    _pinButton->setChecked(pinned);
    const QString pinTip
        = tr(pinned ? QStringLiteral("Stop Keeping Window on Top") : QStringLiteral("Keep Window on Top"));
    _pinButton->setEnabled(!_compositorPlacesWindows);
    _pinButton->setToolTip(_compositorPlacesWindows
            ? tr(QStringLiteral("The compositor decides which window stays on top."))
            : pinTip);
    applyToolbarIcon(_pinButton,
        ToolbarSymbolImage(pinned ? QStringLiteral("pin.fill") : QStringLiteral("pin"), pinTip),
        QStringLiteral("Pin"));
    _pinButton->setProperty("symbol", pinned ? QStringLiteral("pin.fill") : QStringLiteral("pin"));
    _layoutButton->setProperty("symbol",
        strip ? QStringLiteral("rectangle.expand.vertical") : QStringLiteral("rectangle.compress.vertical"));
    describeControl(_layoutButton, tr(QStringLiteral("Interface")));
    describeControl(_pinButton, tr(QStringLiteral("Keep Window on Top")));
}

} // namespace orvane
