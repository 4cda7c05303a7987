#include "update/semantic_version.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace orvane {
namespace {

    constexpr std::int64_t maxInt64 = std::numeric_limits<std::int64_t>::max();

    TEST(SemanticVersionParts, ReadsThreeNumbers)
    {
        struct Case {
            std::string_view text;
            OVVersionParts expected;
        };
        const std::vector<Case> cases {
            { "1.0.0", { 1, 0, 0 } },
            { "v2.10.3", { 2, 10, 3 } },
            { "  V3.4.5  ", { 3, 4, 5 } },
            { "10.20.30", { 10, 20, 30 } },
            { "1.02.3", { 1, 2, 3 } },
            { "0.0.0", { 0, 0, 0 } },
            { "\t\n1.2.3\r\n", { 1, 2, 3 } },
            { "\v\f1.2.3", { 1, 2, 3 } },
            // Unicode spaces and line breaks (no-break space, line separator, ideographic space).
            { "\u00A01.2.3\u2028", { 1, 2, 3 } },
            { "\u30001.2.3\u0085", { 1, 2, 3 } },
            { "9223372036854775807.0.1", { maxInt64, 0, 1 } },
            { "9223372036854775808.1.99999999999999999999999", { maxInt64, 1, maxInt64 } },
            { "00000000000000000000000000001.2.3", { 1, 2, 3 } },
        };
        for (const Case& row : cases) {
            SCOPED_TRACE(row.text);
            const auto parts = OVSemanticVersionParts(row.text);
            ASSERT_TRUE(parts.has_value());
            EXPECT_EQ(*parts, row.expected);
        }
    }

    TEST(SemanticVersionParts, RejectsEverythingElse)
    {
        const std::vector<std::string_view> cases {
            "",
            "   ",
            "v",
            "1.0",
            "1.0.0-beta",
            "1.0.0+build",
            "1.0.0.1",
            "vv1.0.0",
            "1.a.0",
            "1..0",
            ".1.0.0",
            "1.0.0.",
            "-1.0.0",
            "+1.0.0",
            "1. 0.0",
            "1.0.0 x",
            "x1.0.0",
            "1,0,0",
            // Digits other than ASCII are not digits here (fullwidth one).
            "\uFF11.0.0",
            // Zero-width space is not white space.
            "\u200B1.0.0",
            std::string_view("1.0.0\0", 6),
        };
        for (std::string_view text : cases) {
            SCOPED_TRACE(testing::PrintToString(std::string(text)));
            EXPECT_FALSE(OVSemanticVersionParts(text).has_value());
        }
    }

    TEST(SemanticVersionParts, AbsentTextIsNoVersion)
    {
        EXPECT_FALSE(OVSemanticVersionParts(std::nullopt).has_value());
        EXPECT_FALSE(OVSemanticVersionParts(static_cast<const char*>(nullptr)).has_value());
        EXPECT_TRUE(OVSemanticVersionParts(std::optional<std::string_view>("1.2.3")).has_value());
        EXPECT_TRUE(OVSemanticVersionParts(std::string("1.2.3")).has_value());
    }

    TEST(SemanticVersionParts, TrimsOnlyWhitespaceAtTheEnds)
    {
        EXPECT_EQ(TrimVersionWhitespace(" \u2003a b\n\u3000"), "a b");
        EXPECT_EQ(TrimVersionWhitespace("\u2003"), "");
        // A lone lead byte of a multi-byte space stays.
        EXPECT_EQ(TrimVersionWhitespace("\xE2\x80"), "\xE2\x80");
    }

    TEST(CompareSemanticVersions, OrdersNumerically)
    {
        struct Case {
            std::optional<std::string_view> left;
            std::optional<std::string_view> right;
            int expected;
        };
        const std::vector<Case> cases {
            { "1.9.9", "1.10.0", -1 },
            { "2.0.0", "1.99.99", 1 },
            { "1.0.0", "1.0.0", 0 },
            { "1.0.0", "v1.0.0", 0 },
            { "1.2.3", "1.2.4", -1 },
            { "1.2.10", "1.2.9", 1 },
            { "1.3.0", "1.2.99", 1 },
            { "0.0.0", "0.0.1", -1 },
            { "1.02.3", "1.2.3", 0 },
            { " 1.2.3\n", "V1.2.3", 0 },
            { "99999999999999999999.0.0", "9223372036854775807.0.0", 0 },
            { "9223372036854775806.0.0", "99999999999999999999.0.0", -1 },
            // Anything that is not a version compares equal to everything.
            { "1.0", "2.0.0", 0 },
            { "3.0.0", "1.0.0-beta", 0 },
            { std::nullopt, "1.0.0", 0 },
            { "1.0.0", std::nullopt, 0 },
            { "", "", 0 },
        };
        for (const Case& row : cases) {
            SCOPED_TRACE(testing::PrintToString(row.left) + " vs " + testing::PrintToString(row.right));
            EXPECT_EQ(OVCompareSemanticVersions(row.left, row.right), row.expected);
            EXPECT_EQ(OVCompareSemanticVersions(row.right, row.left), -row.expected);
        }
    }

} // namespace
} // namespace orvane
