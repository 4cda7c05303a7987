#include "app/settings_banner.h"

#include "app/app_translations.h"
#include "app/interface_fonts.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

namespace orvane {

SettingsBanner::SettingsBanner(QWidget* parent, QString movedTo)
    : QWidget(parent)
    , _movedTo(std::move(movedTo))
{
    setObjectName(QStringLiteral("settingsBanner"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(14, 0, 6, 0);
    _label = new QLabel(this);
    _label->setTextFormat(Qt::PlainText);
    _label->setFont(appInterfaceFont(12));
    _label->setStyleSheet(QStringLiteral("color: rgb(48, 36, 8);"));
    layout->addWidget(_label, 1);
    _close = new QToolButton(this);
    _close->setObjectName(QStringLiteral("settingsBannerClose"));
    _close->setText(QStringLiteral("\u2715"));
    _close->setAutoRaise(true);
    // Over the header's style for its buttons: a dark cross on the band.
    _close->setStyleSheet(
        QStringLiteral("QToolButton { color: rgb(48, 36, 8); background: transparent; border: none;"
                       " padding: 2px 6px; font-size: 15px; }"
                       " QToolButton:hover { background: rgba(0, 0, 0, 0.12); }"));
    layout->addWidget(_close);
    connect(_close, &QToolButton::clicked, this, [this] {
        _dismissed = true;
        hide();
    });
    setLanguage(Language::English);
}

void SettingsBanner::setLanguage(Language language)
{
    // The file's name alone: the folder is the settings folder, in the tool tip.
    const QString name = QFileInfo(_movedTo).fileName();
    const QString text = _movedTo.isEmpty()
        ? appTr(language,
            QStringLiteral("Your settings file could not be read or set aside; Orvane started with its "
                           "default settings and will not save them this time."))
        : appTr(language,
            QStringLiteral("Your settings file could not be read and was set aside as %1; Orvane started "
                           "with its default settings."))
              .arg(name);
    _label->setText(text);
    setToolTip(_movedTo);
    const QString dismiss = appTr(language, QStringLiteral("Dismiss"));
    _close->setToolTip(dismiss);
    _close->setAccessibleName(dismiss);
    setAccessibleName(text);
}

QString SettingsBanner::text() const { return _label->text(); }

void SettingsBanner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(250, 214, 120));
}

} // namespace orvane
