#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "AtomicFile.h"

namespace orvexa {
namespace {

namespace fs = std::filesystem;

std::string Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class AtomicFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ =
        fs::temp_directory_path() /
        ("orvexa-atomic-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override {
    fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(folder_);
  }
  fs::path folder_;
};

TEST_F(AtomicFileTest, ReplacesTheWholeContentAndLeavesNoTemporaryFile) {
  const fs::path file = folder_ / "settings.ini";
  std::ofstream(file) << "a much longer old content than the new one";
  ASSERT_EQ(WriteFileAtomically(file, std::string("new\0bytes", 9)), "");
  EXPECT_EQ(Contents(file), std::string("new\0bytes", 9));
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1);
}

TEST_F(AtomicFileTest, AFolderInTheWayIsAnErrorAndStaysAFolder) {
  const fs::path target = folder_ / "config.orx";
  fs::create_directory(target);
  EXPECT_NE(WriteFileAtomically(target, "data"), "");
  EXPECT_TRUE(fs::is_directory(target));
}

TEST_F(AtomicFileTest, AnUnwritableFolderLeavesTheOldFileAsItWas) {
#ifdef _WIN32
  GTEST_SKIP() << "folder permissions are not POSIX modes here";
#else
  if (::geteuid() == 0) {
    GTEST_SKIP() << "root may write into any folder";
  }
#endif
  const fs::path file = folder_ / "settings.ini";
  std::ofstream(file) << "old";
  fs::permissions(folder_, fs::perms::owner_write, fs::perm_options::remove);
  EXPECT_NE(WriteFileAtomically(file, "new"), "");
  EXPECT_EQ(Contents(file), "old");
}

TEST_F(AtomicFileTest, AMissingFolderNamesTheFileInTheError) {
  const fs::path file = folder_ / "missing" / "settings.ini";
  const std::string error = WriteFileAtomically(file, "x");
  EXPECT_NE(error.find("settings.ini"), std::string::npos) << error;
  EXPECT_FALSE(fs::exists(file));
}

}  // namespace
}  // namespace orvexa
