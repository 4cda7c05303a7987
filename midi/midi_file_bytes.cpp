#include "midi/midi_file_bytes.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvane {

namespace {

    // Closes the descriptor on every way out.
    class Descriptor {
    public:
        explicit Descriptor(int descriptor)
            : _descriptor(descriptor)
        {
        }
        Descriptor(const Descriptor&) = delete;
        Descriptor& operator=(const Descriptor&) = delete;
        ~Descriptor()
        {
            if (_descriptor >= 0)
                ::close(_descriptor);
        }
        [[nodiscard]] int get() const { return _descriptor; }

    private:
        int _descriptor;
    };

    std::string systemError(int error) { return std::strerror(error); }

    std::string sizeText(std::size_t limit)
    {
        constexpr std::size_t mebibyte = 1024 * 1024;
        if (limit % mebibyte == 0)
            return std::to_string(limit / mebibyte) + " MiB";
        return std::to_string(limit) + " bytes";
    }

    // Everything from the descriptor, at most `limit` bytes.
    OVMIDIFileBytes readAll(int descriptor, std::size_t reported, std::size_t limit)
    {
        OVMIDIFileBytes result;
        std::vector<uint8_t> bytes;
        // The reported size only saves reallocations; the count read is what holds.
        bytes.resize(std::min(reported, limit) + 1);
        std::size_t filled = 0;
        for (;;) {
            if (filled == bytes.size()) {
                if (filled > limit) {
                    result.error = "larger than " + sizeText(limit);
                    return result;
                }
                bytes.resize(std::min(std::max<std::size_t>(filled * 2, 1 << 16), limit + 1));
            }
            const ssize_t got = ::read(descriptor, bytes.data() + filled, bytes.size() - filled);
            if (got < 0) {
                if (errno == EINTR)
                    continue;
                result.error = systemError(errno);
                return result;
            }
            if (got == 0)
                break;
            filled += static_cast<std::size_t>(got);
        }
        if (filled > limit) {
            result.error = "larger than " + sizeText(limit);
            return result;
        }
        bytes.resize(filled); // no shrinking copy: at most one byte spare
        result.bytes = std::move(bytes);
        return result;
    }

} // namespace

std::string OVNotRegularFileReason(unsigned mode)
{
    const char* what = nullptr;
    switch (mode & S_IFMT) {
    case S_IFREG:
        return {};
    case S_IFIFO:
        what = "a FIFO (named pipe)";
        break;
    case S_IFCHR:
        what = "a character device";
        break;
    case S_IFBLK:
        what = "a block device";
        break;
    case S_IFSOCK:
        what = "a socket";
        break;
    case S_IFDIR:
        what = "a directory";
        break;
    default:
        what = "a special file";
        break;
    }
    return std::string(what) + ", not a regular file";
}

OVMIDIFileBytes OVReadMIDIFileBytes(const std::string& path, std::size_t limit)
{
    OVMIDIFileBytes result;
    // Without O_NONBLOCK, opening a FIFO waits for a writer, for ever.
    const Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.get() < 0) {
        const int error = errno;
        // A socket cannot be opened at all (ENXIO), nor a device without
        // the right to: what it is says more than why it did not open.
        struct stat status { };
        if (::stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode))
            result.error = OVNotRegularFileReason(status.st_mode);
        else
            result.error = systemError(error);
        return result;
    }
    struct stat status { };
    if (::fstat(file.get(), &status) != 0) {
        result.error = systemError(errno);
        return result;
    }
    if (!S_ISREG(status.st_mode)) {
        result.error = OVNotRegularFileReason(status.st_mode);
        return result;
    }
    const int flags = ::fcntl(file.get(), F_GETFL);
    if (flags < 0 || ::fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
        result.error = systemError(errno);
        return result;
    }
    const std::size_t reported = status.st_size > 0 ? static_cast<std::size_t>(status.st_size) : 0;
    // A file that says it is too large is not read at all; one that says
    // otherwise is still held to the limit as it is read.
    if (reported > limit) {
        result.error = "larger than " + sizeText(limit);
        return result;
    }
    return readAll(file.get(), reported, limit);
}

} // namespace orvane
