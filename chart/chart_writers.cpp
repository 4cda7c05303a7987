#include "chart/chart_writers.h"

#include "engine/chord_analysis.h"
#include "spelling/chord_display.h"
#include "spelling/keys.h"
#include "spelling/spelling.h"
#include "text/utf8.h"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <set>

namespace orvane {

namespace {

    using Wide = OVMIDIWide;

    constexpr int fractionBits = 31;
    constexpr std::size_t longestChordProName = 25;
    constexpr std::size_t barsPerLine = 4;
    // chordii reads a line into 256 bytes and the rest as the next line.
    constexpr std::size_t longestChordProLine = 250;
    constexpr std::size_t longestChordProTitle = 200;

    Wide beatLengthOf(uint16_t ticksPerQuarter, uint8_t denominatorPower)
    {
        return (Wide { ticksPerQuarter } * 4 << fractionBits) >> denominatorPower;
    }

    std::string number(Wide value)
    {
        if (value == 0)
            return "0";
        std::string digits;
        for (; value != 0; value /= 10)
            digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(value % 10)));
        return digits;
    }

    std::string timeText(const ChartBar& bar)
    {
        return std::to_string(bar.numerator) + "/" + std::to_string(uint64_t { 1 } << bar.denominatorPower);
    }

    // Quarter notes a minute, rounded.
    uint64_t beatsPerMinute(uint32_t microsecondsPerQuarter)
    {
        if (microsecondsPerQuarter == 0)
            return 0;
        return (60000000ull + microsecondsPerQuarter / 2) / microsecondsPerQuarter;
    }

    // Outside text as well-formed UTF-8 without control characters: each
    // becomes a space, and a byte that is not part of UTF-8 is read as
    // Latin-1, which older MIDI files write their names in.
    std::string cleanText(std::string_view text)
    {
        std::string clean;
        for (std::size_t at = 0; at < text.size();) {
            const auto byte = static_cast<unsigned char>(text[at]);
            if (byte < 0x80) {
                clean += (byte < 0x20 || byte == 0x7F) ? ' ' : static_cast<char>(byte);
                ++at;
                continue;
            }
            const std::size_t length = Utf8SequenceLength(text, at);
            if (length == 0) {
                if (byte < 0xA0) {
                    clean += ' ';
                } else {
                    clean += static_cast<char>(0xC0 | (byte >> 6));
                    clean += static_cast<char>(0x80 | (byte & 0x3F));
                }
                ++at;
            } else {
                clean.append(text.substr(at, length));
                at += length;
            }
        }
        return clean;
    }

    // A directive's value: clean, its braces as parentheses.
    std::string directiveText(std::string_view text)
    {
        std::string plain = cleanText(text);
        std::replace(plain.begin(), plain.end(), '{', '(');
        std::replace(plain.begin(), plain.end(), '}', ')');
        return plain;
    }

    // The key in force at each bar's start, and whether it starts there.
    std::optional<std::string> keyStartingIn(const ChordChart& chart, const ChartBar& bar, bool first)
    {
        std::optional<std::string> key;
        for (const auto& [tick, name] : chart.keys) {
            const Wide at = Wide { tick } << fractionBits;
            if ((first || at >= bar.start) && at < bar.end)
                key = name;
        }
        return key;
    }

    std::size_t utf8Boundary(std::string_view text, std::size_t at)
    {
        while (at > 0 && at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
            --at;
        return at;
    }

    // --- MusicXML ---

    std::string xmlText(std::string_view text)
    {
        std::string escaped;
        for (const char c : cleanText(text)) {
            switch (c) {
            case '&':
                escaped += "&amp;";
                break;
            case '<':
                escaped += "&lt;";
                break;
            case '>':
                escaped += "&gt;";
                break;
            case '"':
                escaped += "&quot;";
                break;
            default:
                escaped += c;
            }
        }
        return escaped;
    }

    // A spelling's letter and alteration; the display's double-sharp and
    // double-flat glyphs count as two signs.
    struct Step {
        char letter = 'C';
        int alter = 0;
    };

    Step stepOf(std::string_view spelling)
    {
        Step step;
        if (spelling.empty())
            return step;
        step.letter = spelling.front();
        for (std::size_t at = 1; at < spelling.size(); ++at) {
            if (spelling[at] == '#')
                ++step.alter;
            else if (spelling[at] == 'b')
                --step.alter;
        }
        if (spelling.find("\U0001D12A") != std::string_view::npos)
            step.alter += 2;
        if (spelling.find("\U0001D12B") != std::string_view::npos)
            step.alter -= 2;
        return step;
    }

    struct Degree {
        int value = 0;
        int alter = 0;
        std::string_view type; // "add", "alter" or "subtract"
    };

    // A MusicXML chord kind and the intervals above the root it stands for.
    struct Kind {
        std::string_view name;
        unsigned intervals;
    };

    constexpr unsigned maskOf(std::initializer_list<int> intervals)
    {
        unsigned mask = 0;
        for (const int interval : intervals)
            mask |= 1u << interval;
        return mask;
    }

    // The kind whose tones a chord's intervals (bit i: i semitones above the
    // root) hold most of: its third, fifth and seventh or sixth.
    Kind kindOf(unsigned mask)
    {
        const auto has = [&](int interval) { return (mask >> interval & 1u) != 0; };
        if (has(4)) {
            if (has(8) && !has(7))
                return has(10) ? Kind { "augmented-seventh", maskOf({ 0, 4, 8, 10 }) }
                               : Kind { "augmented", maskOf({ 0, 4, 8 }) };
            if (has(11))
                return { "major-seventh", maskOf({ 0, 4, 7, 11 }) };
            if (has(10))
                return { "dominant", maskOf({ 0, 4, 7, 10 }) };
            if (has(9))
                return { "major-sixth", maskOf({ 0, 4, 7, 9 }) };
            return { "major", maskOf({ 0, 4, 7 }) };
        }
        if (has(3)) {
            if (has(6) && !has(7)) {
                if (has(10))
                    return { "half-diminished", maskOf({ 0, 3, 6, 10 }) };
                return has(9) ? Kind { "diminished-seventh", maskOf({ 0, 3, 6, 9 }) }
                              : Kind { "diminished", maskOf({ 0, 3, 6 }) };
            }
            if (has(11))
                return { "major-minor", maskOf({ 0, 3, 7, 11 }) };
            if (has(10))
                return { "minor-seventh", maskOf({ 0, 3, 7, 10 }) };
            if (has(9))
                return { "minor-sixth", maskOf({ 0, 3, 7, 9 }) };
            return { "minor", maskOf({ 0, 3, 7 }) };
        }
        if (mask == maskOf({ 0, 7 }))
            return { "power", maskOf({ 0, 7 }) };
        if (has(5) && has(7))
            return { "suspended-fourth", maskOf({ 0, 5, 7 }) };
        if (has(2) && has(7))
            return { "suspended-second", maskOf({ 0, 2, 7 }) };
        if (has(11))
            return { "major-seventh", maskOf({ 0, 4, 7, 11 }) };
        if (has(10))
            return { "dominant", maskOf({ 0, 4, 7, 10 }) };
        return { "major", maskOf({ 0, 4, 7 }) };
    }

    // A seventh chord with a ninth (and an eleventh, or a thirteenth) as
    // the kind that names them; the eleventh of a thirteenth chord may be
    // left out, as chord symbols leave it out.
    Kind extendedKind(const Kind& kind, unsigned mask)
    {
        struct Family {
            std::string_view seventh, ninth, eleventh, thirteenth;
        };
        // Ordered as the kinds' list names them.
        constexpr std::array<Family, 3> families { {
            { "dominant", "dominant-ninth", "dominant-11th", "dominant-13th" },
            { "major-seventh", "major-ninth", "major-11th", "major-13th" },
            { "minor-seventh", "minor-ninth", "minor-11th", "minor-13th" },
        } };
        const auto has = [&](int interval) { return (mask >> interval & 1u) != 0; };
        for (const Family& family : families) {
            if (kind.name != family.seventh || !has(2))
                continue;
            const unsigned eleventh = has(5) ? 1u << 5 : 0;
            if (has(9))
                return { family.thirteenth, kind.intervals | 1u << 2 | eleventh | 1u << 9 };
            if (has(5))
                return { family.eleventh, kind.intervals | 1u << 2 | eleventh };
            return { family.ninth, kind.intervals | 1u << 2 };
        }
        return kind;
    }

    // The degrees that turn the kind's tones into the chord's.
    std::vector<Degree> degreesOf(unsigned mask, const Kind& kind)
    {
        const auto has = [](unsigned set, int interval) { return (set >> interval & 1u) != 0; };
        std::vector<Degree> degrees;
        unsigned extra = mask & ~kind.intervals;
        const unsigned missing = kind.intervals & ~mask;
        const bool seventh = has(mask, 10) || has(mask, 11);
        if (has(missing, 7) && (has(extra, 6) || has(extra, 8))) {
            const int alter = has(extra, 6) ? -1 : 1;
            degrees.push_back({ 5, alter, "alter" });
            extra &= ~(1u << (alter < 0 ? 6 : 8));
        } else if (has(missing, 7)) {
            degrees.push_back({ 5, 0, "subtract" });
        }
        if (has(missing, 4) || has(missing, 3))
            degrees.push_back({ 3, 0, "subtract" });
        // Each extra interval as the degree a chord symbol names it by.
        constexpr std::array<Degree, 12> added { {
            { 1, 0, "add" },
            { 9, -1, "add" },
            { 9, 0, "add" },
            { 9, 1, "add" },
            { 3, 0, "add" },
            { 11, 0, "add" },
            { 11, 1, "add" },
            { 5, 0, "add" },
            { 13, -1, "add" },
            { 13, 0, "add" },
            { 7, -1, "add" },
            { 7, 0, "add" },
        } };
        for (int interval = 1; interval < 12; ++interval) {
            if (!has(extra, interval))
                continue;
            Degree degree = added[static_cast<std::size_t>(interval)];
            if (interval == 9 && !seventh)
                degree.value = 6;
            degrees.push_back(degree);
        }
        return degrees;
    }

    void appendStep(std::string& xml, std::string_view element, const Step& step)
    {
        xml += "<" + std::string(element) + "-step>" + std::string(1, step.letter) + "</"
            + std::string(element) + "-step>";
        if (step.alter != 0)
            xml += "<" + std::string(element) + "-alter>" + std::to_string(step.alter) + "</"
                + std::string(element) + "-alter>";
    }

    // The <harmony> of a chord; "" for no chord.
    std::string harmonyXml(const ChartChord& chord, const NamingPreferences& naming)
    {
        const std::set<int> notes(chord.notes.begin(), chord.notes.end());
        const std::optional<ChordResult> analysed = AnalyzeChord(SplitMelody(notes, naming.splitNote).named);
        if (!analysed)
            return "";
        const std::string plain = displaySymbolForChord(&*analysed, chord.keyName);
        std::string xml = "<harmony print-frame=\"no\"><root>";
        const bool unnamed = analysed->name == "Single note" || analysed->name == "Unclassified pitch set";
        if (unnamed) {
            const std::size_t space = plain.find(' ');
            appendStep(xml, "root", stepOf(plain.substr(0, space)));
            const std::string rest = space == std::string::npos ? "" : plain.substr(space);
            xml += "</root><kind text=\""
                + xmlText(PresentedChordSymbol(rest, naming.noteNames, naming.symbolStyle)) + "\">"
                + (rest.empty() ? "major" : "other") + "</kind></harmony>";
            return xml;
        }
        const std::string_view suffix = suffixForChordSymbol(plain);
        const std::size_t rootLength = static_cast<std::size_t>(suffix.data() - plain.data());
        appendStep(xml, "root", stepOf(std::string_view(plain).substr(0, rootLength)));
        unsigned mask = 0;
        for (const ChordInterval& interval : analysed->intervals)
            mask |= 1u << ((interval.pc - analysed->root + 12) % 12);
        const Kind kind = extendedKind(kindOf(mask), mask);
        xml += "</root><kind text=\"" + xmlText(StyledSuffix(suffix, naming.symbolStyle)) + "\">"
            + std::string(kind.name) + "</kind>";
        const std::size_t bassAt = rootLength + suffix.size();
        if (bassAt + 1 < plain.size() && plain[bassAt] == '/') {
            xml += "<bass>";
            appendStep(xml, "bass", stepOf(std::string_view(plain).substr(bassAt + 1)));
            xml += "</bass>";
        }
        for (const Degree& degree : degreesOf(mask, kind)) {
            xml += "<degree print-object=\"no\"><degree-value>" + std::to_string(degree.value)
                + "</degree-value><degree-alter>" + std::to_string(degree.alter)
                + "</degree-alter><degree-type>" + std::string(degree.type) + "</degree-type></degree>";
        }
        return xml + "</harmony>";
    }

    int trailingZeros(Wide value)
    {
        int zeros = 0;
        for (; zeros < fractionBits && (value & 1) == 0; ++zeros)
            value >>= 1;
        return zeros;
    }

    // Rests filling `length` divisions, whole notes first, each a note value
    // when one fits.
    void appendRests(std::string& xml, Wide length, Wide divisions)
    {
        static constexpr std::array<std::string_view, 9> types { "whole", "half", "quarter", "eighth", "16th",
            "32nd", "64th", "128th", "256th" };
        while (length > 0) {
            std::optional<std::size_t> fits;
            for (std::size_t i = 0; i < types.size() && !fits; ++i) {
                const Wide value = divisions * 4 >> i;
                if ((value << i) == divisions * 4 && value <= length)
                    fits = i;
            }
            const Wide value = fits ? divisions * 4 >> *fits : length;
            xml += "<note><rest/><duration>" + number(value) + "</duration><voice>1</voice>";
            if (fits)
                xml += "<type>" + std::string(types[*fits]) + "</type>";
            xml += "</note>";
            length -= value;
        }
    }

    std::string keyXml(const std::string& keyName)
    {
        const OVKey* key = OVKey::keyNamed(keyName);
        if (key == nullptr)
            return "";
        return "<key><fifths>" + std::to_string(key->signature()) + "</fifths><mode>"
            + (key->minor() ? "minor" : "major") + "</mode></key>";
    }

} // namespace

