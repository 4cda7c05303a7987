#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

// Seven spelled degrees from the tonic.
using Scale = std::array<std::string, 7>;

// The seven degrees of the major (or natural minor) scale on a spelled tonic,
// each on the next letter with the accidentals its pitch needs:
// ScaleForTonic("Db", false) == {"Db", "Eb", "F", "Gb", "Ab", "Bb", "C"}.
// An empty tonic or an unknown first character starts on C's letter.
[[nodiscard]] Scale ScaleForTonic(std::string_view tonic, bool minor);

// One major or minor key: immutable once made. Major keys also carry the
// parallel natural minor, from which borrowed chords are spelled.
class OVKey {
public:
    // name = tonic, with "m" appended for a minor key.
    OVKey(std::string_view tonic, bool minor, int signature);

    [[nodiscard]] const std::string& name() const { return name_; }
    [[nodiscard]] const std::string& tonic() const { return tonic_; }
    [[nodiscard]] bool minor() const { return minor_; }
    // Sharps when positive, flats when negative.
    [[nodiscard]] int signature() const { return signature_; }
    [[nodiscard]] const Scale& scale() const { return scale_; }
    // The parallel natural minor of a major key; absent for a minor key.
    [[nodiscard]] const std::optional<Scale>& borrowedScale() const { return borrowedScale_; }

    // The first scale degree that sounds as pitch class pc, or nullptr (also
    // for pc outside 0-11). Same answer as ScaleNameForPitch on scale().
    [[nodiscard]] const std::string* scaleSpellingFor(int pc) const
    {
        return lookup(scale_, scaleIndex_, pc);
    }
    // The same over borrowedScale(); always nullptr for a minor key.
    [[nodiscard]] const std::string* borrowedSpellingFor(int pc) const
    {
        return borrowedScale_ ? lookup(*borrowedScale_, borrowedIndex_, pc) : nullptr;
    }
    // Pitch classes of scale(), degree by degree.
    [[nodiscard]] const std::array<int, 7>& scalePitchClasses() const { return scalePitchClasses_; }

    // The thirty keys: the major keys from C# (7 sharps) down to Cb (7 flats),
    // then the minor keys from A#m down to Abm. Built once, thread-safe.
    [[nodiscard]] static const std::vector<OVKey>& allKeys();
    // The key whose name is exactly `name` (case-sensitive), or nullptr for
    // an empty or unknown name: keyNamed("Bbm")->signature() == -5,
    // keyNamed("bbm") == nullptr.
    [[nodiscard]] static const OVKey* keyNamed(std::string_view name);

private:
    using PitchIndex = std::array<signed char, 12>; // degree by pitch class, -1 when absent

    static const std::string* lookup(const Scale& scale, const PitchIndex& index, int pc)
    {
        if (pc < 0 || pc > 11 || index[static_cast<std::size_t>(pc)] < 0)
            return nullptr;
        return &scale[static_cast<std::size_t>(index[static_cast<std::size_t>(pc)])];
    }

    std::string name_;
    std::string tonic_;
    bool minor_ = false;
    int signature_ = 0;
    Scale scale_;
    std::optional<Scale> borrowedScale_;
    std::array<int, 7> scalePitchClasses_ {};
    PitchIndex scaleIndex_ {};
    PitchIndex borrowedIndex_ {};
};

} // namespace orvane
