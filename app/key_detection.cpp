#include "app/key_detection.h"

#include "spelling/estimated_key.h"

#include <QElapsedTimer>

#include <memory>
#include <vector>

namespace orvane {

namespace {

    // Often enough for a held chord to count before the eye notices,
    // rarely enough to cost nothing.
    constexpr int advanceMilliseconds = 250;

} // namespace

KeyDetection::KeyDetection(AppState& state, const NoteSource& notes, HistoryClock clock)
    : _state(state)
    , _notes(notes)
    , _clock(std::move(clock))
{
    if (!_clock) {
        auto timer = std::make_shared<QElapsedTimer>();
        timer->start();
        _clock = [timer] { return static_cast<uint64_t>(timer->elapsed()); };
    }
    _timer.setInterval(advanceMilliseconds);
    connect(&_timer, &QTimer::timeout, this, [this] { advance(); });
    // Choosing Detect Key shows what was heard so far at once.
    _state.observe(AppField::Key, [this] { publish(); });
}

double KeyDetection::now() const { return static_cast<double>(_clock()) / 1000.0; }

void KeyDetection::notesChanged()
{
    std::set<int> notes = _notes.activeNotes();
    if (notes == _sounding)
        return;
    _sounding = std::move(notes);
    const std::vector<int> sounding(_sounding.begin(), _sounding.end());
    _estimator.sound(sounding, now());
    if (_sounding.empty())
        _timer.stop();
    else if (!_timer.isActive())
        _timer.start();
    publish();
}

void KeyDetection::advance()
{
    _estimator.advance(now());
    publish();
}

void KeyDetection::publish()
{
    if (!_state.keyDetection()) {
        _state.setDetectedKeyName(std::nullopt);
        return;
    }
    const auto& key = _estimator.key();
    _state.setDetectedKeyName(key ? std::optional(OVKeyNameForEstimate(*key)) : std::nullopt);
}

} // namespace orvane
