#include "app/system_services.h"

#include "app/memory_midi_control.h"
#include "update/update_settings.h"

#include <QTimer>

// Resources compiled into a static library are registered by hand.
static void initialiseAppResources()
{
    Q_INIT_RESOURCE(orvane);
}

namespace orvane {

namespace {

// FIXME: until the HTTPS client is in the tree every check fails.
class UnavailableUpdateClient : public UpdateClient {
public:
    void checkWithCompletion(UpdateCompletion completion) override
    {
        QTimer::singleShot(0, [completion = std::move(completion)] {
            completion(std::nullopt, OrvaneUpdateError(serviceUnavailableMessage));
        });
    }
    std::string currentVersion() const override
    {
        const std::string version(OVBuildVersion());
        return version.empty() ? "0.0.0" : version;
    }
};

}  // namespace

AppEnvironment systemEnvironment()
{
    AppEnvironment environment;
    environment.makeUpdateClient = [] { return std::make_unique<UnavailableUpdateClient>(); };
    environment.makeMidi = [](AppSettings&) -> std::unique_ptr<MidiControl> {
        auto midi = std::make_unique<MemoryMidiControl>();
        midi->setDevices({{1, "Orvane MIDI In"}}, true);
        return midi;
    };
    return environment;
}

void prepareInterfaceResources()
{
    initialiseAppResources();
}

}  // namespace orvane
