#include "update/update_manager.h"

#include "update/http_response_parser.h"
#include "update/update_response.h"
#include "update/update_settings.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QHostAddress>
#include <QList>
#include <QNetworkReply>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslError>
#include <QSslSocket>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

namespace orvane {

namespace {

    // An empty variable counts as unset, so callers fall back to their default in both cases. The
    // value is copied because a later change to the environment may invalidate the pointer from
    // getenv.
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
        // Queued even on the main thread: a bad URL is reported while checkWithCompletion is still
        // running, and a direct call would run the completion inside it. The application is the
        // context object, so the call still happens after the UpdateCheck has been deleted.
        QMetaObject::invokeMethod(
            application,
            [completion = std::move(completion), result = std::move(result)]() mutable {
                completion(std::move(result.info), std::move(result.error));
            },
            Qt::QueuedConnection);
    }

    // A DNS name against one name of a certificate: equal ignoring case, or
    // "*.example.com" standing for exactly one whole leftmost label.
    [[nodiscard]] bool dnsNameMatches(const QString& pattern, const QString& host)
    {
        const QString name = pattern.toLower();
        if (!name.startsWith(QLatin1String("*."))) {
            return name == host;
        }
        const qsizetype dot = host.indexOf(QLatin1Char('.'));
        // The wildcard covers a label of its own, never the last two.
        return dot > 0 && name.count(QLatin1Char('.')) >= 2 && host.mid(dot) == name.mid(1);
    }

    // Puts socket errors into the codes of QNetworkReply, so that failures reported under
    // networkErrorDomain share one set of numbers. The three TLS errors become one code, and
    // errors not listed become UnknownNetworkError.
    [[nodiscard]] QNetworkReply::NetworkError networkError(QAbstractSocket::SocketError error)
    {
        switch (error) {
        case QAbstractSocket::ConnectionRefusedError:
            return QNetworkReply::ConnectionRefusedError;
        case QAbstractSocket::RemoteHostClosedError:
            return QNetworkReply::RemoteHostClosedError;
        case QAbstractSocket::HostNotFoundError:
            return QNetworkReply::HostNotFoundError;
        case QAbstractSocket::SocketTimeoutError:
            return QNetworkReply::TimeoutError;
        case QAbstractSocket::SslHandshakeFailedError:
        case QAbstractSocket::SslInternalError:
        case QAbstractSocket::SslInvalidUserDataError:
            return QNetworkReply::SslHandshakeFailedError;
        case QAbstractSocket::TemporaryError:
            return QNetworkReply::TemporaryNetworkFailureError;
        case QAbstractSocket::NetworkError:
            return QNetworkReply::NetworkSessionFailedError;
        case QAbstractSocket::ProxyConnectionRefusedError:
            return QNetworkReply::ProxyConnectionRefusedError;
        case QAbstractSocket::ProxyConnectionClosedError:
            return QNetworkReply::ProxyConnectionClosedError;
        case QAbstractSocket::ProxyNotFoundError:
            return QNetworkReply::ProxyNotFoundError;
        case QAbstractSocket::ProxyConnectionTimeoutError:
            return QNetworkReply::ProxyTimeoutError;
        case QAbstractSocket::ProxyAuthenticationRequiredError:
            return QNetworkReply::ProxyAuthenticationRequiredError;
        default:
            return QNetworkReply::UnknownNetworkError;
        }
    }

