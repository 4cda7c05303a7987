#pragma once

#include "midi/note_source.h"
#include "presentation/language.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace orvane {

// The controller's hold on the drawing view: the key, language and strip
// values it sets, and the widget it places.
class CanvasPort {
public:
    virtual ~CanvasPort() = default;
    [[nodiscard]] virtual QWidget* widget() const = 0;
    [[nodiscard]] virtual std::optional<std::string> keyName() const = 0;
    virtual void setKeyName(std::optional<std::string> name) = 0;
    virtual void setLanguage(Language language) = 0;
    virtual void setStripMode(bool strip) = 0;
    // MIDI input runs (the virtual destination exists).
    virtual void setMidiAvailable(bool available) = 0;
    virtual void setStripGeometry(
        double keyboardX, double keyboardScale, double contentScale, double rightWidth)
        = 0;
    // The notes, pedal or key changed: draw again.
    virtual void refresh() = 0;
};

// The canvas of the main window reading its notes from the source; Ctrl+K
// pressed on it calls toggleRequested.
[[nodiscard]] std::unique_ptr<CanvasPort> makeCanvas(
    const NoteSource* notes, QWidget* parent, std::function<void()> toggleRequested);

} // namespace orvane
