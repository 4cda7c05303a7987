#include "typing/typing_view.h"

#include "display/drawing_toolkit.h"

#include <QKeyEvent>
#include <QPainter>

#include <array>
#include <string>

namespace orvane {

namespace {

    // The home row from the left, with the label each key shows.
    constexpr std::array<std::pair<char, const char*>, 11> kWhiteKeys { {
        { 'a', "A" },
        { 's', "S" },
        { 'd', "D" },
        { 'f', "F" },
        { 'g', "G" },
        { 'h', "H" },
        { 'j', "J" },
        { 'k', "K" },
        { 'l', "L" },
        { ';', ";" },
        { '\'', "'" },
    } };

    // The upper row from the left.
    constexpr std::array<std::pair<char, const char*>, 7> kBlackKeys { {
        { 'w', "W" },
        { 'e', "E" },
        { 't', "T" },
        { 'y', "Y" },
        { 'u', "U" },
        { 'o', "O" },
        { 'p', "P" },
    } };

    constexpr double kKeyPitch = 38;
    constexpr double kKeyboardLeft = 146;

    using colors::grey;

    // Note name with octave, middle C (60) written C3.
    QString noteName(std::int64_t note)
    {
        static const char* const names[]
            = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
        const std::int64_t pitchClass = ((note % 12) + 12) % 12;
        const std::int64_t octave = (note - pitchClass) / 12 - 2;
        return QString::fromLatin1(names[pitchClass]) + QString::number(octave);
    }

} // namespace

TypingView::TypingView(QWidget* parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(608, 198);
}

void TypingView::setMidi(NoteSink* sink) { _keys.setSink(sink); }

void TypingView::setPresentation(const ChordPresentation* presentation)
{
    _presentation = presentation;
    update();
}

void TypingView::setLanguage(const QString& language)
{
    _language = language;
    update();
}

void TypingView::setKeyboardBase(std::int64_t base)
{
    _keys.setKeyboardBase(base);
    update();
}

void TypingView::setTranslator(Translator translator)
{
    _translator = std::move(translator);
    update();
}

void TypingView::setFontProvider(FontProvider provider)
{
    _fonts = std::move(provider);
    update();
}

QFont TypingView::interfaceFont(double size) const
{
    if (_fonts)
        return _fonts(size, false);
    QFont font;
    font.setPointSizeF(size * 72.0 / logicalDpiY());
    return font;
}

QFont TypingView::interfaceFontBold(double size) const
{
    if (_fonts)
        return _fonts(size, true);
    QFont font;
    font.setPointSizeF(size * 72.0 / logicalDpiY());
    font.setWeight(QFont::DemiBold);
    return font;
}

void TypingView::releaseComputerKeys() { _keys.releaseComputerKeys(); }

void TypingView::handleKeyDown(KeyCode code, bool command, bool autoRepeat)
{
    const KeyOutcome outcome = _keys.keyDown(
        code, command ? Modifier::Command : Modifier::None, autoRepeat ? Repeat::AutoRepeat : Repeat::First);
    if (outcome == KeyOutcome::ToggleKeyboard)
        emit toggleScreenKeyboardRequested(this);
    else if (outcome == KeyOutcome::Redraw)
        update();
}

void TypingView::handleKeyUp(KeyCode code, bool autoRepeat)
{
    // X11 sends a release before every repeated press; only the last,
    // real release counts.
    if (autoRepeat)
        return;
    if (_keys.keyUp(code) == KeyOutcome::Redraw)
        update();
}

std::optional<KeyCode> TypingView::keyCodeForEvent(const QKeyEvent* event)
{
    if (const auto code = keyCodeForLinuxScanCode(event->nativeScanCode()))
        return code;
    // Without a scan code (some platforms and synthesised events) the
    // key's unmodified character picks the position.
    switch (event->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return kKeyCodeTab;
    case Qt::Key_Z:
        return kKeyCodeZ;
    case Qt::Key_X:
        return kKeyCodeX;
    default:
        break;
    }
    if (event->key() >= 0x20 && event->key() < 0x7f) {
        const char character = char(QChar(event->key()).toLower().toLatin1());
        const auto& characters = virtualKeyMap();
        if (const auto found = characters.find(character); found != characters.end()) {
            for (const auto& [code, offset] : virtualHardwareKeyMap()) {
                if (offset == found->second)
                    return code;
            }
        }
    }
    return std::nullopt;
}

void TypingView::keyPressEvent(QKeyEvent* event)
{
    const auto code = keyCodeForEvent(event);
    if (!code) {
        QWidget::keyPressEvent(event);
        return;
    }
    handleKeyDown(*code, event->modifiers().testFlag(Qt::ControlModifier), event->isAutoRepeat());
    event->accept();
}

void TypingView::keyReleaseEvent(QKeyEvent* event)
{
    const auto code = keyCodeForEvent(event);
    if (!code) {
        QWidget::keyReleaseEvent(event);
        return;
    }
    handleKeyUp(*code, event->isAutoRepeat());
    event->accept();
}

bool TypingView::event(QEvent* event)
{
    // Tab is the pedal here, never a focus move.
    if (event->type() == QEvent::KeyPress) {
        auto* keyEvent = static_cast<QKeyEvent*>(event);
        if (keyEvent->key() == Qt::Key_Tab || keyEvent->key() == Qt::Key_Backtab) {
            keyPressEvent(keyEvent);
            return true;
        }
    }
    // Ctrl+K must reach this view even where an application shortcut
    // would otherwise take it.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* keyEvent = static_cast<QKeyEvent*>(event);
        if (keyEvent->key() == Qt::Key_K && keyEvent->modifiers() == Qt::ControlModifier) {
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

bool TypingView::focusNextPrevChild(bool) { return false; }

void TypingView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const double width = this->width();
    const double height = this->height();

    const bool sustain = _presentation && _presentation->sustain;
    const std::int64_t base = _keys.keyboardBase();

    painter.fillRect(rect(), grey(0.155));
    panel(painter, QRectF(12, 20, width - 24, height - 32), 10, grey(0.125));

    // Controls.
    text(painter, tr(QStringLiteral("INPUT")), QRectF(24, 28, 100, 14), interfaceFontBold(9), grey(0.6),
        TextAlign::Left);
    QColor pedal = colors::pedalGreen();
    if (!sustain)
        pedal.setAlphaF(0.88f);
    panel(painter, QRectF(24, 48, 100, 34), 7, pedal);
    text(painter, tr(QStringLiteral("sustain  tab")), QRectF(24, 57, 100, 16), interfaceFont(11), Qt::black,
        TextAlign::Center);
    text(painter, QStringLiteral("%1 %2").arg(tr(QStringLiteral("Octave")), noteName(base)),
        QRectF(24, 97, 100, 14), interfaceFontBold(10), grey(0.78), TextAlign::Center);
    panel(painter, QRectF(24, 116, 46, 28), 7, colors::octaveAmber());
    text(painter, QStringLiteral("Z  \u2212"), QRectF(24, 124, 46, 14), interfaceFontBold(11), Qt::black,
        TextAlign::Center);
    panel(painter, QRectF(78, 116, 46, 28), 7, colors::octaveAmber());
    text(painter, QStringLiteral("+  X"), QRectF(78, 124, 46, 14), interfaceFontBold(11), Qt::black,
        TextAlign::Center);

    // The typing keyboard.
    text(painter, tr(QStringLiteral("HOME ROW PLAYS NOTES")), QRectF(146, 28, 220, 14), interfaceFontBold(9),
        grey(0.6), TextAlign::Left);
    const auto& characters = virtualKeyMap();
    const auto sounding = [&](char character) {
        return _presentation && _presentation->sounds(int(base) + characters.at(character));
    };
    for (std::size_t i = 0; i < kWhiteKeys.size(); ++i) {
        const auto& [character, label] = kWhiteKeys[i];
        const double x = kKeyboardLeft + kKeyPitch * double(i);
        panel(painter, QRectF(x, 48, 35, 102), 6, sounding(character) ? colors::accent() : QColor(Qt::white));
        text(painter, QString::fromLatin1(label), QRectF(x + 6, 126, 26, 16), interfaceFont(13), Qt::black,
            TextAlign::Left);
    }
    for (const auto& [character, label] : kBlackKeys) {
        const int offset = characters.at(character);
        const double x = (whiteKeyIndexBeforeBlackOffset(offset) + 0.7) * kKeyPitch + kKeyboardLeft;
        panel(painter, QRectF(x, 48, 35, 52), 6, sounding(character) ? colors::accent() : QColor(Qt::black));
        text(painter, QString::fromLatin1(label), QRectF(x, 80, 35, 16), interfaceFontBold(13), Qt::white,
            TextAlign::Center);
    }
}

} // namespace orvane
