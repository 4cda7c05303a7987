/*
 * These tests cover the settings check on two levels. A table of texts goes through
 * settingsTextAcceptable(), which judges bytes alone, and the fixture puts files, links, a FIFO
 * and a directory at one path and runs checkSettingsFile() on it. That call reports the path as
 * missing, acceptable, moved aside or unusable, and the tests then look at the disk to see that
 * the old content survived. Each fixture test works in a temporary folder of its own.
 */
#include "app/settings_file_check.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>

namespace orvane {
namespace {

    namespace fs = std::filesystem;

    // The name becomes part of the test's name, so it must be unique in the table and made of
    // letters and digits.
    struct TextCase {
        const char* name;
        std::string text;
        bool acceptable;
    };

    // GoogleTest finds this by its name and argument type and prints the case's name instead of
    // its raw bytes.
    void PrintTo(const TextCase& tested, std::ostream* out) { *out << tested.name; }

    class SettingsText : public testing::TestWithParam<TextCase> { };

    TEST_P(SettingsText, AcceptsOnlyWhatOrvaneWrites)
    {
        EXPECT_EQ(settingsTextAcceptable(GetParam().text), GetParam().acceptable) << GetParam().name;
    }

    // Refusals cover '@' in plain, quoted, commented and escaped form: \x40 and \x0040 both stand
    // for it. ED A0 80 encodes a surrogate and C0 AF is an overlong '/', neither of which is valid
    // UTF-8. NulByte passes its length, since a string built from the bare literal would stop at
    // the NUL. PercentKey also shows that the last line needs no newline.
    INSTANTIATE_TEST_SUITE_P(Cases, SettingsText,
        testing::Values(TextCase { "Empty", "", true },
            TextCase { "Written", "[General]\nOVUpdateLastSeenVersion=1.2.0\nOrvaneLanguage=zh\n", true },
            TextCase { "Utf8Value", "[General]\nOrvaneKeyName=E\xE2\x99\xAD major\n", true },
            TextCase { "QuotedList", "[General]\nname=\"Port 1, MIDI\"\n", true },
            TextCase { "Escapes", "[General]\nk=a\\tb\\\\c\\\"d\\x1f\\x4e2d\n", true },
            TextCase { "CommentsAndCrLf", "; note\r\n[General]\r\nk = v \r\n\r\n", true },
            TextCase { "PercentKey", "[General]\nsome%20key=1\n[a/b]\nc=2", true },
            TextCase { "Variant", "[General]\nk=@Variant(\\0\\0\\0\\x7f)\n", false },
            TextCase { "QuotedVariant", "[General]\nk=\"@Variant(x)\"\n", false },
            TextCase { "EscapedAt", "[General]\nk=\\x40Variant(x)\n", false },
            TextCase { "EscapedAtLong", "[General]\nk=\\x0040Variant(x)\n", false },
            TextCase { "AtInside", "[General]\nk=a@b\n", false },
            TextCase { "CommentWithVariant", "; @Variant(x)\n[General]\n", false },
            TextCase { "OctalEscape", "[General]\nk=\\0\n", false },
            TextCase { "TrailingBackslash", "[General]\nk=a\\", false },
            TextCase { "NulByte", std::string("[General]\nk=a\0b\n", 14), false },
            TextCase { "ControlByte", "[General]\nk=a\x01\n", false },
            TextCase { "InvalidUtf8", "[General]\nk=\xFF\xFE\n", false },
            TextCase { "Surrogate", "[General]\nk=\xED\xA0\x80\n", false },
            TextCase { "Overlong", "[General]\nk=\xC0\xAF\n", false },
            TextCase { "NoEquals", "[General]\njust words\n", false },
            TextCase { "OpenSection", "[General\nk=v\n", false },
            TextCase { "EmptyKey", "[General]\n=v\n", false },
            TextCase { "OversizedText", std::string(kSettingsFileMaxBytes + 1, ';'), false }),
        [](const testing::TestParamInfo<TextCase>& tested) { return std::string(tested.param.name); });

