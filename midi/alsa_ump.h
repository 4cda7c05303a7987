#pragma once

// Sequencer events as UMP words of the MIDI 1.0 protocol, group 0.

#include <alsa/asoundlib.h>

#include <cstdint>
#include <vector>

namespace orvane {

// Appends the UMP words of one sequencer event: channel messages as MIDI 1.0
// channel-voice words (a note on with velocity 0 stays a note on), system
// common and real-time messages as system words, SysEx as 7-bit SysEx
// packets. Returns false, appending nothing, for events that are not MIDI
// messages (announcements, subscriptions, queue control, notes with a
// duration, user events ...) and for messages whose channel, note number,
// controller number or pitch bend lies outside its MIDI range. Velocities,
// controller, program and pressure values beyond 0-127 are clamped.
//
// A note with a duration never reaches a receiving client: the sequencer
// refuses one sent directly and plays one from a queue as a note on and,
// the duration later, a note off. One that came some other way is dropped.
bool AlsaEventToUMP(const snd_seq_event_t& event, std::vector<uint32_t>& words);

} // namespace orvane
