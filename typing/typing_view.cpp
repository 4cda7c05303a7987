#include "typing/typing_view.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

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

    QColor grey(double level, double alpha = 1)
    {
        return QColor::fromRgbF(float(level), float(level), float(level), float(alpha));
    }

    const QColor kAccent = QColor::fromRgbF(0.86f, 0.24f, 0.17f, 1);
    const QColor kPedalGreen = QColor::fromRgbF(0.02f, 0.58f, 0.18f, 1);
    const QColor kOctaveAmber = QColor::fromRgbF(0.78f, 0.56f, 0.02f, 1);

    void box(QPainter& painter, const QRectF& rect, const QColor& color, double radius)
    {
        QPainterPath path;
        path.addRoundedRect(rect, radius, radius);
        painter.fillPath(path, color);
    }

    void text(QPainter& painter, const QString& string, const QRectF& rect, const QFont& font,
        const QColor& color, Qt::Alignment align)
    {
        painter.setFont(font);
        painter.setPen(color);
        painter.drawText(rect, int(align | Qt::AlignTop | Qt::TextWordWrap), string);
    }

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

void TypingView::setMidi(NoteSink* sink, const NoteSource* source)
{
    _keys.setSink(sink);
    _state = source;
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
    // Ctrl+K toggles the panel by the character K as the layout gives it,
    // wherever that key sits; the application's shortcut usually takes it
    // first. Other keys play by position with or without Ctrl.
    if (event->modifiers().testFlag(Qt::ControlModifier) && event->key() == Qt::Key_K) {
        if (!event->isAutoRepeat())
            emit toggleScreenKeyboardRequested(this);
        event->accept();
        return;
    }
    const auto code = keyCodeForEvent(event);
    if (!code) {
        QWidget::keyPressEvent(event);
        return;
    }
    handleKeyDown(*code, false, event->isAutoRepeat());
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
    return QWidget::event(event);
}

bool TypingView::focusNextPrevChild(bool) { return false; }

// A key that goes up while another window has the focus never reaches this
// view, so losing the focus or being hidden lets go of every typed note.
void TypingView::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    releaseComputerKeys();
    update();
}

void TypingView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    releaseComputerKeys();
}

void TypingView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const double width = this->width();
    const double height = this->height();

    const std::set<int> notes = _state ? _state->activeNotes() : std::set<int> {};
    const bool sustain = _state && _state->sustain();
    const std::int64_t base = _keys.keyboardBase();

    painter.fillRect(rect(), grey(0.155));
    box(painter, QRectF(12, 20, width - 24, height - 32), grey(0.125), 10);

    // Controls.
    text(painter, tr(QStringLiteral("INPUT")), QRectF(24, 28, 100, 14), interfaceFontBold(9), grey(0.6),
        Qt::AlignLeft);
    QColor pedal = kPedalGreen;
    if (!sustain)
        pedal.setAlphaF(0.88f);
    box(painter, QRectF(24, 48, 100, 34), pedal, 7);
    text(painter, tr(QStringLiteral("sustain  tab")), QRectF(24, 57, 100, 16), interfaceFont(11), Qt::black,
        Qt::AlignHCenter);
    text(painter, QStringLiteral("%1 %2").arg(tr(QStringLiteral("Octave")), noteName(base)),
        QRectF(24, 97, 100, 14), interfaceFontBold(10), grey(0.78), Qt::AlignHCenter);
    box(painter, QRectF(24, 116, 46, 28), kOctaveAmber, 7);
    text(painter, QStringLiteral("Z  \u2212"), QRectF(24, 124, 46, 14), interfaceFontBold(11), Qt::black,
        Qt::AlignHCenter);
    box(painter, QRectF(78, 116, 46, 28), kOctaveAmber, 7);
    text(painter, QStringLiteral("+  X"), QRectF(78, 124, 46, 14), interfaceFontBold(11), Qt::black,
        Qt::AlignHCenter);

    // The typing keyboard.
    text(painter, tr(QStringLiteral("HOME ROW PLAYS NOTES")), QRectF(146, 28, 220, 14), interfaceFontBold(9),
        grey(0.6), Qt::AlignLeft);
    const auto& characters = virtualKeyMap();
    const auto sounding
        = [&](char character) { return notes.contains(int(base) + characters.at(character)); };
    for (std::size_t i = 0; i < kWhiteKeys.size(); ++i) {
        const auto& [character, label] = kWhiteKeys[i];
        const double x = kKeyboardLeft + kKeyPitch * double(i);
        box(painter, QRectF(x, 48, 35, 102), sounding(character) ? kAccent : QColor(Qt::white), 6);
        text(painter, QString::fromLatin1(label), QRectF(x + 6, 126, 26, 16), interfaceFont(13), Qt::black,
            Qt::AlignLeft);
    }
    for (const auto& [character, label] : kBlackKeys) {
        const int offset = characters.at(character);
        const double x = (whiteKeyIndexBeforeBlackOffset(offset) + 0.7) * kKeyPitch + kKeyboardLeft;
        box(painter, QRectF(x, 48, 35, 52), sounding(character) ? kAccent : QColor(Qt::black), 6);
        text(painter, QString::fromLatin1(label), QRectF(x, 80, 35, 16), interfaceFontBold(13), Qt::white,
            Qt::AlignHCenter);
    }
}

} // namespace orvane
