#include "update/tests/https_test_server.h"
#include "update/update_settings.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTimer>

#include <utility>
#include <vector>

namespace orvane {
namespace {

    using testing::EnsureApplication;
    using testing::HttpsTestServer;
    using testing::TestCertificates;
    using testing::TestResponse;

    struct ToolRun {
        int exitCode = -1;
        QByteArray output;
        QByteArray errors;
    };

    // Runs the tool while the event loop serves its request.
    ToolRun runTool(
        const QStringList& arguments, const QProcessEnvironment& environment, const QString& outputFile = {})
    {
        QProcess process;
        process.setProcessEnvironment(environment);
        if (!outputFile.isEmpty()) {
            process.setStandardOutputFile(outputFile);
        }
        QEventLoop loop;
        QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
        QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
        process.start(QStringLiteral(ORVANE_UPDATE_CHECK_EXECUTABLE), arguments);
        QTimer::singleShot(30'000, &loop, &QEventLoop::quit);
        loop.exec();
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
            return {};
        }
        return { process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput(), process.readAllStandardError() };
    }

    class UpdateCheckToolTest : public ::testing::Test {
    protected:
        void SetUp() override
        {
            EnsureApplication();
            server = std::make_unique<HttpsTestServer>(TestCertificates::shared().trusted());
            environment = QProcessEnvironment::systemEnvironment();
            environment.insert("ORVANE_UPDATE_URL", server->baseURL());
            environment.insert("ORVANE_UPDATE_CA_FILE", TestCertificates::shared().authorityFile());
        }

        std::unique_ptr<HttpsTestServer> server;
        QProcessEnvironment environment;
    };

    const QByteArray answer = "{\"latestVersion\":\"1.3.0\",\"downloadUrl\":\""
        + QByteArray::fromStdString(SelfTestReleasePageURL())
        + "\",\"releaseNotes\":\"Fixes \\\"quoted\\\"\\nand more\",\"publishedAt\":\"2026-07-25T09:33:13Z\","
          "\"minimumVersion\":\"1.2.5\"}";

    TEST_F(UpdateCheckToolTest, PrintsTheRecord)
    {
        server->setResponse(TestResponse { 200, "OK", "application/json", answer, {}, false });
        const ToolRun run = runTool({ "--current", "1.2.0" }, environment);
        EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
        EXPECT_EQ(run.output,
            "{\"updateAvailable\":true,\"forceUpdate\":true,\"latestVersion\":\"1.3.0\","
            "\"releaseNotes\":\"Fixes \\\"quoted\\\"\\nand more\",\"downloadURL\":\""
                + QByteArray::fromStdString(SelfTestReleasePageURL()) + "\"}\n");

        const ToolRun newer = runTool({ "--current=1.3.0" }, environment);
        EXPECT_EQ(newer.exitCode, 0);
        const QJsonObject record = QJsonDocument::fromJson(newer.output).object();
        EXPECT_EQ(record.value("updateAvailable"), QJsonValue(false));
        EXPECT_EQ(record.value("forceUpdate"), QJsonValue(false));
        EXPECT_EQ(record.value("releaseNotes").toString(), "Fixes \"quoted\"\nand more");
        ASSERT_EQ(server->requests().size(), 2);
    }

    // Like the C0 controls, whatever could reorder the terminal's line is
    // printed escaped, never raw.
    TEST_F(UpdateCheckToolTest, EscapesBidirectionalControlsInTheNotes)
    {
        QByteArray steering = answer;
        steering.replace("Fixes ", "Fixes \u202Egnp.exe\u2066x\u2069\u200F\u0085\u061C\u2028 ");
        server->setResponse(TestResponse { 200, "OK", "application/json", steering, {}, false });
        const ToolRun run = runTool({ "--current", "1.2.0" }, environment);
        EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
        EXPECT_TRUE(run.output.contains(
            "\"releaseNotes\":\"Fixes \\u202egnp.exe\\u2066x\\u2069\\u200f\\u0085\\u061c\\u2028 \\\"quoted"))
            << run.output.toStdString();
        for (const char* raw : { "\u202E", "\u2066", "\u2069", "\u200F", "\u0085", "\u061C", "\u2028" }) {
            EXPECT_FALSE(run.output.contains(raw));
        }
        // Still the same text once read as JSON; other characters stay as they are.
        const QJsonObject record = QJsonDocument::fromJson(run.output).object();
        EXPECT_TRUE(
            record.value("releaseNotes").toString().startsWith(QStringLiteral("Fixes \u202Egnp.exe")));
    }