OVMIDIWide ChartChordStart(const ChartChord& chord)
{
    return (Wide { chord.tick } << fractionBits) + chord.tickFraction;
}

OVMIDIWide ChartChordEnd(const ChartChord& chord)
{
    return (Wide { chord.endTick } << fractionBits) + chord.endTickFraction;
}

std::vector<ChartBar> ChartBars(const ChordChart& chart, std::string* error)
{
    std::vector<ChartBar> bars;
    if (chart.tooLong) {
        *error = "the chart would have more than " + std::to_string(mostChartBars) + " bars or "
            + std::to_string(mostChartChords) + " chords";
        return bars;
    }
    if (chart.ticksPerQuarter == 0 || chart.meters.empty()) {
        *error = "the chart has no bars: its file counts time in SMPTE frames";
        return bars;
    }
    const Wide end = chart.chords.empty() ? chart.chordsEnd : ChartChordEnd(chart.chords.back());
    for (std::size_t i = 0; i < chart.meters.size(); ++i) {
        const OVMIDIMeter& meter = chart.meters[i];
        const Wide meterStart = Wide { meter.tick } << fractionBits;
        const Wide meterEnd = i + 1 < chart.meters.size() ? Wide { chart.meters[i + 1].tick } << fractionBits
                                                          : std::numeric_limits<Wide>::max();
        const Wide length = beatLengthOf(chart.ticksPerQuarter, meter.denominatorPower) * meter.numerator;
        for (Wide start = meterStart; start < meterEnd && (start < end || bars.empty()); start += length) {
            if (bars.size() >= mostChartBars) {
                *error = "the chart would have more than " + std::to_string(mostChartBars) + " bars or "
                    + std::to_string(mostChartChords) + " chords";
                return {};
            }
            bars.push_back({ meter.bar + static_cast<uint64_t>((start - meterStart) / length), start,
                std::min(start + length, meterEnd), meter.numerator, meter.denominatorPower });
        }
    }
    return bars;
}

