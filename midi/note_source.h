#pragma once

#include <set>
#include <utility>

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

// A note source that never changes: the notes of a picture drawn once, or
// of a test.
class FixedNoteSource final : public NoteSource {
public:
    explicit FixedNoteSource(std::set<int> notes = {}, bool sustain = false)
        : _notes(std::move(notes))
        , _sustain(sustain)
    {
    }
    [[nodiscard]] std::set<int> activeNotes() const override { return _notes; }
    [[nodiscard]] bool sustain() const override { return _sustain; }

private:
    std::set<int> _notes;
    bool _sustain;
};

} // namespace orvane
