#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <set>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace orvane {

// A short list kept inline, at most Capacity items: what a chord holds per
// pitch class, without allocating. Reads like a vector.
template <typename T, std::size_t Capacity> class InlineList {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

public:
    using value_type = T;
    using iterator = T*;
    using const_iterator = const T*;
    using const_reverse_iterator = std::reverse_iterator<const T*>;

    // The slots past size() are left unwritten: a chord fills a few of them
    // and never pays for clearing the rest.
    InlineList() { }
    InlineList(std::initializer_list<T> items)
    {
        for (const T& item : items) {
            push_back(item);
        }
    }

    // Throws std::length_error past Capacity.
    void push_back(const T& item)
    {
        if (size_ == Capacity) {
            throw std::length_error("InlineList is full");
        }
        items_[size_++] = item;
    }
    void clear() { size_ = 0; }

    // Room for `count` items (at most Capacity) for the caller to write in
    // place; returns the first of them.
    T* appendUninitialized(std::size_t count)
    {
        if (count > Capacity - size_) {
            throw std::length_error("InlineList is full");
        }
        T* first = items_ + size_;
        size_ += count;
        return first;
    }

    [[nodiscard]] std::size_t size() const { return size_; }
    [[nodiscard]] static constexpr std::size_t capacity() { return Capacity; }
    [[nodiscard]] bool empty() const { return size_ == 0; }
    [[nodiscard]] const T& operator[](std::size_t i) const { return items_[i]; }
    [[nodiscard]] T& operator[](std::size_t i) { return items_[i]; }
    [[nodiscard]] const T& front() const { return items_[0]; }
    [[nodiscard]] const T& back() const { return items_[size_ - 1]; }
    [[nodiscard]] const T* data() const { return items_; }
    [[nodiscard]] const T* begin() const { return items_; }
    [[nodiscard]] const T* end() const { return items_ + size_; }
    [[nodiscard]] T* begin() { return items_; }
    [[nodiscard]] T* end() { return items_ + size_; }
    [[nodiscard]] const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
    [[nodiscard]] const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }

    [[nodiscard]] friend bool operator==(const InlineList& a, const InlineList& b)
    {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }
    [[nodiscard]] friend bool operator==(const InlineList& a, const std::vector<T>& b)
    {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

private:
    union {
        T items_[Capacity];
    };
    std::size_t size_ = 0;
};

// One chord tone: its pitch class (not a MIDI note) and its interval name
// above the root ("R", "3", "b9", "#11", ...).
struct ChordInterval {
    int pc = 0;
    std::string_view label;

    bool operator==(const ChordInterval&) const = default;
};

enum class AlternateType { Suffix, Symbol };

// An alternative name: a replacement suffix written after the chord's own root
// (and followed by its slash part), or a complete symbol.
struct ChordAlternate {
    AlternateType type = AlternateType::Suffix;
    std::string_view suffix; // set when type is Suffix
    std::string_view symbol; // set when type is Symbol

    bool operator==(const ChordAlternate&) const = default;
};

// What AnalyzeChord says of a set of notes. The texts AnalyzeChord gives
// view static text and stay valid for the life of the program; a record built
// by hand views whatever its builder keeps alive.
struct ChordResult {
    // Provided, so that a new record does not first clear its lists' spare
    // slots.
    ChordResult() { }

    std::string_view symbol; // "Cmaj7/E", "C E" for an unclassified set, "C#" for a single note
    std::string_view name; // long name: "Major 7th", "Single note", "Unclassified pitch set"
    int root = 0; // pitch class of the root (the bass for single notes and unclassified sets)
    int bass = 0; // pitch class of the lowest note
    std::string_view inversion; // "Root position", "1st inversion", ..., "No reliable chord match"
    InlineList<ChordInterval, 12> intervals; // one per distinct pitch class
    InlineList<ChordAlternate, 4> alternates; // empty when there is none

    bool operator==(const ChordResult&) const = default;
};

// Names a set of MIDI notes; octave doublings count once per pitch class and
// the lowest note is the bass. No notes give no chord.
// AnalyzeChord({64, 67, 72})->symbol == "Cmaj/E".
[[nodiscard]] std::optional<ChordResult> AnalyzeChord(std::span<const int> notes);
[[nodiscard]] std::optional<ChordResult> AnalyzeChord(const std::set<int>& notes);
[[nodiscard]] std::optional<ChordResult> AnalyzeChord(std::initializer_list<int> notes);

// The integers sorted ascending and joined with ",": {7, 0, 4} -> "0,4,7".
[[nodiscard]] std::string IntervalKey(std::span<const int> intervals);

// A chord named from a base triad plus sevenths, sixths and extensions.
struct PartialChord {
    int root = 0;
    std::string suffix; // "7sus2(#11)"
    std::string name; // "Dominant 7 Sus 2"
    std::vector<int> intervals; // every interval above the root, ascending
    int score = 0;
};

// The best partial-match naming of two or more distinct ascending pitch
// classes over a bass, or nothing when no root holds a base triad.
[[nodiscard]] std::optional<PartialChord> BestPartialChord(std::span<const int> pitchClasses, int bass);

// The triad on one degree (0-6) of a spelled seven-note scale, named by
// AnalyzeChord in close position above a root in 48-59.
[[nodiscard]] std::optional<ChordResult> OVAnalyzeScaleTriad(
    std::span<const std::string> scale, unsigned degree);

// The alternative-name entries' "type" words.
[[nodiscard]] constexpr std::string_view AlternateTypeName(AlternateType type)
{
    return type == AlternateType::Suffix ? "suffix" : "symbol";
}

} // namespace orvane
