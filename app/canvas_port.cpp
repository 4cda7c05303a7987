#include "app/canvas_port.h"

#include "display/canvas_view.h"

namespace orvane {

namespace {

    class CanvasViewPort final : public CanvasPort {
    public:
        CanvasViewPort(CanvasView* canvas, const NoteSource* notes)
            : _canvas(canvas)
            , _notes(notes)
        {
            _canvas->setPresentation(&_presenter.presentation());
            refresh();
            // The first presentation is there before any refresh: say it too.
            _canvas->announceChord();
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
        void setMidiAvailable(bool available) override
        {
            // The quiet line under an empty chord says whether input runs.
            if (available == _midiAvailable)
                return;
            _midiAvailable = available;
            _canvas->setMidiAvailable(available);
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
            PresentationInput input;
            if (_notes) {
                input.notes = _notes->activeNotes();
                input.sustain = _notes->sustain();
            }
            input.keyName = _keyName;
            input.language = _language;
            input.naming = _naming;
            if (_presenter.update(input)) {
                _canvas->announceChord();
                _canvas->updateChordArea();
            }
        }
        const ChordPresentation& presentation() const override { return _presenter.presentation(); }
        std::size_t presentationComputations() const override { return _presenter.computations(); }

    private:
        CanvasView* _canvas;
        const NoteSource* _notes;
        ChordPresenter _presenter;
        std::optional<std::string> _keyName;
        Language _language = Language::English;
        NamingPreferences _naming;
        bool _midiAvailable = true; // as the view starts
    };

} // namespace

std::unique_ptr<CanvasPort> makeCanvas(
    const NoteSource* notes, QWidget* parent, std::function<void()> toggleRequested)
{
    auto* canvas = new CanvasView(parent);
    canvas->setFocusPolicy(Qt::StrongFocus);
    QObject::connect(canvas, &CanvasView::toggleScreenKeyboardRequested, canvas, std::move(toggleRequested));
    return std::make_unique<CanvasViewPort>(canvas, notes);
}

} // namespace orvane
