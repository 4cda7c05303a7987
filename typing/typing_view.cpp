#include "typing/typing_view.h"

#include "display/canvas_geometry.h"
#include "drawing/drawing_toolkit.h"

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

    QRectF qrect(const LayoutRect& r) { return { r.x, r.y, r.width, r.height }; }

    using colors::grey;

    // Note name with octave, middle C (60) written C3.
    // The note's sharp name and octave in the chosen names and numbering.
    QString noteName(std::int64_t note, const NamingPreferences& naming)
    {
        static const char* const names[]
            = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
        // Adding 12 before the second remainder keeps the pitch class within 0 to 11 for negative
        // notes too: -1 gives 11.
        const std::int64_t pitchClass = ((note % 12) + 12) % 12;
        // Taking the pitch class off first makes the division exact: 60 gives 60 / 12 - 2 = 3 and
        // 59 gives 48 / 12 - 2 = 2, before the offset for the chosen middle C is added.
        const std::int64_t octave = (note - pitchClass) / 12 - 2 + OctaveOffset(naming.middleC);
        return QString::fromStdString(LocalNoteName(names[pitchClass], naming.noteNames))
            + QString::number(octave);
    }

} // namespace

TypingView::TypingView(QWidget* parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    // Promises Qt that each paint covers the whole widget, so Qt does not clear it first; the
    // fillRect over rect() in paintEvent keeps that promise.
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(608, 198);
}

void TypingView::setMidi(NoteSink* sink) { _keys.setSink(sink); }

void TypingView::setPresentation(const ChordPresentation* presentation)
{
    // Only the pointer is kept, so the object must stay alive until another pointer or null is
    // set. After changing it in place, the caller has to call update().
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
    // The size is in pixels and is converted to points for the screen: at 96 dpi, 12 pixels give
    // 12 * 72 / 96 = 9 points.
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
    // Qt reports Shift+Tab as Key_Backtab, so without this case the pedal would be lost here while
    // Shift is down.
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
    // In this range Qt's key values equal the ASCII codes, with letters in upper case, hence the
    // toLower before the lookup. The limits keep larger values, such as those of function keys,
    // out of the narrowing to char.
    if (event->key() >= 0x20 && event->key() < 0x7f) {
        const char character = char(QChar(event->key()).toLower().toLatin1());
        const auto& characters = virtualKeyMap();
        if (const auto found = characters.find(character); found != characters.end()) {
            // The two maps share their offsets, so the offset leads from the character to the key
            // code: 'w' is 1, and 1 belongs to code 13.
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
        // A held Ctrl+K would otherwise flip the panel at the repeat rate. The repeat is still
        // accepted, so it does not go on to play K.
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
    // Ctrl is passed as false because the toggle was decided above by character; passing it on
    // would make the position of K toggle as well on layouts with another letter there. A key with
    // a code but no note, such as Q, is accepted too.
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
    // The release of K after Ctrl+K also arrives here; if that key started no note, the handler
    // finds no entry and does nothing.
    handleKeyUp(*code, event->isAutoRepeat());
    event->accept();
}

bool TypingView::event(QEvent* event)
{
    // Tab is the pedal here, never a focus move.
    if (event->type() == QEvent::KeyPress) {
        // QWidget::event would use Tab for a focus change before keyPressEvent saw it, so the
        // press is passed on directly.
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
    // No repaint is requested here, unlike on focus loss, because the widget is no longer visible.
    releaseComputerKeys();
}

void TypingView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const double width = this->width();
    const double height = this->height();

    const bool sustain = _presentation && _presentation->sustain;
    const std::int64_t base = _keys.keyboardBase();

    std::array<int, 7> blackKeyAfter {};
    const auto& characters = virtualKeyMap();
    for (std::size_t i = 0; i < kBlackKeys.size(); ++i)
        blackKeyAfter[i] = whiteKeyIndexBeforeBlackOffset(characters.at(kBlackKeys[i].first));
    const TypingPanelLayout layout = typingPanelLayoutFor(width, height, blackKeyAfter);

    painter.fillRect(rect(), grey(0.155));
    panel(painter, qrect(layout.surface), layout.surfaceRadius, grey(0.125));

    // Controls.
    text(painter, tr(QStringLiteral("INPUT")), qrect(layout.inputCaption), interfaceFontBold(9), grey(0.6),
        TextAlign::Left);
    // Held, the pedal key is lit green under black letters; released, it is
    // a faint green outlined in green under light letters, more than three
    // to one against the lit green, so the two read apart at a glance.
    QColor pedal = colors::pedalGreen();
    if (sustain) {
        panel(painter, qrect(layout.pedalButton), layout.buttonRadius, pedal);
    } else {
        QColor faint = pedal;
        faint.setAlphaF(0.18f);
        panel(painter, qrect(layout.pedalButton).adjusted(0.5, 0.5, -0.5, -0.5), layout.buttonRadius, faint,
            pedal);
    }
    text(painter, tr(QStringLiteral("sustain  tab")), qrect(layout.pedalCaption), interfaceFont(11),
        sustain ? QColor(Qt::black) : grey(0.78), TextAlign::Center);
    text(painter,
        QStringLiteral("%1 %2").arg(tr(QStringLiteral("Octave")),
            noteName(base, _presentation ? _presentation->input.naming : NamingPreferences {})),
        qrect(layout.octaveCaption), interfaceFontBold(10), grey(0.78), TextAlign::Center);
    panel(painter, qrect(layout.octaveDown), layout.buttonRadius, colors::octaveAmber());
    text(painter, QStringLiteral("Z  \u2212"), qrect(layout.octaveDownCaption), interfaceFontBold(11),
        Qt::black, TextAlign::Center);
    panel(painter, qrect(layout.octaveUp), layout.buttonRadius, colors::octaveAmber());
    text(painter, QStringLiteral("+  X"), qrect(layout.octaveUpCaption), interfaceFontBold(11), Qt::black,
        TextAlign::Center);

    // The typing keyboard.
    text(painter, tr(QStringLiteral("HOME ROW PLAYS NOTES")), qrect(layout.keyboardCaption),
        interfaceFontBold(9), grey(0.6), TextAlign::Left);
    const auto sounding = [&](char character) {
        return _presentation && _presentation->sounds(int(base) + characters.at(character));
    };
    for (std::size_t i = 0; i < kWhiteKeys.size(); ++i) {
        const auto& [character, label] = kWhiteKeys[i];
        panel(painter, qrect(layout.whiteKeys[i]), layout.keyRadius,
            sounding(character) ? colors::accent() : QColor(Qt::white));
        text(painter, QString::fromLatin1(label), qrect(layout.whiteLabels[i]), interfaceFont(13), Qt::black,
            TextAlign::Left);
    }
    for (std::size_t i = 0; i < kBlackKeys.size(); ++i) {
        const auto& [character, label] = kBlackKeys[i];
        panel(painter, qrect(layout.blackKeys[i]), layout.keyRadius,
            sounding(character) ? colors::accent() : QColor(Qt::black));
        text(painter, QString::fromLatin1(label), qrect(layout.blackLabels[i]), interfaceFontBold(13),
            Qt::white, TextAlign::Center);
    }
}

} // namespace orvane
