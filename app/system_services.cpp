/*
 * Supplies the factories for the update client and MIDI control, and registers resources and
 * fonts. Creation waits until a factory is called; the build flag decides whether MIDI input comes
 * from ALSA or from the in-memory platform.
 */
#include "app/system_services.h"

#include "app/manager_midi_control.h"
#include "drawing/drawing_toolkit.h"
#include "midi/memory_midi_platform.h"
#include "update/update_manager.h"

#include <cstdio>
#include <string>

#ifdef ORVANE_HAVE_ALSA
#include "midi/alsa_midi_platform.h"
#endif

// Resources compiled into a static library are registered by hand.
static void initialiseAppResources() { Q_INIT_RESOURCE(orvane); }

namespace orvane {

AppEnvironment systemEnvironment()
{
    AppEnvironment environment;
    environment.makeUpdateClient = [] { return std::make_unique<OVUpdateManager>(); };
    environment.makeMidi = [](AppSettings& settings) -> std::unique_ptr<MidiControl> {
#ifdef ORVANE_HAVE_ALSA
        auto platform = std::make_unique<AlsaMIDIPlatform>();
        // Ownership passes to the control on the next line, so this plain pointer is kept to read
        // lastError() afterwards. It relies on the control keeping the platform alive.
        const AlsaMIDIPlatform* alsa = platform.get();
        auto control = std::make_unique<ManagerMidiControl>(std::move(platform), settings);
        // The input menu's tool tip says so too; a terminal user learns why.
        if (const std::string reason = alsa->lastError(); !reason.empty())
            std::fprintf(stderr, "orvane: no MIDI input: %s\n", reason.c_str());
        return control;
#else
        return std::make_unique<ManagerMidiControl>(std::make_unique<MemoryMIDIPlatform>(), settings);
#endif
    };
    return environment;
}

void prepareInterfaceResources()
{
    // Goes through a function outside the namespace, because Q_INIT_RESOURCE cannot be used inside
    // one.
    initialiseAppResources();
    ensureGlyphFonts();
}

} // namespace orvane
