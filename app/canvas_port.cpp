#include "app/canvas_port.h"

#include "app/app_translations.h"
#include "display/canvas_view.h"

#include <algorithm>
#include <chrono>
#include <set>

namespace orvane {

namespace {

    class CanvasViewPort final : public CanvasPort {
    public:
        CanvasViewPort(CanvasView* canvas, const NoteSource* notes, std::function<std::uint64_t()> clock)
            : _canvas(canvas)
            , _notes(notes)
            , _clock(std::move(clock))
        {
            _canvas->setPresentation(&_presenter.presentation());
            refresh();
            // The first presentation is there before any refresh: say it too.
            _canvas->announceChord();
            describe();
        }
        QWidget* widget() const override { return _canvas; }
        std::optional<std::string> keyName() const override { return _keyName; }
        void setKeyName(std::optional<std::string> name) override
        {
            if (name && name->empty())
                name.reset();
            _keyName = std::move(name);
            refresh();
        }
        void setLanguage(Language language) override
        {
            _language = language;
            refresh();
        }
        void setNaming(const NamingPreferences& naming) override
        {
            _naming = naming;
            refresh();
        }
        void setStripMode(bool strip) override { _canvas->setStripMode(strip); }
        void setZoom(double zoom) override
        {
            if (zoom == _canvas->zoom())
                return;
            _canvas->setZoom(zoom);
            _canvas->update();
        }
        void setMidiAvailable(bool available) override
        {
            // The quiet line under an empty chord says whether input runs.
            if (available == _midiAvailable)
                return;
            _midiAvailable = available;
            _canvas->setMidiAvailable(available);
            describe();
            _canvas->update();
        }
        void setStripGeometry(
            double keyboardX, double keyboardScale, double contentScale, double rightWidth) override
        {
            _canvas->setStripKeyboardX(keyboardX);
            _canvas->setStripKeyboardScale(keyboardScale);
            _canvas->setStripContentScale(contentScale);
            _canvas->setStripRightWidth(rightWidth);
        }
        void refresh() override
        {
            ++_refreshes;
            PresentationInput input;
            if (_notes) {
                input.notes = _notes->activeNotes();
                input.sustain = _notes->sustain();
            }
            input.keyName = _keyName;
            input.language = _language;
            input.naming = _naming;
            const bool notesChanged = input.notes != _presenter.presentation().input.notes;
            if (notesChanged)
                rememberChordThatStood(input.notes);
            if (_presenter.update(input)) {
                if (notesChanged)
                    _shownSince = _clock();
                const bool wasHolding = _holding;
                showLiveOrHeld();
                _canvas->announceChord();
                describe();
                if (wasHolding != _holding)
                    _canvas->update();
                else
                    _canvas->updateChordArea();
            }
        }
        void setHoldChord(bool hold) override
        {
            if (hold == _hold)
                return;
            _hold = hold;
            _lastStood.reset();
            if (_holding) {
                showLiveOrHeld();
                _canvas->announceChord();
                _canvas->update();
            }
        }
        bool holding() const override { return _holding; }
        const ChordPresentation& presentation() const override { return _presenter.presentation(); }
        std::size_t presentationComputations() const override { return _presenter.computations(); }
        std::size_t refreshes() const override { return _refreshes; }

    private:
        // Before the notes change to next: the chord shown until now is the
        // one to hold when it stood long enough; a note pressed anew, on a
        // chord that did not stand, forgets the one kept before.
        void rememberChordThatStood(const std::set<int>& next)
        {
            if (!_hold)
                return;
            const ChordPresentation& shown = _presenter.presentation();
            if (shown.sounding && _clock() - _shownSince >= kHoldAfterMilliseconds) {
                _lastStood = shown;
                return;
            }
            const std::set<int>& before = shown.input.notes;
            if (!std::includes(before.begin(), before.end(), next.begin(), next.end()))
                _lastStood.reset();
        }

        // The live presentation, or, once every note is released, the chord
        // that last stood: in the secondary colour, nothing sounding on the
        // piano, announced as the last chord.
        void showLiveOrHeld()
        {
            const ChordPresentation& live = _presenter.presentation();
            _holding = _hold && _lastStood && live.notes.empty();
            if (_holding) {
                _held = *_lastStood;
                _held.keys.fill(PianoKeyState::Up);
                _held.sustain = live.sustain;
                _held.sustainLabel = live.sustainLabel;
                _held.spoken = appTr(live.input.language, QStringLiteral("Last chord: %1"))
                                   .arg(QString::fromStdString(_lastStood->spoken))
                                   .toStdString();
                _canvas->setPresentation(&_held);
            } else {
                _canvas->setPresentation(&live);
            }
            _canvas->setHeld(_holding);
        }

        // The quiet line the view draws (no MIDI input, and how to play
        // anyway) is its accessible description, so it is read out too.
        void describe()
        {
            const QString line = _canvas->quietLine();
            if (line != _canvas->accessibleDescription())
                _canvas->setAccessibleDescription(line);
        }

        CanvasView* _canvas;
        const NoteSource* _notes;
        ChordPresenter _presenter;
        std::optional<std::string> _keyName;
        Language _language = Language::English;
        NamingPreferences _naming;
        bool _midiAvailable = true; // as the view starts
        std::function<std::uint64_t()> _clock;
        std::uint64_t _shownSince = 0; // when the notes shown now began to sound
        bool _hold = false;
        bool _holding = false;
        std::optional<ChordPresentation> _lastStood;
        ChordPresentation _held;
        std::size_t _refreshes = 0;
    };

} // namespace

std::unique_ptr<CanvasPort> makeCanvas(const NoteSource* notes, QWidget* parent,
    std::function<void()> toggleRequested, std::function<std::uint64_t()> clock)
{
    auto* canvas = new CanvasView(parent);
    canvas->setFocusPolicy(Qt::StrongFocus);
    QObject::connect(canvas, &CanvasView::toggleScreenKeyboardRequested, canvas, std::move(toggleRequested));
    if (!clock) {
        clock = [] {
            return std::uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
        };
    }
    return std::make_unique<CanvasViewPort>(canvas, notes, std::move(clock));
}

} // namespace orvane
