#include "update/tests/https_test_server.h"

#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpServer>
#include <QTimer>

#include <stdexcept>

namespace orvane::testing {

namespace {

    void runOpenSSL(const QString& folder, const QStringList& arguments)
    {
        QProcess process;
        process.setWorkingDirectory(folder);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QStringLiteral(ORVANE_OPENSSL_EXECUTABLE), arguments);
        if (!process.waitForFinished(30'000) || process.exitStatus() != QProcess::NormalExit
            || process.exitCode() != 0) {
            throw std::runtime_error("openssl " + arguments.join(' ').toStdString()
                + " failed: " + process.readAll().toStdString());
        }
    }

    void writeFile(const QString& path, const QByteArray& contents)
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size()) {
            throw std::runtime_error("cannot write " + path.toStdString());
        }
    }

    QByteArray readFile(const QString& path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            throw std::runtime_error("cannot read " + path.toStdString());
        }
        return file.readAll();
    }

    const QStringList ecKey { "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes" };

    void makeAuthority(const QString& folder, const QString& name, const QString& commonName)
    {
        runOpenSSL(folder,
            QStringList { "req", "-x509" } + ecKey
                + QStringList { "-keyout", name + ".key", "-out", name + ".pem", "-days", "2", "-subj",
                    "/CN=" + commonName, "-addext", "basicConstraints=critical,CA:TRUE", "-addext",
                    "keyUsage=critical,keyCertSign,cRLSign" });
    }

    ServerIdentity makeServer(const QString& folder, const QString& name, const QString& authority,
        const QString& subjectAltName, const QString& commonName = QStringLiteral("Orvane test server"))
    {
        runOpenSSL(folder,
            QStringList { "req" } + ecKey
                + QStringList {
                    "-keyout", name + ".key", "-out", name + ".csr", "-subj", "/CN=" + commonName });
        writeFile(folder + "/" + name + ".ext",
            "basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=serverAuth\n"
            "subjectAltName="
                + subjectAltName.toUtf8() + "\n");
        runOpenSSL(folder,
            { "x509", "-req", "-in", name + ".csr", "-CA", authority + ".pem", "-CAkey", authority + ".key",
                "-CAcreateserial", "-out", name + ".pem", "-days", "2", "-extfile", name + ".ext" });
        ServerIdentity identity;
        identity.certificate = QSslCertificate(readFile(folder + "/" + name + ".pem"), QSsl::Pem);
        identity.key = QSslKey(readFile(folder + "/" + name + ".key"), QSsl::Ec, QSsl::Pem);
        if (identity.certificate.isNull() || identity.key.isNull()) {
            throw std::runtime_error("cannot load the test certificate " + name.toStdString());
        }
        return identity;
    }

} // namespace

TestCertificates::TestCertificates()
{
    if (!_folder.isValid()) {
        throw std::runtime_error("no temporary folder for the test certificates");
    }
    const QString folder = _folder.path();
    makeAuthority(folder, "ca", "Orvane Test CA");
    makeAuthority(folder, "stranger", "Unknown Test CA");
    _trusted = makeServer(folder, "trusted", "ca", "IP:127.0.0.1");
    _untrusted = makeServer(folder, "untrusted", "stranger", "IP:127.0.0.1");
    _wrongHost = makeServer(folder, "wronghost", "ca", "DNS:update.invalid");
    _commonNameOnly = makeServer(folder, "commonname", "ca", "DNS:update.invalid", "127.0.0.1");
    _wildcard = makeServer(folder, "wildcard", "ca", "DNS:*.example.test,DNS:update.invalid,IP:::1");
}

const TestCertificates& TestCertificates::shared()
{
    static const TestCertificates certificates;
    return certificates;
}

HttpsTestServer::HttpsTestServer(const ServerIdentity& identity)
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(identity.certificate);
    configuration.setPrivateKey(identity.key);
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone); // clients present no certificate
    _server.setSslConfiguration(configuration);
    connect(&_server, &QTcpServer::pendingConnectionAvailable, this, &HttpsTestServer::acceptConnections);
    if (!_server.listen(QHostAddress::LocalHost, 0)) {
        throw std::runtime_error("cannot listen on 127.0.0.1: " + _server.errorString().toStdString());
    }
}

HttpsTestServer::~HttpsTestServer() { _server.close(); }

