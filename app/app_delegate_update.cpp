// Update checking in the interface: the button, its busy state and the
// dialogs.

#include "app/app_delegate.h"
#include "app/app_translations.h"
#include "app/toolbar_icons.h"
#include "app/update_dialog_text.h"
#include "update/download_policy.h"

#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>

namespace orvane {

namespace {

    // The dialog's title line bold above its text, with room to read both.
    void styleDialog(QMessageBox& box)
    {
        box.setWindowTitle(QStringLiteral("Orvane"));
        // Markup in release notes or version names is shown as typed instead of being rendered.
        box.setTextFormat(Qt::PlainText);
        box.setStyleSheet(QStringLiteral(
            "QLabel#qt_msgbox_label { font-weight: 600; min-width: 280px; }"
            "QLabel#qt_msgbox_informativelabel { color: rgb(205, 205, 205); min-width: 280px; }"
            "QPushButton { min-width: 84px; padding: 4px 12px; }"));
    }

} // namespace

// Shows whether an update is known, through the icon's colour and the tool tip. During a check it
// leaves the button alone, so a language change does not replace the busy look.
void AppDelegate::applyUpdateButtonChrome()
{
    if (_checkingForUpdate || !_updateButton)
        return;
    QString version;
    if (_updateAvailable) {
        // Prefers the version from the latest result and falls back to the last one seen; with
        // neither it stays empty.
        version = _pendingUpdate && !_pendingUpdate->latestVersion.empty()
            ? shownUpdateVersion(_pendingUpdate->latestVersion)
            : _lastSeenUpdateVersion.value_or(QString());
    }
    // Without a version the tool tip would end in a bare dash, so the button keeps its plain look
    // even though an update is available.
    const bool tinted = _updateAvailable && !version.isEmpty();
    _updateTinted = tinted;
    const QIcon icon = ToolbarSymbolImage(QStringLiteral("arrow.triangle.2.circlepath"),
        QStringLiteral("Check for Updates"), tinted ? updateAvailableColor() : toolbarSymbolColor());
    setToolbarIcon(_updateButton, icon, QString());
    _updateButton->setToolTip(tinted
            ? QStringLiteral("%1 — %2").arg(tr(QStringLiteral("New version available")), version)
            : tr(QStringLiteral("Check for Updates")));
}

void AppDelegate::setUpdateChecking(bool checking)
{
    // Stored before the button is checked, so the flag also blocks a second check when there is no
    // button.
    _checkingForUpdate = checking;
    if (!_updateButton)
        return;
    _updateButton->setEnabled(!checking);
    if (!checking) {
        // Works only because the flag is already false; otherwise the call would return early and
        // leave the busy icon.
        applyUpdateButtonChrome();
        return;
    }
    const QString tip = tr(QStringLiteral("Checking for Updates"));
    _updateButton->setToolTip(tip);
    _updateTinted = false;
    setToolbarIcon(
        _updateButton, ToolbarSymbolImage(QStringLiteral("clock.arrow.circlepath"), tip), QString());
}

// Records the result for the button and for later clicks. A result without an update clears the
// pending one but leaves the last seen version in place.
void AppDelegate::applyUpdateResult(const OVUpdateInfo& info)
{
    _updateAvailable = info.updateAvailable;
    _pendingUpdate = info.updateAvailable ? std::optional(info) : std::nullopt;
    // A version is stored only if it is named and available, so the next run can tell a new update
    // from one already seen.
    if (info.updateAvailable && !info.latestVersion.empty()) {
        _lastSeenUpdateVersion = QString::fromStdString(info.latestVersion);
        _settings->setString(kLastSeenVersionKey, *_lastSeenUpdateVersion);
    }
    applyUpdateButtonChrome();
}

// Leaves the button in its normal state during the check. Success updates the button, and a dialog
// appears only for a required update whose version differs from the stored one.
void AppDelegate::performSilentUpdateCheck()
{
    if (_checkingForUpdate || !_updateManager)
        return;
    const std::optional<QString> stored = _settings->string(kLastSeenVersionKey);
    // An empty stored value counts as no version seen.
    _lastSeenUpdateVersion = stored && !stored->isEmpty() ? stored : std::nullopt;
    QPointer<AppDelegate> self(this);
    _updateManager->checkWithCompletion(
        [self](std::optional<OVUpdateInfo> info, std::optional<UpdateError> error) {
            // A silent check never reports a failure.
            if (!self || !info || error)
                return;
            // Must be worked out before applyUpdateResult, which overwrites the last seen version.
            // With 1.2 stored and 1.3 offered this is true; on the next run 1.3 is stored, so it
            // is false and no dialog opens.
            const bool isNew = !self->_lastSeenUpdateVersion
                || QString::fromStdString(info->latestVersion) != *self->_lastSeenUpdateVersion;
            self->applyUpdateResult(*info);
            if (info->updateAvailable && info->forceUpdate && isNew)
                self->showAvailableUpdate(*info);
        });
}

// A click has three outcomes: a known update is shown again without another request, a missing
// update manager gives the error dialog, and otherwise a check starts with the button disabled.
void AppDelegate::checkForUpdates()
{
    if (_checkingForUpdate)
        return;
    if (_updateAvailable && _pendingUpdate) {
        showAvailableUpdate(*_pendingUpdate);
        restoreInputFocus();
        return;
    }
    if (!_updateManager) {
        showUpdateError(zhOr(_language, "Try again later.", "请稍后重试。"));
        restoreInputFocus();
        return;
    }
    setUpdateChecking(true);
    QPointer<AppDelegate> self(this);
    _updateManager->checkWithCompletion(
        [self](std::optional<OVUpdateInfo> info, std::optional<UpdateError> error) {
            // The answer may come after the controller is gone, so nothing is touched before this
            // test.
            if (!self)
                return;
            // Ends the busy state before the result is applied, because applyUpdateButtonChrome
            // does nothing while the flag is set. The button is thus usable again before any
            // dialog opens.
            self->setUpdateChecking(false);
            const QString& language = self->_language;
            // Success needs both a result and no error; any other combination goes to the error
            // dialog.
            if (info && !error) {
                self->applyUpdateResult(*info);
                if (info->updateAvailable) {
                    self->showAvailableUpdate(*info);
                } else {
                    QMessageBox box(self->_window);
                    styleDialog(box);
                    box.setIcon(QMessageBox::Information);
                    box.setText(zhOr(language, "It's up to date", "已是最新版本"));
                    const QString version = self->_updateManager
                        ? QString::fromStdString(self->_updateManager->currentVersion())
                        : QString();
                    box.setInformativeText(QStringLiteral("Orvane %1").arg(version));
                    box.addButton(zhOr(language, "OK", "好"), QMessageBox::AcceptRole);
                    makeDialogTextPlain(box);
                    self->_dialogs->run(box);
                }
            } else {
                // Whatever went wrong, the person is told only to try later.
                self->showUpdateError(zhOr(language, "Try again later.", "请稍后重试。"));
            }
            self->restoreInputFocus();
        });
}

// Shows the version and notes, then opens the download page if the user accepts. A required update
// has one button, an optional one adds Later.
void AppDelegate::showAvailableUpdate(const OVUpdateInfo& info)
{
    QMessageBox box(_window);
    styleDialog(box);
    box.setIcon(QMessageBox::Information);
    box.setText(zhOr(_language, "Orvane %1 Is Available", "Orvane %1 可用")
                    .arg(shownUpdateVersion(info.latestVersion)));
    // Tested after shownReleaseNotes has run, so notes that come out empty are also replaced by
    // the fixed sentence.
    const QString shownNotes = shownReleaseNotes(info.releaseNotes);
    const QString notes = shownNotes.isEmpty()
        ? zhOr(_language, "No release notes were provided.", "本次更新暂无说明。")
        : shownNotes;
    box.setInformativeText(info.forceUpdate
            ? QStringLiteral("%1\n\n%2")
                  .arg(zhOr(_language, "This update is required.", "此版本为必须更新版本。"), notes)
            : notes);
    QPushButton* updateNow
        = box.addButton(zhOr(_language, "Update Now", "立即更新"), QMessageBox::AcceptRole);
    box.setDefaultButton(updateNow);
    if (!info.forceUpdate) {
        QPushButton* later = box.addButton(zhOr(_language, "Later", "稍后更新"), QMessageBox::RejectRole);
        box.setEscapeButton(later);
    } else {
        // A mandatory update offers no way to decline: closing the dialog
        // counts as the only button.
        box.setEscapeButton(updateNow);
    }
    box.setProperty("buttonOrder",
        info.forceUpdate ? QStringList { updateNow->text() }
                         : QStringList { updateNow->text(), zhOr(_language, "Later", "稍后更新") });
    makeDialogTextPlain(box);
    QAbstractButton* chosen = _dialogs->run(box);
    // A null result means no button was reported: that accepts a required update and declines an
    // optional one.
    const bool update = chosen == updateNow || (info.forceUpdate && chosen == nullptr);
    if (!update)
        return;
    // The link is opened only when it points where downloads may come from.
    const QUrl url(QString::fromStdString(info.downloadURL), QUrl::StrictMode);
    // Tested from left to right, so openURL runs only once the link has parsed strictly and
    // OVIsAllowedDownloadURL has accepted it. A failure in any step, including opening, leads to
    // the same message.
    if (!url.isValid() || !OVIsAllowedDownloadURL(std::string_view(info.downloadURL))
        || !_dialogs->openURL(url))
        showUpdateError(zhOr(_language, "Couldn't open the download page.", "无法打开下载页。"));
}

void AppDelegate::showUpdateError(const QString& message)
{
    QMessageBox box(_window);
    styleDialog(box);
    box.setIcon(QMessageBox::Warning);
    box.setText(zhOr(_language, "Update check failed", "检查更新失败"));
    // An empty message is replaced by the general advice, so the dialog always has a second line.
    box.setInformativeText(message.isEmpty() ? zhOr(_language, "Try again later.", "请稍后重试。") : message);
    box.addButton(zhOr(_language, "OK", "好"), QMessageBox::AcceptRole);
    makeDialogTextPlain(box);
    _dialogs->run(box);
}

} // namespace orvane
