/*
 * Checks, from tables of inputs, the rules for timestamps, MIME types, request URLs and response
 * members that an update check relies on. The table loops put their row into SCOPED_TRACE, so a
 * failure names the input, and the EXPECT checks go on to the next row. The member tests start
 * from validMembers(), which passes, and change a few members of a fresh copy, so the outcome can
 * be put down to that change.
 */
#include "update/update_settings.h"
#include "update/update_validation.h"

#include <gtest/gtest.h>

#include <vector>

namespace orvane {
namespace {

    TEST(InternetDateTime, AcceptsSecondsWithAZone)
    {
        // The rows sit on the edges of what is allowed: years 0001 and 9999, the last second of a
        // day, an offset of +23:59, and leap days in 2024 (divisible by 4) and 2000 (divisible by
        // 400).
        const std::vector<std::string_view> accepted {
            "2026-07-25T09:33:13Z",
            "2026-07-25T11:33:13+02:00",
            "2026-07-25T04:03:13-05:30",
            "2024-02-29T00:00:00Z",
            "2000-02-29T23:59:59Z",
            "0001-01-01T00:00:00Z",
            "9999-12-31T23:59:59+23:59",
        };
        for (std::string_view text : accepted) {
            SCOPED_TRACE(text);
            EXPECT_TRUE(IsInternetDateTime(text));
        }
    }

    TEST(InternetDateTime, RejectsOtherForms)
    {
        // Nearly all rows are a valid timestamp with one thing wrong. 1900 is divisible by 100 but
        // not by 400, so it has no 29 February, and a leap second (23:59:60) is refused. "+-2:00"
        // and "+2026" catch a number parser that would take a sign where only digits belong.
        const std::vector<std::string_view> rejected {
            "",
            "2026-07-25",
            "2026-07-25T09:33:13",
            "2026-07-25T09:33:13.250Z",
            "2026-07-25T09:33:13.5+02:00",
            "2026-07-25T09:33Z",
            "2026-07-25 09:33:13Z",
            "2026-07-25t09:33:13Z",
            "2026-07-25T09:33:13z",
            "2026-07-25T09:33:13+0200",
            "2026-07-25T09:33:13+02",
            "2026-07-25T09:33:13 Z",
            " 2026-07-25T09:33:13Z",
            "20260725T093313Z",
            "2026-7-25T09:33:13Z",
            "2026-13-01T00:00:00Z",
            "2026-00-01T00:00:00Z",
            "2026-02-29T00:00:00Z",
            "1900-02-29T00:00:00Z",
            "2026-04-31T00:00:00Z",
            "2026-07-00T00:00:00Z",
            "0000-01-01T00:00:00Z",
            "2026-07-25T24:00:00Z",
            "2026-07-25T23:60:00Z",
            "2026-07-25T23:59:60Z",
            "2026-07-25T09:33:13+24:00",
            "2026-07-25T09:33:13+02:60",
            "2026-07-25T09:33:13+-2:00",
            "+2026-07-25T09:33:13Z",
            "2026-07-25T09:33:13Zjunk",
        };
        for (std::string_view text : rejected) {
            SCOPED_TRACE(text);
            EXPECT_FALSE(IsInternetDateTime(text));
        }
    }

    TEST(UpdateMIMEType, DropsParametersAndCase)
    {
        struct Case {
            std::string_view header;
            std::string_view type;
        };
        // The type is the part before the first semicolon, without spaces and tabs around it, in
        // lower case. A longer name such as "application/json-patch+json" stays whole, so it can't
        // be taken for plain JSON. With nothing before the semicolon the result is empty.
        const std::vector<Case> cases {
            { "application/json", "application/json" },
            { "Application/JSON; charset=UTF-8", "application/json" },
            { " \tapplication/json ;charset=utf-8", "application/json" },
            { "application/json-patch+json", "application/json-patch+json" },
            { "text/html", "text/html" },
            { "", "" },
            { ";application/json", "" },
        };
        for (const Case& row : cases) {
            SCOPED_TRACE(row.header);
            EXPECT_EQ(UpdateMIMEType(row.header), row.type);
        }
    }

    TEST(UpdateRequestURL, BuildsTheQueryInOrder)
    {
        struct Case {
            std::string_view base;
            // No value means that the base must be refused.
            std::optional<std::string> expected;
        };
        // The result is compared as a whole string, so the order of the three parameters counts,
        // not just their presence. The platform is the argument passed in the loop below.
        const std::string query = "/update?app_id=orvane&platform=linux&channel=stable";
        // A slash at the end of the base is dropped before "/update" is added, so "feeds/orvane/"
        // gives "feeds/orvane/update" and no double slash. Scheme and host turn to lower case,
        // while port and path are kept. A base with another scheme, no host, a user name, a query,
        // a fragment or a space gives no URL.
        const std::vector<Case> cases {
            { "https://api.orvane.app", "https://api.orvane.app" + query },
            { "https://api.orvane.app/", "https://api.orvane.app" + query },
            { "HTTPS://API.Orvane.App:8443", "https://api.orvane.app:8443" + query },
            { "https://127.0.0.1:4443", "https://127.0.0.1:4443" + query },
            { "https://[::1]:4443", "https://[::1]:4443" + query },
            { "https://example.org/feeds/orvane/", "https://example.org/feeds/orvane" + query },
            { "http://api.orvane.app", std::nullopt },
            { "https://", std::nullopt },
            { "https:api.orvane.app", std::nullopt },
            { "https://user@api.orvane.app", std::nullopt },
            { "https://api.orvane.app?x=1", std::nullopt },
            { "https://api.orvane.app#x", std::nullopt },
            { "https://api orvane.app", std::nullopt },
            { "", std::nullopt },
        };
        for (const Case& row : cases) {
            SCOPED_TRACE(row.base);
            EXPECT_EQ(UpdateRequestURL(row.base, "linux"), row.expected);
        }
        // The built-in base and platform must form a URL too; otherwise a check without an
        // override would end with the invalid URL error.
        EXPECT_TRUE(UpdateRequestURL(UpdateServiceBaseURL(), OVUpdatePlatform()).has_value());
    }

