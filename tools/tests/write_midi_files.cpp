// Writes the MIDI files that the orvane-chord --midi runs read: DIR/song.mid,
// a small format 1 song; DIR/broken.mid, whose track runs past the end of
// the file; DIR/cadence.mid, i iv V i twice in A minor; and the charts' files: DIR/chords.mid, a bar of each
// of many chords over changing meters and keys, DIR/restated.mid, whose 4/4 is written again off the bar
// line, and DIR/silent.mid, without notes.

#include "midi/tests/smf_bytes.h"

#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

using namespace orvane::smf_bytes;

namespace {

bool write(const std::string& path, const Bytes& bytes)
{
    std::FILE* stream = std::fopen(path.c_str(), "wb");
    if (stream == nullptr)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size();
    return std::fclose(stream) == 0 && written;
}

// A format 0 file at 120 BPM: each chord a quarter note, struck together.
Bytes chords(const std::vector<std::vector<uint8_t>>& chords)
{
    Bytes data;
    for (const auto& chord : chords) {
        for (const uint8_t note : chord)
            append(data, event(0, { 0x90, note, 80 }));
        for (std::size_t index = 0; index < chord.size(); ++index)
            append(data, event(index == 0 ? 480 : 0, { 0x80, chord[index], 0 }));
    }
    append(data, event(0, { 0xFF, 0x2F, 0x00 }));
    return file({ header(0, 1, 480), chunk("MTrk", data) });
}

Bytes noteEvent(uint32_t delta, uint8_t status, int note)
{
    return event(
        delta, { status, static_cast<uint8_t>(note), static_cast<uint8_t>(status == 0x90 ? 80 : 0) });
}

// One chord a bar (or an arpeggio, or a cluster under the pedal), the meter
// and key changing on the way; the first track names the song.
Bytes chordsFile()
{
    // Intervals above a root, each held for a bar of the meter in force.
    const std::vector<std::vector<int>> chords {
        { 0, 4, 7 },
        { 0, 3, 7 },
        { 0, 3, 6 },
        { 0, 4, 8 },
        { 0, 2, 7 },
        { 0, 5, 7 },
        { 0, 7 },
        { 0, 4, 7, 10 },
        { 0, 4, 7, 11 },
        { 0, 3, 7, 10 },
        { 0, 3, 6, 10 },
        { 0, 3, 6, 9 },
        { 0, 3, 7, 11 },
        { 0, 4, 7, 9 },
        { 0, 3, 7, 9 },
        { 0, 2, 4, 7 },
        { 0, 4, 5, 7 },
        { 0, 5, 7, 10 },
        { 0, 2, 4, 7, 9 },
        { 0, 2, 4, 7, 10 },
        { 0, 2, 4, 7, 11 },
        { 0, 2, 3, 7, 10 },
        { 0, 1, 4, 7, 10 },
        { 0, 3, 4, 7, 10 },
        { 0, 4, 6, 10 },
        { 0, 4, 8, 10 },
        { 0, 1, 4, 8, 10 },
        { 0, 2, 4, 6, 7, 11 },
        { 0, 2, 4, 5, 7, 10 },
        { 0, 2, 4, 7, 9, 10 },
        { 0, 2, 4, 7, 9, 11 },
        { 0, 7, 10 },
        { 0, 2, 7, 10 },
        { 0, 4, 6, 7, 11 },
        { 0, 1, 2, 3, 4, 5, 6 },
    };
    Bytes conductor;
    append(conductor, event(0, { 0xFF, 0x03, 0x0B, 'C', 'h', 'o', 'r', 'd', ' ', 'C', 'h', 'a', 'r', 't' }));
    append(conductor, tempo(0, 500000));
    append(conductor, timeSignature(0, 4, 2));
    append(conductor, event(0, { 0xFF, 0x59, 0x02, 0xFD, 0x00 })); // E-flat major
    append(conductor, timeSignature(1920 * 8, 3, 2));
    append(conductor, timeSignature(1440 * 8, 6, 3));
    append(conductor, event(0, { 0xFF, 0x59, 0x02, 0x03, 0x01 })); // F-sharp minor
    append(conductor, timeSignature(1440 * 8, 4, 2));
    append(conductor, event(0, { 0xFF, 0x2F, 0x00 }));

    Bytes notes;
    uint32_t delta = 0;
    const auto barTicks = [](std::size_t bar) -> uint32_t { return bar < 8 || bar >= 24 ? 1920 : 1440; };
    for (std::size_t bar = 0; bar < chords.size(); ++bar) {
        const int root = 48 + static_cast<int>((bar * 7) % 12);
        const bool slash = bar % 5 == 4;
        for (std::size_t i = 0; i < chords[bar].size(); ++i) {
            // Every fifth chord stands over its third or fifth.
            const int note = root + chords[bar][i] + (slash && i == 0 ? 12 : 0);
            append(notes, noteEvent(i == 0 ? delta : 0, 0x90, note));
        }
        const uint32_t length = barTicks(bar);
        for (std::size_t i = 0; i < chords[bar].size(); ++i) {
            const int note = root + chords[bar][i] + (slash && i == 0 ? 12 : 0);
            append(notes, noteEvent(i == 0 ? length : 0, 0x80, note));
        }
        delta = 0;
    }
    // An arpeggio of A minor in eighths, then a cluster of every pitch class
    // of an E chord with its extensions under the pedal.
    for (const int note : { 57, 60, 64, 69, 72, 76, 72, 69 }) {
        append(notes, noteEvent(0, 0x90, note));
        append(notes, noteEvent(240, 0x80, note));
    }
    append(notes, event(0, { 0xB0, 64, 127 }));
    for (const int note : { 40, 44, 47, 50, 53, 55, 57, 61, 48 }) {
        append(notes, noteEvent(0, 0x90, note));
        append(notes, noteEvent(120, 0x80, note));
    }
    append(notes, event(1920 * 2 - 9 * 120, { 0xB0, 64, 0 }));
    append(notes, event(0, { 0xFF, 0x2F, 0x00 }));
    return file({ header(1, 2, 480), chunk("MTrk", conductor), chunk("MTrk", notes) });
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: write_midi_files DIR\n", stderr);
        return 2;
    }
    const std::string directory = argv[1];
    // 480 ticks a quarter; 90 BPM from the start, then 3/4 from bar 2.
    const Bytes song = file({ header(1, 3, 480), track({ tempo(0, 666667), timeSignature(1920, 3, 2) }),
        track({
            // C major struck together, in running status; the pedal holds
            // it into a G7 whose notes arrive at one tick.
            event(0, { 0x90, 48, 80 }),
            event(0, { 64, 80 }),
            event(0, { 67, 80 }),
            event(960, { 0xB0, 64, 127 }),
            event(480, { 0x80, 48, 0 }),
            event(0, { 64, 0 }),
            event(0, { 67, 0 }),
            event(480, { 0xB0, 64, 0 }),
            event(0, { 0x90, 55, 80 }),
            event(0, { 59, 80 }),
            event(0, { 62, 80 }),
            event(0, { 65, 80 }),
            event(720, { 0x80, 55, 0 }),
        }),
        // Drums on channel 10.
        track({ event(0, { 0x99, 36, 100 }), event(240, { 0x89, 36, 0 }), event(1680, { 0x99, 42, 100 }) },
            1440) });
    Bytes broken = file({ header(0, 1, 96), track({ event(0, { 0x90, 60, 100 }) }) });
    broken.resize(broken.size() - 2);
    // 4/4 written again at tick 96 and at the start of bar 3.
    const Bytes restated = file({ header(0, 1, 480),
        track({ timeSignature(0, 4, 2), event(0, { 0x90, 60, 80 }), timeSignature(96, 4, 2),
            event(1824, { 0x90, 64, 80 }), timeSignature(1920, 4, 2), event(0, { 0x90, 67, 80 }),
            event(1920, { 0x80, 60, 0 }) }) });
    const Bytes silent
        = file({ header(0, 1, 480), track({ tempo(0, 400000), timeSignature(0, 3, 4) }, 960) });
    const std::vector<std::vector<uint8_t>> minorCadence { { 45, 60, 64, 69 }, { 50, 62, 65, 69 },
        { 52, 59, 64, 68 }, { 45, 60, 64, 69 } };
    std::vector<std::vector<uint8_t>> twice = minorCadence;
    twice.insert(twice.end(), minorCadence.begin(), minorCadence.end());
    return write(directory + "/song.mid", song) && write(directory + "/broken.mid", broken)
            && write(directory + "/cadence.mid", chords(twice))
            && write(directory + "/chords.mid", chordsFile()) && write(directory + "/restated.mid", restated)
            && write(directory + "/silent.mid", silent)
        ? 0
        : 1;
}
