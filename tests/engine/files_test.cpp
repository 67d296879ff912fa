/*
 * Checks the file helpers against the real file system: time stamps for names, writing bytes over
 * a file, and reading a file whole. Files are made in a temporary folder, and what was written is
 * read back with a plain stream, so the writer is not judged by the engine's own reader. The
 * device cases rely on /dev/full and /dev/zero as Linux provides them.
 */
#include "engine/files.hpp"

#include <gtest/gtest.h>

#include <ctime>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/log.hpp"
#include "support/headless.hpp"

namespace engine::test {
namespace {

namespace fs = std::filesystem;

// Goes through the machine's own time zone, so formatting the result as local time gives the same
// fields back wherever the test runs.
std::chrono::system_clock::time_point localTime(int year, int month, int day, int hour, int minute,
                                                int second) {
    std::tm parts{};
    // std::tm counts years from 1900 and months from 0: March 2024 is stored as 124 and 2.
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = second;
    // Lets mktime decide whether daylight saving applies; a fixed 0 would put summer dates an hour
    // off.
    parts.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&parts));
}

// Gives an empty string for a missing file too, so it cannot tell missing from empty.
std::string contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(LocalTime, FormatsTheFileStampWithTwoDigitFieldsAndA24HourClock) {
    EXPECT_EQ(formatLocalTime(localTime(2024, 3, 5, 7, 8, 9), "yyyy-MM-dd-HHmmss"), "2024-03-05-070809");
    EXPECT_EQ(formatLocalTime(localTime(2023, 12, 31, 23, 59, 59), "yyyy-MM-dd-HHmmss"), "2023-12-31-235959");
    // Only the fields are replaced; everything else, letters included, is kept as it is.
    EXPECT_EQ(formatLocalTime(localTime(2025, 1, 2, 13, 4, 0), "Shot yyyy/MM/dd HH:mm:ss!"),
              "Shot 2025/01/02 13:04:00!");
}

class WriteAllBytes : public ::testing::Test {
  protected:
    WriteAllBytes() {
        log().setEcho(false);
        log().clear();
    }
    // Turned back on so that later tests in the same run print their log lines again.
    ~WriteAllBytes() override { log().setEcho(true); }
    TempDir dir;
};

TEST_F(WriteAllBytes, ReplacesAnExistingLongerFile) {
    const fs::path file = dir.path() / "picture.png";
    // The unnamed stream closes at the end of the statement, so all 29 bytes are on disk before
    // the 6 new ones replace them. A tail left over would show in the comparison.
    std::ofstream(file) << "an older and much longer file";
    const std::vector<uint8_t> bytes = {0x89, 'P', 'N', 'G', 0, 0xff};
    ASSERT_TRUE(writeAllBytes(file, bytes));
    // The length is given because the text holds a zero byte, where a plain C string would end
    // after four characters.
    EXPECT_EQ(contents(file), std::string("\x89PNG\0\xff", 6));
    EXPECT_EQ(log().count(LogLevel::Error), 0u);
}

TEST_F(WriteAllBytes, AFileThatCannotBeMadeIsLoggedByName) {
    // A plain file where a folder is needed makes the write fail whatever rights the user has.
    const fs::path notAFolder = dir.path() / "plain";
    std::ofstream(notAFolder) << "x";
    const fs::path file = notAFolder / "picture.png";
    EXPECT_FALSE(writeAllBytes(file, std::vector<uint8_t>{1, 2, 3}));
    EXPECT_TRUE(log().contains(file.string()));
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(WriteAllBytes, AFullDiskIsAFailureWithItsReason) {
    std::string why;
    // /dev/full can be opened but refuses what is written to it, so the failure comes after a
    // successful open, possibly only when buffered bytes are flushed.
    EXPECT_FALSE(writeAllBytes("/dev/full", std::vector<uint8_t>(100, 7), &why));
    EXPECT_EQ(why, "No space left on device");
    EXPECT_TRUE(log().contains("writing /dev/full failed: No space left on device"));
    EXPECT_TRUE(fs::exists("/dev/full")) << "a device is never removed";
}

TEST(ReadAllBytes, GivesARegularFileWholeAndNothingForWhatIsNotOne) {
    TempDir dir;
    const std::string binary("\x89PNG\0\r\n\xff", 8);
    std::ofstream(dir.path() / "picture.png", std::ios::binary) << binary;
    std::ofstream(dir.path() / "empty.json");
    // Larger than any one read of a pipe or a buffered stream.
    const std::string large(3 << 20, 'x');
    std::ofstream(dir.path() / "large.ttf", std::ios::binary) << large;
    fs::create_directory(dir.path() / "folder");
    struct Case {
        const char* what;
        fs::path file;
        std::optional<std::string> bytes;
    };
    // An empty file must give an empty string and not nullopt. /dev/zero has no end, so it has to
    // be refused before reading to the end is tried.
    const Case cases[] = {
        {"bytes as they are, zeros included", dir.path() / "picture.png", binary},
        {"an empty file is empty, not missing", dir.path() / "empty.json", std::string()},
        {"a large file whole", dir.path() / "large.ttf", large},
        {"a missing file", dir.path() / "missing.ttf", std::nullopt},
        {"a folder", dir.path() / "folder", std::nullopt},
        {"a device", "/dev/zero", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(readAllBytes(c.file), c.bytes);
    }
}

}  // namespace
}  // namespace engine::test
