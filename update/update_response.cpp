/*
 * Turns one finished HTTP answer into an UpdateResult. The status, MIME type and size flag are
 * tested before the body is parsed; the named JSON members are then copied out with their types
 * checked, and ValidateUpdateMembers decides which of them are required and what they may hold.
 * The first test that fails returns its error, and no state is kept between calls.
 */
#include "update/update_response.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>

namespace orvane {

namespace {

    [[nodiscard]] std::optional<std::string> stringMember(const QJsonObject& object, QLatin1String name)
    {
        const QJsonValue value = object.value(name);
        // A missing key gives an undefined value, so it ends here just like null or a number. An
        // empty string stays present, which matters later: empty releaseNotes pass, an empty
        // downloadUrl counts as absent.
        if (!value.isString()) {
            return std::nullopt;
        }
        return value.toString().toStdString();
    }

    [[nodiscard]] std::optional<bool> truthMember(const QJsonObject& object, QLatin1String name)
    {
        const QJsonValue value = object.value(name);
        if (value.isBool()) {
            return value.toBool();
        }
        // 0 gives false, 1 and -1 give true. The text "true" is neither type and stays absent.
        if (value.isDouble()) {
            return value.toDouble() != 0.0;
        }
        return std::nullopt;
    }

} // namespace

UpdateResult OVHandleUpdateResponse(
    const UpdateHTTPResponse& response, std::string_view currentVersion, std::string_view platform)
{
    // An absent status also differs from 200, so an answer that was not HTTP ends here.
    if (response.status != 200) {
        return UpdateResult::ownFailure(serviceUnavailableMessage);
    }
    // The size flag is tested before parsing because a truncated body could otherwise be reported
    // as a JSON syntax error.
    if (UpdateMIMEType(response.contentType) != "application/json" || response.bodyTooLarge) {
        return UpdateResult::ownFailure(invalidDataMessage);
    }

    QJsonParseError parseError {};
    const QJsonDocument document = QJsonDocument::fromJson(
        QByteArray(response.body.data(), static_cast<qsizetype>(response.body.size())), &parseError);
    // This is false after a syntax error and also for valid JSON such as [1]; only the parser's
    // error code tells the two apart.
    if (!document.isObject()) {
        if (parseError.error != QJsonParseError::NoError) {
            return UpdateResult::failure(UpdateError { std::string(jsonParseErrorDomain), parseError.error,
                parseError.errorString().toStdString() });
        }
        return UpdateResult::ownFailure(invalidDataMessage);
    }

    const QJsonObject object = document.object();
    UpdateResponseMembers members;
    members.latestVersion = stringMember(object, QLatin1String("latestVersion"));
    members.downloadUrl = stringMember(object, QLatin1String("downloadUrl"));
    members.releaseNotes = stringMember(object, QLatin1String("releaseNotes"));
    members.publishedAt = stringMember(object, QLatin1String("publishedAt"));
    members.minimumVersion = stringMember(object, QLatin1String("minimumVersion"));
    members.platform = stringMember(object, QLatin1String("platform"));
    members.channel = stringMember(object, QLatin1String("channel"));
    members.forceUpdate = truthMember(object, QLatin1String("forceUpdate"));
    return ValidateUpdateMembers(members, currentVersion, platform);
}

} // namespace orvane
