#pragma once

#include <set>

namespace orvane {

// What the views read to draw: the sounding notes and the pedal.
class NoteSource {
public:
    virtual ~NoteSource() = default;
    // Every sounding note, each once, ascending.
    [[nodiscard]] virtual std::set<int> activeNotes() const = 0;
    // True while any pedal is down.
    [[nodiscard]] virtual bool sustain() const = 0;
};

} // namespace orvane
