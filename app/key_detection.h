#pragma once

#include "app/history_controller.h"
#include "engine/key_estimation.h"
#include "midi/note_source.h"
#include "presentation/app_state.h"

#include <QObject>
#include <QTimer>

#include <set>

namespace orvane {

// "Detect Key": estimates the key from the notes the display shows, live
// or from a MIDI file, and puts it into the state while detection is
// chosen. Notes count for as long as they sound; while any sound, the
// estimate is brought up to date a few times a second, so a held chord
// weighs in before the next change.
class KeyDetection : public QObject {
    Q_OBJECT
public:
    // clock empty: a monotonic clock started now.
    KeyDetection(AppState& state, const NoteSource& notes, HistoryClock clock);

    // The notes shown may have changed; the display is about to be drawn.
    void notesChanged();
    // Counts what sounds up to now.
    void advance();

    [[nodiscard]] const OVKeyEstimator& estimator() const { return _estimator; }

private:
    [[nodiscard]] double now() const;
    void publish();

    AppState& _state;
    const NoteSource& _notes;
    HistoryClock _clock;
    OVKeyEstimator _estimator;
    std::set<int> _sounding;
    QTimer _timer;
};

} // namespace orvane