std::string ChordProChordName(std::string_view symbol)
{
    if (symbol.size() <= longestChordProName)
        return std::string(symbol);
    const std::size_t open = symbol.find('(');
    const std::size_t close = symbol.find(')', open == std::string_view::npos ? 0 : open);
    if (open != std::string_view::npos && close != std::string_view::npos) {
        const std::string_view base = symbol.substr(0, open);
        std::string_view rest = symbol.substr(close + 1);
        if (base.size() + rest.size() > longestChordProName)
            rest = {};
        std::string kept;
        std::string_view extensions = symbol.substr(open + 1, close - open - 1);
        while (!extensions.empty()) {
            const std::size_t comma = extensions.find(',');
            const std::string_view one = extensions.substr(0, comma);
            const std::string tried = kept.empty() ? std::string(one) : kept + "," + std::string(one);
            if (base.size() + tried.size() + 2 + rest.size() > longestChordProName)
                break;
            kept = tried;
            extensions = comma == std::string_view::npos ? std::string_view() : extensions.substr(comma + 1);
        }
        std::string name(base.substr(0, utf8Boundary(base, std::min(base.size(), longestChordProName))));
        if (!kept.empty())
            name += "(" + kept + ")";
        return name + std::string(rest);
    }
    // A note list keeps whole names; anything else is cut on a character.
    const std::size_t space = symbol.rfind(' ', longestChordProName);
    if (space != std::string_view::npos && space > 0)
        return std::string(symbol.substr(0, space));
    return std::string(symbol.substr(0, utf8Boundary(symbol, longestChordProName)));
}

