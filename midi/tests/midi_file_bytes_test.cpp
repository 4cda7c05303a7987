#include "midi/midi_file_bytes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace orvane;

namespace {

// A fresh directory of real filesystem objects, removed afterwards.
class FileKinds : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = ::testing::TempDir() + "orvane-file-kinds-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        _directory = pattern;
    }
    void TearDown() override
    {
        const std::string command = "rm -rf '" + _directory + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
    }
    std::string at(const std::string& name) const { return _directory + "/" + name; }
    void write(const std::string& name, const std::string& content) const
    {
        std::FILE* file = std::fopen(at(name).c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(content.data(), 1, content.size(), file);
        std::fclose(file);
    }

    std::string _directory;
};

} // namespace

TEST_F(FileKinds, ReadsARegularFileAndOneThroughALinkWithAnyBytesInItsName)
{
    const std::string name = "caf\xe9.mid"; // Latin-1, not UTF-8
    write(name, "MThd and more");
    ASSERT_EQ(::symlink(at(name).c_str(), at("link.mid").c_str()), 0);
    for (const std::string& path : { at(name), at("link.mid") }) {
        const OVMIDIFileBytes read = OVReadMIDIFileBytes(path);
        ASSERT_TRUE(read.bytes) << read.error;
        EXPECT_EQ(std::string(read.bytes->begin(), read.bytes->end()), "MThd and more");
        EXPECT_TRUE(read.error.empty());
    }
    write("empty.mid", "");
    const OVMIDIFileBytes empty = OVReadMIDIFileBytes(at("empty.mid"));
    ASSERT_TRUE(empty.bytes);
    EXPECT_TRUE(empty.bytes->empty());
}

TEST_F(FileKinds, RefusesWhatIsNotARegularFileByNameAtOnce)
{
    ASSERT_EQ(::mkfifo(at("fifo.mid").c_str(), 0600), 0);
    ASSERT_EQ(::symlink("/dev/zero", at("zero.mid").c_str()), 0);
    ASSERT_EQ(::symlink("/dev/null", at("null.mid").c_str()), 0);
    ASSERT_EQ(::mkdir(at("folder.mid").c_str(), 0700), 0);
    ASSERT_EQ(::symlink(at("fifo.mid").c_str(), at("fifo-link.mid").c_str()), 0);
    const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(server, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const std::string socketPath = at("socket.mid");
    ASSERT_LT(socketPath.size(), sizeof(address.sun_path));
    socketPath.copy(address.sun_path, socketPath.size());
    ASSERT_EQ(::bind(server, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);

    const struct {
        std::string path;
        std::string error;
    } cases[] = {
        { at("fifo.mid"), "a FIFO (named pipe), not a regular file" },
        { at("fifo-link.mid"), "a FIFO (named pipe), not a regular file" },
        { at("zero.mid"), "a character device, not a regular file" },
        { at("null.mid"), "a character device, not a regular file" },
        { at("folder.mid"), "a directory, not a regular file" },
        { at("socket.mid"), "a socket, not a regular file" },
        { at("missing.mid"), "No such file or directory" },
    };
    const auto start = std::chrono::steady_clock::now();
    for (const auto& each : cases) {
        const OVMIDIFileBytes read = OVReadMIDIFileBytes(each.path);
        EXPECT_FALSE(read.bytes) << each.path;
        EXPECT_EQ(read.error, each.error) << each.path;
    }
    ::close(server);
    // Nothing waited for a writer or read a device: well under a second.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

TEST_F(FileKinds, CountsTheLimitOnBytesReadNotOnTheReportedSize)
{
    write("limit.mid", std::string(1000, 'x'));
    const OVMIDIFileBytes exact = OVReadMIDIFileBytes(at("limit.mid"), 1000);
    ASSERT_TRUE(exact.bytes);
    EXPECT_EQ(exact.bytes->size(), 1000u);
    const OVMIDIFileBytes over = OVReadMIDIFileBytes(at("limit.mid"), 999);
    EXPECT_FALSE(over.bytes);
    EXPECT_EQ(over.error, "larger than 999 bytes");

    // A regular file that reports no size but holds bytes (as the kernel's
    // own files do): read, and held to the limit as it is read.
    struct stat status { };
    ASSERT_EQ(::stat("/proc/self/maps", &status), 0);
    ASSERT_TRUE(S_ISREG(status.st_mode));
    ASSERT_EQ(status.st_size, 0);
    const OVMIDIFileBytes whole = OVReadMIDIFileBytes("/proc/self/maps");
    ASSERT_TRUE(whole.bytes) << whole.error;
    EXPECT_GT(whole.bytes->size(), 16u);
    const OVMIDIFileBytes capped = OVReadMIDIFileBytes("/proc/self/maps", 16);
    EXPECT_FALSE(capped.bytes);
    EXPECT_EQ(capped.error, "larger than 16 bytes");

    // A sparse file just over the real limit: refused without holding it.
    const int file = ::open(at("sparse.mid").c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(file, 0);
    ASSERT_EQ(::ftruncate(file, static_cast<off_t>(largestMIDIFileBytes + 1)), 0);
    ::close(file);
    const OVMIDIFileBytes sparse = OVReadMIDIFileBytes(at("sparse.mid"));
    EXPECT_FALSE(sparse.bytes);
    EXPECT_EQ(sparse.error, "larger than 64 MiB");
}

TEST(FileKindReason, NamesABlockDeviceOpenedOrNot)
{
    struct stat status { };
    for (const char* device : { "/dev/loop0", "/dev/vda", "/dev/sda", "/dev/nvme0n1" }) {
        if (::stat(device, &status) != 0 || !S_ISBLK(status.st_mode))
            continue;
        const OVMIDIFileBytes read = OVReadMIDIFileBytes(device);
        EXPECT_FALSE(read.bytes);
        EXPECT_EQ(read.error, "a block device, not a regular file");
        return;
    }
    GTEST_SKIP() << "no block device to try";
}

TEST(FileKindReason, NamesEveryKind)
{
    EXPECT_EQ(OVNotRegularFileReason(S_IFREG | 0644), "");
    EXPECT_EQ(OVNotRegularFileReason(S_IFBLK), "a block device, not a regular file");
    EXPECT_EQ(OVNotRegularFileReason(S_IFLNK), "a special file, not a regular file");
}
