#include "midi/smf_reader.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string_view>

namespace orvane {

namespace {

    constexpr std::size_t chunkHeaderSize = 8;
    constexpr uint8_t metaStatus = 0xFF;
    constexpr uint8_t sysExStatus = 0xF0;
    constexpr uint8_t sysExEscapeStatus = 0xF7;
    constexpr uint8_t metaEndOfTrack = 0x2F;
    constexpr uint8_t metaSetTempo = 0x51;
    constexpr uint8_t metaTimeSignature = 0x58;
    constexpr uint8_t metaKeySignature = 0x59;
    constexpr uint8_t metaTrackName = 0x03;
    // A track name longer than this keeps only its first bytes.
    constexpr std::size_t trackNameLimit = 1024;

    struct Failure {
        std::size_t offset = 0;
        std::string message;
    };

    std::string hexByte(uint8_t value)
    {
        std::array<char, 8> text {};
        std::snprintf(text.data(), text.size(), "0x%02X", static_cast<unsigned>(value));
        return text.data();
    }

    // A chunk type as text when it is printable, else as its four hex bytes.
    std::string chunkName(std::span<const uint8_t> type)
    {
        const bool printable
            = std::all_of(type.begin(), type.end(), [](uint8_t byte) { return byte >= 0x20 && byte < 0x7F; });
        std::string name;
        if (printable) {
            name += '"';
            for (uint8_t byte : type)
                name += static_cast<char>(byte);
            name += '"';
            return name;
        }
        for (uint8_t byte : type) {
            if (!name.empty())
                name += ' ';
            name += hexByte(byte);
        }
        return name;
    }

    uint32_t bigEndian32(std::span<const uint8_t> bytes, std::size_t at)
    {
        return (uint32_t { bytes[at] } << 24) | (uint32_t { bytes[at + 1] } << 16)
            | (uint32_t { bytes[at + 2] } << 8) | uint32_t { bytes[at + 3] };
    }

    uint16_t bigEndian16(std::span<const uint8_t> bytes, std::size_t at)
    {
        return static_cast<uint16_t>((bytes[at] << 8) | bytes[at + 1]);
    }

    enum class Step {
        kept, // an event the reader keeps
        skipped, // an event it reads past
        trackEnd, // End of Track: anything after it in the chunk is not part of the track
        keySignature, // a Key Signature meta event; its data is in metaData()
        trackName, // a Track Name meta event; its data is in metaData()
    };

    // Reads one event of a track chunk whose data ends at byte `end`, from
    // `at` on, with the tick and running status so far.
    class EventReader {
    public:
        EventReader(std::span<const uint8_t> bytes, std::size_t& at, std::size_t end, uint64_t& tick,
            uint8_t& runningStatus)
            : _bytes(bytes)
            , _at(at)
            , _end(end)
            , _tick(tick)
            , _runningStatus(runningStatus)
        {
        }

        std::optional<Failure> read(OVSMFEvent& event, Step& step)
        {
            const std::size_t eventStart = _at;
            uint32_t delta = 0;
            if (auto failure = readVariableLength(delta, "delta time"))
                return failure;
            _tick += delta;
            if (_at >= _end)
                return pastTrack(eventStart);
            const uint8_t first = _bytes[_at];
            step = Step::skipped;
            if (first == metaStatus)
                return readMeta(eventStart, event, step);
            if (first == sysExStatus || first == sysExEscapeStatus) {
                ++_at;
                uint32_t length = 0;
                if (auto failure = readVariableLength(length, "SysEx length"))
                    return failure;
                if (length > _end - _at)
                    return pastTrack(eventStart);
                _at += length;
                return std::nullopt;
            }
            return readChannel(eventStart, event, step);
        }

        // The data of the last meta event read.
        [[nodiscard]] std::span<const uint8_t> metaData() const { return _metaData; }

    private:
        static std::string offsetText(std::size_t offset) { return std::to_string(offset); }

        // Running status carries across meta and SysEx events: the format
        // says they cancel it, but writers that rely on it are common and
        // the meaning is never in doubt.
        std::optional<Failure> readMeta(std::size_t eventStart, OVSMFEvent& event, Step& step)
        {
            ++_at;
            if (_at >= _end)
                return pastTrack(eventStart);
            const uint8_t type = _bytes[_at++];
            uint32_t length = 0;
            if (auto failure = readVariableLength(length, "meta event length"))
                return failure;
            if (length > _end - _at)
                return pastTrack(eventStart);
            const std::span<const uint8_t> data = _bytes.subspan(_at, length);
            _at += length;
            _metaData = data;
            if (type == metaEndOfTrack) {
                step = Step::trackEnd;
            } else if (type == metaSetTempo && data.size() >= 3) {
                event = OVSMFEvent::of(OVSMFTempo { _tick,
                    (uint32_t { data[0] } << 16) | (uint32_t { data[1] } << 8) | uint32_t { data[2] } });
                step = Step::kept;
            } else if (type == metaTimeSignature && data.size() >= 2) {
                event = OVSMFEvent::of(OVSMFTimeSignature { _tick, data[0], data[1] });
                step = Step::kept;
            } else if (type == metaKeySignature && data.size() >= 2) {
                step = Step::keySignature;
            } else if (type == metaTrackName) {
                step = Step::trackName;
            }
            return std::nullopt;
        }

