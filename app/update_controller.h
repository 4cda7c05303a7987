#pragma once

#include "app/app_state_settings.h"
#include "presentation/app_state.h"
#include "update/update_client.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QToolButton>
#include <QUrl>

#include <functional>
#include <memory>

class QAbstractButton;
class QMessageBox;
class QWidget;

namespace orvane {

// How modal dialogs run and how the download page opens; tests answer
// dialogs without a person and record what would have opened.
class DialogRunner {
public:
    virtual ~DialogRunner() = default;
    // Runs the box modally; the button chosen, or null when it was closed
    // without one.
    virtual QAbstractButton* run(QMessageBox& box);
    // Opens the address in the desktop's browser; false when that failed.
    virtual bool openURL(const QUrl& url);
};

// Update checking in the interface: the silent check at start, the manual
// check of the header's button, the button's busy and "new version" looks,
// the dialogs, and the last-seen version (through the state, which the
// settings adapter stores).
class UpdateController : public QObject {
    Q_OBJECT
public:
    UpdateController(AppState& state, AppStateSettings& stored, DialogRunner& dialogs,
        std::unique_ptr<UpdateClient> client, std::function<void()> restoreInputFocus);
    ~UpdateController() override;

    // The header's update button, and the window the dialogs belong to.
    void attach(QToolButton* button, QWidget* dialogParent);
    [[nodiscard]] QToolButton* button() const { return _button; }
    // The running version; empty without an update client.
    [[nodiscard]] QString currentVersion() const;

    void checkForUpdates();
    void performSilentUpdateCheck();
    void applyUpdateResult(const OVUpdateInfo& info);
    void applyUpdateButtonChrome();
    void setUpdateChecking(bool checking);
    void showAvailableUpdate(const OVUpdateInfo& info);
    void showUpdateError(const QString& message);

private:
    [[nodiscard]] QString dialogText(const char* english) const;
    [[nodiscard]] QString tr(const QString& text) const;
    void changeUpdate(const std::function<void(UpdateState&)>& change);
    // The up-to-date dialog of a manual check.
    void showUpToDate();

    AppState& _state;
    AppStateSettings& _stored;
    DialogRunner& _dialogs;
    std::unique_ptr<UpdateClient> _updateManager;
    std::function<void()> _restoreInputFocus;
    QPointer<QToolButton> _button;
    QPointer<QWidget> _window;
};

} // namespace orvane