    TEST_F(UpdateCheckToolTest, PrintsTheError)
    {
        server->setResponse(TestResponse { 503, "Service Unavailable", "text/plain", "busy", {}, false });
        const ToolRun unavailable = runTool({}, environment);
        EXPECT_EQ(unavailable.exitCode, 1);
        EXPECT_EQ(unavailable.output,
            "{\"error\":{\"domain\":\"OrvaneUpdate\",\"code\":1,\"message\":\"The update service is "
            "unavailable.\"}}\n");

        // Certificate checking is on in the tool too.
        environment.remove("ORVANE_UPDATE_CA_FILE");
        const ToolRun untrusted = runTool({}, environment);
        EXPECT_EQ(untrusted.exitCode, 1) << untrusted.errors.toStdString();
        const QJsonObject error
            = QJsonDocument::fromJson(untrusted.output).object().value("error").toObject();
        EXPECT_EQ(error.value("domain").toString(), "QNetworkReply")
            << untrusted.output.toStdString() << untrusted.errors.toStdString();
        EXPECT_EQ(error.value("code").toInt(), 6); // QNetworkReply::SslHandshakeFailedError
        EXPECT_FALSE(error.value("message").toString().isEmpty());

        environment.insert("ORVANE_UPDATE_URL", "http://127.0.0.1:" + QString::number(server->port()));
        const ToolRun insecure = runTool({}, environment);
        EXPECT_EQ(insecure.exitCode, 1);
        EXPECT_EQ(insecure.output,
            "{\"error\":{\"domain\":\"OrvaneUpdate\",\"code\":1,\"message\":\"Invalid update service "
            "URL.\"}}\n");
    }

    TEST_F(UpdateCheckToolTest, RejectsABadCommandLine)
    {
        for (const QStringList& arguments : { QStringList { "--current" }, QStringList { "--verbose" },
                 QStringList { "--current", "1.0.0", "--current", "2.0.0" } }) {
            SCOPED_TRACE(arguments.join(' ').toStdString());
            const ToolRun run = runTool(arguments, environment);
            EXPECT_EQ(run.exitCode, 2);
            EXPECT_TRUE(run.output.isEmpty());
            EXPECT_TRUE(run.errors.startsWith("usage:"));
        }
        EXPECT_TRUE(server->requests().isEmpty());
    }

    TEST_F(UpdateCheckToolTest, AnswersHelpAndVersionWithoutAsking)
    {
        const ToolRun help = runTool({ "--help" }, environment);
        EXPECT_EQ(help.exitCode, 0);
        EXPECT_TRUE(help.output.startsWith("usage: orvane-update-check"));
        EXPECT_TRUE(help.errors.isEmpty());
        const ToolRun version = runTool({ "--version" }, environment);
        EXPECT_EQ(version.exitCode, 0);
        EXPECT_EQ(version.output,
            "orvane-update-check " + QByteArray::fromStdString(std::string(OVBuildVersion())) + "\n");
        EXPECT_TRUE(server->requests().isEmpty());
    }

    // An answer that cannot be written is a failure, whatever the answer.
    TEST_F(UpdateCheckToolTest, FailsWhenStandardOutputIsFull)
    {
        const std::vector<std::pair<const char*, TestResponse>> cases {
            { "record", TestResponse { 200, "OK", "application/json", answer, {}, false } },
            { "error", TestResponse { 503, "Service Unavailable", "text/plain", "busy", {}, false } },
        };
        for (const auto& [what, response] : cases) {
            SCOPED_TRACE(what);
            server->setResponse(response);
            const ToolRun run = runTool({ "--current", "1.2.0" }, environment, QStringLiteral("/dev/full"));
            EXPECT_EQ(run.exitCode, 1);
            EXPECT_TRUE(run.errors.contains("cannot write to standard output")) << run.errors.toStdString();
        }
        const ToolRun help = runTool({ "--version" }, environment, QStringLiteral("/dev/full"));
        EXPECT_EQ(help.exitCode, 1);
    }

    // A server that never ends its headers gets the invalid-data answer
    // long before the time limit.
    TEST_F(UpdateCheckToolTest, StopsAtAnEndlessHeader)
    {
        TestResponse endless;
        endless.endlessHeader = true;
        server->setResponse(endless);
        QElapsedTimer clock;
        clock.start();
        const ToolRun run = runTool({ "--current", "1.2.0" }, environment);
        EXPECT_LT(clock.elapsed(), 5'000);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.output,
            "{\"error\":{\"domain\":\"OrvaneUpdate\",\"code\":1,\"message\":\"The update service returned "
            "invalid data.\"}}\n");
    }

} // namespace
} // namespace orvane
