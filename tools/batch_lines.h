#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace orvane {

// Cuts a stream read in blocks of any size into its lines, as if it had
// been read whole: each line without its "\n", the last one also without
// it. A line longer than `longest` bytes is never held; it is reported once,
// as overlong, in its place.
class BatchLines {
public:
    explicit BatchLines(std::size_t longest)
        : _longest(longest)
    {
    }

    // Hands every line the block completes to line(text, overlong).
    template <typename Line> void feed(std::string_view block, Line&& line)
    {
        for (std::size_t newline = block.find('\n'); newline != std::string_view::npos;
             newline = block.find('\n')) {
            if (_pending.empty() && !_overlong && newline <= _longest) {
                line(block.substr(0, newline), false);
            } else {
                keep(block.substr(0, newline));
                line(std::string_view(_pending), _overlong);
                _pending.clear();
                _overlong = false;
            }
            block.remove_prefix(newline + 1);
        }
        keep(block);
    }

    // The end of the stream: the unfinished last line, if any.
    template <typename Line> void finish(Line&& line)
    {
        if (!_pending.empty() || _overlong)
            line(std::string_view(_pending), _overlong);
        _pending.clear();
        _overlong = false;
    }

private:
    // Adds a piece of the current line, or drops it once the line is too long.
    void keep(std::string_view piece)
    {
        if (_overlong)
            return;
        if (_pending.size() + piece.size() > _longest) {
            _overlong = true;
            std::string().swap(_pending);
            return;
        }
        _pending.append(piece);
    }

    std::size_t _longest;
    std::string _pending;
    bool _overlong = false;
};

// Gathers answers and hands them to write(text) in blocks of exactly `block`
// bytes, the rest at the end: a reader through a pipe of that size wakes
// once for each.
template <typename Write> class BlockOutput {
public:
    BlockOutput(std::size_t block, Write write)
        : _block(block)
        , _write(std::move(write))
    {
        _out.reserve(2 * block);
    }

    // Where answers are appended; call flushBlocks() after each.
    [[nodiscard]] std::string& text() { return _out; }
    void flushBlocks()
    {
        while (_out.size() >= _block) {
            _write(std::string_view(_out).substr(0, _block));
            _out.erase(0, _block);
        }
    }
    // Hands on what is left, a block or less.
    void finish()
    {
        flushBlocks();
        if (!_out.empty())
            _write(std::string_view(_out));
        _out.clear();
    }

private:
    std::size_t _block;
    Write _write;
    std::string _out;
};

} // namespace orvane
