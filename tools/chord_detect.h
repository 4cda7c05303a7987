#pragma once

// The command line's "detect" key: a running key estimate over what the
// notes have played so far, in whose key the answers are spelled, and the
// "detectedKey" every such answer carries.

#include "engine/key_estimation.h"
#include "tools/key_argument.h"

#include <span>
#include <string>
#include <string_view>

namespace orvane {

// How much of what was played the estimate weighs.
enum class DetectionWindow {
    // The last few seconds most (a performance: it follows a modulation).
    Recent,
    // Everything since the start alike (a whole file).
    Everything,
};

// One running estimate and the key name answers are spelled in.
class DetectedKey {
public:
    explicit DetectedKey(DetectionWindow window);

    // From `seconds` on these notes sound; what sounded before counts up to then.
    void sound(std::span<const int> notes, double seconds) { _estimator.sound(notes, seconds); }
    void advance(double seconds) { _estimator.advance(seconds); }
    // The best-fitting key from now on, however little was heard.
    void settle() { _estimator.settle(); }

    // The key table's name of the estimate ("Eb", "C#m"), or "" (Auto)
    // while undecided.
    [[nodiscard]] std::string keyName() const;
    // The name as a JSON string, or null while undecided.
    void appendJson(std::string& out) const;

private:
    OVKeyEstimator _estimator;
};

// `object`, a JSON object or null, with "detectedKey" added as its last
// member: {"symbol":...,"detectedKey":"Eb"}; null becomes
// {"detectedKey":...}.
void AppendWithDetectedKey(std::string& out, std::string_view object, const DetectedKey& key);

// A --jsonl line whose key is "detect": its notes sound for one beat (one
// second of the estimate's clock) after the lines before it, and the answer
// is the chord spelled in the key estimated with them, with "detectedKey".
// A line without notes is a beat of rest. A bad note gives {"error": ...}
// and false, and the line counts for nothing.
bool AnswerDetectLine(std::string_view line, DetectedKey& key, double& beat, std::string& out);

} // namespace orvane
