#pragma once

// An HTTP/1.0 or HTTP/1.1 response read as it arrives: every byte is looked
// at a bounded number of times however the response is split, so the work
// is linear in its length. Standard library only.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace orvane {

class HTTPResponseParser {
public:
    // A chunk announced as larger than `largestChunk` bytes is malformed.
    explicit HTTPResponseParser(std::size_t largestChunk)
        : _largestChunk(largestChunk)
    {
    }

    enum class Progress {
        needMore, // the response is not complete yet
        complete, // status, headers and body are all here
        malformedHead, // the status line or a header breaks the grammar
        malformedBody, // the chunked framing breaks the grammar
    };

    // Reads `bytes`, the next part of the response; once the answer is
    // complete or malformed, more bytes change nothing.
    Progress feed(std::string_view bytes);
    // The server closed the connection in order: that ends a body sent with
    // neither a length nor chunks. needMore here means the answer was cut off.
    Progress finish();

    [[nodiscard]] Progress progress() const { return _progress; }
    // The final head (after any 1xx interim heads) has been read whole.
    [[nodiscard]] bool headRead() const { return _headRead; }

    // Known once headRead(): the status code (100-999), the first
    // Content-Type and the Location as sent ("" when missing).
    [[nodiscard]] int status() const { return _status; }
    [[nodiscard]] const std::string& contentType() const { return _contentType; }
    [[nodiscard]] const std::string& location() const { return _location; }
    // The body, decoded from its chunks; whole once complete.
    [[nodiscard]] const std::string& body() const { return _body; }

private:
    enum class Stage {
        statusLine,
        headerLine,
        lengthBody,
        closeBody,
        chunkSize,
        chunkData,
        chunkDataEnd,
        done,
    };

    // Each consumes from the front of `bytes` and says whether to go on.
    bool consumeLine(std::string_view& bytes);
    bool lineEnded(std::string_view line);
    bool statusLineRead(std::string_view line);
    bool headerRead(std::string_view line);
    bool headEnded();
    bool chunkSizeRead(std::string_view line);
    void consumeLengthBody(std::string_view& bytes);
    void consumeChunkData(std::string_view& bytes);
    bool consumeChunkDataEnd(std::string_view& bytes);
    void resetHead();
    bool fail(Progress progress);

    std::size_t _largestChunk;
    Progress _progress = Progress::needMore;
    Stage _stage = Stage::statusLine;
    std::string _line; // the unfinished line so far
    bool _headRead = false;
    int _status = 0;
    std::string _contentType;
    bool _contentTypeSeen = false;
    std::string _location;
    std::optional<std::size_t> _contentLength;
    bool _transferEncodingSeen = false;
    std::size_t _chunkLeft = 0;
    std::size_t _chunkEndSeen = 0; // bytes of the CR LF after a chunk's data
    std::string _body;
};

} // namespace orvane