QString HttpsTestServer::baseURL() const { return QStringLiteral("https://127.0.0.1:%1").arg(port()); }

quint16 HttpsTestServer::port() const { return _server.serverPort(); }

void HttpsTestServer::acceptConnections()
{
    while (QTcpSocket* connection = _server.nextPendingConnection()) {
        auto* socket = qobject_cast<QSslSocket*>(connection);
        if (socket == nullptr) {
            connection->deleteLater();
            continue;
        }
        socket->setParent(this);
        _pending.insert(socket, {});
        connect(socket, &QSslSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QSslSocket::disconnected, this, [this, socket] {
            _pending.remove(socket);
            socket->deleteLater();
        });
        readFrom(socket);
    }
}

void HttpsTestServer::readFrom(QSslSocket* socket)
{
    auto found = _pending.find(socket);
    if (found == _pending.end()) {
        return;
    }
    QByteArray& buffer = found.value();
    buffer += socket->readAll();
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0) {
        return;
    }
    // One request per connection; GET requests carry no body.
    const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
    _pending.erase(found);
    ReceivedRequest request;
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    request.target = requestLine.value(1);
    for (qsizetype index = 1; index < lines.size(); ++index) {
        const QByteArray line = lines[index].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon > 0) {
            request.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
        }
    }
    _requests.append(request);

    const qsizetype query = request.target.indexOf('?');
    const QByteArray path = query < 0 ? request.target : request.target.left(query);
    const TestResponse& response = _responsesByPath.contains(path) ? _responsesByPath[path] : _response;
    if (response.neverAnswer) {
        return;
    }
    QByteArray answer = "HTTP/1.1 " + QByteArray::number(response.status) + " " + response.reason + "\r\n";
    if (response.endlessHeader) {
        socket->write(answer + "X-Padding: ");
        sendEndlessly(socket);
        return;
    }
    if (!response.contentType.isEmpty()) {
        answer += "Content-Type: " + response.contentType + "\r\n";
    }
    for (const auto& [name, value] : response.extraHeaders) {
        answer += name + ": " + value + "\r\n";
    }
    if (response.chunkSize > 0) {
        answer += "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
        for (qsizetype at = 0; at < response.body.size(); at += response.chunkSize) {
            const QByteArray chunk = response.body.mid(at, response.chunkSize);
            answer += QByteArray::number(chunk.size(), 16) + "\r\n" + chunk + "\r\n";
        }
        answer += "0\r\n\r\n";
        socket->write(answer);
        socket->disconnectFromHost();
        return;
    }
    answer += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    answer += "Connection: close\r\n\r\n";
    if (response.trickle) {
        socket->write(answer);
        trickle(socket, response.body);
        return;
    }
    answer += response.body;
    socket->write(answer);
    socket->disconnectFromHost();
}

void HttpsTestServer::trickle(QSslSocket* socket, QByteArray rest)
{
    if (rest.isEmpty()) {
        socket->disconnectFromHost();
        return;
    }
    QPointer<QSslSocket> guarded(socket);
    QTimer::singleShot(100, this, [this, guarded, rest] {
        if (guarded && guarded->state() == QAbstractSocket::ConnectedState) {
            guarded->write(rest.left(1));
            trickle(guarded, rest.mid(1));
        }
    });
}

void HttpsTestServer::sendEndlessly(QSslSocket* socket)
{
    QPointer<QSslSocket> guarded(socket);
    QTimer::singleShot(2, this, [this, guarded] {
        if (!guarded || guarded->state() != QAbstractSocket::ConnectedState) {
            return;
        }
        // Only as fast as the client reads, so the server's own buffers stay small.
        if (guarded->encryptedBytesToWrite() + guarded->bytesToWrite() < 256 * 1024) {
            static const QByteArray block(64 * 1024, 'a');
            guarded->write(block);
            _endlessBytesSent += block.size();
        }
        sendEndlessly(guarded);
    });
}

void EnsureApplication()
{
    static int argc = 1;
    static char name[] = "update_net_tests";
    static char* argv[] = { name, nullptr };
    static QCoreApplication* application = QCoreApplication::instance() != nullptr
        ? QCoreApplication::instance()
        : new QCoreApplication(argc, argv);
    (void)application;
}

quint16 ClosedPort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0)) {
        throw std::runtime_error("cannot find a free port");
    }
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

} // namespace orvane::testing
