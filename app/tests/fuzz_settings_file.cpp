// Any bytes as a settings file: the check never crashes, never accepts a
// '@' that would reach Qt's variant reader, and moves a refused file aside
// with its bytes intact.

#include "app/settings_file_check.h"

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace {

// A folder of its own for the file, removed when the fuzzer exits.
struct WorkFolder {
    WorkFolder()
    {
        char pattern[] = "/tmp/orvane-fuzz-settings-XXXXXX";
        if (::mkdtemp(pattern) == nullptr)
            std::abort();
        folder = pattern;
    }
    ~WorkFolder()
    {
        std::error_code error;
        std::filesystem::remove_all(folder, error);
    }
    std::filesystem::path folder;
};

const std::filesystem::path& workFile()
{
    static const WorkFolder work;
    static const std::filesystem::path file = work.folder / "Orvane.ini";
    return file;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const bool acceptable = orvane::settingsTextAcceptable(bytes);
    if (acceptable && bytes.find('@') != std::string::npos)
        std::abort();

    const std::filesystem::path& file = workFile();
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    const orvane::SettingsFileCheck check = orvane::checkSettingsFile(file);
    if (acceptable != (check.verdict == orvane::SettingsFileVerdict::Acceptable))
        std::abort();
    if (check.verdict == orvane::SettingsFileVerdict::MovedAside) {
        std::ifstream in(check.movedTo, std::ios::binary);
        const std::string kept { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
        if (kept != bytes)
            std::abort();
        std::filesystem::remove(check.movedTo);
    }
    return 0;
}
