#pragma once

// Reading a MIDI file's bytes from a path, safely whatever the path names:
// the one way every program here opens a file as MIDI.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orvane {

// No MIDI clip or song comes near this; a file beyond it is not read.
inline constexpr std::size_t largestMIDIFileBytes = std::size_t { 64 } * 1024 * 1024;

struct OVMIDIFileBytes {
    std::optional<std::vector<uint8_t>> bytes; // absent when the file could not be read
    // Why not, e.g. "No such file or directory", "a FIFO (named pipe), not a
    // regular file", "larger than 64 MiB"; empty when read.
    std::string error;
};

// Reads the whole file at `path` (bytes as the system takes them, any
// encoding). The path is opened without blocking, so a FIFO with no writer
// or a device cannot hold the caller, and links are followed; anything but a
// regular file is refused by what it is. Reading stops past `limit` bytes
// actually read, whatever size the file reports.
[[nodiscard]] OVMIDIFileBytes OVReadMIDIFileBytes(
    const std::string& path, std::size_t limit = largestMIDIFileBytes);

// What a file of mode `mode` (st_mode) is when it is not a regular file,
// e.g. "a character device, not a regular file"; empty for a regular file.
[[nodiscard]] std::string OVNotRegularFileReason(unsigned mode);

} // namespace orvane
