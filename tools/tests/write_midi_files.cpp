// Writes the MIDI files that the orvane-chord --midi run reads: DIR/song.mid,
// a small format 1 song, DIR/broken.mid, whose track runs past the end of
// the file, and DIR/cadence.mid, i iv V i twice in A minor.

#include "midi/tests/smf_bytes.h"

#include <cstdio>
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
    const std::vector<std::vector<uint8_t>> minorCadence { { 45, 60, 64, 69 }, { 50, 62, 65, 69 },
        { 52, 59, 64, 68 }, { 45, 60, 64, 69 } };
    std::vector<std::vector<uint8_t>> twice = minorCadence;
    twice.insert(twice.end(), minorCadence.begin(), minorCadence.end());
    return write(directory + "/song.mid", song) && write(directory + "/broken.mid", broken)
            && write(directory + "/cadence.mid", chords(twice))
        ? 0
        : 1;
}
