#include "presentation/history_model.h"

#include "presentation/displayed_chord.h"

#include <algorithm>
#include <iterator>

namespace orvane {

namespace {

    std::set<int> notesOf(const OVNoteSet& notes)
    {
        std::set<int> set;
        for (const int note : notes)
            set.insert(note);
        return set;
    }

} // namespace

HistoryModel::HistoryModel(uint64_t start)
    : _live(start)
{
}

void HistoryModel::showLive(uint64_t now, const std::set<int>& notes, std::string_view keyName)
{
    _live.show(now, displayedChord(notes, keyName, _naming));
    _rowsCurrent = false;
}

void HistoryModel::advance(uint64_t now)
{
    _live.advance(now);
    _rowsCurrent = false;
}

void HistoryModel::clear(uint64_t now)
{
    _live.clear(now);
    _file.reset();
    _fileChords.clear();
    _shownState.reset();
    _rowsCurrent = false;
}

void HistoryModel::noteShown(uint64_t now, std::optional<ChordHistoryChord> chord)
{
    if (chord == _shown)
        return;
    if (_shown && now >= _shownSince && now - _shownSince >= ChordHistory::minimumStandMilliseconds)
        _lastStood = _shown;
    if (chord)
        _lastShown = chord;
    _shown = std::move(chord);
    _shownSince = now;
}

std::optional<ChordHistoryChord> HistoryModel::lastShown(uint64_t now) const
{
    if (_shown && now >= _shownSince && now - _shownSince >= ChordHistory::minimumStandMilliseconds)
        return _shown;
    return _lastStood ? _lastStood : _lastShown;
}

void HistoryModel::openFile(std::string name, std::vector<OVMIDIFileState> states, std::string_view keyName)
{
    HistoryFile file { std::move(name), std::move(states), {} };
    _fileChords.clear();
    // A chord is listed where it starts: a state that names another chord
    // than the row before it, or that follows silence.
    std::optional<std::string> before;
    for (std::size_t i = 0; i < file.states.size(); ++i) {
        const OVMIDIFileState& state = file.states[i];
        if (state.notes == OVNoteSet()) {
            before.reset();
            continue;
        }
        if (i > 0 && before && file.states[i - 1].notes == state.notes
            && keyAt(file.states[i - 1].tick, keyName) == keyAt(state.tick, keyName))
            continue;
        ChordHistoryChord chord = displayedChord(notesOf(state.notes), keyAt(state.tick, keyName), _naming)
                                      .value_or(ChordHistoryChord {});
        if (before == chord.symbol)
            continue;
        before = chord.symbol;
        file.listed.push_back(i);
        _fileChords.push_back(std::move(chord));
    }
    _file = std::move(file);
    _shownState.reset();
    _fileKey = std::string(keyName);
    _rowsCurrent = false;
}

void HistoryModel::respell(std::string_view keyName)
{
    if (!_file || keyName == _fileKey)
        return;
    _fileKey = std::string(keyName);
    _fileChords.clear();
    for (const std::size_t state : _file->listed) {
        const OVMIDIFileState& shown = _file->states[state];
        _fileChords.push_back(displayedChord(notesOf(shown.notes), keyAt(shown.tick, keyName), _naming)
                                  .value_or(ChordHistoryChord {}));
    }
    _rowsCurrent = false;
}

void HistoryModel::setFileKeys(std::vector<std::pair<uint64_t, std::string>> keys)
{
    _fileKeys = std::move(keys);
}

std::string_view HistoryModel::keyAt(uint64_t tick, std::string_view keyName) const
{
    const auto after = std::upper_bound(_fileKeys.begin(), _fileKeys.end(), tick,
        [](uint64_t at, const std::pair<uint64_t, std::string>& key) { return at < key.first; });
    return after == _fileKeys.begin() ? keyName : std::string_view(std::prev(after)->second);
}

void HistoryModel::setNaming(const NamingPreferences& naming)
{
    if (naming == _naming)
        return;
    _naming = naming;
    const std::string key = _fileKey;
    _fileKey = "\x01"; // respelled below whatever the key
    respell(key);
}

const std::vector<HistoryRow>& HistoryModel::rows() const
{
    if (!_rowsCurrent)
        rebuildRows();
    return _rows;
}

void HistoryModel::rebuildRows() const
{
    _rows.clear();
    if (_file) {
        for (std::size_t i = 0; i < _file->listed.size(); ++i)
            _rows.push_back({ HistoryFilePosition(_file->states[_file->listed[i]]), _fileChords[i] });
    } else {
        for (std::size_t i = 0; i < _live.size(); ++i) {
            const ChordHistoryEntry& entry = _live.newest(i);
            _rows.push_back({ ChordHistoryTime(entry.milliseconds), entry.chord });
        }
    }
    _rowsCurrent = true;
}

void HistoryModel::showFileState(std::optional<std::size_t> state)
{
    if (!_file || (state && *state >= _file->states.size()))
        state.reset();
    _shownState = state;
}

const OVMIDIFileState* HistoryModel::shownState() const
{
    if (!_file || !_shownState)
        return nullptr;
    return &_file->states[*_shownState];
}

std::optional<std::string> HistoryModel::shownFileKeyName() const
{
    const OVMIDIFileState* shown = shownState();
    if (!shown || _fileKeys.empty() || shown->tick < _fileKeys.front().first)
        return std::nullopt;
    return std::string(keyAt(shown->tick, {}));
}

std::optional<std::size_t> HistoryModel::rowOfState(std::size_t state) const
{
    if (!_file)
        return std::nullopt;
    const auto after = std::upper_bound(_file->listed.begin(), _file->listed.end(), state);
    if (after == _file->listed.begin())
        return std::nullopt;
    return static_cast<std::size_t>(after - _file->listed.begin()) - 1;
}

std::optional<std::size_t> HistoryModel::stateOfRow(std::size_t row) const
{
    if (!_file || row >= _file->listed.size())
        return std::nullopt;
    return _file->listed[row];
}

std::string HistoryFilePosition(const OVMIDIFileState& state)
{
    if (!state.bar || !state.beatThousandths)
        return ChordHistoryTime(state.timeMilliseconds);
    std::string text = std::to_string(*state.bar) + ':' + std::to_string(*state.beatThousandths / 1000);
    uint64_t fraction = *state.beatThousandths % 1000;
    if (fraction != 0) {
        std::string digits = std::to_string(fraction);
        digits.insert(digits.begin(), 3 - digits.size(), '0');
        while (digits.back() == '0')
            digits.pop_back();
        text += '.' + digits;
    }
    return text;
}

std::string HistoryRowsText(std::span<const HistoryRow> rows)
{
    std::string text;
    for (const HistoryRow& row : rows) {
        text += row.position;
        text += '\t';
        text += row.chord.symbol;
        text += '\t';
        for (std::size_t i = 0; i < row.chord.spelledNotes.size(); ++i) {
            if (i > 0)
                text += ' ';
            text += row.chord.spelledNotes[i];
        }
        text += '\n';
    }
    return text;
}

} // namespace orvane