namespace {

    // What the writers need of the chords before the first is written:
    // where the last one ends and how finely they start.
    struct ChordExtent {
        Wide end = 0;
        int startZeros = fractionBits;
    };

    ChordExtent extentOf(const ChordChart& chart)
    {
        if (chart.chords.empty())
            return { chart.chordsEnd, chart.chordStartZeros };
        ChordExtent extent { ChartChordEnd(chart.chords.back()), fractionBits };
        for (const ChartChord& chord : chart.chords)
            extent.startZeros = std::min(extent.startZeros, trailingZeros(ChartChordStart(chord)));
        return extent;
    }

    // The writers' text, handed on in pieces of about 64 KB.
    class ChartBuffer {
    public:
        explicit ChartBuffer(const ChartOutput& out)
            : _out(out)
        {
        }
        ChartBuffer& operator+=(std::string_view piece)
        {
            _text += piece;
            if (!piece.empty())
                _last = piece.back();
            if (_text.size() >= (std::size_t { 1 } << 16))
                flush();
            return *this;
        }
        void flush()
        {
            if (!_text.empty())
                _out(_text);
            _text.clear();
        }
        [[nodiscard]] char last() const { return _last; }

    private:
        const ChartOutput& _out;
        std::string _text;
        char _last = 0;
    };