    // Minimum version, force flag, platform and channel stay unset, which shows that an answer may
    // leave them out. The release notes are present but empty, which is allowed, unlike absent
    // notes.
    UpdateResponseMembers validMembers()
    {
        UpdateResponseMembers members;
        members.latestVersion = "1.3.0";
        members.downloadUrl = SelfTestReleasePageURL();
        members.releaseNotes = "";
        members.publishedAt = "2026-07-25T09:33:13Z";
        return members;
    }

    // The network tests run every rule through a real server; these pin down
    // the pieces that are easier to see without one.
    TEST(ValidateUpdateMembers, ForcingNeedsAnAvailableUpdate)
    {
        struct Case {
            std::string_view current;
            std::string_view latest;
            std::optional<std::string> minimum;
            std::optional<bool> force;
            bool available;
            bool forced;
        };
        // Either the flag or a minimum above the current version forces: 1.2.0 is below 1.2.5, so
        // row three is forced although its flag is false, while a minimum equal to the current
        // version doesn't force. "v1.2.0" equals 1.2.0, so nothing is available and the flag has
        // no effect. An empty minimum counts as none.
        const std::vector<Case> cases {
            { "1.2.0", "1.3.0", std::nullopt, std::nullopt, true, false },
            { "1.2.0", "1.3.0", std::nullopt, true, true, true },
            { "1.2.0", "1.3.0", "1.2.5", false, true, true },
            { "1.2.0", "1.3.0", "1.2.0", std::nullopt, true, false },
            { "1.2.0", "1.3.0", "1.1.0", true, true, true },
            { "1.2.0", "v1.2.0", std::nullopt, true, false, false },
            { "1.2.0", "1.2.0", "1.5.0", true, false, false },
            { "1.4.0", "1.3.0", "1.5.0", true, false, false },
            { "0.0.0", "0.0.1", "", std::nullopt, true, false },
        };
        for (const Case& row : cases) {
            SCOPED_TRACE(std::string(row.current) + " -> " + std::string(row.latest));
            UpdateResponseMembers members = validMembers();
            members.latestVersion = std::string(row.latest);
            members.minimumVersion = row.minimum;
            members.forceUpdate = row.force;
            const UpdateResult result = ValidateUpdateMembers(members, row.current, "linux");
            // ASSERT leaves the test here, before the lines below would dereference an empty
            // optional.
            ASSERT_TRUE(result.info.has_value());
            EXPECT_FALSE(result.error.has_value());
            // The version comes back as it was sent, so "v1.2.0" keeps its "v".
            EXPECT_EQ(result.info->latestVersion, row.latest);
            EXPECT_EQ(result.info->updateAvailable, row.available);
            EXPECT_EQ(result.info->forceUpdate, row.forced);
        }
    }

    TEST(ValidateUpdateMembers, EveryBrokenRuleIsInvalidData)
    {
        using Change = void (*)(UpdateResponseMembers&);
        // The lambdas capture nothing, so they convert to plain function pointers. A minimum of
        // "v" is an error, while the empty one above is not, and "Stable" is refused although the
        // request asks for "stable".
        const std::vector<std::pair<const char*, Change>> cases {
            { "latest absent", [](UpdateResponseMembers& m) { m.latestVersion.reset(); } },
            { "notes absent", [](UpdateResponseMembers& m) { m.releaseNotes.reset(); } },
            { "date absent", [](UpdateResponseMembers& m) { m.publishedAt.reset(); } },
            { "link absent", [](UpdateResponseMembers& m) { m.downloadUrl.reset(); } },
            { "link empty", [](UpdateResponseMembers& m) { m.downloadUrl = ""; } },
            { "minimum broken", [](UpdateResponseMembers& m) { m.minimumVersion = "v"; } },
            { "platform other", [](UpdateResponseMembers& m) { m.platform = "macos"; } },
            { "channel other", [](UpdateResponseMembers& m) { m.channel = "Stable"; } },
        };
        for (const auto& [what, change] : cases) {
            SCOPED_TRACE(what);
            UpdateResponseMembers members = validMembers();
            change(members);
            const UpdateResult result = ValidateUpdateMembers(members, "1.2.0", "linux");
            EXPECT_FALSE(result.info.has_value());
            ASSERT_TRUE(result.error.has_value());
            EXPECT_EQ(*result.error, OrvaneUpdateError(invalidDataMessage));
        }
        // The running version has to be well formed as well: "1.4" lacks its third part and gives
        // the same error as a bad answer.
        EXPECT_EQ(ValidateUpdateMembers(validMembers(), "1.4", "linux").error,
            OrvaneUpdateError(invalidDataMessage));
        // The platform is compared with the argument: "macos", refused above for "linux", passes
        // here.
        UpdateResponseMembers own = validMembers();
        own.platform = "macos";
        EXPECT_TRUE(ValidateUpdateMembers(own, "1.2.0", "macos").info.has_value());
    }

} // namespace
} // namespace orvane