    // One request in flight, spoken as HTTP/1.1 over a TLS socket of its own,
    // so that every byte received counts against one limit: status line,
    // headers and body together. (The network access manager buffers a
    // response's head without any bound before it reports anything.) Lives
    // on the main thread and deletes itself once it has delivered its result.
    class UpdateCheck final : public QObject {
    public:
        // With the application as parent, a check still in flight is destroyed along with it. Qt
        // wants parent and child on the same thread, which is why startCheck has to run on the
        // application's.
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
            // One limit for the whole transfer: name lookup, connection, TLS,
            // redirects and body, however slowly the bytes trickle in.
            _deadline.setSingleShot(true);
            // A coarse timer may fire up to 5 % early; the limit is a promise.
            _deadline.setTimerType(Qt::PreciseTimer);
            connect(&_deadline, &QTimer::timeout, this, [this] {
                // Reported with the network layer's own time-out code and text.
                finish(UpdateResult::failure(UpdateError { std::string(OVUpdateManager::networkErrorDomain),
                    QNetworkReply::TimeoutError,
                    QCoreApplication::translate("QAbstractSocket", "Socket operation timed out")
                        .toStdString() }));
            });
            // connectTo() runs again for a redirect but leaves this timer alone, so all
            // connections share the one limit.
            _deadline.start(_timeLimit);
            connectTo(_url);
        }

    private:
        // Redirects are followed only to the same scheme, host and port (the
        // service may move its path), and only a few times.
        static constexpr int maximumRedirects = 3;

        [[nodiscard]] static QSslConfiguration sslConfiguration()
        {
            // The default configuration trusts the system's authorities, loaded
            // lazily by the TLS backend as a chain needs them.
            QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
            // If the file yields no certificate, the list is simply the system's.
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
            // Nothing is kept for a later connection.
            configuration.setSslOption(QSsl::SslOptionDisableSessionPersistence, true);
            return configuration;
        }

        void connectTo(const QUrl& url)
        {
            if (_socket != nullptr) {
                _socket->disconnect(this);
                _socket->abort();
                _socket->deleteLater();
            }
            _current = url;
            _received = 0;
            _parser.emplace(maximumUpdateResponseBytes);

            _socket = new QSslSocket(this);
            _socket->setSslConfiguration(sslConfiguration());
            // Bounds what the socket itself buffers between two reads.
            _socket->setReadBufferSize(64 * 1024);
            connect(_socket, &QSslSocket::encrypted, this, &UpdateCheck::encrypted);
            connect(_socket, &QIODevice::readyRead, this, &UpdateCheck::receive);
            connect(_socket, &QAbstractSocket::disconnected, this, &UpdateCheck::closed);
            connect(_socket, &QAbstractSocket::errorOccurred, this, &UpdateCheck::socketFailed);
            _socket->connectToHostEncrypted(url.host(), static_cast<quint16>(url.port(443)));
        }

        // Qt's check of the peer's name accepts the certificate's common name
        // even beside a subjectAltName; once a certificate lists names there,
        // they alone count, and an address only against its address entries.
        void encrypted()
        {
            if (!PeerNameMatchesAltNames(_socket->peerCertificate(), _current.host())) {
                transportFailure(QNetworkReply::SslHandshakeFailedError,
                    QSslError(QSslError::HostNameMismatch, _socket->peerCertificate()).errorString());
                return;
            }
            sendRequest();
        }

        void sendRequest()
        {
            // What remains is path and query, such as "/update?app_id=orvane". The request line
            // needs a leading slash, which a redirect to a bare host may lack: "?x=1" becomes
            // "/?x=1".
            QByteArray target
                = _current.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
            if (target.isEmpty() || target.front() != '/') {
                target.prepend('/');
            }
            // QUrl gives an IPv6 host without brackets, but its colons would then run into the
            // port, so "::1" with port 4443 is sent as "[::1]:4443". The default port is left out.
            QByteArray host = _current.host(QUrl::FullyEncoded).toUtf8();
            if (host.contains(':')) {
                host = "[" + host + "]";
            }
            if (_current.port() != -1 && _current.port() != 443) {
                host += ":" + QByteArray::number(_current.port());
            }
            // "Connection: close" asks the server to close after its answer, which is what ends a
            // body sent with neither a length nor chunks.
            const QByteArray request = "GET " + target + " HTTP/1.1\r\nHost: " + host
                + "\r\nAccept: application/json\r\nUser-Agent: Orvane/"
                + QByteArray(OVBuildVersion().data(), static_cast<qsizetype>(OVBuildVersion().size()))
                + "\r\nCache-Control: no-cache\r\nConnection: close\r\n\r\n";
            _socket->write(request);
        }