        std::optional<Failure> readChannel(std::size_t eventStart, OVSMFEvent& event, Step& step)
        {
            const uint8_t first = _bytes[_at];
            uint8_t status = _runningStatus;
            if (first & 0x80) {
                if (first >= 0xF0)
                    return Failure { _at,
                        "unexpected status byte " + hexByte(first) + " at byte " + offsetText(_at) };
                status = first;
                ++_at;
            } else if (status == 0) {
                return Failure { _at, "running status with no status before it at byte " + offsetText(_at) };
            }
            _runningStatus = status;
            const uint8_t kind = status >> 4;
            const std::size_t dataCount = (kind == 0xC || kind == 0xD) ? 1 : 2;
            if (dataCount > _end - _at)
                return pastTrack(eventStart);
            std::array<uint8_t, 2> data {};
            for (std::size_t i = 0; i < dataCount; ++i) {
                const uint8_t byte = _bytes[_at];
                if (byte & 0x80)
                    return Failure { _at,
                        "status byte " + hexByte(byte) + " where a data byte belongs at byte "
                            + offsetText(_at) };
                data[i] = byte;
                ++_at;
            }
            if (kind == 0x8 || kind == 0x9 || kind == 0xB) {
                event = OVSMFEvent::of(OVSMFChannelEvent { _tick, status, data[0], data[1] });
                step = Step::kept;
            }
            return std::nullopt;
        }

        Failure pastTrack(std::size_t eventStart) const
        {
            return { eventStart,
                "event at byte " + offsetText(eventStart) + " runs past the end of its track at byte "
                    + offsetText(_end) };
        }

        // A variable-length quantity: seven bits a byte, at most four bytes.
        std::optional<Failure> readVariableLength(uint32_t& value, std::string_view what)
        {
            const std::size_t start = _at;
            value = 0;
            for (int count = 0; count < 4; ++count) {
                if (_at >= _end)
                    return pastTrack(start);
                const uint8_t byte = _bytes[_at++];
                value = (value << 7) | (byte & 0x7Fu);
                if (!(byte & 0x80))
                    return std::nullopt;
            }
            return Failure { start,
                std::string(what) + " longer than four bytes at byte " + offsetText(start) };
        }

        std::span<const uint8_t> _bytes;
        std::size_t& _at;
        std::size_t _end;
        uint64_t& _tick;
        uint8_t& _runningStatus;
        std::span<const uint8_t> _metaData;
    };

    // A tempo, time signature or key signature kept while the list holds
    // fewer than the read keeps.
    template <typename Entry>
    void keepMapEntry(
        std::vector<Entry>& list, const Entry& entry, OVSMFFile& file, const OVSMFReadOptions& options)
    {
        if (list.size() < options.mostMapEntries)
            list.push_back(entry);
        else
            file.mapCut = true;
    }

    // Reads one track chunk's data, bytes [begin, end) of the file, into a
    // track; tempos and time signatures go to the file's lists.
    std::optional<Failure> readTrack(
        std::span<const uint8_t> bytes, OVSMFTrack& track, OVSMFFile& file, const OVSMFReadOptions& options)
    {
        const bool keep = options.keepEvents;
        std::size_t at = track.dataBegin;
        uint64_t tick = 0;
        uint8_t runningStatus = 0;
        EventReader reader(bytes, at, track.dataEnd, tick, runningStatus);
        OVSMFEvent event;
        while (at < track.dataEnd) {
            Step step = Step::skipped;
            const auto failure = reader.read(event, step);
            // The tick of the last delta time read, even of a broken event.
            track.endTick = tick;
            if (failure)
                return failure;
            if (step == Step::trackEnd)
                return std::nullopt;
            const std::span<const uint8_t> data = reader.metaData();
            if (step == Step::keySignature && options.keepKeySignatures)
                keepMapEntry(
                    file.keySignatures, { tick, static_cast<int8_t>(data[0]), data[1] }, file, options);
            if (step == Step::trackName && !track.name) {
                const std::size_t length = std::min(data.size(), trackNameLimit);
                track.name = std::string(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(length));
            }
            if (step != Step::kept)
                continue;
            ++(event.kind == OVSMFEvent::Kind::channel      ? track.channelEventCount
                    : event.kind == OVSMFEvent::Kind::tempo ? track.tempoCount
                                                            : track.timeSignatureCount);
            if (event.kind == OVSMFEvent::Kind::channel) {
                if (keep)
                    track.events.push_back(event.channel());
            } else if (!keep && !options.keepTempoMap) {
                continue;
            } else if (event.kind == OVSMFEvent::Kind::tempo) {
                keepMapEntry(file.tempos, event.tempo(), file, options);
            } else {
                keepMapEntry(file.timeSignatures, event.timeSignature(), file, options);
            }
        }
        return std::nullopt;
    }