    // The ChordPro song written as its chords come: each chord closes the
    // beats before the one it starts in.
    class ChordProWriter {
    public:
        ChordProWriter(const ChordChart& chart, std::vector<ChartBar> bars, const ChartOutput& out)
            : _chart(chart)
            , _bars(std::move(bars))
            , _text(out)
        {
            const std::string title = directiveText(_chart.title);
            _text += "{title: "
                + title.substr(0, utf8Boundary(title, std::min(title.size(), longestChordProTitle))) + "}\n";
            _key = keyStartingIn(_chart, _bars.front(), true);
            if (_key)
                _text += "{key: " + *_key + "}\n";
            _text += "{time: " + timeText(_bars.front()) + "}\n";
            if (beatsPerMinute(_chart.microsecondsPerQuarter) != 0)
                _text += "{tempo: " + std::to_string(beatsPerMinute(_chart.microsecondsPerQuarter)) + "}\n";
            openBar();
        }

        void chord(const ChartChord& chord)
        {
            const Wide start = ChartChordStart(chord);
            while (_index < _bars.size() && start >= _cellEnd)
                closeCell();
            if (_index >= _bars.size() || start < _cellStart)
                return;
            put("[" + (chord.symbol.empty() ? std::string("N.C.") : ChordProChordName(chord.symbol)) + "]",
                !_cellUsed);
            _cellUsed = true;
        }

