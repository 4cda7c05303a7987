#pragma once

// The controller as the program builds it, on the offscreen platform: the
// real AppDelegate, MIDIManager over the in-memory MIDI service, a settings
// file in a temporary folder, and stand-ins for the update service and the
// modal dialogs that record what they were asked.

#include "app/app_delegate.h"
#include "app/manager_midi_control.h"
#include "midi/memory_midi_platform.h"
#include "update/update_client.h"

#include <QApplication>
#include <QMessageBox>
#include <QTemporaryDir>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace orvane::testing {

QApplication& application();

// Runs queued work (focus hand-backs, MIDI hand-offs) until nothing is left.
void processEvents();

struct UpdateService {
    std::string currentVersion = "1.0.0";
    std::deque<UpdateCompletion> waiting; // checks not yet answered
    int checks = 0;

    void answer(std::optional<OVUpdateInfo> info, std::optional<UpdateError> error = std::nullopt);
};

class StubUpdateClient final : public UpdateClient {
public:
    explicit StubUpdateClient(std::shared_ptr<UpdateService> service)
        : _service(std::move(service))
    {
    }
    void checkWithCompletion(UpdateCompletion completion) override;
    std::string currentVersion() const override { return _service->currentVersion; }

private:
    std::shared_ptr<UpdateService> _service;
};

struct ShownDialog {
    QString title;
    QString text;
    QStringList buttons;
    bool plainLabels = true; // every label shows plain text and opens no link
    bool withinScreen = true; // only measured with DialogLog::showBoxes
    bool survivedDismissing = false; // only tried with DialogLog::tryDismissing
};

struct DialogLog {
    std::vector<ShownDialog> shown;
    std::vector<QUrl> opened;
    QString choose; // text of the button to press; empty presses none
    bool openSucceeds = true;
    bool showBoxes = false; // show each box for a moment to measure it
    // Runs each box modally for real and first tries Esc and the window's
    // close; then presses the chosen button, or ends the box without one.
    bool tryDismissing = false;
};

class RecordingDialogs final : public DialogRunner {
public:
    explicit RecordingDialogs(std::shared_ptr<DialogLog> log)
        : _log(std::move(log))
    {
    }
    QAbstractButton* run(QMessageBox& box) override;
    bool openURL(const QUrl& url) override;

private:
    std::shared_ptr<DialogLog> _log;
};

// The file choosers' answers: the file to open and the file to save to;
// empty answers as a cancelled chooser.
struct FileChoices {
    QString open;
    QString save;
    int asked = 0;
};

class ChosenFiles final : public FileDialogs {
public:
    explicit ChosenFiles(std::shared_ptr<FileChoices> choices)
        : _choices(std::move(choices))
    {
    }
    QString openFileName(QWidget* parent, const QString& title, const QString& filter) override;
    QString saveFileName(QWidget* parent, const QString& title, const QString& filter) override;

private:
    std::shared_ptr<FileChoices> _choices;
};

class AppHarness {
public:
    AppHarness();
    ~AppHarness();

    // Writes the settings file before launch, e.g. "[General]\nOrvaneLanguage=zh\n".
    void writeSettings(const QByteArray& contents);
    [[nodiscard]] QString settingsPath() const;
    // Starts the controller; prepare may add MIDI sources first.
    void launch(const std::function<void(MemoryMIDIPlatform&)>& prepare = {});
    // Ends this run and starts another with the same settings file.
    void relaunch();

    AppDelegate& app() { return *_app; }
    MIDIManager& manager() { return _midi->manager(); }
    MemoryMIDIPlatform& platform() { return static_cast<MemoryMIDIPlatform&>(_midi->platform()); }
    UpdateService& update() { return *_update; }
    DialogLog& dialogs() { return *_dialogs; }
    FileChoices& files() { return *_files; }
    // The history's clock, in milliseconds; tests move it.
    uint64_t clockMilliseconds = 0;
    // MIDI files play this many times faster than real time.
    double playbackSpeed = 50;
    // The settings file is checked as the user's is, and set aside when
    // it is not in order.
    bool checkSettingsFile = false;

private:
    QTemporaryDir _folder;
    std::shared_ptr<UpdateService> _update = std::make_shared<UpdateService>();
    std::shared_ptr<DialogLog> _dialogs = std::make_shared<DialogLog>();
    std::shared_ptr<FileChoices> _files = std::make_shared<FileChoices>();
    std::function<void(MemoryMIDIPlatform&)> _prepare;
    ManagerMidiControl* _midi = nullptr;
    std::unique_ptr<AppDelegate> _app;
};

} // namespace orvane::testing
