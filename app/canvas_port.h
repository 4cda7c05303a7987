#pragma once

#include "midi/note_source.h"
#include "presentation/chord_presentation.h"
#include "presentation/language.h"

#include <QWidget>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace orvane {

// The controller's hold on the drawing view: the key, language and strip
// values it sets, and the widget it places. The port keeps the chord
// presentation of the current notes, pedal, key and language and hands it
// to the view; it computes a new one only when one of them changed.
class CanvasPort {
public:
    virtual ~CanvasPort() = default;
    [[nodiscard]] virtual QWidget* widget() const = 0;
    [[nodiscard]] virtual std::optional<std::string> keyName() const = 0;
    virtual void setKeyName(std::optional<std::string> name) = 0;
    virtual void setLanguage(Language language) = 0;
    virtual void setNaming(const NamingPreferences& naming) = 0;
    virtual void setStripMode(bool strip) = 0;
    // The zoom the whole canvas is drawn at (1 = 100 %).
    virtual void setZoom(double zoom) = 0;
    // Whether the last chord that stood for holdAfter stays shown, in the
    // secondary text colour, once every note is released, until the next
    // note; the piano then shows nothing sounding.
    virtual void setHoldChord(bool hold) = 0;
    // Whether a held chord is shown now.
    [[nodiscard]] virtual bool holding() const = 0;
    // MIDI input runs (the virtual destination exists).
    virtual void setMidiAvailable(bool available) = 0;
    virtual void setStripGeometry(
        double keyboardX, double keyboardScale, double contentScale, double rightWidth)
        = 0;
    // Reads the notes and the pedal again; a changed state is presented
    // anew and redrawn. Called after the notes changed.
    virtual void refresh() = 0;
    // How often refresh() ran, the setters' included.
    [[nodiscard]] virtual std::size_t refreshes() const = 0;
    [[nodiscard]] virtual const ChordPresentation& presentation() const = 0;
    // How many presentations were computed so far.
    [[nodiscard]] virtual std::size_t presentationComputations() const = 0;
};

// How long a chord must stand to be held once the keys are released.
inline constexpr std::uint64_t kHoldAfterMilliseconds = 200;

// The canvas of the main window reading its notes from the source; Ctrl+K
// pressed on it calls toggleRequested. clock gives milliseconds (a
// monotonic clock when empty), which time how long a chord stood.
[[nodiscard]] std::unique_ptr<CanvasPort> makeCanvas(const NoteSource* notes, QWidget* parent,
    std::function<void()> toggleRequested, std::function<std::uint64_t()> clock = {});

} // namespace orvane
