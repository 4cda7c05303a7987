#pragma once

// The one persisted value the MIDI layer needs: an integer under a key. The
// application backs it with its settings file; tests and the terminal tool
// keep it in memory.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace orvane {

class IntegerSettings {
public:
    virtual ~IntegerSettings() = default;
    // nullopt when nothing is stored under the key.
    [[nodiscard]] virtual std::optional<int64_t> integerForKey(std::string_view key) const = 0;
    virtual void setInteger(std::string_view key, int64_t value) = 0;
};

class MemoryIntegerSettings final : public IntegerSettings {
public:
    [[nodiscard]] std::optional<int64_t> integerForKey(std::string_view key) const override
    {
        const auto found = _values.find(std::string(key));
        if (found == _values.end())
            return std::nullopt;
        return found->second;
    }
    void setInteger(std::string_view key, int64_t value) override { _values[std::string(key)] = value; }

private:
    std::map<std::string, int64_t> _values;
};

} // namespace orvane
