// Writes the C++ source of the spelling table (tools/chord_spelling_table.h)
// for every (set, bass) pair in every key.
//
//   chord_spelling_table_writer OUTPUT.cpp

#include "engine/chord_table.h"
#include "spelling/keys.h"
#include "spelling/spelling.h"
#include "spelling/spelling_internal.h"
#include "tools/chord_spelling_table.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace {

[[noreturn]] void fail(const std::string& why)
{
    std::fprintf(stderr, "chord_spelling_table_writer: %s\n", why.c_str());
    std::exit(1);
}

void putPlain(std::string& out, std::string_view text)
{
    for (const char c : text) {
        if (c < 0x20 || c >= 0x7f || c == '"' || c == '\\') {
            fail("a text that is not plain ASCII: " + std::string(text));
        }
    }
    out += '"';
    out += text;
    out += '"';
}

// The analysis fields as JSON up to the intervals' opening bracket.
std::string analysisHead(const orvane::ChordResult& chord)
{
    std::string out = "{\"symbol\":";
    putPlain(out, chord.symbol);
    out += ",\"name\":";
    putPlain(out, chord.name);
    out += ",\"root\":" + std::to_string(chord.root);
    out += ",\"bass\":" + std::to_string(chord.bass);
    out += ",\"inversion\":";
    putPlain(out, chord.inversion);
    out += ",\"intervals\":[";
    return out;
}

// The rest: the intervals, their closing bracket and any alternates.
std::string analysisBody(const orvane::ChordResult& chord)
{
    std::string out;
    for (std::size_t i = 0; i < chord.intervals.size(); ++i) {
        if (i > 0) {
            out += ',';
        }
        out += "{\"pc\":" + std::to_string(chord.intervals[i].pc) + ",\"label\":";
        putPlain(out, chord.intervals[i].label);
        out += '}';
    }
    out += ']';
    if (!chord.alternates.empty()) {
        out += ",\"alternates\":[";
        for (std::size_t i = 0; i < chord.alternates.size(); ++i) {
            const auto& alternate = chord.alternates[i];
            if (i > 0) {
                out += ',';
            }
            if (alternate.type == orvane::AlternateType::Suffix) {
                out += "{\"type\":\"suffix\",\"suffix\":";
                putPlain(out, alternate.suffix);
            } else {
                out += "{\"type\":\"symbol\",\"symbol\":";
                putPlain(out, alternate.symbol);
            }
            out += '}';
        }
        out += ']';
    }
    return out;
}

// Appends text to the pool once, giving its offset.
std::size_t pooled(std::string& pool, std::map<std::string, std::size_t>& known, const std::string& text)
{
    const auto [at, added] = known.try_emplace(text, pool.size());
    if (added) {
        pool += text;
    }
    return at->second;
}

} // namespace

