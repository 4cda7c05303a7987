#pragma once

// A small HTTPS server on 127.0.0.1 for the update client's tests, and the
// certificates it needs, made with openssl when first asked for.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslServer>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <utility>

namespace orvane::testing {

// A certificate and its key, as the server presents them.
struct ServerIdentity {
    QSslCertificate certificate;
    QSslKey key;
};

// A test certificate authority and the server certificates the tests use.
// Made once per process in a temporary folder.
class TestCertificates {
public:
    static const TestCertificates& shared();

    // PEM file of the test authority; hand it to the client to trust.
    [[nodiscard]] QString authorityFile() const { return _folder.filePath("ca.pem"); }
    // 127.0.0.1, signed by the test authority.
    [[nodiscard]] const ServerIdentity& trusted() const { return _trusted; }
    // 127.0.0.1, signed by another authority the client does not know.
    [[nodiscard]] const ServerIdentity& untrusted() const { return _untrusted; }
    // Signed by the test authority, but for the name "update.invalid" only.
    [[nodiscard]] const ServerIdentity& wrongHost() const { return _wrongHost; }
    // Signed by the test authority, its subjectAltName "update.invalid"
    // only but its common name 127.0.0.1.
    [[nodiscard]] const ServerIdentity& commonNameOnly() const { return _commonNameOnly; }
    // Signed by the test authority for "*.example.test", "update.invalid"
    // and the address ::1.
    [[nodiscard]] const ServerIdentity& wildcard() const { return _wildcard; }
    // PEM files of a server identity by name ("trusted", "commonname"), for
    // servers run outside this process.
    [[nodiscard]] QString certificateFile(const QString& name) const
    {
        return _folder.filePath(name + ".pem");
    }
    [[nodiscard]] QString keyFile(const QString& name) const { return _folder.filePath(name + ".key"); }

private:
    TestCertificates();

    QTemporaryDir _folder;
    ServerIdentity _trusted;
    ServerIdentity _untrusted;
    ServerIdentity _wrongHost;
    ServerIdentity _commonNameOnly;
    ServerIdentity _wildcard;
};

// What the server answers to every request until told otherwise.
struct TestResponse {
    int status = 200;
    QByteArray reason = "OK";
    // Sent as the Content-Type header unless empty.
    QByteArray contentType = "application/json";
    QByteArray body;
    QList<std::pair<QByteArray, QByteArray>> extraHeaders;
    // Accept the connection and the request, then never send a byte.
    bool neverAnswer = false;
    // Send the head at once, then the body one byte every 100 ms.
    bool trickle = false;
    // Send the body in chunks ("Transfer-Encoding: chunked") of this many bytes.
    int chunkSize = 0;
    // After the status line, send one header line that never ends, 64 KiB
    // every few milliseconds, until the client goes away.
    bool endlessHeader = false;
};

// One request as the server read it.
struct ReceivedRequest {
    QByteArray method;
    QByteArray target; // path and query exactly as sent
    QMap<QByteArray, QByteArray> headers; // names lower-cased
};

class HttpsTestServer final : public QObject {
public:
    explicit HttpsTestServer(const ServerIdentity& identity);
    ~HttpsTestServer() override;

    // "https://127.0.0.1:<port>"
    [[nodiscard]] QString baseURL() const;
    [[nodiscard]] quint16 port() const;

    void setResponse(TestResponse response) { _response = std::move(response); }
    // Answers requests for `path` (the target without its query) with `response`.
    void setResponseForPath(const QByteArray& path, TestResponse response)
    {
        _responsesByPath.insert(path, std::move(response));
    }
    // Bytes written in endless headers so far.
    [[nodiscard]] qint64 endlessBytesSent() const { return _endlessBytesSent; }
    [[nodiscard]] const QList<ReceivedRequest>& requests() const { return _requests; }

private:
    void acceptConnections();
    void readFrom(QSslSocket* socket);
    void trickle(QSslSocket* socket, QByteArray rest);
    void sendEndlessly(QSslSocket* socket);

    QSslServer _server;
    TestResponse _response;
    QMap<QByteArray, TestResponse> _responsesByPath;
    qint64 _endlessBytesSent = 0;
    QList<ReceivedRequest> _requests;
    QMap<QSslSocket*, QByteArray> _pending;
};

// A QCoreApplication for the whole test process.
void EnsureApplication();

// A 127.0.0.1 port on which nothing listens.
[[nodiscard]] quint16 ClosedPort();

} // namespace orvane::testing
