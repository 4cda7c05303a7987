#include "update/tests/https_test_server.h"
#include "update/update_manager.h"
#include "update/update_settings.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QProcess>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <functional>
#include <thread>
#include <vector>

namespace orvane {
namespace {

    using testing::ClosedPort;
    using testing::EnsureApplication;
    using testing::HttpsTestServer;
    using testing::TestCertificates;
    using testing::TestResponse;

    const QString releasePage = QString::fromStdString(SelfTestReleasePageURL());

    // Everything a valid answer needs, to be changed one member at a time.
    QJsonObject validAnswer()
    {
        return QJsonObject {
            { "latestVersion", "1.3.0" },
            { "downloadUrl", releasePage },
            { "releaseNotes", "Faster chord naming." },
            { "publishedAt", "2026-07-25T09:33:13Z" },
        };
    }

    // Stands for a member to leave out.
    const QJsonValue removed(QStringLiteral("\u0001removed"));

    // validAnswer() with some members replaced or left out.
    QByteArray answerWith(const QJsonObject& changes)
    {
        QJsonObject answer = validAnswer();
        for (auto change = changes.begin(); change != changes.end(); ++change) {
            if (change.value() == removed) {
                answer.remove(change.key());
            } else {
                answer.insert(change.key(), change.value());
            }
        }
        return QJsonDocument(answer).toJson(QJsonDocument::Compact);
    }

    struct CheckOutcome {
        std::optional<OVUpdateInfo> info;
        std::optional<UpdateError> error;
        int calls = 0;
        bool onMainThread = false;
        bool afterReturn = false;
        qint64 milliseconds = 0;
    };