    class SettingsFileCheckTest : public testing::Test {
    protected:
        void SetUp() override
        {
            // mkdtemp() writes the final name into this array, so it cannot be a string literal.
            char pattern[] = "/tmp/orvane-settings-XXXXXX";
            ASSERT_NE(::mkdtemp(pattern), nullptr);
            _dir = pattern;
            _file = _dir / "Orvane.ini";
        }
        void TearDown() override
        {
            // The error_code form reports a failure without throwing, so cleaning up cannot fail a
            // test.
            std::error_code error;
            fs::remove_all(_dir, error);
        }

        // The stream closes on return, so the bytes are in place before the check runs.
        void write(const fs::path& path, const std::string& bytes) const
        {
            std::ofstream out(path, std::ios::binary);
            out << bytes;
        }
        static std::string read(const fs::path& path)
        {
            std::ifstream in(path, std::ios::binary);
            return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
        }

        // Runs the check, which must be quick whatever lies at the path.
        SettingsFileCheck check() const
        {
            const auto start = std::chrono::steady_clock::now();
            SettingsFileCheck result = checkSettingsFile(_file);
            // The time is compared after the check returns: a slow check fails here, but one that
            // blocks for good hangs the test.
            EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
            return result;
        }

        // The suffix goes after the full file name, as in Orvane.ini.bad. A refusal must also give
        // a reason and leave nothing at the old path.
        void expectMovedTo(const SettingsFileCheck& result, const char* suffix) const
        {
            EXPECT_EQ(result.verdict, SettingsFileVerdict::MovedAside);
            EXPECT_EQ(result.movedTo, fs::path(_file.string() + suffix));
            EXPECT_FALSE(result.reason.empty());
            std::error_code error;
            // symlink_status() does not follow links, so a link left behind would be noticed even
            // if its target could not be reached.
            EXPECT_EQ(fs::symlink_status(_file, error).type(), fs::file_type::not_found);
        }

        fs::path _dir;
        fs::path _file;
    };

    TEST_F(SettingsFileCheckTest, MissingFileIsLeftToBeMade)
    {
        EXPECT_EQ(check().verdict, SettingsFileVerdict::Missing);
    }

    // An acceptable file stays where it is with its bytes unchanged.
    TEST_F(SettingsFileCheckTest, WrittenFileIsReadAsItIs)
    {
        const std::string bytes = "[General]\nOrvaneLanguage=zh\nOrvaneKeyName=Am\n";
        write(_file, bytes);
        EXPECT_EQ(check().verdict, SettingsFileVerdict::Acceptable);
        EXPECT_EQ(read(_file), bytes);
    }

    // The check follows the link and judges the file it leads to.
    TEST_F(SettingsFileCheckTest, LinkToWrittenFileIsRead)
    {
        write(_dir / "real.ini", "[General]\nOrvaneLanguage=en\n");
        fs::create_symlink(_dir / "real.ini", _file);
        EXPECT_EQ(check().verdict, SettingsFileVerdict::Acceptable);
    }

    TEST_F(SettingsFileCheckTest, DeepVariantIsMovedAsideWithItsBytes)
    {
        std::string bytes = "[General]\nOrvaneLanguage=@Variant(";
        // Adds 8 characters 60,000 times, some 480,000 in all. They are written as backslash
        // escapes, so the file itself is plain text.
        for (int i = 0; i < 60000; ++i)
            bytes += "\\0\\0\\0\\t";
        bytes += ")\n";
        write(_file, bytes);
        const SettingsFileCheck result = check();
        expectMovedTo(result, ".bad");
        EXPECT_EQ(read(result.movedTo), bytes);
    }