        void finish()
        {
            while (_index < _bars.size())
                closeCell();
            if (_text.last() != '\n')
                _text += "\n";
            _text.flush();
        }

    private:
        void newLine()
        {
            _text += "\n";
            _onLine = 0;
            _lineLength = 0;
        }

        // A piece goes on the next line when this one would grow too long.
        void put(const std::string& piece, bool spaced)
        {
            if (_lineLength != 0 && _lineLength + 1 + piece.size() > longestChordProLine)
                newLine();
            const bool space = spaced && _lineLength != 0;
            if (space)
                _text += " ";
            _text += piece;
            _lineLength += piece.size() + (space ? 1 : 0);
        }

        void openBar()
        {
            const ChartBar& bar = _bars[_index];
            const bool newMeter = _index > 0
                && (bar.numerator != _bars[_index - 1].numerator
                    || bar.denominatorPower != _bars[_index - 1].denominatorPower);
            const std::optional<std::string> newKey
                = _index > 0 ? keyStartingIn(_chart, bar, false) : std::nullopt;
            const bool keyChanges = newKey && newKey != _key;
            if ((newMeter || keyChanges || _onLine == barsPerLine) && _onLine > 0)
                newLine();
            if (keyChanges) {
                _key = newKey;
                _text += "{key: " + *_key + "}\n";
                _lineLength = 0;
            }
            if (newMeter) {
                _text += "{time: " + timeText(bar) + "}\n";
                _lineLength = 0;
            }
            _beat = beatLengthOf(_chart.ticksPerQuarter, bar.denominatorPower);
            _cell = 0;
            openCell();
        }

        void openCell()
        {
            const ChartBar& bar = _bars[_index];
            _cellStart = bar.start + _beat * _cell;
            _cellEnd = std::min(_cellStart + _beat, bar.end);
            _cellUsed = false;
        }

        // "." where the chord before goes on, "[N.C.]" where none came before.
        void closeCell()
        {
            if (!_cellUsed)
                put(_nothingBefore ? "[N.C.]" : ".", true);
            _nothingBefore = false;
            if (++_cell < _bars[_index].numerator) {
                openCell();
                return;
            }
            put("|", true);
            ++_onLine;
            if (++_index < _bars.size())
                openBar();
        }

        const ChordChart& _chart;
        std::vector<ChartBar> _bars;
        ChartBuffer _text;
        std::optional<std::string> _key;
        std::size_t _index = 0; // the bar
        uint64_t _cell = 0; // the beat in it
        Wide _beat = 0;
        Wide _cellStart = 0;
        Wide _cellEnd = 0;
        bool _cellUsed = false;
        bool _nothingBefore = true;
        std::size_t _onLine = 0; // bars
        std::size_t _lineLength = 0;
    };

