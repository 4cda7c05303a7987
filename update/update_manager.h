#pragma once

#include "update/update_client.h"

#include <QObject>
#include <QString>

#include <optional>
#include <string>

class QSslCertificate;

namespace orvane {

// Whether `host` (a name or an address, as a URL holds it) is one of the
// subjectAltName entries of `certificate`: an address only among its
// address entries, a name among its DNS names. True when it lists none of
// either, so that the common name Qt matched stands.
[[nodiscard]] bool PeerNameMatchesAltNames(const QSslCertificate& certificate, const QString& host);

// Asks the update service over HTTPS whether a newer version exists.
//
// Every check is independent: its own TLS connection, no cache, no cookies,
// no credentials and no kept TLS session, so nothing is written to disk and
// nothing carries over. Everything received (status line, headers and body
// together) counts against maximumUpdateResponseBytes; more is "The update
// service returned invalid data.". A redirect is followed only to the same
// scheme, host and port, at most three times; any other is a transport
// error (QNetworkReply::InsecureRedirectError, or TooManyRedirectsError).
// The certificate chain is always verified, against
// the system's authorities plus those in the PEM file named by
// ORVANE_UPDATE_CA_FILE, if any. ORVANE_UPDATE_URL, when set and non-empty,
// replaces the built-in service address; it must still be https. Both are
// read at the start of each check. The whole transfer is limited to ten
// seconds.
//
// A QCoreApplication must exist; completions run on its thread.
class OVUpdateManager final : public QObject, public UpdateClient {
    Q_OBJECT

public:
    explicit OVUpdateManager(QObject* parent = nullptr);
    ~OVUpdateManager() override;

    // May be called on any thread. The completion runs exactly once, queued
    // on the application's main thread, even when the manager is destroyed
    // before the answer arrives.
    void checkWithCompletion(UpdateCompletion completion) override;

    // The build's version, or the one set with setCurrentVersion; "0.0.0"
    // when that is empty.
    [[nodiscard]] std::string currentVersion() const override;

    // Checks as if the running version were `version` (nothing: the build's own).
    void setCurrentVersion(std::optional<std::string> version);

    // An error of the client's own: domain "OrvaneUpdate", code 1, `message`.
    [[nodiscard]] static UpdateError error(std::string_view message);

    // Domain of transport failures; their code is a QNetworkReply::NetworkError.
    static constexpr std::string_view networkErrorDomain = "QNetworkReply";

    // The whole-transfer limit of a check, in milliseconds.
    static constexpr int timeoutMilliseconds = 10'000;

    // Shortens (or lengthens) the limit for the checks started afterwards;
    // for tests that need a transfer to outlast it. Values below 1 ms count as 1 ms.
    void setTimeLimit(int milliseconds);

private:
    std::optional<std::string> _currentVersionOverride;
    int _timeLimit = timeoutMilliseconds;
};

} // namespace orvane
