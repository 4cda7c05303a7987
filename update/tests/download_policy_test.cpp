#include "update/download_policy.h"
#include "update/url_parts.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace orvane {
namespace {

    const std::array<std::string, 3> testDomains { "github.com", "example.org", "maker.net" };

    TEST(DownloadPolicy, AcceptsHttpsHostsInsideTheDomains)
    {
        const std::vector<std::string_view> allowed {
            "https://github.com/maker/orvane/releases",
            "https://example.org/lab/orvane/",
            "https://maker.net",
            "HTTPS://GitHub.COM/maker/orvane/releases",
            "hTTpS://EXAMPLE.org/",
            "https://api.github.com/x",
            "https://a.b.c.maker.net/download?file=orvane.tar.gz#top",
            "https://github.com:8443/",
            "https://github.com/%7Euser/a@b",
            "https://github.com?x",
            "https://github.com#frag",
        };
        for (std::string_view url : allowed) {
            SCOPED_TRACE(url);
            EXPECT_TRUE(IsAllowedDownloadURLForDomains(url, testDomains));
        }
    }

    TEST(DownloadPolicy, RefusesOtherSchemesHostsAndMalformedText)
    {
        const std::vector<std::string_view> refused {
            // Scheme.
            "http://github.com/maker/orvane/releases",
            "ftp://github.com/",
            "https-x://github.com/",
            "//github.com/releases",
            "github.com/releases",
            "javascript:alert(1)",
            // Hosts outside the list, look-alikes included.
            "https://notgithub.com/",
            "https://github.com.evil.com/",
            "https://githubxcom/",
            "https://evil.com/github.com",
            "https://github.co/",
            "https://com/",
            "https://.github.com.evil/",
            "https://github.com./",
            "https://example.org.attacker.net/",
            // The host is what follows the last "@", not what precedes it.
            "https://github.com@evil.com/",
            "https://github.com:443@evil.com/",
            // User information makes a link read as if it led elsewhere.
            "https://evil.example@github.com/x",
            "https://user:secret@github.com/",
            "https://@github.com/",
            "https://github.com@github.com/",
            "https://evil.com#@github.com/",
            "https://evil.com?@github.com/",
            // Empty host or no authority at all.
            "https:///releases",
            "https://",
            "https:github.com/releases",
            "https://:443/",
            "https://user@/",
            // Characters that browsers read differently, or that no URL holds.
            "https://evil.com\\@github.com/",
            "https://github.com /",
            " https://github.com/",
            "https://github.com/\n",
            "https://git\thub.com/",
            "https://github.com/a b",
            "https://github.com/%zz",
            "https://github.com/%4",
            "https://%67ithub.com/",
            "https://evil%2Fx.github.com/",
            "https://gith\xC3\xBC"
            "b.com/",
            "https://github.com/\"",
            // Ports.
            "https://github.com:99999/",
            "https://github.com:-1/",
            "https://github.com:https/",
            // IPv6 literals are never inside a named domain, and broken ones are not URLs.
            "https://[::1]/",
            "https://[::1/",
            "https://[github.com]/",
            "https://[]/",
            "https://[::1]x/",
            "",
            ":",
            "https:",
        };
        for (std::string_view url : refused) {
            SCOPED_TRACE(testing::PrintToString(std::string(url)));
            EXPECT_FALSE(IsAllowedDownloadURLForDomains(url, testDomains));
        }
        EXPECT_FALSE(IsAllowedDownloadURLForDomains(std::nullopt, testDomains));
        EXPECT_FALSE(OVIsAllowedDownloadURL(std::nullopt));
    }

    TEST(DownloadPolicy, HostSuffixNeedsTheDot)
    {
        struct Case {
            std::string_view host;
            std::string_view domain;
            bool expected;
        };
        const std::vector<Case> cases {
            { "github.com", "github.com", true },
            { "www.github.com", "github.com", true },
            { "notgithub.com", "github.com", false },
            { ".github.com", "github.com", true },
            { "github.com", "", false },
            { "com", "github.com", false },
        };
        for (const Case& row : cases) {
            SCOPED_TRACE(std::string(row.host) + " in " + std::string(row.domain));
            EXPECT_EQ(HostIsInDomain(row.host, row.domain), row.expected);
        }
    }

    TEST(URLParts, SplitsAuthority)
    {
        const auto plain = ParseURL("HTTPS://User:Pw@Api.Example.ORG:8443/Path/To?q=1#f");
        ASSERT_TRUE(plain.has_value());
        EXPECT_EQ(plain->scheme, "https");
        EXPECT_EQ(plain->host, "api.example.org");
        EXPECT_EQ(plain->port, 8443);
        EXPECT_EQ(plain->path, "/Path/To");
        EXPECT_TRUE(plain->hasUserInfo);
        EXPECT_TRUE(plain->hasQuery);
        EXPECT_TRUE(plain->hasFragment);

        const auto literal = ParseURL("https://[::FFFF:127.0.0.1]:443");
        ASSERT_TRUE(literal.has_value());
        EXPECT_EQ(literal->host, "[::ffff:127.0.0.1]");
        EXPECT_EQ(literal->port, 443);
        EXPECT_EQ(literal->path, "");

        const auto bare = ParseURL("https://127.0.0.1");
        ASSERT_TRUE(bare.has_value());
        EXPECT_EQ(bare->host, "127.0.0.1");
        EXPECT_FALSE(bare->port.has_value());
        EXPECT_FALSE(bare->hasUserInfo);

        const auto emptyPort = ParseURL("https://host:/x");
        ASSERT_TRUE(emptyPort.has_value());
        EXPECT_EQ(emptyPort->host, "host");
        EXPECT_FALSE(emptyPort->port.has_value());
    }

    // The configured settings must hold together: the self-test relies on it.
    TEST(UpdateSettings, SelfTestAddressesFollowTheConfiguredDomains)
    {
        ASSERT_EQ(AllowedDownloadDomains().size(), 3U);
        for (const std::string& domain : AllowedDownloadDomains()) {
            SCOPED_TRACE(domain);
            EXPECT_FALSE(domain.empty());
            for (char c : domain) {
                EXPECT_FALSE(c >= 'A' && c <= 'Z');
            }
        }
        EXPECT_TRUE(OVIsAllowedDownloadURL(SelfTestReleasePageURL()));
        EXPECT_TRUE(SelfTestReleasePageURL().ends_with("/releases"));
        EXPECT_TRUE(OVIsAllowedDownloadURL(SelfTestProductPageURL()));
        EXPECT_TRUE(SelfTestProductPageURL().ends_with("/lab/orvane/"));
        EXPECT_FALSE(OVIsAllowedDownloadURL(SelfTestInsecureReleasePageURL()));
        EXPECT_TRUE(SelfTestInsecureReleasePageURL().starts_with("http://"));
        EXPECT_FALSE(OVIsAllowedDownloadURL(SelfTestUnrelatedHostURL()));
        EXPECT_TRUE(SelfTestUnrelatedHostURL().ends_with("/update"));

        const auto release = ParseURL(SelfTestReleasePageURL());
        ASSERT_TRUE(release.has_value());
        EXPECT_TRUE(HostIsInDomain(release->host, AllowedDownloadDomains()[0]));

        const auto service = ParseURL(UpdateServiceBaseURL());
        ASSERT_TRUE(service.has_value());
        EXPECT_EQ(service->scheme, "https");
        EXPECT_FALSE(service->host.empty());
        EXPECT_TRUE(OVUpdatePlatform() == "linux" || OVUpdatePlatform() == "macos"
            || OVUpdatePlatform() == "windows");
    }

} // namespace
} // namespace orvane
