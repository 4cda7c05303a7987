#include "update/update_manager.h"

#include "update/update_response.h"
#include "update/update_settings.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace orvane {

namespace {

    // Accepts no cookie and offers none: the service needs no session.
    class RefusingCookieJar final : public QNetworkCookieJar {
    public:
        using QNetworkCookieJar::QNetworkCookieJar;

        QList<QNetworkCookie> cookiesForUrl(const QUrl&) const override { return {}; }
        bool setCookiesFromUrl(const QList<QNetworkCookie>&, const QUrl&) override { return false; }
    };

    [[nodiscard]] std::optional<std::string> environmentValue(const char* name)
    {
        const char* value = std::getenv(name);
        if (value == nullptr || *value == '\0') {
            return std::nullopt;
        }
        return std::string(value);
    }

    void deliver(UpdateCompletion completion, UpdateResult result)
    {
        QCoreApplication* application = QCoreApplication::instance();
        if (application == nullptr || !completion) {
            return;
        }
        QMetaObject::invokeMethod(
            application,
            [completion = std::move(completion), result = std::move(result)]() mutable {
                completion(std::move(result.info), std::move(result.error));
            },
            Qt::QueuedConnection);
    }

    // One request in flight. Lives on the main thread and deletes itself once
    // it has delivered its result.
    class UpdateCheck final : public QObject {
    public:
        UpdateCheck(QUrl url, std::string currentVersion, int timeLimit, UpdateCompletion completion)
            : QObject(QCoreApplication::instance())
            , _url(std::move(url))
            , _timeLimit(timeLimit)
            , _currentVersion(std::move(currentVersion))
            , _completion(std::move(completion))
        {
        }

        void start()
        {
            _network = new QNetworkAccessManager(this);
            _network->setCookieJar(new RefusingCookieJar(_network));
            // No cache is installed: the manager keeps nothing between requests.
            _network->setCache(nullptr);

            QNetworkRequest request(_url);
            request.setRawHeader("Accept", "application/json");
            request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
            request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
            request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
            request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
            request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
            request.setSslConfiguration(sslConfiguration());

            _reply = _network->get(request);
            connect(_reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64) {
                if (static_cast<std::size_t>(received) > maximumUpdateResponseBytes && !_tooLarge) {
                    _tooLarge = true;
                    _reply->abort();
                }
            });
            connect(_reply, &QNetworkReply::finished, this, [this] { finish(); });

            // One limit for the whole transfer: name lookup, connection, TLS and
            // body, however slowly the bytes trickle in. (The network layer's own
            // transfer timeout only bounds silence, and reports itself as a
            // cancellation rather than a time-out.)
            _deadline.setSingleShot(true);
            // A coarse timer may fire up to 5 % early; the limit is a promise.
            _deadline.setTimerType(Qt::PreciseTimer);
            connect(&_deadline, &QTimer::timeout, this, [this] {
                _timedOut = true;
                _reply->abort();
            });
            _deadline.start(_timeLimit);
        }

    private:
        [[nodiscard]] static QSslConfiguration sslConfiguration()
        {
            // The default configuration trusts the system's authorities, loaded
            // lazily by the TLS backend as a chain needs them.
            QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
            if (const auto file = environmentValue("ORVANE_UPDATE_CA_FILE")) {
                // Naming authorities explicitly ends that lazy loading, so the
                // system's own are listed too: extra ones are in addition, never
                // instead. Reading the system list takes a while; it is read once.
                static const QList<QSslCertificate> systemAuthorities
                    = QSslConfiguration::systemCaCertificates();
                configuration.setCaCertificates(
                    systemAuthorities + QSslCertificate::fromPath(QString::fromStdString(*file), QSsl::Pem));
            }
            // Never weakened: a certificate that does not verify ends the check.
            configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
            return configuration;
        }

