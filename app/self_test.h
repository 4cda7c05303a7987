#pragma once

namespace orvane {

// Checks MIDI decoding, chord naming, key spelling, staff placement, the
// typing maps, versions and the download policy with fixed cases. Prints
// "Chord engine self-test passed" or "... failed" on standard output, and a
// line of its own on standard error for the MIDI and key-spelling groups
// when they fail. Returns the exit status: 0 passed, 1 failed.
int RunSelfTest();

} // namespace orvane