    // Runs one check and the event loop until its completion has run.
    CheckOutcome runCheck(OVUpdateManager& manager, int guardMilliseconds = 20'000)
    {
        CheckOutcome outcome;
        QEventLoop loop;
        bool returned = false;
        QElapsedTimer clock;
        clock.start();
        manager.checkWithCompletion([&](std::optional<OVUpdateInfo> info, std::optional<UpdateError> error) {
            ++outcome.calls;
            outcome.info = std::move(info);
            outcome.error = std::move(error);
            outcome.onMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
            outcome.afterReturn = returned;
            outcome.milliseconds = clock.elapsed();
            loop.quit();
        });
        returned = true;
        if (outcome.calls == 0) {
            QTimer::singleShot(guardMilliseconds, &loop, &QEventLoop::quit);
            loop.exec();
        }
        return outcome;
    }

    std::string describe(const CheckOutcome& outcome)
    {
        if (outcome.error) {
            return "error " + outcome.error->domain + "/" + std::to_string(outcome.error->code) + " "
                + outcome.error->message;
        }
        if (outcome.info) {
            return std::string("record available=") + (outcome.info->updateAvailable ? "1" : "0")
                + " forced=" + (outcome.info->forceUpdate ? "1" : "0");
        }
        return "nothing";
    }

    class UpdateManagerTest : public ::testing::Test {
    protected:
        void SetUp() override
        {
            EnsureApplication();
            server = std::make_unique<HttpsTestServer>(TestCertificates::shared().trusted());
            qputenv("ORVANE_UPDATE_URL", server->baseURL().toUtf8());
            qputenv("ORVANE_UPDATE_CA_FILE", TestCertificates::shared().authorityFile().toUtf8());
            manager.setCurrentVersion("1.2.0");
        }

        void TearDown() override
        {
            qunsetenv("ORVANE_UPDATE_URL");
            qunsetenv("ORVANE_UPDATE_CA_FILE");
        }

        std::unique_ptr<HttpsTestServer> server;
        OVUpdateManager manager;
    };

    // The expected result of one answer: a record, or an error.
    struct Expected {
        bool record = false;
        bool available = false;
        bool forced = false;
        std::string domain;
        std::int64_t code = 0;
        std::string message;

        static Expected updateAvailable(bool forced) { return { true, true, forced, {}, 0, {} }; }
        static Expected upToDate() { return { true, false, false, {}, 0, {} }; }
        static Expected own(std::string_view text)
        {
            return { false, false, false, "OrvaneUpdate", 1, std::string(text) };
        }
        static Expected parser(std::int64_t code, std::string text)
        {
            return { false, false, false, "QJsonParseError", code, std::move(text) };
        }
    };

    void expectOutcome(const CheckOutcome& outcome, const Expected& expected)
    {
        ASSERT_EQ(outcome.calls, 1);
        EXPECT_TRUE(outcome.onMainThread);
        EXPECT_TRUE(outcome.afterReturn);
        if (expected.record) {
            ASSERT_TRUE(outcome.info.has_value()) << describe(outcome);
            EXPECT_FALSE(outcome.error.has_value());
            EXPECT_EQ(outcome.info->updateAvailable, expected.available);
            EXPECT_EQ(outcome.info->forceUpdate, expected.forced);
        } else {
            ASSERT_TRUE(outcome.error.has_value()) << describe(outcome);
            EXPECT_FALSE(outcome.info.has_value());
            EXPECT_EQ(outcome.error->domain, expected.domain);
            EXPECT_EQ(outcome.error->code, expected.code);
            EXPECT_EQ(outcome.error->message, expected.message);
        }
    }

    const std::string invalid(invalidDataMessage);

    struct AnswerCase {
        const char* what;
        TestResponse response;
        Expected expected;
    };

    TestResponse json(const QByteArray& body)
    {
        return TestResponse { 200, "OK", "application/json", body, {}, false };
    }
    TestResponse withChanges(const QJsonObject& changes) { return json(answerWith(changes)); }

    // Answers to a running version of 1.2.0 on this build's platform.
    std::vector<AnswerCase> answerCases()
    {
        const QString platform = QString::fromStdString(std::string(OVUpdatePlatform()));
        const QString otherPlatform = platform == "macos" ? "linux" : "macos";
        return {
            // Availability and forcing.
            { "newer version", withChanges({}), Expected::updateAvailable(false) },
            { "same version with v, forced",
                withChanges({ { "latestVersion", "v1.2.0" }, { "forceUpdate", true } }),
                Expected::upToDate() },
            { "older version", withChanges({ { "latestVersion", "1.1.9" } }), Expected::upToDate() },
            { "minimum version above running", withChanges({ { "minimumVersion", "1.2.5" } }),
                Expected::updateAvailable(true) },
            { "minimum version equal to running", withChanges({ { "minimumVersion", "1.2.0" } }),
                Expected::updateAvailable(false) },
            { "minimum version empty", withChanges({ { "minimumVersion", "" } }),
                Expected::updateAvailable(false) },
            { "minimum version not a version", withChanges({ { "minimumVersion", "1.2" } }),
                Expected::own(invalid) },
            { "minimum version a number", withChanges({ { "minimumVersion", 2 } }),
                Expected::updateAvailable(false) },
            { "minimum above latest and running, latest older",
                withChanges({ { "latestVersion", "1.1.0" }, { "minimumVersion", "9.0.0" } }),
                Expected::upToDate() },
            { "forceUpdate true", withChanges({ { "forceUpdate", true } }), Expected::updateAvailable(true) },
            { "forceUpdate false", withChanges({ { "forceUpdate", false } }),
                Expected::updateAvailable(false) },
            { "forceUpdate 1", withChanges({ { "forceUpdate", 1 } }), Expected::updateAvailable(true) },
            { "forceUpdate 0", withChanges({ { "forceUpdate", 0 } }), Expected::updateAvailable(false) },
            { "forceUpdate 0.5", withChanges({ { "forceUpdate", 0.5 } }), Expected::updateAvailable(true) },
            { "forceUpdate as text", withChanges({ { "forceUpdate", "true" } }),
                Expected::updateAvailable(false) },
            { "forceUpdate null", withChanges({ { "forceUpdate", QJsonValue::Null } }),
                Expected::updateAvailable(false) },

            // Versions.
            { "pre-release latest", withChanges({ { "latestVersion", "1.3.0-beta" } }),
                Expected::own(invalid) },
            { "latest as number", withChanges({ { "latestVersion", 1.3 } }), Expected::own(invalid) },
            { "latest missing", withChanges({ { "latestVersion", removed } }), Expected::own(invalid) },
            { "latest with spaces", withChanges({ { "latestVersion", " V1.3.0\n" } }),
                Expected::updateAvailable(false) },

            // Required members.
            { "no release notes", withChanges({ { "releaseNotes", removed } }), Expected::own(invalid) },
            { "release notes not text", withChanges({ { "releaseNotes", QJsonArray {} } }),
                Expected::own(invalid) },
            { "empty release notes", withChanges({ { "releaseNotes", "" } }),
                Expected::updateAvailable(false) },
            { "unknown members ignored", withChanges({ { "extra", QJsonObject { { "a", 1 } } } }),
                Expected::updateAvailable(false) },

            // Publication date.
            { "date with offset", withChanges({ { "publishedAt", "2026-07-25T11:33:13+02:00" } }),
                Expected::updateAvailable(false) },
            { "date with fractional seconds", withChanges({ { "publishedAt", "2026-07-25T09:33:13.250Z" } }),
                Expected::own(invalid) },
            { "date without zone", withChanges({ { "publishedAt", "2026-07-25T09:33:13" } }),
                Expected::own(invalid) },
            { "date that does not exist", withChanges({ { "publishedAt", "2026-02-30T09:33:13Z" } }),
                Expected::own(invalid) },
            { "date only", withChanges({ { "publishedAt", "2026-07-25" } }), Expected::own(invalid) },
            { "date missing", withChanges({ { "publishedAt", removed } }), Expected::own(invalid) },
            { "date as number", withChanges({ { "publishedAt", 1785000000 } }), Expected::own(invalid) },

            // Platform and channel.
            { "this platform", withChanges({ { "platform", platform } }), Expected::updateAvailable(false) },
            { "other platform", withChanges({ { "platform", otherPlatform } }), Expected::own(invalid) },
            { "platform in capitals", withChanges({ { "platform", platform.toUpper() } }),
                Expected::own(invalid) },
            { "empty platform", withChanges({ { "platform", "" } }), Expected::updateAvailable(false) },
            { "stable channel", withChanges({ { "channel", "stable" } }), Expected::updateAvailable(false) },
            { "beta channel", withChanges({ { "channel", "beta" } }), Expected::own(invalid) },
            { "empty channel", withChanges({ { "channel", "" } }), Expected::updateAvailable(false) },

            // Download links.
            { "http download",
                withChanges({ { "downloadUrl", QString(releasePage).replace("https:", "http:") } }),
                Expected::own(invalid) },
            { "look-alike host",
                withChanges({ { "downloadUrl", "https://notgithub.com/orvanelabs/orvane/releases" } }),
                Expected::own(invalid) },
            { "unrelated host", withChanges({ { "downloadUrl", "https://example.com/update" } }),
                Expected::own(invalid) },
            { "subdomain host",
                withChanges({ { "downloadUrl",
                    "https://downloads." + QString::fromStdString(AllowedDownloadDomains()[1])
                        + "/orvane" } }),
                Expected::updateAvailable(false) },
            { "host behind user info", withChanges({ { "downloadUrl", "https://github.com@example.com/" } }),
                Expected::own(invalid) },
            { "empty download link", withChanges({ { "downloadUrl", "" } }), Expected::own(invalid) },
            { "no download link", withChanges({ { "downloadUrl", removed } }), Expected::own(invalid) },

            // Status, content type and body.
            { "status 503",
                TestResponse { 503, "Service Unavailable", "application/json", answerWith({}), {}, false },
                Expected::own(serviceUnavailableMessage) },
            { "status 404", TestResponse { 404, "Not Found", "text/html", "<h1>gone</h1>", {}, false },
                Expected::own(serviceUnavailableMessage) },
            { "status 204", TestResponse { 204, "No Content", "application/json", "", {}, false },
                Expected::own(serviceUnavailableMessage) },
            { "html", TestResponse { 200, "OK", "text/html", answerWith({}), {}, false },
                Expected::own(invalid) },
            { "no content type", TestResponse { 200, "OK", "", answerWith({}), {}, false },
                Expected::own(invalid) },
            { "json with charset",
                TestResponse { 200, "OK", "application/json; charset=utf-8", answerWith({}), {}, false },
                Expected::updateAvailable(false) },
            { "json in capitals", TestResponse { 200, "OK", "Application/JSON", answerWith({}), {}, false },
                Expected::updateAvailable(false) },
            { "json-like type", TestResponse { 200, "OK", "application/json-seq", answerWith({}), {}, false },
                Expected::own(invalid) },
            { "empty body", json(""), Expected::parser(5, "illegal value") },
            { "not json", json("<html>"), Expected::parser(5, "illegal value") },
            { "cut-off json", json("{\"latestVersion\": \"1.3.0\","),
                Expected::parser(1, "unterminated object") },
            { "top-level array", json("[" + answerWith({}) + "]"), Expected::own(invalid) },
            { "body too large",
                json("{\"latestVersion\":\"1.3.0\",\"pad\":\"" + QByteArray(1100 * 1024, 'x') + "\"}"),
                Expected::own(invalid) },
        };
    }

    TEST_F(UpdateManagerTest, JudgesEachAnswer)
    {
        for (const AnswerCase& row : answerCases()) {
            SCOPED_TRACE(row.what);
            server->setResponse(row.response);
            expectOutcome(runCheck(manager), row.expected);
        }
    }

    TEST_F(UpdateManagerTest, RecordCarriesTheAnswerAsSent)
    {
        server->setResponse(
            withChanges({ { "latestVersion", "v1.3.0" }, { "releaseNotes", "Line 1\nZeile 2 · 第三行" },
                { "downloadUrl", "https://GitHub.com/orvanelabs/orvane/releases?tag=v1.3.0" } }));
        const CheckOutcome outcome = runCheck(manager);
        ASSERT_TRUE(outcome.info.has_value()) << describe(outcome);
        EXPECT_EQ(outcome.info->latestVersion, "v1.3.0");
        EXPECT_EQ(outcome.info->releaseNotes, "Line 1\nZeile 2 · 第三行");
        EXPECT_EQ(outcome.info->downloadURL, "https://GitHub.com/orvanelabs/orvane/releases?tag=v1.3.0");
        EXPECT_TRUE(outcome.info->updateAvailable);
    }

    TEST_F(UpdateManagerTest, SendsExactlyTheExpectedRequest)
    {
        server->setResponse(withChanges({}));
        ASSERT_TRUE(runCheck(manager).info.has_value());
        ASSERT_EQ(server->requests().size(), 1);
        const testing::ReceivedRequest& request = server->requests().front();
        EXPECT_EQ(request.method, "GET");
        EXPECT_EQ(request.target,
            "/update?app_id=orvane&platform=" + QByteArray(OVUpdatePlatform().data()) + "&channel=stable");
        EXPECT_EQ(request.headers.value("accept"), "application/json");
        EXPECT_EQ(request.headers.value("host"), "127.0.0.1:" + QByteArray::number(server->port()));
        EXPECT_FALSE(request.headers.contains("authorization"));
        EXPECT_FALSE(request.headers.contains("cookie"));
    }

    TEST_F(UpdateManagerTest, KeepsNoCookiesBetweenChecks)
    {
        TestResponse response = withChanges({});
        response.extraHeaders = { { "Set-Cookie", "session=abc; Path=/" } };
        server->setResponse(response);
        ASSERT_TRUE(runCheck(manager).info.has_value());
        ASSERT_TRUE(runCheck(manager).info.has_value());
        ASSERT_EQ(server->requests().size(), 2);
        EXPECT_FALSE(server->requests()[1].headers.contains("cookie"));
    }

    TEST_F(UpdateManagerTest, RunningVersionDecides)
    {
        struct Case {
            std::optional<std::string> running;
            Expected expected;
        };
        const std::vector<Case> cases {
            // An empty version counts as 0.0.0.
            { "", Expected::updateAvailable(false) },
            { "1.3.0", Expected::upToDate() },
            { "v1.2.9", Expected::updateAvailable(false) },
            { "2.0.0", Expected::upToDate() },
            // Not of the form major.minor.patch: no answer can be judged.
            { "1.4", Expected::own(invalid) },
            { "1.3.0-dev", Expected::own(invalid) },
        };
        server->setResponse(withChanges({}));
        for (const Case& row : cases) {
            SCOPED_TRACE(row.running.value_or("(build version)"));
            manager.setCurrentVersion(row.running);
            expectOutcome(runCheck(manager), row.expected);
        }
        manager.setCurrentVersion(std::nullopt);
        EXPECT_EQ(
            manager.currentVersion(), OVBuildVersion().empty() ? "0.0.0" : std::string(OVBuildVersion()));
        manager.setCurrentVersion("");
        EXPECT_EQ(manager.currentVersion(), "0.0.0");
    }

    TEST_F(UpdateManagerTest, RefusesServiceAddressesThatAreNotHttps)
    {
        const std::vector<QByteArray> addresses {
            "http://127.0.0.1:" + QByteArray::number(server->port()),
            "ftp://127.0.0.1",
            "127.0.0.1:" + QByteArray::number(server->port()),
            "https://",
            "https://user:password@127.0.0.1:" + QByteArray::number(server->port()),
            "https://127.0.0.1:99999",
            "not a url",
        };
        for (const QByteArray& address : addresses) {
            SCOPED_TRACE(address.toStdString());
            qputenv("ORVANE_UPDATE_URL", address);
            expectOutcome(runCheck(manager), Expected::own(invalidServiceURLMessage));
        }
        EXPECT_TRUE(server->requests().isEmpty());
    }

    TEST_F(UpdateManagerTest, ServiceAddressMayCarryAPathPrefix)
    {
        qputenv("ORVANE_UPDATE_URL", (server->baseURL() + "/feeds/orvane/").toUtf8());
        server->setResponse(withChanges({}));
        ASSERT_TRUE(runCheck(manager).info.has_value());
        ASSERT_EQ(server->requests().size(), 1);
        EXPECT_TRUE(server->requests().front().target.startsWith("/feeds/orvane/update?app_id=orvane&"));
    }

    TEST_F(UpdateManagerTest, TransportFailuresPassThrough)
    {
        struct Case {
            const char* what;
            std::function<QByteArray()> serviceURL;
            QNetworkReply::NetworkError code;
        };
        HttpsTestServer stranger(TestCertificates::shared().untrusted());
        HttpsTestServer misnamed(TestCertificates::shared().wrongHost());
        HttpsTestServer commonName(TestCertificates::shared().commonNameOnly());
        stranger.setResponse(withChanges({}));
        misnamed.setResponse(withChanges({}));
        commonName.setResponse(withChanges({}));
        const std::vector<Case> cases {
            { "certificate from an unknown authority", [&] { return stranger.baseURL().toUtf8(); },
                QNetworkReply::SslHandshakeFailedError },
            { "certificate for another host", [&] { return misnamed.baseURL().toUtf8(); },
                QNetworkReply::SslHandshakeFailedError },
            // The common name counts for nothing beside a subjectAltName.
            { "certificate for another host, this one's address its common name",
                [&] { return commonName.baseURL().toUtf8(); }, QNetworkReply::SslHandshakeFailedError },
            { "nothing listening", [] { return "https://127.0.0.1:" + QByteArray::number(ClosedPort()); },
                QNetworkReply::ConnectionRefusedError },
        };
        for (const Case& row : cases) {
            SCOPED_TRACE(row.what);
            qputenv("ORVANE_UPDATE_URL", row.serviceURL());
            const CheckOutcome outcome = runCheck(manager);
            ASSERT_EQ(outcome.calls, 1);
            EXPECT_TRUE(outcome.onMainThread);
            ASSERT_TRUE(outcome.error.has_value()) << describe(outcome);
            EXPECT_FALSE(outcome.info.has_value());
            EXPECT_EQ(outcome.error->domain, "QNetworkReply");
            EXPECT_EQ(outcome.error->code, row.code);
            EXPECT_FALSE(outcome.error->message.empty());
        }
    }

    TEST_F(UpdateManagerTest, TestAuthorityIsNeededToTrustTheServer)
    {
        EXPECT_EQ(QSslSocket::activeBackend(), "openssl");
        qunsetenv("ORVANE_UPDATE_CA_FILE");
        server->setResponse(withChanges({}));
        const CheckOutcome outcome = runCheck(manager);
        ASSERT_TRUE(outcome.error.has_value()) << describe(outcome);
        EXPECT_EQ(outcome.error->code, QNetworkReply::SslHandshakeFailedError);
    }

    TEST_F(UpdateManagerTest, GivesUpOnASilentServerAfterTenSeconds)
    {
        TestResponse silent;
        silent.neverAnswer = true;
        server->setResponse(silent);
        const CheckOutcome outcome = runCheck(manager, 30'000);
        ASSERT_EQ(outcome.calls, 1);
        ASSERT_TRUE(outcome.error.has_value()) << describe(outcome);
        EXPECT_EQ(outcome.error->domain, "QNetworkReply");
        EXPECT_EQ(outcome.error->code, QNetworkReply::TimeoutError);
        EXPECT_GE(outcome.milliseconds, OVUpdateManager::timeoutMilliseconds - 100);
        EXPECT_EQ(server->requests().size(), 1);
    }

    // The limit covers the whole transfer, not only silences: a server that
    // keeps sending a byte now and then is still cut off.
    TEST_F(UpdateManagerTest, LimitCoversTheWholeTransfer)
    {
        TestResponse slow = withChanges({});
        slow.trickle = true;
        server->setResponse(slow);
        manager.setTimeLimit(1'000);
        const CheckOutcome outcome = runCheck(manager);
        ASSERT_EQ(outcome.calls, 1);
        ASSERT_TRUE(outcome.error.has_value()) << describe(outcome);
        EXPECT_EQ(outcome.error->domain, "QNetworkReply");
        EXPECT_EQ(outcome.error->code, QNetworkReply::TimeoutError);
        EXPECT_GE(outcome.milliseconds, 1'000 - 50);
    }

    // Everything received counts against one limit, the head as much as the
    // body: a head that never ends is cut off at once, not at the time limit.
    TEST_F(UpdateManagerTest, CapsTheHeadersLikeTheBody)
    {
        TestResponse endless;
        endless.endlessHeader = true;
        TestResponse manyHeaders = withChanges({});
        for (int index = 0; index < 20'000; ++index) {
            manyHeaders.extraHeaders.append(
                { "X-Padding-" + QByteArray::number(index), QByteArray(100, 'p') });
        }
        const std::vector<std::pair<const char*, TestResponse>> cases {
            { "one endless header line", endless },
            { "two megabytes of headers", manyHeaders },
        };
        for (const auto& [what, response] : cases) {
            SCOPED_TRACE(what);
            server->setResponse(response);
            const CheckOutcome outcome = runCheck(manager);
            expectOutcome(outcome, Expected::own(invalid));
            EXPECT_LT(outcome.milliseconds, OVUpdateManager::timeoutMilliseconds / 2);
        }
        // The client stopped reading soon after the limit.
        EXPECT_LT(server->endlessBytesSent(), 8 * 1024 * 1024);
    }

    // Once a certificate lists names, they alone count: an address only
    // among its addresses, a name among its names, a wildcard for one label.
    TEST(PeerName, IsMatchedAgainstTheSubjectAltNamesAlone)
    {
        const TestCertificates& certificates = TestCertificates::shared();
        const QSslCertificate& wildcard = certificates.wildcard().certificate;
        const QSslCertificate& address = certificates.trusted().certificate;
        const QSslCertificate& commonName = certificates.commonNameOnly().certificate;
        const struct {
            const QSslCertificate& certificate;
            const char* host;
            bool matches;
        } cases[] = {
            { wildcard, "a.example.test", true }, { wildcard, "A.Example.Test.", true },
            { wildcard, "example.test", false }, { wildcard, "a.b.example.test", false },
            { wildcard, "update.invalid", true }, { wildcard, "xupdate.invalid", false },
            { wildcard, "[::1]", true }, { wildcard, "::1", true }, { wildcard, "127.0.0.1", false },
            { address, "127.0.0.1", true }, { address, "127.0.0.2", false }, { address, "localhost", false },
            { commonName, "127.0.0.1", false }, { commonName, "update.invalid", true },
            { QSslCertificate(), "anything.example", true }, // nothing listed: Qt's check stands
        };
        for (const auto& each : cases) {
            EXPECT_EQ(PeerNameMatchesAltNames(each.certificate, QString::fromLatin1(each.host)), each.matches)
                << each.host;
        }
    }

    // A server in a process of its own sends an answer's bytes as told:
    // record by record, then closing TCP or only sending close_notify.
    class RawTLSServer {
    public:
        RawTLSServer(const QByteArray& answer, int recordSize, const char* close,
            const QString& identity = QStringLiteral("trusted"))
        {
            const TestCertificates& certificates = TestCertificates::shared();
            QFile file(_folder.filePath(QStringLiteral("answer")));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(answer) == answer.size());
            file.close();
            _process.start(QStringLiteral("python3"),
                { QStringLiteral(ORVANE_RAW_TLS_SERVER), certificates.certificateFile(identity),
                    certificates.keyFile(identity), file.fileName(), QString::number(recordSize),
                    QString::fromLatin1(close) });
            EXPECT_TRUE(_process.waitForReadyRead(10'000)) << _process.readAllStandardError().toStdString();
            _port = _process.readLine().trimmed().toInt();
        }
        ~RawTLSServer()
        {
            _process.kill();
            _process.waitForFinished(5'000);
        }
        [[nodiscard]] QByteArray baseURL() const { return "https://127.0.0.1:" + QByteArray::number(_port); }

    private:
        QTemporaryDir _folder;
        QProcess _process;
        int _port = 0;
    };

    const QByteArray jsonHead = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n";

    // Each arrival is read once: an answer in a great many tiny TLS records
    // is read as fast as it comes, not parsed again at every one.
    TEST_F(UpdateManagerTest, ReadsAnAnswerInTinyRecordsWithinTheLimit)
    {
        // 150 KB of body in one-byte chunks, a chunk a record.
        const QByteArray body = answerWith({}) + QByteArray(150 * 1024, ' ');
        QByteArray chunked = jsonHead + "Transfer-Encoding: chunked\r\n\r\n";
        for (const char byte : body) {
            chunked += "1\r\n" + QByteArray(1, byte) + "\r\n";
        }
        chunked += "0\r\n\r\n";
        RawTLSServer chunks(chunked, 6, "tcp");
        qputenv("ORVANE_UPDATE_URL", chunks.baseURL());
        expectOutcome(runCheck(manager), Expected::updateAvailable(false));

        // A long head, one byte a record.
        QByteArray longHead = jsonHead;
        for (int index = 0; index < 2'000; ++index) {
            longHead += "X-Padding-" + QByteArray::number(index) + ": " + QByteArray(40, 'p') + "\r\n";
        }
        const QByteArray answer = answerWith({});
        RawTLSServer bytes(
            longHead + "Content-Length: " + QByteArray::number(answer.size()) + "\r\n\r\n" + answer, 1,
            "tcp");
        qputenv("ORVANE_UPDATE_URL", bytes.baseURL());
        expectOutcome(runCheck(manager), Expected::updateAvailable(false));
    }

    // Without a length the body ends with the connection: the server's
    // close_notify is that end, even while it keeps TCP open for ours.
    TEST_F(UpdateManagerTest, CloseNotifyEndsABodyWithoutLength)
    {
        for (const char* close : { "notify-wait", "tcp" }) {
            SCOPED_TRACE(close);
            RawTLSServer raw(jsonHead + "Connection: close\r\n\r\n" + answerWith({}), 0, close);
            qputenv("ORVANE_UPDATE_URL", raw.baseURL());
            const CheckOutcome outcome = runCheck(manager);
            expectOutcome(outcome, Expected::updateAvailable(false));
            EXPECT_LT(outcome.milliseconds, OVUpdateManager::timeoutMilliseconds / 2);
        }
    }

    // What a stricter peer refuses is refused: framing, versions, codings.
    TEST_F(UpdateManagerTest, RefusesAnswersOutsideTheGrammar)
    {
        const QByteArray answer = answerWith({});
        const QByteArray length = "Content-Length: " + QByteArray::number(answer.size()) + "\r\n";
        const QByteArray size = QByteArray::number(answer.size(), 16);
        const QByteArray header = "Invalid HTTP response header";
        const QByteArray framing = "Invalid HTTP chunked body";
        const std::vector<std::pair<QByteArray, QByteArray>> cases {
            { jsonHead + "Transfer-Encoding: chunked\r\n\r\n" + size + "\r\n" + answer + "0\r\n\r\n",
                framing },
            { jsonHead + "Transfer-Encoding: xchunked\r\n\r\n" + size + "\r\n" + answer + "\r\n0\r\n\r\n",
                header },
            { jsonHead + "Transfer-Encoding: gzip, chunked\r\n" + length + "\r\n" + answer, header },
            { jsonHead + "Transfer-Encoding: chunked\r\n\r\n0x" + size + "\r\n" + answer + "\r\n0\r\n\r\n",
                framing },
            { jsonHead + "Transfer-Encoding: chunked\r\n\r\n+" + size + "\r\n" + answer + "\r\n0\r\n\r\n",
                framing },
            { "HTTP/1.9 200 OK\r\nContent-Type: application/json\r\n" + length + "\r\n" + answer, header },
            { "HTTP/1.2 200 OK\r\nContent-Type: application/json\r\n" + length + "\r\n" + answer, header },
            { jsonHead + "X-Fold: a\r\n " + length + "\r\n" + answer, header },
            { jsonHead + "X-Fold: a\r\n\t" + length + "\r\n" + answer, header },
        };
        for (const auto& [response, message] : cases) {
            SCOPED_TRACE(response.left(120).toStdString());
            RawTLSServer raw(response, 0, "tcp");
            qputenv("ORVANE_UPDATE_URL", raw.baseURL());
            const CheckOutcome outcome = runCheck(manager);
            ASSERT_TRUE(outcome.error.has_value()) << describe(outcome);
            EXPECT_EQ(outcome.error->domain, "QNetworkReply");
            EXPECT_EQ(outcome.error->code, QNetworkReply::ProtocolFailure);
            EXPECT_EQ(outcome.error->message, message.toStdString());
        }
    }

    TEST_F(UpdateManagerTest, ReadsAChunkedBody)
    {
        TestResponse chunked = withChanges({});
        chunked.chunkSize = 7;
        server->setResponse(chunked);
        expectOutcome(runCheck(manager), Expected::updateAvailable(false));
    }

    // The service's address is fixed: a redirect may move the path on the
    // same host, a few times, and nothing else.
    TEST_F(UpdateManagerTest, FollowsOnlySameHostRedirects)
    {
        HttpsTestServer elsewhere(TestCertificates::shared().trusted());
        elsewhere.setResponse(withChanges({}));
        const auto redirectTo = [](const QByteArray& location) {
            return TestResponse { 302, "Found", "text/html", "moved", { { "Location", location } }, false };
        };
        const QByteArray base = server->baseURL().toUtf8();
        const QByteArray insecure = "http://127.0.0.1:" + QByteArray::number(server->port()) + "/moved";
        struct Case {
            const char* what;
            QByteArray location;
            Expected expected;
            std::int64_t transportCode = 0;
        };
        const std::vector<Case> cases {
            { "same host, relative", "/moved", Expected::updateAvailable(false) },
            { "same host, absolute", base + "/moved", Expected::updateAvailable(false) },
            { "same host, twice", "/twice", Expected::updateAvailable(false) },
            { "another host", elsewhere.baseURL().toUtf8() + "/update", {},
                QNetworkReply::InsecureRedirectError },
            { "another host after a same-host step", "/away", {}, QNetworkReply::InsecureRedirectError },
            { "plain http", insecure, {}, QNetworkReply::InsecureRedirectError },
            { "user information", "https://user@127.0.0.1:" + QByteArray::number(server->port()) + "/moved",
                {}, QNetworkReply::InsecureRedirectError },
            { "in a loop", "/update", {}, QNetworkReply::TooManyRedirectsError },
        };
        server->setResponseForPath("/moved", withChanges({}));
        server->setResponseForPath("/twice", redirectTo("/moved"));
        server->setResponseForPath("/away", redirectTo(elsewhere.baseURL().toUtf8() + "/update"));
        for (const Case& row : cases) {
            SCOPED_TRACE(row.what);
            server->setResponse(redirectTo(row.location));
            const CheckOutcome outcome = runCheck(manager);
            if (row.transportCode == 0) {
                expectOutcome(outcome, row.expected);
                continue;
            }
            ASSERT_TRUE(outcome.error.has_value()) << describe(outcome);
            EXPECT_EQ(outcome.error->domain, "QNetworkReply");
            EXPECT_EQ(outcome.error->code, row.transportCode);
            EXPECT_FALSE(outcome.error->message.empty());
        }
        EXPECT_TRUE(elsewhere.requests().isEmpty());
    }

    TEST_F(UpdateManagerTest, CompletesOnceOnTheMainThreadFromAnyThread)
    {
        server->setResponse(withChanges({}));
        int calls = 0;
        bool onMainThread = false;
        QEventLoop loop;
        std::thread caller([&] {
            manager.checkWithCompletion([&](std::optional<OVUpdateInfo> info, std::optional<UpdateError>) {
                ++calls;
                onMainThread
                    = QThread::currentThread() == QCoreApplication::instance()->thread() && info.has_value();
                loop.quit();
            });
        });
        caller.join();
        QTimer::singleShot(20'000, &loop, &QEventLoop::quit);
        loop.exec();
        // Give a stray second call every chance to arrive.
        QTimer::singleShot(200, &loop, &QEventLoop::quit);
        loop.exec();
        EXPECT_EQ(calls, 1);
        EXPECT_TRUE(onMainThread);
    }

    TEST_F(UpdateManagerTest, ChecksRunSideBySideAndOutliveTheManager)
    {
        server->setResponse(withChanges({}));
        std::vector<std::optional<OVUpdateInfo>> results;
        QEventLoop loop;
        {
            OVUpdateManager shortLived;
            shortLived.setCurrentVersion("1.2.0");
            for (int index = 0; index < 3; ++index) {
                shortLived.checkWithCompletion(
                    [&](std::optional<OVUpdateInfo> info, std::optional<UpdateError>) {
                        results.push_back(std::move(info));
                        if (results.size() == 3) {
                            loop.quit();
                        }
                    });
            }
        }
        QTimer::singleShot(20'000, &loop, &QEventLoop::quit);
        loop.exec();
        ASSERT_EQ(results.size(), 3U);
        for (const auto& info : results) {
            ASSERT_TRUE(info.has_value());
            EXPECT_TRUE(info->updateAvailable);
        }
        EXPECT_EQ(server->requests().size(), 3);
    }

} // namespace
} // namespace orvane
