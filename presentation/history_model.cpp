#include "presentation/history_model.h"

#include "presentation/displayed_chord.h"

#include <algorithm>

namespace orvane {

namespace {

    std::string_view keyAtTick(const HistoryFileKeys& keys, uint64_t tick, std::string_view keyName)
    {
        const auto after = std::upper_bound(keys.begin(), keys.end(), tick,
            [](uint64_t at, const std::pair<uint64_t, std::string>& key) { return at < key.first; });
        return after == keys.begin() ? keyName : std::string_view(std::prev(after)->second);
    }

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
    rowsChanged();
}

void HistoryModel::advance(uint64_t now)
{
    _live.advance(now);
    rowsChanged();
}

void HistoryModel::clear(uint64_t now)
{
    _live.clear(now);
    _file.reset();
    _shownState.reset();
    rowsChanged();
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

std::vector<std::size_t> HistoryListedStates(const std::vector<OVMIDIFileState>& states,
    std::string_view keyName, const HistoryFileKeys& fileKeys, const NamingPreferences& naming,
    const std::function<bool()>& going)
{
    // Only the symbol of the row before is kept: no state's name is held.
    std::vector<std::size_t> listed;
    std::optional<std::string> before;
    for (std::size_t i = 0; i < states.size(); ++i) {
        if (going && i % 4096 == 0 && !going())
            break;
        const OVMIDIFileState& state = states[i];
        if (state.notes == OVNoteSet()) {
            before.reset();
            continue;
        }
        const std::string_view key = keyAtTick(fileKeys, state.tick, keyName);
        if (i > 0 && before && states[i - 1].notes == state.notes
            && keyAtTick(fileKeys, states[i - 1].tick, keyName) == key)
            continue;
        std::string symbol
            = displayedChord(notesOf(state.notes), key, naming).value_or(ChordHistoryChord {}).symbol;
        if (before == symbol)
            continue;
        before = std::move(symbol);
        listed.push_back(i);
    }
    listed.shrink_to_fit();
    return listed;
}

void HistoryModel::openFile(std::string name, std::vector<OVMIDIFileState> states, std::string_view keyName)
{
    std::vector<std::size_t> listed = HistoryListedStates(states, keyName, _fileKeys, _naming);
    openFile(std::move(name), std::move(states), std::move(listed), keyName);
}

void HistoryModel::openFile(std::string name, std::vector<OVMIDIFileState> states,
    std::vector<std::size_t> listed, std::string_view keyName)
{
    HistoryFile file { std::move(name), std::move(states), std::move(listed) };
    _file = std::move(file);
    _shownState.reset();
    _fileKey = "\x01"; // respelled below whatever the key
    respell(keyName);
}

void HistoryModel::respell(std::string_view keyName)
{
    if (!_file || keyName == _fileKey)
        return;
    _fileKey = std::string(keyName);
    rowsChanged();
}

void HistoryModel::setFileKeys(std::vector<std::pair<uint64_t, std::string>> keys)
{
    _fileKeys = std::move(keys);
    rowsChanged();
}

std::string_view HistoryModel::keyAt(uint64_t tick, std::string_view keyName) const
{
    return keyAtTick(_fileKeys, tick, keyName);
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

void HistoryModel::rowsChanged()
{
    ++_revision;
    _chordCache.clear();
}

std::size_t HistoryModel::rowCount() const { return _file ? _file->listed.size() : _live.size(); }

ChordHistoryChord HistoryModel::fileChord(std::size_t listed) const
{
    constexpr std::size_t cached = 4096;
    if (const auto found = _chordCache.find(listed); found != _chordCache.end())
        return found->second;
    if (_chordCache.size() >= cached)
        _chordCache.clear();
    const OVMIDIFileState& state = _file->states[_file->listed[listed]];
    ChordHistoryChord chord = displayedChord(notesOf(state.notes), keyAt(state.tick, _fileKey), _naming)
                                  .value_or(ChordHistoryChord {});
    _chordCache.emplace(listed, chord);
    return chord;
}

HistoryRow HistoryModel::row(std::size_t index) const
{
    if (index >= rowCount())
        return {};
    if (_file)
        return { HistoryFilePosition(_file->states[_file->listed[index]]), fileChord(index) };
    const ChordHistoryEntry& entry = _live.newest(index);
    return { ChordHistoryTime(entry.milliseconds), entry.chord };
}

std::vector<HistoryRow> HistoryModel::rows() const
{
    std::vector<HistoryRow> rows;
    rows.reserve(rowCount());
    for (std::size_t i = 0; i < rowCount(); ++i)
        rows.push_back(row(i));
    return rows;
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