    std::optional<Failure> readFile(
        std::span<const uint8_t> bytes, OVSMFFile& file, const OVSMFReadOptions& options)
    {
        const auto at = [](std::size_t offset) { return " at byte " + std::to_string(offset); };
        constexpr std::array<uint8_t, 4> headerType { 'M', 'T', 'h', 'd' };
        constexpr std::array<uint8_t, 4> trackType { 'M', 'T', 'r', 'k' };
        if (bytes.size() < chunkHeaderSize
            || !std::equal(headerType.begin(), headerType.end(), bytes.begin()))
            return Failure { 0, "not a Standard MIDI File: no \"MThd\" header" + at(0) };
        const uint32_t headerLength = bigEndian32(bytes, 4);
        if (headerLength < 6)
            return Failure { 4,
                "header chunk length " + std::to_string(headerLength) + at(4) + " is shorter than 6" };
        if (headerLength > bytes.size() - chunkHeaderSize)
            return Failure { 4,
                "header chunk length " + std::to_string(headerLength) + at(4)
                    + " runs beyond the end of the file (" + std::to_string(bytes.size()) + " bytes)" };
        file.format = bigEndian16(bytes, 8);
        const uint16_t trackCount = bigEndian16(bytes, 10);
        const uint16_t division = bigEndian16(bytes, 12);
        if (file.format == 2)
            return Failure { 8, "format 2 (independent sequences)" + at(8) + " is not supported" };
        if (file.format > 2)
            return Failure { 8, "unknown format " + std::to_string(file.format) + at(8) };
        if (trackCount == 0)
            return Failure { 10, "zero tracks" + at(10) };
        if (division & 0x8000) {
            // The high byte is minus the frame rate, the low byte ticks per frame.
            file.division.framesPerSecond = static_cast<uint8_t>(0x100 - (division >> 8));
            file.division.ticksPerFrame = static_cast<uint8_t>(division & 0xFF);
            if (file.division.ticksPerFrame == 0)
                return Failure { 13, "0 ticks per frame" + at(13) };
        } else {
            file.division.ticksPerQuarter = division;
            if (division == 0)
                return Failure { 12, "0 ticks per quarter note" + at(12) };
        }

        std::size_t offset = chunkHeaderSize + headerLength; // a longer header's extra bytes are skipped
        file.tracks.reserve(std::min<std::size_t>(trackCount, bytes.size() / chunkHeaderSize));
        while (file.tracks.size() < trackCount) {
            if (offset >= bytes.size())
                return Failure { offset,
                    "the header declares " + std::to_string(trackCount) + " tracks but the file ends"
                        + at(offset) + " after " + std::to_string(file.tracks.size()) };
            if (bytes.size() - offset < chunkHeaderSize)
                return Failure { offset,
                    "truncated chunk" + at(offset) + ": " + std::to_string(bytes.size() - offset)
                        + " bytes left for an 8-byte chunk header" };
            const std::span<const uint8_t> type = bytes.subspan(offset, 4);
            const uint32_t length = bigEndian32(bytes, offset + 4);
            const std::size_t dataStart = offset + chunkHeaderSize;
            if (length > bytes.size() - dataStart)
                return Failure { offset,
                    "chunk " + chunkName(type) + at(offset) + " has length " + std::to_string(length)
                        + ", beyond the end of the file at byte " + std::to_string(bytes.size()) };
            if (std::equal(trackType.begin(), trackType.end(), type.begin())) {
                OVSMFTrack& track = file.tracks.emplace_back();
                track.dataBegin = dataStart;
                track.dataEnd = dataStart + length;
                if (auto failure = readTrack(bytes, track, file, options))
                    return failure;
            }
            offset = dataStart + length;
        }
        const auto byTick = [](const auto& a, const auto& b) { return a.tick < b.tick; };
        std::stable_sort(file.tempos.begin(), file.tempos.end(), byTick);
        std::stable_sort(file.timeSignatures.begin(), file.timeSignatures.end(), byTick);
        std::stable_sort(file.keySignatures.begin(), file.keySignatures.end(), byTick);
        return std::nullopt;
    }

} // namespace

OVSMFReadResult OVReadSMF(std::span<const uint8_t> bytes, const OVSMFReadOptions& options)
{
    OVSMFReadResult result;
    OVSMFFile file;
    if (auto failure = readFile(bytes, file, options)) {
        result.error = std::move(failure->message);
        result.errorOffset = failure->offset;
        return result;
    }
    result.file = std::move(file);
    return result;
}

OVSMFTrackCursor::OVSMFTrackCursor(std::span<const uint8_t> bytes, const OVSMFTrack& track)
    : _bytes(bytes)
    , _at(track.dataBegin)
    , _end(std::min(track.dataEnd, bytes.size()))
{
}

bool OVSMFTrackCursor::next(OVSMFEvent& event)
{
    EventReader reader(_bytes, _at, _end, _tick, _runningStatus);
    while (_at < _end) {
        Step step = Step::skipped;
        // A broken event ends the walk (the read refused such a file).
        if (reader.read(event, step) || step == Step::trackEnd) {
            _at = _end;
            return false;
        }
        if (step == Step::kept)
            return true;
    }
    return false;
}

} // namespace orvane
