// Files the user may pick to load a configuration from: empty, odd, long,
// a folder, a pipe, unreadable. Each is read or refused at once, names
// itself in the refusal, and is left byte for byte as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "chip/ConfigurationFile.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace orvexa::chip {
namespace {

namespace fs = std::filesystem;
using Words = std::vector<std::uint16_t>;

// Feeds ReadConfigurationFile with awkward paths and checks what it returns and what it leaves on
// disk. Each test gets a folder of its own, named after the test, which the constructor creates
// and the destructor removes. FileWith puts the input there, the reader runs on it, and BytesOf
// reads the file again to show that it was not changed.
class ConfigurationFileInputTest : public ::testing::Test {
 protected:
  ConfigurationFileInputTest()
      : folder_(fs::temp_directory_path() /
                ("orvexa-orx-" +
                 std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()))) {
    // A run that was broken off may have left this folder behind, and its files would spoil checks
    // such as the one for an empty folder.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  ~ConfigurationFileInputTest() override { fs::remove_all(folder_); }

  fs::path FileWith(const std::string& bytes) const {
    const fs::path path = folder_ / "config.orx";
    // The stream is a temporary that closes at the end of this statement, so the bytes are in the
    // file before the path is returned. Binary mode keeps line-end bytes from being translated on
    // Windows.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  static std::string BytesOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  fs::path folder_;
};

TEST_F(ConfigurationFileInputTest, FilesOfAnyLengthAreReadOrRefusedAndKeptAsTheyWere) {
  // The length is given because the text holds zero bytes. Without it the string would end after
  // its first byte, 0x05.
  const std::string sixteen("\x05\x00\x4D\xB0\x00\x00\x42\x00\x01\x52\x02\x53\x03\x54\x04\x55", 16);
  const Words all = {0x0005, 0xB04D, 0x0000, 0x0042, 0x5201, 0x5302, 0x5403, 0x5504};
  const std::string odd = ": the length is odd, and a configuration file holds whole 16-bit words.";
  struct Case {
    const char* name;
    std::string bytes;
    std::string error;  // after the path; empty: read
    Words words;
  };
  // Only the first sixteen bytes decide: nineteen bytes are read although the length is odd, while
  // fifteen are refused whole, without keeping the seven complete words.
  const Case cases[] = {
      {"empty", "", "", {}},
      {"one byte", "\x05", odd, {}},
      {"fifteen bytes", sixteen.substr(0, 15), odd, {}},
      {"a mebibyte", sixteen + std::string(1 << 20, '\xAB'), "", all},
      {"binary and odd beyond 16 bytes", sixteen + std::string("\0\xFF\x80", 3), "", all},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path path = FileWith(c.bytes);
    const ConfigurationFileContent content = ReadConfigurationFile(path);
    EXPECT_EQ(content.error, c.error.empty() ? "" : path.string() + c.error);
    EXPECT_EQ(content.words, c.words);
    EXPECT_EQ(BytesOf(path), c.bytes);
  }
}

TEST_F(ConfigurationFileInputTest, AFolderIsRefusedAndStaysAFolder) {
  const fs::path folder = folder_ / "looks like.orx";
  fs::create_directory(folder);
  EXPECT_EQ(ReadConfigurationFile(folder).error, folder.string() + ": Is a directory");
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_TRUE(fs::is_empty(folder));
}

// A pipe is refused rather than waited on for a writer that never comes.
TEST_F(ConfigurationFileInputTest, APipeIsRefusedAtOnce) {
#ifdef _WIN32
  GTEST_SKIP() << "no named pipes in the file system here";
#else
  const fs::path pipe = folder_ / "pipe.orx";
  // Mode 0600 lets the user open the pipe, so the refusal comes from its kind and not from its
  // permissions.
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const ConfigurationFileContent content = ReadConfigurationFile(pipe);
  EXPECT_EQ(content.error, pipe.string() + ": not a regular file");
  EXPECT_TRUE(content.words.empty());
  EXPECT_TRUE(fs::is_fifo(pipe));
#endif
}

TEST_F(ConfigurationFileInputTest, AnUnreadableFileIsRefusedWithTheReason) {
#ifdef _WIN32
  GTEST_SKIP() << "file permissions are not POSIX modes here";
#else
  // Permission bits do not hold root back, so the read would succeed and the expected refusal
  // never come.
  if (geteuid() == 0) {
    GTEST_SKIP() << "root may read any file";
  }
  const std::string bytes(16, '\x11');
  const fs::path path = FileWith(bytes);
  ASSERT_EQ(chmod(path.c_str(), 0), 0);
  const ConfigurationFileContent content = ReadConfigurationFile(path);
  // The permissions return before the checks because BytesOf has to open the file too. Left at 0,
  // it would yield an empty string and the last comparison would fail.
  chmod(path.c_str(), 0644);
  EXPECT_EQ(content.error, path.string() + ": Permission denied");
  EXPECT_TRUE(content.words.empty());
  EXPECT_EQ(BytesOf(path), bytes);
#endif
}

}  // namespace
}  // namespace orvexa::chip
