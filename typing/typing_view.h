#pragma once

#include "presentation/chord_presentation.h"
#include "typing/typing_keys.h"

#include <QFont>
#include <QString>
#include <QWidget>

#include <functional>
#include <set>

namespace orvane {

// The dark surface of the keyboard panel: pedal, octave and the 18 keys,
// each lit while its note sounds. Keys pressed while it has the focus play
// notes by physical position; Ctrl+K asks for the panel to be toggled.
class TypingView : public QWidget {
    Q_OBJECT
public:
    explicit TypingView(QWidget* parent = nullptr);

    // Notes go to the sink; the drawing reads the notes and pedal of the
    // presentation of the merged notes, so a MIDI note in the typed range
    // lights its key too. Either may be null; neither is owned.
    void setMidi(NoteSink* sink);
    void setPresentation(const ChordPresentation* presentation);
    [[nodiscard]] NoteSink* midiSink() const { return _keys.sink(); }

    [[nodiscard]] QString language() const { return _language; }
    void setLanguage(const QString& language);
    // The panel's lookup of its captions in its language; the text itself
    // until a translator is set.
    using Translator = std::function<QString(const QString& language, const QString& text)>;
    void setTranslator(Translator translator);
    [[nodiscard]] QString tr(const QString& text) const
    {
        return _translator ? _translator(_language, text) : text;
    }

    [[nodiscard]] std::int64_t keyboardBase() const { return _keys.keyboardBase(); }
    void setKeyboardBase(std::int64_t base);
    [[nodiscard]] const std::map<KeyCode, int>& heldComputerKeys() const { return _keys.heldComputerKeys(); }

    // The interface faces at a size in points; the system font until set.
    using FontProvider = std::function<QFont(double size, bool bold)>;
    void setFontProvider(FontProvider provider);

    // Releases every note this view holds and lifts the pedal; no redraw.
    void releaseComputerKeys();

    // The key handling by position, for the platform's key events and for
    // callers that already know the key code.
    void handleKeyDown(KeyCode code, bool command, bool autoRepeat);
    void handleKeyUp(KeyCode code, bool autoRepeat);

signals:
    // Ctrl+K inside the panel, by the character K of the active layout.
    void toggleScreenKeyboardRequested(QObject* sender);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void focusOutEvent(QFocusEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    [[nodiscard]] QFont interfaceFont(double size) const;
    [[nodiscard]] QFont interfaceFontBold(double size) const;
    [[nodiscard]] static std::optional<KeyCode> keyCodeForEvent(const QKeyEvent* event);

    TypingKeyHandler _keys;
    const ChordPresentation* _presentation = nullptr;
    QString _language = QStringLiteral("en");
    Translator _translator;
    FontProvider _fonts;
};

} // namespace orvane
