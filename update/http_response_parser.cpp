#include "update/http_response_parser.h"

#include <algorithm>
#include <cstring>

namespace orvane {

namespace {

    // A chunk-size line holds hex digits and perhaps extensions: far less.
    constexpr std::size_t longestChunkLine = 1024;

    bool isSpace(char byte) { return byte == ' ' || byte == '\t'; }

    // Field values and reason phrases: visible bytes, spaces and tabs; no
    // other control byte.
    bool isFieldText(std::string_view text)
    {
        return std::none_of(text.begin(), text.end(), [](char byte) {
            const auto code = static_cast<unsigned char>(byte);
            return (code < 0x20 && byte != '\t') || code == 0x7F;
        });
    }

    bool isTokenCharacter(char byte)
    {
        const auto code = static_cast<unsigned char>(byte);
        if ((byte >= '0' && byte <= '9') || (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z'))
            return true;
        return code < 0x80 && std::strchr("!#$%&'*+-.^_`|~", byte) != nullptr && byte != '\0';
    }

    std::string_view trimmed(std::string_view text)
    {
        while (!text.empty() && isSpace(text.front()))
            text.remove_prefix(1);
        while (!text.empty() && isSpace(text.back()))
            text.remove_suffix(1);
        return text;
    }

    bool equalsIgnoringCase(std::string_view text, std::string_view lower)
    {
        return text.size() == lower.size()
            && std::equal(text.begin(), text.end(), lower.begin(), [](char a, char b) {
                   return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
               });
    }

    int hexValue(char byte)
    {
        if (byte >= '0' && byte <= '9')
            return byte - '0';
        if (byte >= 'a' && byte <= 'f')
            return byte - 'a' + 10;
        if (byte >= 'A' && byte <= 'F')
            return byte - 'A' + 10;
        return -1;
    }

} // namespace

HTTPResponseParser::Progress HTTPResponseParser::feed(std::string_view bytes)
{
    bool goOn = true;
    while (goOn && _progress == Progress::needMore && !bytes.empty()) {
        switch (_stage) {
        case Stage::statusLine:
        case Stage::headerLine:
        case Stage::chunkSize:
            goOn = consumeLine(bytes);
            break;
        case Stage::lengthBody:
            consumeLengthBody(bytes);
            break;
        case Stage::closeBody:
            _body.append(bytes);
            bytes = {};
            break;
        case Stage::chunkData:
            consumeChunkData(bytes);
            break;
        case Stage::chunkDataEnd:
            goOn = consumeChunkDataEnd(bytes);
            break;
        case Stage::done:
            goOn = false;
            break;
        }
    }
    return _progress;
}

HTTPResponseParser::Progress HTTPResponseParser::finish()
{
    if (_progress == Progress::needMore && _stage == Stage::closeBody) {
        _stage = Stage::done;
        _progress = Progress::complete;
    }
    return _progress;
}

bool HTTPResponseParser::fail(Progress progress)
{
    _progress = progress;
    _stage = Stage::done;
    return false;
}

// Gathers bytes up to a line feed; each byte is searched once and copied once.
bool HTTPResponseParser::consumeLine(std::string_view& bytes)
{
    const std::size_t end = bytes.find('\n');
    const std::string_view part = bytes.substr(0, end);
    if (_stage == Stage::chunkSize && _line.size() + part.size() > longestChunkLine)
        return fail(Progress::malformedBody);
    _line.append(part);
    if (end == std::string_view::npos) {
        bytes = {};
        return true;
    }
    bytes.remove_prefix(end + 1);
    std::string line = std::move(_line);
    _line.clear();
    // Chunk framing ends its lines with CR LF; a head line may end with a bare LF.
    const bool sawCR = !line.empty() && line.back() == '\r';
    if (sawCR)
        line.pop_back();
    if (_stage == Stage::chunkSize && !sawCR)
        return fail(Progress::malformedBody);
    return lineEnded(line);
}

bool HTTPResponseParser::lineEnded(std::string_view line)
{
    switch (_stage) {
    case Stage::statusLine:
        return statusLineRead(line);
    case Stage::headerLine:
        return line.empty() ? headEnded() : headerRead(line);
    case Stage::chunkSize:
        return chunkSizeRead(line);
    default:
        return false;
    }
}

// "HTTP/1.1 200 OK": version 1.0 or 1.1, three digits, an optional reason.
bool HTTPResponseParser::statusLineRead(std::string_view line)
{
    resetHead();
    if (line.size() < 12 || (line.substr(0, 9) != "HTTP/1.1 " && line.substr(0, 9) != "HTTP/1.0 "))
        return fail(Progress::malformedHead);
    const std::string_view code = line.substr(9, 3);
    if (!std::all_of(code.begin(), code.end(), [](char byte) { return byte >= '0' && byte <= '9'; })
        || code[0] == '0')
        return fail(Progress::malformedHead);
    if (line.size() > 12 && (line[12] != ' ' || !isFieldText(line.substr(13))))
        return fail(Progress::malformedHead);
    _status = (code[0] - '0') * 100 + (code[1] - '0') * 10 + (code[2] - '0');
    _stage = Stage::headerLine;
    return true;
}

bool HTTPResponseParser::headerRead(std::string_view line)
{
    // A line that starts with white space continues the one before it in
    // the obsolete folded form; a strict reader refuses it.
    const std::size_t colon = line.find(':');
    if (colon == 0 || colon == std::string_view::npos)
        return fail(Progress::malformedHead);
    const std::string_view name = line.substr(0, colon);
    if (!std::all_of(name.begin(), name.end(), isTokenCharacter))
        return fail(Progress::malformedHead);
    const std::string_view value = trimmed(line.substr(colon + 1));
    if (!isFieldText(value))
        return fail(Progress::malformedHead);
    if (equalsIgnoringCase(name, "content-type")) {
        if (!_contentTypeSeen)
            _contentType = value;
        _contentTypeSeen = true;
    } else if (equalsIgnoringCase(name, "content-length")) {
        // Digits only, and every copy the same.
        if (value.empty() || value.size() > 15
            || !std::all_of(value.begin(), value.end(), [](char byte) { return byte >= '0' && byte <= '9'; }))
            return fail(Progress::malformedHead);
        std::size_t length = 0;
        for (const char digit : value)
            length = length * 10 + static_cast<std::size_t>(digit - '0');
        if (_contentLength && *_contentLength != length)
            return fail(Progress::malformedHead);
        _contentLength = length;
    } else if (equalsIgnoringCase(name, "transfer-encoding")) {
        // Only chunked alone is read; any other coding, or a list, is refused.
        if (_transferEncodingSeen || !equalsIgnoringCase(value, "chunked"))
            return fail(Progress::malformedHead);
        _transferEncodingSeen = true;
    } else if (equalsIgnoringCase(name, "location")) {
        _location = value;
    }
    return true;
}

bool HTTPResponseParser::headEnded()
{
    // An interim answer (100 Continue and the like) is followed by the real one.
    if (_status < 200) {
        _stage = Stage::statusLine;
        return true;
    }
    _headRead = true;
    if (_transferEncodingSeen) {
        _stage = Stage::chunkSize;
        return true;
    }
    if (_status == 204 || _status == 304 || (_contentLength && *_contentLength == 0)) {
        _stage = Stage::done;
        _progress = Progress::complete;
        return false;
    }
    _stage = _contentLength ? Stage::lengthBody : Stage::closeBody;
    return true;
}

// Hex digits, then nothing or extensions after a ";".
bool HTTPResponseParser::chunkSizeRead(std::string_view line)
{
    std::size_t digits = 0;
    std::size_t size = 0;
    for (; digits < line.size() && hexValue(line[digits]) >= 0; ++digits) {
        size = size * 16 + static_cast<std::size_t>(hexValue(line[digits]));
        if (size > _largestChunk)
            return fail(Progress::malformedBody);
    }
    if (digits == 0)
        return fail(Progress::malformedBody);
    std::string_view rest = line.substr(digits);
    while (!rest.empty() && isSpace(rest.front()))
        rest.remove_prefix(1);
    if (!rest.empty() && (rest.front() != ';' || !isFieldText(rest)))
        return fail(Progress::malformedBody);
    if (size == 0) {
        // Trailers, if any, are not needed: the body is whole.
        _stage = Stage::done;
        _progress = Progress::complete;
        return false;
    }
    _chunkLeft = size;
    _stage = Stage::chunkData;
    return true;
}

void HTTPResponseParser::consumeLengthBody(std::string_view& bytes)
{
    const std::size_t take = std::min(bytes.size(), *_contentLength - _body.size());
    _body.append(bytes.substr(0, take));
    bytes.remove_prefix(take);
    if (_body.size() == *_contentLength) {
        _stage = Stage::done;
        _progress = Progress::complete;
    }
}

void HTTPResponseParser::consumeChunkData(std::string_view& bytes)
{
    const std::size_t take = std::min(bytes.size(), _chunkLeft);
    _body.append(bytes.substr(0, take));
    bytes.remove_prefix(take);
    _chunkLeft -= take;
    if (_chunkLeft == 0) {
        _chunkEndSeen = 0;
        _stage = Stage::chunkDataEnd;
    }
}

// Exactly CR LF after a chunk's data.
bool HTTPResponseParser::consumeChunkDataEnd(std::string_view& bytes)
{
    while (!bytes.empty() && _chunkEndSeen < 2) {
        if (bytes.front() != (_chunkEndSeen == 0 ? '\r' : '\n'))
            return fail(Progress::malformedBody);
        bytes.remove_prefix(1);
        ++_chunkEndSeen;
    }
    if (_chunkEndSeen == 2)
        _stage = Stage::chunkSize;
    return true;
}

void HTTPResponseParser::resetHead()
{
    _status = 0;
    _contentType.clear();
    _contentTypeSeen = false;
    _location.clear();
    _contentLength.reset();
    _transferEncodingSeen = false;
}

} // namespace orvane