        [[nodiscard]] UpdateResult result()
        {
            const QNetworkReply::NetworkError failure = _reply->error();
            const QVariant status = _reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
            if (_timedOut) {
                // Reported with the network layer's own time-out code and text.
                return UpdateResult::failure(UpdateError { std::string(OVUpdateManager::networkErrorDomain),
                    QNetworkReply::TimeoutError,
                    QCoreApplication::translate("QAbstractSocket", "Socket operation timed out")
                        .toStdString() });
            }
            // Errors below 200 are the transport's (connection, name lookup, time-out,
            // TLS, proxy); the others stand for an HTTP status that did arrive and
            // are judged by that status like any other answer.
            const bool transportFailure = failure != QNetworkReply::NoError
                && (failure < QNetworkReply::ContentAccessDenied || !status.isValid());
            if (transportFailure && !_tooLarge) {
                return UpdateResult::failure(UpdateError { std::string(OVUpdateManager::networkErrorDomain),
                    static_cast<std::int64_t>(failure), _reply->errorString().toStdString() });
            }

            const QByteArray body = _tooLarge ? QByteArray() : _reply->readAll();
            const QByteArray contentType = _reply->rawHeader("Content-Type");
            UpdateHTTPResponse response;
            if (status.isValid()) {
                response.status = status.toInt();
            }
            response.contentType
                = std::string_view(contentType.constData(), static_cast<std::size_t>(contentType.size()));
            response.body = std::string_view(body.constData(), static_cast<std::size_t>(body.size()));
            response.bodyTooLarge
                = _tooLarge || static_cast<std::size_t>(body.size()) > maximumUpdateResponseBytes;
            return OVHandleUpdateResponse(response, _currentVersion, OVUpdatePlatform());
        }

        void finish()
        {
            if (_finished) {
                return;
            }
            _finished = true;
            _deadline.stop();
            deliver(std::move(_completion), result());
            _reply->deleteLater();
            deleteLater();
        }

        QUrl _url;
        int _timeLimit;
        std::string _currentVersion;
        UpdateCompletion _completion;
        QNetworkAccessManager* _network = nullptr;
        QNetworkReply* _reply = nullptr;
        QTimer _deadline;
        bool _timedOut = false;
        bool _tooLarge = false;
        bool _finished = false;
    };

    void startCheck(std::string currentVersion, int timeLimit, UpdateCompletion completion)
    {
        const std::string base
            = environmentValue("ORVANE_UPDATE_URL").value_or(std::string(UpdateServiceBaseURL()));
        const auto address = UpdateRequestURL(base, OVUpdatePlatform());
        const QUrl url = address ? QUrl(QString::fromStdString(*address), QUrl::StrictMode) : QUrl();
        if (!url.isValid() || url.scheme().toLower() != QLatin1String("https") || url.host().isEmpty()) {
            deliver(std::move(completion), UpdateResult::ownFailure(invalidServiceURLMessage));
            return;
        }
        auto* check = new UpdateCheck(url, std::move(currentVersion), timeLimit, std::move(completion));
        check->start();
    }

} // namespace

OVUpdateManager::OVUpdateManager(QObject* parent)
    : QObject(parent)
{
}

OVUpdateManager::~OVUpdateManager() = default;

UpdateError OVUpdateManager::error(std::string_view message) { return OrvaneUpdateError(message); }

std::string OVUpdateManager::currentVersion() const
{
    std::string version = _currentVersionOverride.value_or(std::string(OVBuildVersion()));
    return version.empty() ? std::string("0.0.0") : version;
}

void OVUpdateManager::setTimeLimit(int milliseconds) { _timeLimit = std::max(milliseconds, 1); }

void OVUpdateManager::setCurrentVersion(std::optional<std::string> version)
{
    _currentVersionOverride = std::move(version);
}

void OVUpdateManager::checkWithCompletion(UpdateCompletion completion)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr) {
        return;
    }
    std::string version = currentVersion();
    // Network objects belong to the main thread, where the result is delivered too.
    if (QThread::currentThread() == application->thread()) {
        startCheck(std::move(version), _timeLimit, std::move(completion));
        return;
    }
    QMetaObject::invokeMethod(
        application,
        [version = std::move(version), timeLimit = _timeLimit, completion = std::move(completion)]() mutable {
            startCheck(std::move(version), timeLimit, std::move(completion));
        },
        Qt::QueuedConnection);
}

} // namespace orvane