    ChartChords chordsOf(const ChordChart& chart)
    {
        return [&chart](const std::function<void(const ChartChord&)>& each) {
            for (const ChartChord& chord : chart.chords)
                each(chord);
        };
    }

} // namespace

std::string WriteChordPro(const ChordChart& chart, const ChartChords& chords, const ChartOutput& out)
{
    std::string error;
    std::vector<ChartBar> bars = ChartBars(chart, &error);
    if (!error.empty())
        return error;
    ChordProWriter writer(chart, std::move(bars), out);
    chords([&](const ChartChord& chord) { writer.chord(chord); });
    writer.finish();
    return "";
}

ChartText ChordProText(const ChordChart& chart)
{
    ChartText text;
    text.error = WriteChordPro(chart, chordsOf(chart), [&](std::string_view piece) { text.text += piece; });
    return text;
}

namespace {

    // How many divisions a quarter note has so that every bar line and
    // chord falls on a whole division; 0 when that needs more than 2^30.
    struct Divisions {
        Wide perQuarter = 0;
        int shift = 0; // a position in 2^-31 tick, shifted right this much, is in divisions
    };

    Divisions divisionsFor(const ChordChart& chart, const std::vector<ChartBar>& bars)
    {
        int shift = extentOf(chart).startZeros;
        for (const ChartBar& bar : bars)
            shift = std::min({ shift, trailingZeros(bar.start), trailingZeros(bar.end) });
        const Wide perQuarter = Wide { chart.ticksPerQuarter } << (fractionBits - shift);
        return { perQuarter > (Wide { 1 } << 30) ? 0 : perQuarter, shift };
    }

    std::string attributesXml(const ChartBar& bar, const ChartBar* before,
        const std::optional<std::string>& key, const Divisions& divisions)
    {
        std::string xml;
        if (before == nullptr)
            xml += "<divisions>" + number(divisions.perQuarter) + "</divisions>";
        if (key)
            xml += keyXml(*key);
        if (before == nullptr || before->numerator != bar.numerator
            || before->denominatorPower != bar.denominatorPower)
            xml += "<time><beats>" + std::to_string(bar.numerator) + "</beats><beat-type>"
                + std::to_string(uint64_t { 1 } << bar.denominatorPower) + "</beat-type></time>";
        if (before == nullptr)
            xml += "<clef><sign>G</sign><line>2</line></clef>";
        return xml.empty() ? "" : "<attributes>" + xml + "</attributes>";
    }

    // The lead sheet written as its chords come: each chord closes the
    // measures before the one it starts in.
    class MusicXMLWriter {
    public:
        MusicXMLWriter(const ChordChart& chart, std::vector<ChartBar> bars, const Divisions& divisions,
            const NamingPreferences& naming, const ChartOutput& out)
            : _chart(chart)
            , _bars(std::move(bars))
            , _divisions(divisions)
            , _naming(naming)
            , _xml(out)
        {
            _xml += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                    "<!DOCTYPE score-partwise PUBLIC \"-//Recordare//DTD MusicXML 4.0 Partwise//EN\" "
                    "\"http://www.musicxml.org/dtds/partwise.dtd\">\n"
                    "<score-partwise version=\"4.0\">\n";
            _xml += "<work><work-title>" + xmlText(_chart.title) + "</work-title></work>\n";
            _xml += "<part-list><score-part id=\"P1\"><part-name>Chords</part-name>"
                    "<score-instrument "
                    "id=\"P1-I1\"><instrument-name>Piano</instrument-name></score-instrument>"
                    "</score-part></part-list>\n"
                    "<part id=\"P1\">\n";
            openMeasure();
        }

