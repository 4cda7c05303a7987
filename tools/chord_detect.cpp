#include "tools/chord_detect.h"

#include "tools/chord_json.h"
#include "tools/naming_options.h"
#include "tools/note_parse.h"

#include "spelling/estimated_key.h"

#include <set>
#include <vector>

namespace orvane {

namespace {

    bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

    OVKeyEstimatorOptions optionsFor(DetectionWindow window)
    {
        return window == DetectionWindow::Everything ? OVWholeFileKeyEstimatorOptions()
                                                     : OVKeyEstimatorOptions {};
    }

} // namespace

DetectedKey::DetectedKey(DetectionWindow window)
    : _estimator(optionsFor(window))
{
}

std::string DetectedKey::keyName() const
{
    const auto& key = _estimator.key();
    return key ? OVKeyNameForEstimate(*key) : std::string();
}

void DetectedKey::appendJson(std::string& out) const
{
    const std::string name = keyName();
    if (name.empty())
        out += "null";
    else
        AppendJsonString(out, name);
}

void AppendWithDetectedKey(std::string& out, std::string_view object, const DetectedKey& key)
{
    if (object.size() < 2 || object.front() != '{' || object.back() != '}') {
        out += "{\"detectedKey\":";
    } else {
        out += object.substr(0, object.size() - 1);
        out += object.size() > 2 ? ",\"detectedKey\":" : "\"detectedKey\":";
    }
    key.appendJson(out);
    out += '}';
}

bool AnswerDetectLine(std::string_view line, DetectedKey& key, double& beat, std::string& out)
{
    std::set<int> notes;
    const int octaveOffset = OctaveOffset(ChordNaming().preferences.middleC);
    std::size_t at = 0;
    bool first = true;
    while (at < line.size()) {
        while (at < line.size() && isBlank(line[at]))
            ++at;
        const std::size_t start = at;
        while (at < line.size() && !isBlank(line[at]))
            ++at;
        const std::string_view word = line.substr(start, at - start);
        if (word.empty())
            break;
        if (first) {
            first = false; // the key word, "detect"
            continue;
        }
        std::string error;
        const auto note = ParseNoteToken(word, &error, octaveOffset);
        if (!note) {
            out += "{\"error\":";
            AppendJsonString(out, error);
            out += "}\n";
            return false;
        }
        notes.insert(*note);
    }
    const std::vector<int> ascending(notes.begin(), notes.end());
    key.sound(ascending, beat);
    beat += 1;
    key.advance(beat);
    AppendWithDetectedKey(out, ChordJsonObject(notes, key.keyName()), key);
    out += '\n';
    return true;
}

} // namespace orvane
