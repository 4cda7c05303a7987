/*
 * Runs an update check as a hand-written HTTP GET and turns the answer, or whatever stopped it,
 * into one UpdateResult. A check asked for on another thread is first queued to the application's
 * thread, where startCheck builds the URL and either reports a bad one or creates an UpdateCheck.
 * The socket's signals then drive that object: sendRequest once TLS is up, receive for new bytes,
 * and advance to parse the head, follow a redirect or complete the body. Its outcomes all leave
 * through finish and deliver. A QCoreApplication has to exist, since it supplies the thread and
 * the event loop.
 */
#include "update/update_manager.h"

#include "update/update_response.h"
#include "update/update_settings.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <QNetworkReply>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <optional>
#include <utility>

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

    // Where a response's head ends: after the first empty line.
    [[nodiscard]] qsizetype headEnd(const QByteArray& buffer, qsizetype& separatorLength)
    {
        // Both line endings are accepted and the earlier one wins: CRLF at 40 and a bare pair at
        // 90 give 40 with a separator of 4. When neither is found the result is -1 and the
        // separator length means nothing.
        const qsizetype crlf = buffer.indexOf("\r\n\r\n");
        const qsizetype lf = buffer.indexOf("\n\n");
        if (crlf >= 0 && (lf < 0 || crlf < lf)) {
            separatorLength = 4;
            return crlf;
        }
        separatorLength = 2;
        return lf;
    }

    // Incomplete means wait for more bytes, and becomes an error only once the server has closed;
    // malformed ends the check at once.
    enum class ChunkedBody { incomplete, complete, malformed };

    // Decodes a body sent with "Transfer-Encoding: chunked"; trailers are ignored.
    ChunkedBody decodeChunked(const QByteArray& encoded, QByteArray& body)
    {
        // advance() passes the whole encoded body each time more bytes arrive, so decoding starts
        // afresh and must not add to an earlier result.
        body.clear();
        qsizetype at = 0;
        for (;;) {
            const qsizetype lineEnd = encoded.indexOf("\r\n", at);
            if (lineEnd < 0) {
                // A size line is short, so more than 64 bytes without a line end are taken as
                // malformed instead of being waited on.
                return encoded.size() - at > 64 ? ChunkedBody::malformed : ChunkedBody::incomplete;
            }
            // The size is hexadecimal, and anything from a semicolon on is ignored: "1a;x=1" means
            // 26 bytes.
            QByteArray sizeText = encoded.mid(at, lineEnd - at);
            if (const qsizetype extension = sizeText.indexOf(';'); extension >= 0) {
                sizeText.truncate(extension);
            }
            bool ok = false;
            const qlonglong size = sizeText.trimmed().toLongLong(&ok, 16);
            // The upper bound also keeps the "size + 2" below from overflowing.
            if (!ok || size < 0 || size > static_cast<qlonglong>(maximumUpdateResponseBytes)) {
                return ChunkedBody::malformed;
            }
            at = lineEnd + 2;
            if (size == 0) {
                return ChunkedBody::complete;
            }
            // The data must be here together with the two bytes that end it. For
            // "5\r\nhello\r\n0\r\n" the data starts at 3, the next size line at 3 + 5 + 2 = 10,
            // and the 0 there ends the body.
            if (encoded.size() - at < size + 2) {
                return ChunkedBody::incomplete;
            }
            body += encoded.mid(at, size);
            at += size + 2;
        }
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

        // Opens the connection for the first request and again for a redirect. All state of the
        // previous response is cleared so that its headers can't shape the next one, while
        // _redirects and _deadline carry on.
        void connectTo(const QUrl& url)
        {
            // Disconnected first, because abort() can emit signals that would call closed() for
            // the old socket. It is deleted later, not now, because a redirect is usually handled
            // inside one of that socket's own signals.
            if (_socket != nullptr) {
                _socket->disconnect(this);
                _socket->abort();
                _socket->deleteLater();
            }
            _current = url;
            _buffer.clear();
            // The byte limit applies per connection, so a redirect target starts again from zero.
            _received = 0;
            _headParsed = false;
            _status.reset();
            _contentType.clear();
            _contentLength.reset();
            _chunked = false;
            _location.clear();

            _socket = new QSslSocket(this);
            _socket->setSslConfiguration(sslConfiguration());
            // Bounds what the socket itself buffers between two reads.
            _socket->setReadBufferSize(64 * 1024);
            // Waiting for encrypted, not connected, keeps the request back until the TLS handshake
            // is done.
            connect(_socket, &QSslSocket::encrypted, this, &UpdateCheck::sendRequest);
            connect(_socket, &QIODevice::readyRead, this, &UpdateCheck::receive);
            connect(_socket, &QAbstractSocket::disconnected, this, &UpdateCheck::closed);
            connect(_socket, &QAbstractSocket::errorOccurred, this, &UpdateCheck::socketFailed);
            _socket->connectToHostEncrypted(url.host(), static_cast<quint16>(url.port(443)));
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

        void receive()
        {
            while (!_finished && _socket->bytesAvailable() > 0) {
                const QByteArray data = _socket->read(64 * 1024);
                // Counted before the data is kept, so _buffer can't grow past the limit. An answer
                // of exactly the limit still passes.
                _received += static_cast<std::size_t>(data.size());
                if (_received > maximumUpdateResponseBytes) {
                    // Too much, whether in the head or in the body: stop reading.
                    finish(UpdateResult::ownFailure(invalidDataMessage));
                    return;
                }
                _buffer += data;
            }
            if (!_finished) {
                // Parsing waits until the socket is drained, so it runs once per signal and not
                // once per block.
                advance(false);
            }
        }

        // Reads what has arrived; `atEnd` when the server has closed.
        void advance(bool atEnd)
        {
            // A loop, because an interim head and the final one can arrive in the same buffer.
            // Once the final head is parsed, later calls skip this and go straight to the body.
            while (!_headParsed) {
                qsizetype separator = 0;
                const qsizetype end = headEnd(_buffer, separator);
                if (end < 0) {
                    if (atEnd) {
                        transportFailure(QNetworkReply::RemoteHostClosedError,
                            QCoreApplication::translate("QHttp", "Connection closed"));
                    }
                    return;
                }
                const QByteArray head = _buffer.left(end);
                // The head goes together with its empty line, so _buffer now starts at the first
                // byte after it: the body, or the next head after an interim answer.
                _buffer.remove(0, end + separator);
                if (!parseHead(head)) {
                    transportFailure(QNetworkReply::ProtocolFailure,
                        QCoreApplication::translate("QHttp", "Invalid HTTP response header"));
                    return;
                }
                // An interim answer (100 Continue and the like) is followed by the real one.
                if (*_status >= 100 && *_status < 200) {
                    resetHead();
                    continue;
                }
                _headParsed = true;
            }
            // The redirect's own body isn't waited for. A redirect status without a Location is
            // treated as an ordinary answer and judged by its status further on.
            if (isRedirect(*_status) && !_location.isEmpty()) {
                redirect();
                return;
            }
            QByteArray body;
            if (_chunked) {
                switch (decodeChunked(_buffer, body)) {
                case ChunkedBody::incomplete:
                    if (atEnd) {
                        transportFailure(QNetworkReply::RemoteHostClosedError,
                            QCoreApplication::translate("QHttp", "Connection closed"));
                    }
                    return;
                case ChunkedBody::malformed:
                    transportFailure(QNetworkReply::ProtocolFailure,
                        QCoreApplication::translate("QHttp", "Invalid HTTP chunked body"));
                    return;
                case ChunkedBody::complete:
                    break;
                }
            } else if (_contentLength) {
                if (_buffer.size() < *_contentLength) {
                    if (atEnd) {
                        transportFailure(QNetworkReply::RemoteHostClosedError,
                            QCoreApplication::translate("QHttp", "Connection closed"));
                    }
                    return;
                }
                // Bytes beyond the announced length are left out: with a length of 10 and 12 bytes
                // buffered, the body is the first 10.
                body = _buffer.left(*_contentLength);
            } else if (*_status == 204 || *_status == 304) {
                // These statuses carry no body, so there is no need to wait for the server to
                // close.
                body.clear();
            } else if (!atEnd) {
                // The body ends when the server closes the connection.
                return;
            } else {
                body = _buffer;
            }
            // Any final status gets this far, errors included; OVHandleUpdateResponse decides what
            // it means. The response only holds views into _contentType and body, so both must
            // stay unchanged until that call returns.
            UpdateHTTPResponse response;
            response.status = *_status;
            response.contentType
                = std::string_view(_contentType.constData(), static_cast<std::size_t>(_contentType.size()));
            response.body = std::string_view(body.constData(), static_cast<std::size_t>(body.size()));
            finish(OVHandleUpdateResponse(response, _currentVersion, OVUpdatePlatform()));
        }

        // Clears only what parseHead fills in. _buffer and _received stay, since the bytes after
        // an interim head belong to the next one and still count against the limit.
        void resetHead()
        {
            _status.reset();
            _contentType.clear();
            _contentLength.reset();
            _chunked = false;
            _location.clear();
        }

        // Status line and the headers the client needs; false for text that is
        // not an HTTP/1 response head.
        bool parseHead(const QByteArray& head)
        {
            resetHead();
            // Splitting at the line feed and trimming each line removes the carriage return, so
            // heads with either line ending are read alike.
            const QList<QByteArray> lines = head.split('\n');
            const QByteArray statusLine = lines.value(0).trimmed();
            // In "HTTP/1.1 200 OK" the space is at index 8 and the status at 9 to 11, so 12
            // characters are the minimum and the reason text may be missing. "HTTP/1.1 2000" fails
            // below because index 12 isn't a space.
            if (!statusLine.startsWith("HTTP/1.") || statusLine.size() < 12 || statusLine[8] != ' ') {
                return false;
            }
            bool ok = false;
            const int status = statusLine.mid(9, 3).toInt(&ok);
            if (!ok || status < 100 || status > 999 || (statusLine.size() > 12 && statusLine[12] != ' ')) {
                return false;
            }
            _status = status;
            bool typeSeen = false;
            for (qsizetype index = 1; index < lines.size(); ++index) {
                const QByteArray line = lines[index].trimmed();
                const qsizetype colon = line.indexOf(':');
                // One line without a colon, or with nothing before it, makes the whole head
                // invalid.
                if (colon <= 0) {
                    return false;
                }
                const QByteArray name = line.left(colon).trimmed().toLower();
                const QByteArray value = line.mid(colon + 1).trimmed();
                // The first Content-Type wins. A flag records it, not the value, because an empty
                // first header counts too.
                if (name == "content-type" && !typeSeen) {
                    _contentType = value;
                    typeSeen = true;
                } else if (name == "content-length") {
                    const qlonglong length = value.toLongLong(&ok);
                    // A repeated length is accepted only when it agrees: 12 and 12 pass, 12 and 13
                    // make the head invalid, as it would be unclear where the body ends.
                    if (!ok || length < 0 || (_contentLength && *_contentLength != length)) {
                        return false;
                    }
                    _contentLength = length;
                } else if (name == "transfer-encoding") {
                    _chunked = value.toLower().endsWith("chunked");
                } else if (name == "location") {
                    _location = value;
                }
            }
            // Chunk sizes decide where the body ends, so a length sent as well is dropped. Doing
            // this after the loop makes the order of the two headers irrelevant.
            if (_chunked) {
                _contentLength.reset();
            }
            return true;
        }

        // 300 and 304 aren't in the list, so they are handled as ordinary answers.
        [[nodiscard]] static bool isRedirect(int status)
        {
            return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
        }

        void redirect()
        {
            // Location may be relative: "/v2/update" resolves to that path on the current host. In
            // the comparison a missing port equals an explicit 443, and a target with user
            // information is refused even on the same host.
            const QUrl target = _current.resolved(QUrl::fromEncoded(_location, QUrl::StrictMode));
            const bool sameOrigin = target.isValid() && target.scheme().toLower() == QLatin1String("https")
                && target.host().toLower() == _current.host().toLower()
                && target.port(443) == _current.port(443) && target.userInfo().isEmpty();
            if (!sameOrigin) {
                transportFailure(QNetworkReply::InsecureRedirectError,
                    QStringLiteral("Redirect to another host or scheme refused"));
                return;
            }
            // Counted before following, so three redirects are followed and the fourth fails.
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
                // Now the close counts as the end: a body without length or chunks is complete,
                // while a missing head or a body cut short is a failure.
                advance(true);
            }
        }

        void socketFailed(QAbstractSocket::SocketError error)
        {
            if (_finished || error == QAbstractSocket::RemoteHostClosedError) {
                // A closed connection may end a body; closed() judges that.
                if (!_finished && _socket->state() == QAbstractSocket::UnconnectedState) {
                    closed();
                }
                return;
            }
            transportFailure(networkError(error), _socket->errorString());
        }

        void transportFailure(QNetworkReply::NetworkError code, const QString& message)
        {
            finish(UpdateResult::failure(UpdateError { std::string(OVUpdateManager::networkErrorDomain),
                static_cast<std::int64_t>(code), message.toStdString() }));
        }

        // The one way out of a check. The first result wins, so a time-out and an answer that come
        // close together can't both be delivered. _finished is set before anything else, so that
        // code still running further up sees it and stops.
        void finish(UpdateResult result)
        {
            if (_finished) {
                return;
            }
            _finished = true;
            _deadline.stop();
            if (_socket != nullptr) {
                // Disconnecting has to come before abort(), which can emit disconnected and so
                // call closed().
                _socket->disconnect(this);
                _socket->abort();
            }
            _buffer.clear();
            deliver(std::move(_completion), std::move(result));
            // Callers such as receive() and closed() are still on the stack and read _finished
            // after this returns, so the object must outlive the call. The socket is its child and
            // goes with it.
            deleteLater();
        }

        QUrl _url;
        // The URL of the open connection; it moves with redirects, and relative targets are
        // resolved against it.
        QUrl _current;
        int _timeLimit;
        std::string _currentVersion;
        UpdateCompletion _completion;
        QSslSocket* _socket = nullptr;
        QTimer _deadline;
        // Raw bytes until the head is parsed, then the body as it was sent, with any chunk framing
        // still in it.
        QByteArray _buffer;
        // Not lowered when the head is taken out of _buffer, so it covers head and body.
        std::size_t _received = 0;
        bool _headParsed = false;
        // Empty until a head has parsed; advance() reads it only after that.
        std::optional<int> _status;
        QByteArray _contentType;
        std::optional<qlonglong> _contentLength;
        bool _chunked = false;
        QByteArray _location;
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
