// On a machine without a sequencer the service cannot start, and the manager
// runs without MIDI input. The behaviour with a sequencer is tested in a VM
// (tests/alsa_vm).

#include "midi/alsa_midi_platform.h"
#include "midi/midi_manager.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace orvane;

TEST(AlsaMIDIPlatform, WithoutASequencerTheManagerHasNoInput)
{
    if (access("/dev/snd/seq", F_OK) == 0)
        GTEST_SKIP() << "this machine has a sequencer";
    AlsaMIDIPlatform platform;
    DrainableMainQueue queue;
    MemoryIntegerSettings settings;
    {
        MIDIManager manager(platform, queue, settings);
        EXPECT_TRUE(manager.devices().empty());
        EXPECT_FALSE(manager.hasDAWInput());
        EXPECT_EQ(platform.lastError().rfind("cannot open the ALSA sequencer: ", 0), 0u)
            << platform.lastError();
        manager.refresh();
        manager.connectIndex(0);
        EXPECT_TRUE(manager.devices().empty());
        manager.noteOn(60);
        EXPECT_EQ(manager.activeNotes(), (std::set<int> { 60 }));
    }
    EXPECT_FALSE(settings.integerForKey(midiDestinationIDKey).has_value());
    EXPECT_EQ(platform.numberOfSources(), 0u);
}