        // Each arrival is read once, as far as it goes: the work of a whole
        // answer is linear in its length however finely it is split.
        void receive()
        {
            while (!_finished && _socket->bytesAvailable() > 0) {
                // Into one buffer for the whole check: an answer in a great
                // many tiny records costs no allocation per record.
                const qint64 got = _socket->read(_block.data(), static_cast<qint64>(_block.size()));
                if (got <= 0) {
                    return;
                }
                _received += static_cast<std::size_t>(got);
                if (_received > maximumUpdateResponseBytes) {
                    // Too much, whether in the head or in the body: stop reading.
                    finish(UpdateResult::ownFailure(invalidDataMessage));
                    return;
                }
                _parser->feed(std::string_view(_block.data(), static_cast<std::size_t>(got)));
                if (judge(false)) {
                    return;
                }
            }
        }

        // Acts on what has been read; `atEnd` when the server has closed.
        // True when the check is over (or moved on to a redirect).
        bool judge(bool atEnd)
        {
            using Progress = HTTPResponseParser::Progress;
            const Progress progress = atEnd ? _parser->finish() : _parser->progress();
            if (progress == Progress::malformedHead) {
                transportFailure(QNetworkReply::ProtocolFailure,
                    QCoreApplication::translate("QHttp", "Invalid HTTP response header"));
                return true;
            }
            if (progress == Progress::malformedBody) {
                transportFailure(QNetworkReply::ProtocolFailure,
                    QCoreApplication::translate("QHttp", "Invalid HTTP chunked body"));
                return true;
            }
            if (_parser->headRead() && isRedirect(_parser->status()) && !_parser->location().empty()) {
                redirect(QByteArray::fromStdString(_parser->location()));
                return true;
            }
            if (progress == Progress::needMore) {
                if (atEnd) {
                    transportFailure(QNetworkReply::RemoteHostClosedError,
                        QCoreApplication::translate("QHttp", "Connection closed"));
                }
                return atEnd;
            }
            UpdateHTTPResponse response;
            response.status = _parser->status();
            response.contentType = _parser->contentType();
            response.body = _parser->body();
            finish(OVHandleUpdateResponse(response, _currentVersion, OVUpdatePlatform()));
            return true;
        }

        // 300 and 304 aren't in the list, so they are handled as ordinary answers.
        [[nodiscard]] static bool isRedirect(int status)
        {
            return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
        }

        void redirect(const QByteArray& location)
        {
            const QUrl target = _current.resolved(QUrl::fromEncoded(location, QUrl::StrictMode));
            const bool sameOrigin = target.isValid() && target.scheme().toLower() == QLatin1String("https")
                && target.host().toLower() == _current.host().toLower()
                && target.port(443) == _current.port(443) && target.userInfo().isEmpty();
            if (!sameOrigin) {
                transportFailure(QNetworkReply::InsecureRedirectError,
                    QStringLiteral("Redirect to another host or scheme refused"));
                return;
            }
            if (++_redirects > maximumRedirects) {
                transportFailure(QNetworkReply::TooManyRedirectsError,
                    QCoreApplication::translate("QHttp", "Too many redirects"));
                return;
            }
            connectTo(target);
        }

        void closed()
        {
            if (_finished) {
                return;
            }
            // Whatever is still buffered belongs to the answer.
            receive();
            if (!_finished) {
                judge(true);
            }
        }

        void socketFailed(QAbstractSocket::SocketError error)
        {
            if (_finished) {
                return;
            }
            if (error == QAbstractSocket::RemoteHostClosedError) {
                // The server's close_notify, or its orderly TCP close: either
                // ends a body that has no length. It may come while the TCP
                // connection is still up, the server waiting for ours.
                closed();
                return;
            }
            transportFailure(networkError(error), _socket->errorString());
        }

        void transportFailure(QNetworkReply::NetworkError code, const QString& message)
        {
            finish(UpdateResult::failure(UpdateError { std::string(OVUpdateManager::networkErrorDomain),
                static_cast<std::int64_t>(code), message.toStdString() }));
        }

