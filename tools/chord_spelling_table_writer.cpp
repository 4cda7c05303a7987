// Writes the C++ source of the spelling table (tools/chord_spelling_table.h):
// one record for every (set, bass) pair, with its root name in every key.
//
//   chord_spelling_table_writer OUTPUT.cpp

#include "engine/chord_table.h"
#include "spelling/chord_display.h"
#include "spelling/keys.h"
#include "spelling/spelling.h"
#include "spelling/spelling_internal.h"
#include "tools/chord_spelling_table.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// The analysis fields as JSON up to the intervals' opening bracket, and
// where its texts start in it.
struct AnalysisHead {
    std::string text;
    std::size_t symbolAt = 0;
    std::size_t nameAt = 0;
    std::size_t inversionAt = 0;
};

AnalysisHead analysisHead(const orvane::ChordResult& chord)
{
    AnalysisHead head;
    std::string& out = head.text;
    out = "{\"symbol\":";
    head.symbolAt = out.size() + 1;
    putPlain(out, chord.symbol);
    out += ",\"name\":";
    head.nameAt = out.size() + 1;
    putPlain(out, chord.name);
    out += ",\"root\":" + std::to_string(chord.root);
    out += ",\"bass\":" + std::to_string(chord.bass);
    out += ",\"inversion\":";
    head.inversionAt = out.size() + 1;
    putPlain(out, chord.inversion);
    out += ",\"intervals\":[";
    return head;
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

// A size or place that must fit a record's byte.
std::uint8_t byteOf(std::size_t value, const char* what)
{
    if (value > 0xFF) {
        fail(std::string(what) + " outside the packed ranges");
    }
    return static_cast<std::uint8_t>(value);
}

// The bytes as a C++ string literal, in lines of about 120 source characters:
// plain characters as they are, any other byte as a three-digit octal escape,
// which no following digit can lengthen.
void writeLiteral(std::FILE* out, std::string_view bytes)
{
    std::size_t column = 0;
    std::fputs("    \"", out);
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x7f || c == '"' || c == '\\' || c == '?') {
            std::fprintf(out, "\\%03o", byte);
            column += 4;
        } else {
            std::fputc(c, out);
            ++column;
        }
        if (column >= 120) {
            std::fputs("\"\n    \"", out);
            column = 0;
        }
    }
    std::fputs("\";\n", out);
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
    std::map<std::string, std::size_t> itemIndexOf { { "", 0 } };
    std::vector<std::string> items { "" };
    std::string records;
    std::vector<std::size_t> recordAt;
    recordAt.reserve(detail::chordPairCount);
    for (unsigned set = 1; set < 4096; ++set) {
        for (int bass = 0; bass < 12; ++bass) {
            if ((set >> bass & 1u) == 0) {
                continue;
            }
            const ChordResult chord = detail::tableChord(static_cast<detail::PitchMask>(set), bass);
            detail::PairRecord record;
            std::memset(&record, 0, sizeof record); // padding included, so the output is the same every time
            record.degrees.fill(-1);
            if (chord.intervals.size() > record.intervalPcs.size()) {
                fail("more intervals than pitch classes");
            }
            for (std::size_t i = 0; i < chord.intervals.size(); ++i) {
                const ChordInterval& interval = chord.intervals[i];
                const auto pc = static_cast<std::size_t>(interval.pc);
                if (pc >= 12) {
                    fail("an interval outside the pitch classes");
                }
                record.intervalPcs[i] = static_cast<std::uint8_t>(pc);
                const int degree = degreeOffsetForInterval(interval, &chord);
                const std::string_view role = interval.pc == chord.root ? "root"
                    : interval.pc == chord.bass                         ? "bass"
                                                                        : "tone";
                const std::string item
                    = std::string(intervalLabel(interval, &chord)) + " " + std::string(role);
                const auto [at, added] = itemIndexOf.try_emplace(item, items.size());
                if (added) {
                    items.push_back(item);
                }
                if (at->second > 255 || degree < 0 || degree > 6) {
                    fail("an interval outside the packed ranges");
                }
                record.degrees[pc] = static_cast<std::int8_t>(degree);
                record.items[pc] = static_cast<std::uint8_t>(at->second);
            }
            const AnalysisHead head = analysisHead(chord);
            const std::string analysis = head.text + analysisBody(chord);
            if (analysis.size() > 0xFFFF) {
                fail("an analysis text outside the packed ranges");
            }
            record.analysisSize = static_cast<std::uint16_t>(analysis.size());
            record.root = byteOf(static_cast<std::size_t>(chord.root), "a root");
            record.bass = byteOf(static_cast<std::size_t>(chord.bass), "a bass");
            record.intervalCount = byteOf(chord.intervals.size(), "an interval count");
            record.alternateCount = byteOf(chord.alternates.size(), "an alternate count");
            record.lone = chord.name == "Single note"    ? detail::loneSingle
                : chord.name == "Unclassified pitch set" ? detail::loneUnclassified
                                                         : 0;
            const std::string_view symbol = chord.symbol;
            const std::string_view suffix = suffixForChordSymbol(symbol);
            if (!suffix.empty()
                && (suffix.data() < symbol.data()
                    || suffix.data() + suffix.size() > symbol.data() + symbol.size())) {
                fail("a suffix that is not part of its symbol");
            }
            const std::size_t suffixAt
                = suffix.empty() ? 0 : static_cast<std::size_t>(suffix.data() - symbol.data());
            record.suffixAt = byteOf(head.symbolAt + suffixAt, "a suffix");
            record.suffixSize = byteOf(suffix.size(), "a suffix");
            record.nameAt = byteOf(head.nameAt, "a name");
            record.nameSize = byteOf(chord.name.size(), "a name");
            record.inversionAt = byteOf(head.inversionAt, "an inversion");
            record.inversionSize = byteOf(chord.inversion.size(), "an inversion");

            recordAt.push_back(records.size());
            records.append(reinterpret_cast<const char*>(&record), sizeof record);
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
                records += static_cast<char>(byteOf(at->second, "a root name's index"));
            }
            records += analysis;
        }
    }
    if (recordAt.size() != detail::chordPairCount) {
        fail("not every pair was named");
    }
    if (records.size() > 0xFFFFFFFFu) {
        fail("the records outside the packed ranges");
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
    std::fputs("};\n\nconst std::uint32_t chordPairRecordAt[chordPairCount] = {\n", out);
    for (std::size_t i = 0; i < recordAt.size(); ++i) {
        std::fprintf(out, "%s%zuu,%s", i % 12 == 0 ? "    " : "", recordAt[i], i % 12 == 11 ? "\n" : " ");
    }
    std::fputs("};\n\nconst char chordPairRecords[] =\n", out);
    writeLiteral(out, records);
    std::fputs("\n} // namespace orvane::detail\n", out);
    if (std::fclose(out) != 0 || std::rename(temporary.c_str(), argv[1]) != 0) {
        fail("cannot write " + std::string(argv[1]));
    }
    return 0;
}
