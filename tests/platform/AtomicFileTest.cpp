#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif
#ifdef __linux__
#include <dlfcn.h>
#endif

#include "TestFolderName.h"
#include "platform/AtomicFile.h"
#include "platform/PathText.h"

#ifdef __linux__
namespace {

// What each flush to the disk named, and what the saved file held at that
// moment, while a test watches.
struct Flush {
  std::filesystem::path flushed;
  std::string targetHeld;
};
std::vector<Flush>* watchedFlushes = nullptr;
std::filesystem::path watchedTarget;

}  // namespace

// Stands in for the C library's fsync in this program, so the order of
// flushes and the rename can be watched; the real one still runs.
extern "C" int fsync(int fd) {
  using Fsync = int (*)(int);
  static const auto real = reinterpret_cast<Fsync>(::dlsym(RTLD_NEXT, "fsync"));
  if (watchedFlushes != nullptr) {
    std::error_code error;
    const std::filesystem::path flushed =
        std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), error);
    std::ifstream target(watchedTarget, std::ios::binary);
    watchedFlushes->push_back(
        {flushed, {std::istreambuf_iterator<char>(target), std::istreambuf_iterator<char>()}});
  }
  return real(fd);
}
#endif

namespace orvexa::platform {
namespace {

namespace fs = std::filesystem;

std::string Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

fs::path Utf8(const char8_t* name) {
  return fs::path(name);
}

class AtomicFileTest : public ::testing::Test {
 protected:
  AtomicFileTest() : folder_(fs::temp_directory_path() / testing::TestFolderName()) {
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  ~AtomicFileTest() override {
    std::error_code ignored;
    fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(folder_, ignored);
  }

  // Every entry under the folder, by its path relative to it.
  std::set<fs::path> Entries() const {
    std::set<fs::path> entries;
    for (const auto& entry : fs::recursive_directory_iterator(folder_)) {
      entries.insert(entry.path().lexically_relative(folder_));
    }
    return entries;
  }

  fs::path folder_;
};

TEST_F(AtomicFileTest, ReplacesTheWholeContentAndLeavesNoTemporaryFile) {
  const fs::path file = folder_ / "settings.ini";
  std::ofstream(file) << "a much longer old content than the new one";
  ASSERT_EQ(WriteFileAtomically(file, std::string("new\0bytes", 9)), "");
  EXPECT_EQ(Contents(file), std::string("new\0bytes", 9));
  EXPECT_EQ(Entries(), std::set<fs::path>{"settings.ini"});
}

#ifdef __linux__
// A power cut right after a save leaves the old content or the new one,
// never an empty file: the new bytes reach the disk before the rename, and
// the folder with its new entry after it.
TEST_F(AtomicFileTest, TheNewBytesReachTheDiskBeforeTheRenameAndTheFolderAfter) {
  const fs::path file = folder_ / "settings.ini";
  std::ofstream(file) << "old";
  std::vector<Flush> flushes;
  watchedTarget = file;
  watchedFlushes = &flushes;
  const std::string error = WriteFileAtomically(file, "new");
  watchedFlushes = nullptr;
  ASSERT_EQ(error, "");
  ASSERT_EQ(flushes.size(), 2u);
  EXPECT_EQ(flushes[0].flushed.parent_path(), fs::canonical(folder_));
  EXPECT_EQ(flushes[0].flushed.filename().string().rfind(".orvexa-", 0), 0u) << flushes[0].flushed;
  EXPECT_EQ(flushes[0].targetHeld, "old");
  EXPECT_EQ(flushes[1].flushed, fs::canonical(folder_));
  EXPECT_EQ(flushes[1].targetHeld, "new");
}
#endif

// Folders and files named outside ASCII are written and replaced under
// exactly their names, whatever the system's narrow encoding is.
TEST_F(AtomicFileTest, NamesOutsideAsciiAreWrittenUnderExactlyThoseNames) {
  for (const fs::path& name :
       {Utf8(u8"café.orx"), Utf8(u8"Program Čas/orvexa-interface.ini"), Utf8(u8"日本/設定.orx")}) {
    SCOPED_TRACE(PathText(name));
    fs::remove_all(folder_);
    fs::create_directories((folder_ / name).parent_path());
    ASSERT_EQ(WriteFileAtomically(folder_ / name, "first"), "");
    ASSERT_EQ(WriteFileAtomically(folder_ / name, "second"), "");
    EXPECT_EQ(Contents(folder_ / name), "second");
    std::set<fs::path> expected{name};
    if (name.has_parent_path()) {
      expected.insert(name.parent_path());
    }
    EXPECT_EQ(Entries(), expected);
  }
}

TEST_F(AtomicFileTest, AnErrorNamesTheFileInUtf8) {
  const fs::path file = folder_ / Utf8(u8"Čas 日本") / Utf8(u8"café.orx");
  const std::string error = WriteFileAtomically(file, "x");
  EXPECT_NE(error.find(PathText(file) + ": "), std::string::npos) << error;
  EXPECT_FALSE(fs::exists(file));
}

// Each case makes what is in the way and gives the path to save to; the save
// fails and the folder holds what it held before, with no temporary file.
TEST_F(AtomicFileTest, AFailedSaveLeavesEverythingAsItWas) {
  struct Case {
    const char* what;
    std::function<fs::path(const fs::path&)> setUp;
  };
  const Case cases[] = {
      {"a folder in the way",
       [](const fs::path& folder) {
         fs::create_directory(folder / "config.orx");
         return folder / "config.orx";
       }},
      {"a missing folder", [](const fs::path& folder) { return folder / "missing" / "x.ini"; }},
      {"a name the system refuses",
       [](const fs::path& folder) { return folder / ("config.orx" + std::string(300, 'x')); }},
#ifndef _WIN32
      {"a pipe",
       [](const fs::path& folder) {
         ::mkfifo((folder / "pipe.orx").c_str(), 0600);
         return folder / "pipe.orx";
       }},
      {"links that name each other",
       [](const fs::path& folder) {
         fs::create_symlink("b.orx", folder / "a.orx");
         fs::create_symlink("a.orx", folder / "b.orx");
         return folder / "a.orx";
       }},
      {"a link to a missing folder",
       [](const fs::path& folder) {
         fs::create_symlink("missing/x.orx", folder / "link.orx");
         return folder / "link.orx";
       }},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    const fs::path target = c.setUp(folder_);
    const std::set<fs::path> before = Entries();
    EXPECT_NE(WriteFileAtomically(target, "data"), "");
    EXPECT_EQ(Entries(), before);
  }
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

// The longest name a folder takes is saved too: the temporary file's name
// does not grow with it.
TEST_F(AtomicFileTest, TheLongestNameIsSaved) {
#ifdef _WIN32
  GTEST_SKIP() << "the whole path's length is limited here";
#else
  const fs::path file = folder_ / (std::string(251, 'n') + ".orx");
  ASSERT_EQ(WriteFileAtomically(file, "data"), "");
  EXPECT_EQ(Contents(file), "data");
  EXPECT_EQ(Entries(), std::set<fs::path>{file.filename()});
#endif
}

#ifndef _WIN32

// A save through a link writes the file the link names, at the end of a
// chain of links, relative or absolute, and creates it when it is missing;
// the links stay links.
TEST_F(AtomicFileTest, ASaveThroughLinksWritesTheFileTheyName) {
  struct Case {
    const char* what;
    fs::path link;       // saved to
    fs::path linkedTo;   // what `link` holds
    fs::path chainedTo;  // what the second link holds, when there is one
    fs::path file;       // what is written
  };
  const Case cases[] = {
      {"a relative link", "config.orx", "data/real.orx", "", "data/real.orx"},
      {"an absolute link", "config.orx", "ABSOLUTE", "", "data/real.orx"},
      {"a chain of two", "config.orx", "data/middle.orx", "real.orx", "data/real.orx"},
      {"a link to a file still missing", "config.orx", "data/new.orx", "", "data/new.orx"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(folder_);
    fs::create_directories(folder_ / "data");
    if (c.file.filename() != "new.orx") {
      std::ofstream(folder_ / c.file) << "old";
    }
    const fs::path linkedTo = c.linkedTo == "ABSOLUTE" ? folder_ / c.file : c.linkedTo;
    fs::create_symlink(linkedTo, folder_ / c.link);
    if (!c.chainedTo.empty()) {
      fs::create_symlink(c.chainedTo, folder_ / linkedTo);
    }
    ASSERT_EQ(WriteFileAtomically(folder_ / c.link, "new"), "");
    EXPECT_TRUE(fs::is_symlink(folder_ / c.link));
    EXPECT_EQ(fs::read_symlink(folder_ / c.link), linkedTo);
    EXPECT_EQ(Contents(folder_ / c.file), "new");
    std::set<fs::path> expected{"data", c.link, c.file};
    if (!c.chainedTo.empty()) {
      expected.insert(c.linkedTo);
    }
    EXPECT_EQ(Entries(), expected);
  }
}

TEST_F(AtomicFileTest, AReplacedFileKeepsItsPermissionBits) {
  const fs::path file = folder_ / "config.orx";
  for (const auto mode : {fs::perms::owner_read | fs::perms::owner_write,
                          fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                              fs::perms::others_read,
                          fs::perms::owner_all | fs::perms::group_read | fs::perms::group_write}) {
    SCOPED_TRACE(static_cast<int>(mode));
    std::ofstream(file) << "old";
    fs::permissions(file, mode);
    ASSERT_EQ(WriteFileAtomically(file, "new"), "");
    EXPECT_EQ(fs::status(file).permissions(), mode);
    EXPECT_EQ(Contents(file), "new");
  }
}

TEST_F(AtomicFileTest, ANewFileGetsTheDefaultPermissions) {
  const ::mode_t mask = ::umask(022);
  const fs::path file = folder_ / "config.orx";
  const std::string error = WriteFileAtomically(file, "new");
  ::umask(mask);
  ASSERT_EQ(error, "");
  EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write |
                                                fs::perms::group_read | fs::perms::others_read);
}

#endif

}  // namespace
}  // namespace orvexa::platform