        void finish(UpdateResult result)
        {
            if (_finished) {
                return;
            }
            _finished = true;
            _deadline.stop();
            if (_socket != nullptr) {
                _socket->disconnect(this);
                _socket->abort();
            }
            _parser.reset();
            deliver(std::move(_completion), std::move(result));
            deleteLater();
        }

        QUrl _url;
        QUrl _current;
        int _timeLimit;
        std::string _currentVersion;
        UpdateCompletion _completion;
        QSslSocket* _socket = nullptr;
        QTimer _deadline;
        std::size_t _received = 0;
        std::vector<char> _block = std::vector<char>(64 * 1024);
        std::optional<HTTPResponseParser> _parser;
        int _redirects = 0;
        bool _finished = false;
    };

    void startCheck(std::string currentVersion, int timeLimit, UpdateCompletion completion)
    {
        // The variable replaces the built-in base but goes through the same checks in
        // UpdateRequestURL.
        const std::string base
            = environmentValue("ORVANE_UPDATE_URL").value_or(std::string(UpdateServiceBaseURL()));
        const auto address = UpdateRequestURL(base, OVUpdatePlatform());
        // A default QUrl isn't valid, so an address that was refused ends in the same branch as
        // one that QUrl can't parse.
        const QUrl url = address ? QUrl(QString::fromStdString(*address), QUrl::StrictMode) : QUrl();
        if (!url.isValid() || url.scheme().toLower() != QLatin1String("https") || url.host().isEmpty()) {
            deliver(std::move(completion), UpdateResult::ownFailure(invalidServiceURLMessage));
            return;
        }
        auto* check = new UpdateCheck(url, std::move(currentVersion), timeLimit, std::move(completion));
        check->start();
    }

} // namespace

bool PeerNameMatchesAltNames(const QSslCertificate& certificate, const QString& host)
{
    const auto names = certificate.subjectAlternativeNames();
    const QList<QString> dnsNames = names.values(QSsl::DnsEntry);
    const QList<QString> addresses = names.values(QSsl::IpAddressEntry);
    if (dnsNames.isEmpty() && addresses.isEmpty()) {
        return true; // nothing listed: the common name stands, as Qt checked it
    }
    QString bare = host;
    if (bare.startsWith(QLatin1Char('[')) && bare.endsWith(QLatin1Char(']'))) {
        bare = bare.mid(1, bare.size() - 2);
    }
    const QHostAddress address(bare);
    if (!address.isNull()) {
        return std::any_of(addresses.begin(), addresses.end(),
            [&](const QString& entry) { // Loopbacks of the two families are different addresses here.
                return QHostAddress(entry).isEqual(address, QHostAddress::ConvertV4MappedToIPv4);
            });
    }
    QString name = QString::fromLatin1(QUrl::toAce(bare)).toLower();
    if (name.endsWith(QLatin1Char('.'))) {
        name.chop(1);
    }
    return !name.isEmpty() && std::any_of(dnsNames.begin(), dnsNames.end(), [&](const QString& entry) {
        return dnsNameMatches(entry, name);
    });
}

OVUpdateManager::OVUpdateManager(QObject* parent)
    : QObject(parent)
{
}

OVUpdateManager::~OVUpdateManager() = default;

UpdateError OVUpdateManager::error(std::string_view message) { return OrvaneUpdateError(message); }

std::string OVUpdateManager::currentVersion() const
{
    // An override counts even when empty: it gives "0.0.0", not the build's version.
    std::string version = _currentVersionOverride.value_or(std::string(OVBuildVersion()));
    return version.empty() ? std::string("0.0.0") : version;
}

// Zero or a negative limit becomes 1 ms. A check takes its own copy, so a change affects only
// checks started later.
void OVUpdateManager::setTimeLimit(int milliseconds) { _timeLimit = std::max(milliseconds, 1); }

// Passing no value goes back to the build's version.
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
    // Version and limit are copied here, on the caller's thread, and the queued call doesn't refer
    // to this object. The manager may therefore be changed or destroyed while the check is
    // running.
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