        void chord(const ChartChord& chord)
        {
            const Wide start = ChartChordStart(chord);
            while (_index < _bars.size() && start >= _bars[_index].end)
                closeMeasure();
            if (_index >= _bars.size())
                return;
            const std::string one = harmonyXml(chord, _naming);
            if (one.empty())
                return;
            rests(start - _at);
            _at = start;
            _xml += one;
            _harmony = true;
        }

        void finish()
        {
            while (_index < _bars.size())
                closeMeasure();
            _xml += "</part>\n</score-partwise>\n";
            _xml.flush();
        }

    private:
        void rests(Wide length)
        {
            std::string xml;
            appendRests(xml, length >> _divisions.shift, _divisions.perQuarter);
            _xml += xml;
        }

        void openMeasure()
        {
            const ChartBar& bar = _bars[_index];
            std::optional<std::string> newKey = keyStartingIn(_chart, bar, _index == 0);
            if (newKey == _key)
                newKey.reset();
            else if (newKey)
                _key = newKey;
            _xml += "<measure number=\"" + std::to_string(_index + 1) + "\">";
            _xml += attributesXml(bar, _index == 0 ? nullptr : &_bars[_index - 1], newKey, _divisions);
            if (_index == 0 && beatsPerMinute(_chart.microsecondsPerQuarter) != 0) {
                const std::string tempo = std::to_string(beatsPerMinute(_chart.microsecondsPerQuarter));
                _xml += "<direction "
                        "placement=\"above\"><direction-type><metronome><beat-unit>quarter</beat-unit>"
                        "<per-minute>"
                    + tempo + "</per-minute></metronome></direction-type><sound tempo=\"" + tempo
                    + "\"/></direction>";
            }
            _at = bar.start;
            _harmony = false;
        }

        void closeMeasure()
        {
            const ChartBar& bar = _bars[_index];
            if (!_harmony)
                _xml += "<note><rest measure=\"yes\"/><duration>"
                    + number((bar.end - bar.start) >> _divisions.shift)
                    + "</duration><voice>1</voice></note>";
            else
                rests(bar.end - _at);
            _xml += "</measure>\n";
            if (++_index < _bars.size())
                openMeasure();
        }

        const ChordChart& _chart;
        std::vector<ChartBar> _bars;
        Divisions _divisions;
        const NamingPreferences& _naming;
        ChartBuffer _xml;
        std::optional<std::string> _key;
        std::size_t _index = 0; // the measure
        Wide _at = 0; // where the rests so far end
        bool _harmony = false;
    };

} // namespace

std::string MusicXMLError(const ChordChart& chart)
{
    std::string error;
    const std::vector<ChartBar> bars = ChartBars(chart, &error);
    if (error.empty() && divisionsFor(chart, bars).perQuarter == 0)
        error = "the chart's beats are too short to write as MusicXML";
    return error;
}

std::string ChordProError(const ChordChart& chart)
{
    std::string error;
    (void)ChartBars(chart, &error);
    return error;
}

std::string WriteMusicXML(const ChordChart& chart, const NamingPreferences& naming, const ChartChords& chords,
    const ChartOutput& out)
{
    std::string error;
    std::vector<ChartBar> bars = ChartBars(chart, &error);
    if (!error.empty())
        return error;
    const Divisions divisions = divisionsFor(chart, bars);
    if (divisions.perQuarter == 0)
        return "the chart's beats are too short to write as MusicXML";
    MusicXMLWriter writer(chart, std::move(bars), divisions, naming, out);
    chords([&](const ChartChord& chord) { writer.chord(chord); });
    writer.finish();
    return "";
}

ChartText MusicXMLText(const ChordChart& chart, const NamingPreferences& naming)
{
    ChartText text;
    text.error
        = WriteMusicXML(chart, naming, chordsOf(chart), [&](std::string_view piece) { text.text += piece; });
    return text;
}

} // namespace orvane
