// Update checking in the interface: the button, its busy state and the
// dialogs.

#include "app/update_controller.h"

#include "app/app_translations.h"
#include "app/toolbar_icons.h"
#include "app/update_dialog_text.h"
#include "update/download_policy.h"

#include <QDesktopServices>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>

namespace orvane {

namespace {

    // The dialog's title line bold above its text, with room to read both.
    // A mandatory update cannot be declined: Esc and the window's close
    // button leave its dialog showing, and only its one button ends it.
    class OnlyTheButtonCloses final : public QObject {
    public:
        explicit OnlyTheButtonCloses(QAbstractButton* button)
        {
            QObject::connect(button, &QAbstractButton::clicked, this, [this] { _chosen = true; });
        }

        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (_chosen)
                return QObject::eventFilter(watched, event);
            if (event->type() == QEvent::Close) {
                event->ignore();
                return true;
            }
            if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
                if (static_cast<QKeyEvent*>(event)->matches(QKeySequence::Cancel))
                    return event->type() == QEvent::KeyPress;
            }
            return QObject::eventFilter(watched, event);
        }

    private:
        bool _chosen = false;
    };

    void styleDialog(QMessageBox& box)
    {
        box.setWindowTitle(QStringLiteral("Orvane"));
        box.setTextFormat(Qt::PlainText);
        box.setStyleSheet(QStringLiteral(
            "QLabel#qt_msgbox_label { font-weight: 600; min-width: 280px; }"
            "QLabel#qt_msgbox_informativelabel { color: rgb(205, 205, 205); min-width: 280px; }"
            "QPushButton { min-width: 84px; padding: 4px 12px; }"));
    }

} // namespace

QAbstractButton* DialogRunner::run(QMessageBox& box)
{
    box.exec();
    return box.clickedButton();
}

bool DialogRunner::openURL(const QUrl& url) { return QDesktopServices::openUrl(url); }

UpdateController::UpdateController(AppState& state, AppStateSettings& stored, DialogRunner& dialogs,
    std::unique_ptr<UpdateClient> client, std::function<void()> restoreInputFocus)
    : _state(state)
    , _stored(stored)
    , _dialogs(dialogs)
    , _updateManager(std::move(client))
    , _restoreInputFocus(std::move(restoreInputFocus))
{
}

UpdateController::~UpdateController() = default;

void UpdateController::attach(QToolButton* button, QWidget* dialogParent)
{
    _button = button;
    _window = dialogParent;
}

QString UpdateController::currentVersion() const
{
    return _updateManager ? QString::fromStdString(_updateManager->currentVersion()) : QString();
}

QString UpdateController::dialogText(const char* english) const
{
    return translated(updateDialogTranslations(), _state.language(), QString::fromUtf8(english));
}

QString UpdateController::tr(const QString& text) const { return appTr(_state.language(), text); }

void UpdateController::changeUpdate(const std::function<void(UpdateState&)>& change)
{
    UpdateState update = _state.update();
    change(update);
    _state.setUpdate(std::move(update));
}

void UpdateController::applyUpdateButtonChrome()
{
    const UpdateState& state = _state.update();
    if (state.checking || !_button)
        return;
    QString version;
    if (state.available) {
        version = state.pending && !state.pending->latestVersion.empty()
            ? shownUpdateVersion(state.pending->latestVersion)
            : QString::fromStdString(state.lastSeenVersion.value_or(std::string()));
    }
    const bool tinted = state.available && !version.isEmpty();
    changeUpdate([tinted](UpdateState& update) { update.tinted = tinted; });
    const QIcon icon = ToolbarSymbolImage(QStringLiteral("arrow.triangle.2.circlepath"),
        QStringLiteral("Check for Updates"), tinted ? updateAvailableColor() : toolbarSymbolColor());
    applyToolbarIcon(_button, icon, QString());
    _button->setToolTip(tinted
            ? QStringLiteral("%1 — %2").arg(tr(QStringLiteral("New version available")), version)
            : tr(QStringLiteral("Check for Updates")));
    describeControl(_button, tr(QStringLiteral("Check for Updates")));
}

void UpdateController::setUpdateChecking(bool checking)
{
    changeUpdate([checking](UpdateState& update) { update.checking = checking; });
    if (!_button)
        return;
    _button->setEnabled(!checking);
    if (!checking) {
        applyUpdateButtonChrome();
        return;
    }
    const QString tip = tr(QStringLiteral("Checking for Updates"));
    _button->setToolTip(tip);
    describeControl(_button, tr(QStringLiteral("Check for Updates")));
    changeUpdate([](UpdateState& update) { update.tinted = false; });
    applyToolbarIcon(_button, ToolbarSymbolImage(QStringLiteral("clock.arrow.circlepath"), tip), QString());
}

