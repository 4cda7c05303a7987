#include "app/system_services.h"

#include "app/manager_midi_control.h"
#include "display/drawing_toolkit.h"
#include "midi/memory_midi_platform.h"
#include "update/update_manager.h"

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
        return std::make_unique<ManagerMidiControl>(std::make_unique<AlsaMIDIPlatform>(), settings);
#else
        return std::make_unique<ManagerMidiControl>(std::make_unique<MemoryMIDIPlatform>(), settings);
#endif
    };
    return environment;
}

void prepareInterfaceResources()
{
    initialiseAppResources();
    ensureGlyphFonts();
}

} // namespace orvane
