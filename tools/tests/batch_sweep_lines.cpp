// Writes a fixed batch for `orvane-chord --jsonl` to standard output: every
// pitch-class set over each of its pitch classes as the bass, then a spread
// of sets in every key, with numbers and note names, doublings, odd spacing
// and a few bad lines. The same lines come out on every run.
//
//   batch_sweep_lines               (the batch above: 50,015 lines)
//   batch_sweep_lines --every-key   (every pair in every key form and Auto,
//                                    then every tenth set in each again:
//                                    774,566 lines, for comparing builds)

#include <array>
#include <bit>
#include <cstdio>
#include <string>
#include <string_view>

namespace {

constexpr std::array<std::string_view, 31> keys { "-", "C#", "F#", "B", "E", "A", "D", "G", "C", "F", "Bb",
    "Eb", "Ab", "Db", "Gb", "Cb", "A#m", "D#m", "G#m", "C#m", "F#m", "Bm", "Em", "Am", "Dm", "Gm", "Cm", "Fm",
    "Bbm", "Ebm", "Abm" };
constexpr std::array<std::string_view, 12> sharp { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#",
    "B" };
constexpr std::array<std::string_view, 12> flat { "C", "Db", "D", "Eb", "E", "F", "Gb", "G", "Ab", "A", "Bb",
    "B" };
constexpr std::array<std::string_view, 6> badLines { "H 60 64 67", "C 60 64 x", "C 128", "", "Cmaj 60",
    "- 60 C#9" };

void appendNote(std::string& line, int note, unsigned variant)
{
    if (variant % 3 == 0) {
        const auto& names = variant % 2 == 0 ? sharp : flat;
        line += names[static_cast<unsigned>(note % 12)];
        line += std::to_string(note / 12 - 2);
    } else {
        line += std::to_string(note);
    }
}

std::string lineFor(unsigned mask, int bass, std::string_view key, unsigned serial)
{
    std::string line(key);
    const std::string_view gap = serial % 11 == 0 ? "  " : (serial % 13 == 0 ? "\t" : " ");
    const int low = 24 + bass + 12 * static_cast<int>(serial % 4);
    line += gap;
    appendNote(line, low, serial);
    for (int step = 1; step < 12; ++step) {
        const int pc = (bass + step) % 12;
        if ((mask >> pc & 1u) == 0) {
            continue;
        }
        const int note = low + step + 12 * static_cast<int>((serial / 3 + static_cast<unsigned>(step)) % 3);
        line += gap;
        appendNote(line, note, serial + static_cast<unsigned>(step));
    }
    if (serial % 5 == 0) {
        line += gap;
        appendNote(line, low + 12, serial + 1);
    }
    if (serial % 17 == 0) {
        line += '\r';
    }
    return line;
}

} // namespace

// Every (set, bass) pair in every key form, then every tenth set over its
// lowest pitch class in each again, in other voicings.
std::string everyKeyBatch()
{
    std::string out;
    unsigned serial = 0;
    for (const std::string_view key : keys) {
        for (unsigned mask = 1; mask < 4096; ++mask) {
            for (int bass = 0; bass < 12; ++bass) {
                if ((mask >> bass & 1u) != 0) {
                    out += lineFor(mask, bass, key, serial++);
                    out += '\n';
                }
            }
        }
    }
    for (unsigned mask = 1; mask < 4096; mask += 10) {
        const int bass = std::countr_zero(mask);
        for (const std::string_view key : keys) {
            out += lineFor(mask, bass, key, serial++ * 7);
            out += '\n';
        }
    }
    return out;
}

int main(int argc, char** argv)
{
    if (argc == 2 && std::string_view(argv[1]) == "--every-key") {
        const std::string batch = everyKeyBatch();
        std::fwrite(batch.data(), 1, batch.size(), stdout);
        return 0;
    }
    std::string out;
    unsigned serial = 0;
    const auto emit = [&](const std::string& line) {
        if (serial % 997 == 500) {
            out += badLines[(serial / 997) % badLines.size()];
            out += '\n';
        }
        out += line;
        out += '\n';
        ++serial;
    };
    for (unsigned mask = 1; mask < 4096; ++mask) {
        for (int bass = 0; bass < 12; ++bass) {
            if ((mask >> bass & 1u) != 0) {
                emit(lineFor(
                    mask, bass, keys[(mask + 7u * static_cast<unsigned>(bass)) % keys.size()], serial));
            }
        }
    }
    for (unsigned mask = 1; mask < 4096; mask += 5) {
        int bass = 0;
        while ((mask >> bass & 1u) == 0) {
            ++bass;
        }
        for (const std::string_view key : keys) {
            emit(lineFor(mask, bass, key, serial));
        }
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}