void UpdateController::applyUpdateResult(const OVUpdateInfo& info)
{
    changeUpdate([&info](UpdateState& update) {
        update.available = info.updateAvailable;
        update.pending = info.updateAvailable ? std::optional(info) : std::nullopt;
        // The settings adapter stores the new last-seen version.
        if (info.updateAvailable && !info.latestVersion.empty())
            update.lastSeenVersion = info.latestVersion;
    });
    applyUpdateButtonChrome();
}

void UpdateController::performSilentUpdateCheck()
{
    if (_state.update().checking || !_updateManager)
        return;
    const std::optional<std::string> stored = _stored.readLastSeenVersion();
    changeUpdate([&stored](UpdateState& update) { update.lastSeenVersion = stored; });
    QPointer<UpdateController> self(this);
    _updateManager->checkWithCompletion(
        [self](std::optional<OVUpdateInfo> info, std::optional<UpdateError> error) {
            // A silent check never reports a failure.
            if (!self || !info || error)
                return;
            const std::optional<std::string>& lastSeen = self->_state.update().lastSeenVersion;
            const bool isNew = !lastSeen || info->latestVersion != *lastSeen;
            self->applyUpdateResult(*info);
            if (info->updateAvailable && info->forceUpdate && isNew)
                self->showAvailableUpdate(*info);
        });
}

void UpdateController::checkForUpdates()
{
    const UpdateState& state = _state.update();
    if (state.checking)
        return;
    if (state.available && state.pending) {
        const OVUpdateInfo pending = *state.pending;
        showAvailableUpdate(pending);
        _restoreInputFocus();
        return;
    }
    if (!_updateManager) {
        showUpdateError(dialogText("Try again later."));
        _restoreInputFocus();
        return;
    }
    setUpdateChecking(true);
    QPointer<UpdateController> self(this);
    _updateManager->checkWithCompletion(
        [self](std::optional<OVUpdateInfo> info, std::optional<UpdateError> error) {
            if (!self)
                return;
            self->setUpdateChecking(false);
            if (info && !error) {
                self->applyUpdateResult(*info);
                if (info->updateAvailable)
                    self->showAvailableUpdate(*info);
                else
                    self->showUpToDate();
            } else {
                // Whatever went wrong, the person is told only to try later.
                self->showUpdateError(self->dialogText("Try again later."));
            }
            self->_restoreInputFocus();
        });
}

// The dialogs.

void UpdateController::showUpToDate()
{
    QMessageBox box(_window);
    styleDialog(box);
    box.setIcon(QMessageBox::Information);
    box.setText(dialogText("It's up to date"));
    box.setInformativeText(QStringLiteral("Orvane %1").arg(currentVersion()));
    box.addButton(dialogText("OK"), QMessageBox::AcceptRole);
    makeDialogTextPlain(box);
    _dialogs.run(box);
}

void UpdateController::showAvailableUpdate(const OVUpdateInfo& info)
{
    QMessageBox box(_window);
    styleDialog(box);
    box.setIcon(QMessageBox::Information);
    box.setText(dialogText("Orvane %1 Is Available").arg(shownUpdateVersion(info.latestVersion)));
    const QString shownNotes = shownReleaseNotes(info.releaseNotes);
    const QString notes = shownNotes.isEmpty() ? dialogText("No release notes were provided.") : shownNotes;
    box.setInformativeText(info.forceUpdate
            ? QStringLiteral("%1\n\n%2").arg(dialogText("This update is required."), notes)
            : notes);
    QPushButton* updateNow = box.addButton(dialogText("Update Now"), QMessageBox::AcceptRole);
    box.setDefaultButton(updateNow);
    OnlyTheButtonCloses onlyTheButton(updateNow);
    if (!info.forceUpdate) {
        QPushButton* later = box.addButton(dialogText("Later"), QMessageBox::RejectRole);
        box.setEscapeButton(later);
    } else {
        box.installEventFilter(&onlyTheButton);
    }
    box.setProperty("buttonOrder",
        info.forceUpdate ? QStringList { updateNow->text() }
                         : QStringList { updateNow->text(), dialogText("Later") });
    makeDialogTextPlain(box);
    QAbstractButton* chosen = _dialogs.run(box);
    if (chosen != updateNow)
        return;
    // The link is opened only when it points where downloads may come from.
    const QUrl url(QString::fromStdString(info.downloadURL), QUrl::StrictMode);
    if (!url.isValid() || !OVIsAllowedDownloadURL(std::string_view(info.downloadURL))
        || !_dialogs.openURL(url))
        showUpdateError(dialogText("Couldn't open the download page."));
}

void UpdateController::showUpdateError(const QString& message)
{
    QMessageBox box(_window);
    styleDialog(box);
    box.setIcon(QMessageBox::Warning);
    box.setText(dialogText("Update check failed"));
    box.setInformativeText(message.isEmpty() ? dialogText("Try again later.") : message);
    box.addButton(dialogText("OK"), QMessageBox::AcceptRole);
    makeDialogTextPlain(box);
    _dialogs.run(box);
}

} // namespace orvane
