#include "update/http_response_parser.h"

#include <gtest/gtest.h>

#include <string>

using namespace orvane;

namespace {

using Progress = HTTPResponseParser::Progress;

constexpr std::size_t largestChunk = 1024 * 1024;

struct Outcome {
    Progress progress = Progress::needMore;
    int status = 0;
    std::string body;
    friend bool operator==(const Outcome&, const Outcome&) = default;
};

// The response fed in pieces of `piece` bytes (0: at once), then the
// connection closed when `closed`.
Outcome parse(const std::string& response, std::size_t piece = 0, bool closed = true)
{
    HTTPResponseParser parser(largestChunk);
    if (piece == 0) {
        parser.feed(response);
    } else {
        for (std::size_t at = 0; at < response.size(); at += piece)
            parser.feed(std::string_view(response).substr(at, piece));
    }
    const Progress progress = closed ? parser.finish() : parser.progress();
    return { progress, parser.headRead() ? parser.status() : 0, parser.body() };
}

const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n";

} // namespace

TEST(HTTPResponseParser, ReadsEveryFramingTheSameHoweverItIsSplit)
{
    const struct {
        std::string response;
        Outcome expected;
    } cases[] = {
        { head + "Content-Length: 5\r\n\r\nhelloEXTRA", { Progress::complete, 200, "hello" } },
        { head + "Content-Length: 5\r\nContent-Length: 5\r\n\r\nhello",
            { Progress::complete, 200, "hello" } },
        { head + "Transfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n1;name=value\r\n!\r\n0\r\n\r\n",
            { Progress::complete, 200, "hello!" } },
        { head + "Transfer-Encoding: Chunked\r\n\r\nA \t;ext\r\n0123456789\r\n0\r\n",
            { Progress::complete, 200, "0123456789" } },
        { head + "\r\nuntil the close", { Progress::complete, 200, "until the close" } },
        { "HTTP/1.0 200\nContent-Length: 2\n\nok", { Progress::complete, 200, "ok" } },
        { "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 103 Early\r\nLink: x\r\n\r\n" + head
                + "Content-Length: 1\r\n\r\n!",
            { Progress::complete, 200, "!" } },
        { "HTTP/1.1 204 No Content\r\n\r\n", { Progress::complete, 204, "" } },
        { "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\n\r\n", { Progress::complete, 503, "" } },
        // Cut off: a length or chunks not yet all there.
        { head + "Content-Length: 9\r\n\r\nshort", { Progress::needMore, 200, "short" } },
        { head + "Transfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n", { Progress::needMore, 200, "hello" } },
        { "HTTP/1.1 200 OK\r\nContent-Type", { Progress::needMore, 0, "" } },
        // The strict grammar of the head.
        { "HTTP/1.2 200 OK\r\n\r\n", { Progress::malformedHead, 0, "" } },
        { "HTTP/1.9 200 OK\r\n\r\n", { Progress::malformedHead, 0, "" } },
        { "HTTP/2 200 OK\r\n\r\n", { Progress::malformedHead, 0, "" } },
        { "HTTP/1.1 +20 OK\r\n\r\n", { Progress::malformedHead, 0, "" } },
        { "HTTP/1.1 099 OK\r\n\r\n", { Progress::malformedHead, 0, "" } },
        { "HTTP/1.1 2000 OK\r\n\r\n", { Progress::malformedHead, 0, "" } },
        { " HTTP/1.1 200 OK\r\n\r\n", { Progress::malformedHead, 0, "" } },
        { head + " Content-Length: 5\r\n\r\nhello", { Progress::malformedHead, 0, "" } },
        { head + "\tContent-Length: 5\r\n\r\nhello", { Progress::malformedHead, 0, "" } },
        { head + "X-Long: one\r\n two\r\n\r\n", { Progress::malformedHead, 0, "" } },
        { head + "Content-Length : 5\r\n\r\nhello", { Progress::malformedHead, 0, "" } },
        { head + "Content-Length: +5\r\n\r\nhello", { Progress::malformedHead, 0, "" } },
        { head + "Content-Length: 5, 5\r\n\r\nhello", { Progress::malformedHead, 0, "" } },
        { head + "Content-Length: 5\r\nContent-Length: 6\r\n\r\nhello!", { Progress::malformedHead, 0, "" } },
        { head + "Transfer-Encoding: xchunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n",
            { Progress::malformedHead, 0, "" } },
        { head + "Transfer-Encoding: gzip, chunked\r\n\r\nhello", { Progress::malformedHead, 0, "" } },
        { head + "Transfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n",
            { Progress::malformedHead, 0, "" } },
        { head + "X-Bell: \a\r\n\r\n", { Progress::malformedHead, 0, "" } },
        { head + "X-Carriage: a\rb\r\n\r\n", { Progress::malformedHead, 0, "" } },
        { head + "NoColon\r\n\r\n", { Progress::malformedHead, 0, "" } },
        // The strict grammar of the chunks.
        { head + "Transfer-Encoding: chunked\r\n\r\n5\r\nhelloX\r\n0\r\n\r\n",
            { Progress::malformedBody, 200, "hello" } },
        { head + "Transfer-Encoding: chunked\r\n\r\n5\r\nhello0\r\n\r\n",
            { Progress::malformedBody, 200, "hello" } },
        { head + "Transfer-Encoding: chunked\r\n\r\n5\r\nhello\n0\r\n\r\n",
            { Progress::malformedBody, 200, "hello" } },
        { head + "Transfer-Encoding: chunked\r\n\r\n0x5\r\nhello\r\n0\r\n\r\n",
            { Progress::malformedBody, 200, "" } },
        { head + "Transfer-Encoding: chunked\r\n\r\n+5\r\nhello\r\n0\r\n\r\n",
            { Progress::malformedBody, 200, "" } },
        { head + "Transfer-Encoding: chunked\r\n\r\n 5\r\nhello\r\n0\r\n\r\n",
            { Progress::malformedBody, 200, "" } },
        { head + "Transfer-Encoding: chunked\r\n\r\n5 x\r\nhello\r\n0\r\n\r\n",
            { Progress::malformedBody, 200, "" } },
        { head + "Transfer-Encoding: chunked\r\n\r\n5\nhello\r\n0\r\n\r\n",
            { Progress::malformedBody, 200, "" } },
        { head + "Transfer-Encoding: chunked\r\n\r\n\r\n", { Progress::malformedBody, 200, "" } },
        { head + "Transfer-Encoding: chunked\r\n\r\n100001\r\n", { Progress::malformedBody, 200, "" } },
        { head + "Transfer-Encoding: chunked\r\n\r\n" + std::string(2000, '0'),
            { Progress::malformedBody, 200, "" } },
    };
    for (const auto& each : cases) {
        for (const std::size_t piece : { 0, 1, 2, 7 }) {
            EXPECT_EQ(parse(each.response, piece), each.expected)
                << each.response << " in pieces of " << piece;
        }
    }
}

TEST(HTTPResponseParser, WaitsForTheCloseOnlyWithoutALengthAndStopsAtTheAnswer)
{
    EXPECT_EQ(parse(head + "\r\nso far", 0, false).progress, Progress::needMore);
    EXPECT_EQ(parse(head + "Content-Length: 2\r\n\r\nok", 0, false).progress, Progress::complete);

    HTTPResponseParser parser(largestChunk);
    EXPECT_EQ(parser.feed(head + "Location: /moved\r\nContent-Length: 4\r\n\r\nmo"), Progress::needMore);
    EXPECT_TRUE(parser.headRead());
    EXPECT_EQ(parser.location(), "/moved");
    EXPECT_EQ(parser.contentType(), "application/json");
    EXPECT_EQ(parser.feed("ved and more"), Progress::complete);
    EXPECT_EQ(parser.feed("HTTP/1.1 500 Late\r\n\r\n"), Progress::complete);
    EXPECT_EQ(parser.body(), "move");
    EXPECT_EQ(parser.status(), 200);
}