int main(int argc, char** argv)
{
    using namespace orvane;
    if (argc != 2) {
        std::fputs("usage: chord_spelling_table_writer OUTPUT.cpp\n", stderr);
        return 2;
    }
    const auto& keys = OVKey::allKeys();
    if (keys.size() != detail::autoKeyColumn) {
        fail("the key list is not the expected size");
    }
    std::map<std::string, std::size_t> indexOf;
    std::vector<std::string> names;
    std::vector<std::uint8_t> indices;
    std::map<std::string, std::size_t> itemIndexOf { { "", 0 } };
    std::vector<std::string> items { "" };
    std::vector<std::string> pairRows;
    std::string analysisPool;
    std::map<std::string, std::size_t> analysisOffsets;
    std::vector<std::string> analysisRows;
    indices.reserve(detail::chordPairCount * detail::rootKeyColumns);
    for (unsigned set = 1; set < 4096; ++set) {
        for (int bass = 0; bass < 12; ++bass) {
            if ((set >> bass & 1u) == 0) {
                continue;
            }
            const ChordResult chord = detail::tableChord(static_cast<detail::PitchMask>(set), bass);
            std::array<int, 12> degrees;
            degrees.fill(-1);
            std::array<std::size_t, 12> itemOf {};
            for (const ChordInterval& interval : chord.intervals) {
                const auto pc = static_cast<std::size_t>(interval.pc);
                degrees[pc] = degreeOffsetForInterval(interval, &chord);
                const std::string_view role = interval.pc == chord.root ? "root"
                    : interval.pc == chord.bass                         ? "bass"
                                                                        : "tone";
                const std::string item
                    = std::string(intervalLabel(interval, &chord)) + " " + std::string(role);
                const auto [at, added] = itemIndexOf.try_emplace(item, items.size());
                if (added) {
                    items.push_back(item);
                }
                if (at->second > 255 || degrees[pc] < 0 || degrees[pc] > 6) {
                    fail("an interval outside the packed ranges");
                }
                itemOf[pc] = at->second;
            }
            std::string row = "    { { ";
            for (std::size_t pc = 0; pc < 12; ++pc) {
                row += std::to_string(degrees[pc]) + (pc < 11 ? ", " : " }, { ");
            }
            for (std::size_t pc = 0; pc < 12; ++pc) {
                row += std::to_string(itemOf[pc]) + (pc < 11 ? ", " : " } },\n");
            }
            pairRows.push_back(std::move(row));
            const std::string head = analysisHead(chord);
            const std::string body = analysisBody(chord);
            const std::size_t headAt = pooled(analysisPool, analysisOffsets, head);
            const std::size_t bodyAt = pooled(analysisPool, analysisOffsets, body);
            if (head.size() > 0xFFFF || body.size() > 0xFFFF || analysisPool.size() > 0xFFFFFFFFu) {
                fail("an analysis text outside the packed ranges");
            }
            analysisRows.push_back("    { " + std::to_string(headAt) + "u, " + std::to_string(bodyAt) + "u, "
                + std::to_string(head.size()) + ", " + std::to_string(body.size()) + " },\n");
            for (std::size_t column = 0; column < detail::rootKeyColumns; ++column) {
                const OVKey* key = column == detail::autoKeyColumn ? nullptr : &keys[column];
                const auto root = detail::rootNameInKey(&chord, key);
                if (!root) {
                    fail("a chord without a root name");
                }
                const auto [at, added] = indexOf.try_emplace(*root, names.size());
                if (added) {
                    names.push_back(*root);
                }
                if (at->second > 255) {
                    fail("more than 256 root names");
                }
                indices.push_back(static_cast<std::uint8_t>(at->second));
            }
        }
    }
    if (indices.size() != detail::chordPairCount * detail::rootKeyColumns) {
        fail("not every pair was named");
    }
    const std::string temporary = std::string(argv[1]) + ".part";
    std::FILE* out = std::fopen(temporary.c_str(), "w");
    if (out == nullptr) {
        fail("cannot write " + temporary);
    }
    std::fputs("// Written by chord_spelling_table_writer; do not edit.\n\n#include "
               "\"tools/chord_spelling_table.h\"\n\n"
               "namespace orvane::detail {\n\nconst std::string_view chordRootNames[] = {\n",
        out);
    for (const std::string& name : names) {
        for (const char c : name) {
            if (c < 0x21 || c >= 0x7f || c == '"' || c == '\\' || c == '?') {
                fail("a root name that is not plain ASCII: " + name);
            }
        }
        std::fprintf(out, "    \"%s\",\n", name.c_str());
    }
    std::fputs("};\n\nconst std::uint8_t chordRootIndex[chordPairCount * rootKeyColumns] = {\n", out);
    for (std::size_t i = 0; i < indices.size(); ++i) {
        std::fprintf(out, "%s%u,%s", i % 31 == 0 ? "    " : "", static_cast<unsigned>(indices[i]),
            i % 31 == 30 ? "\n" : "");
    }
    std::fputs("};\n\nconst std::string_view chordIntervalItems[] = {\n", out);
    for (const std::string& item : items) {
        for (const char c : item) {
            if (c < 0x20 || c >= 0x7f || c == '"' || c == '\\' || c == '?') {
                fail("an interval item that is not plain ASCII: " + item);
            }
        }
        // Written as a JSON string, quotes included.
        std::fprintf(out, "    \"%s\",\n", item.empty() ? "" : ("\\\"" + item + "\\\"").c_str());
    }
    std::fputs("};\n\nconst PairSpelling chordPairSpellings[chordPairCount] = {\n", out);
    for (const std::string& row : pairRows) {
        std::fputs(row.c_str(), out);
    }
    std::fputs("};\n\nconst PairAnalysis chordPairAnalyses[chordPairCount] = {\n", out);
    for (const std::string& row : analysisRows) {
        std::fputs(row.c_str(), out);
    }
    std::fputs("};\n\nconst char chordAnalysisText[] =\n", out);
    for (std::size_t at = 0; at < analysisPool.size(); at += 120) {
        std::fputs("    \"", out);
        for (const char c : analysisPool.substr(at, 120)) {
            if (c == '"' || c == '\\' || c == '?') {
                std::fputc('\\', out);
            }
            std::fputc(c, out);
        }
        std::fputs("\"\n", out);
    }
    std::fputs("    \"\";\n\n} // namespace orvane::detail\n", out);
    if (std::fclose(out) != 0 || std::rename(temporary.c_str(), argv[1]) != 0) {
        fail("cannot write " + std::string(argv[1]));
    }
    return 0;
}
