#pragma once

// The modes of orvane-chord that need more than the chord engine (MIDI,
// drawing, files). Each takes the whole command line and returns the
// process's exit status.

namespace orvane {

// --listen: prints the sounding chord each time the notes or pedal change.
int RunListenMode(int argc, char** argv);

// --png FILE / --svg FILE: renders the chord display for the given notes.
int RunRenderMode(int argc, char** argv);

// --midi FILE: prints the file's chord timeline as JSON lines.
int RunMidiFileMode(int argc, char** argv);

// The name orvane-chord gives the helper program of the modes above as its
// argv[0]; under any other name the helper says what it is and ends.
inline constexpr const char* kChordModesCaller = "orvane-chord";

} // namespace orvane
