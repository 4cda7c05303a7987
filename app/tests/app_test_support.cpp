#include "app/tests/app_test_support.h"

#include "app/system_services.h"
#include "tests/qt/qt_test_application.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>

namespace orvane::testing {

QApplication& application()
{
    static const bool prepared = [] {
        qtTestApplication();
        prepareInterfaceResources();
        return true;
    }();
    (void)prepared;
    return qtTestApplication();
}

void processEvents()
{
    for (int round = 0; round < 5; ++round)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void UpdateService::answer(std::optional<OVUpdateInfo> info, std::optional<UpdateError> error)
{
    ASSERT_FALSE(waiting.empty());
    UpdateCompletion completion = std::move(waiting.front());
    waiting.pop_front();
    completion(std::move(info), std::move(error));
}

void StubUpdateClient::checkWithCompletion(UpdateCompletion completion)
{
    ++_service->checks;
    _service->waiting.push_back(std::move(completion));
}

QAbstractButton* RecordingDialogs::run(QMessageBox& box)
{
    ShownDialog dialog { box.text(), box.informativeText(), box.property("buttonOrder").toStringList() };
    if (dialog.buttons.isEmpty()) {
        for (QAbstractButton* button : box.buttons())
            dialog.buttons << button->text();
    }
    const auto labelsArePlain = [&box] {
        for (const QLabel* label : box.findChildren<QLabel*>()) {
            if (label->textFormat() != Qt::PlainText || label->openExternalLinks()
                || (label->textInteractionFlags()
                    & (Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard)))
                return false;
        }
        return true;
    };
    dialog.plainLabels = labelsArePlain();
    if (_log->showBoxes) {
        box.show();
        processEvents();
        dialog.plainLabels = dialog.plainLabels && labelsArePlain();
        dialog.withinScreen = box.screen()->availableGeometry().size().boundedTo(box.frameGeometry().size())
            == box.frameGeometry().size();
        box.hide();
    }
    if (_log->tryDismissing) {
        QAbstractButton* chosen = nullptr;
        for (QAbstractButton* button : box.buttons()) {
            if (!_log->choose.isEmpty() && button->text() == _log->choose)
                chosen = button;
        }
        QTimer::singleShot(0, &box, [&box, &dialog, chosen] {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(&box, &escape);
            QKeyEvent escapeUp(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(&box, &escapeUp);
            box.close();
            processEvents();
            dialog.survivedDismissing = box.isVisible();
            if (!box.isVisible())
                return;
            if (chosen)
                chosen->click();
            else
                box.done(QDialog::Rejected);
        });
        QAbstractButton* clicked = DialogRunner::run(box);
        _log->shown.push_back(dialog);
        return clicked;
    }
    _log->shown.push_back(dialog);
    for (QAbstractButton* button : box.buttons()) {
        if (!_log->choose.isEmpty() && button->text() == _log->choose)
            return button;
    }
    return nullptr;
}

bool RecordingDialogs::openURL(const QUrl& url)
{
    _log->opened.push_back(url);
    return _log->openSucceeds;
}

QString ChosenFiles::openFileName(QWidget*, const QString&, const QString&)
{
    ++_choices->asked;
    return _choices->open;
}

QString ChosenFiles::saveFileName(QWidget*, const QString&, const QString&)
{
    ++_choices->asked;
    return _choices->save;
}

AppHarness::AppHarness() { application(); }

AppHarness::~AppHarness()
{
    _app.reset();
    processEvents();
}

QString AppHarness::settingsPath() const { return _folder.filePath(QStringLiteral("Orvane.ini")); }

void AppHarness::writeSettings(const QByteArray& contents)
{
    QFile file(settingsPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(contents);
}

void AppHarness::launch(const std::function<void(MemoryMIDIPlatform&)>& prepare)
{
    _prepare = prepare;
    AppEnvironment environment;
    auto update = _update;
    environment.makeUpdateClient = [update] { return std::make_unique<StubUpdateClient>(update); };
    environment.makeMidi = [this](AppSettings& settings) -> std::unique_ptr<MidiControl> {
        auto service = std::make_unique<MemoryMIDIPlatform>();
        if (_prepare)
            _prepare(*service);
        auto midi = std::make_unique<ManagerMidiControl>(std::move(service), settings);
        _midi = midi.get();
        return midi;
    };
    environment.settings = std::make_unique<AppSettings>(settingsPath(), checkSettingsFile);
    environment.dialogs = std::make_unique<RecordingDialogs>(_dialogs);
    environment.fileDialogs = std::make_unique<ChosenFiles>(_files);
    environment.historyClock = [this] { return clockMilliseconds; };
    environment.playbackSpeed = playbackSpeed;
    // The silent check is started by the tests that want it.
    environment.silentCheckDelayMs = 60 * 60 * 1000;
    _app = std::make_unique<AppDelegate>(std::move(environment));
    _app->applicationDidFinishLaunching();
    processEvents();
}

void AppHarness::relaunch()
{
    _app.reset();
    processEvents();
    launch(_prepare);
}

} // namespace orvane::testing