    TEST_F(SettingsFileCheckTest, BinaryJunkIsMovedAsideWithItsBytes)
    {
        std::string bytes;
        // As 131 is odd, each run of 256 steps yields every byte value once, NUL and control bytes
        // included, and the content is the same on every run.
        for (int i = 0; i < 4096; ++i)
            bytes += static_cast<char>((i * 131 + 7) % 256);
        write(_file, bytes);
        const SettingsFileCheck result = check();
        expectMovedTo(result, ".bad");
        EXPECT_EQ(read(result.movedTo), bytes);
    }

    TEST_F(SettingsFileCheckTest, FifoIsMovedAsideWithoutBlocking)
    {
        // Opening a FIFO for reading normally waits for a writer, and this test has none.
        ASSERT_EQ(::mkfifo(_file.c_str(), 0600), 0);
        const SettingsFileCheck result = check();
        expectMovedTo(result, ".bad");
        // Still a FIFO, so the object itself was moved and not copied as a file.
        EXPECT_EQ(fs::symlink_status(result.movedTo).type(), fs::file_type::fifo);
    }

    TEST_F(SettingsFileCheckTest, DirectoryIsMovedAsideWithItsContent)
    {
        // A directory stands where the settings file should be; the file inside must travel with
        // it.
        fs::create_directory(_file);
        write(_file / "keep.txt", "kept");
        const SettingsFileCheck result = check();
        expectMovedTo(result, ".bad");
        EXPECT_EQ(read(result.movedTo / "keep.txt"), "kept");
    }

    TEST_F(SettingsFileCheckTest, SymbolicLinkLoopIsMovedAside)
    {
        // Orvane.ini points to other.ini and back. Resolving it fails, yet something is there, so
        // it must not pass for a missing file.
        fs::create_symlink(_dir / "other.ini", _file);
        fs::create_symlink(_file, _dir / "other.ini");
        const SettingsFileCheck result = check();
        expectMovedTo(result, ".bad");
        EXPECT_TRUE(fs::is_symlink(result.movedTo));
    }

    TEST_F(SettingsFileCheckTest, HugeFileIsMovedAsideUnread)
    {
        const std::uintmax_t size = 100ull * 1024 * 1024;
        write(_file, "[General]\n");
        fs::resize_file(_file, size); // sparse: no disk space used
        const SettingsFileCheck result = check();
        expectMovedTo(result, ".bad");
        // Comparing sizes spares the test from reading 100 MiB back.
        EXPECT_EQ(fs::file_size(result.movedTo), size);
    }

    TEST_F(SettingsFileCheckTest, JustOverTheLimitIsMovedAside)
    {
        // Blank lines are acceptable as text, so the one byte over the limit is what gets this
        // file refused.
        write(_file, std::string(kSettingsFileMaxBytes + 1, '\n'));
        expectMovedTo(check(), ".bad");
    }

    TEST_F(SettingsFileCheckTest, EarlierBadFilesAreKept)
    {
        write(_file.string() + ".bad", "first");
        write(_file.string() + ".bad.1", "second");
        write(_file, "@junk");
        const SettingsFileCheck result = check();
        // .bad and .bad.1 are taken, so the next free number is 2, and neither earlier file may be
        // overwritten.
        expectMovedTo(result, ".bad.2");
        EXPECT_EQ(read(result.movedTo), "@junk");
        EXPECT_EQ(read(_file.string() + ".bad"), "first");
        EXPECT_EQ(read(_file.string() + ".bad.1"), "second");
    }

    TEST_F(SettingsFileCheckTest, NoFreeNameLeavesTheFileInPlace)
    {
        write(_file.string() + ".bad", "0");
        // Together with .bad this takes .bad.1 to .bad.999, 1000 names in all, which leaves the
        // check none to move the file to.
        for (int n = 1; n < 1000; ++n)
            write(_file.string() + ".bad." + std::to_string(n), std::to_string(n));
        write(_file, "@junk");
        const SettingsFileCheck result = check();
        EXPECT_EQ(result.verdict, SettingsFileVerdict::Unusable);
        EXPECT_FALSE(result.reason.empty());
        EXPECT_EQ(read(_file), "@junk");
    }

} // namespace
} // namespace orvane
