// The report's two files: where the picture goes, the question before it
// replaces a file the save dialog did not name, and a failure to write.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "RecordingDialogs.h"
#include "TestFolderName.h"
#include "lab/LabReportFiles.h"

namespace orvexa::lab {
namespace {

using orvexa::testing::RecordingDialogs;

std::string Content(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

class LabReportFilesTest : public ::testing::Test {
 protected:
  LabReportFilesTest()
      : folder_(std::filesystem::temp_directory_path() / orvexa::testing::TestFolderName()) {
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  ~LabReportFilesTest() override { std::filesystem::remove_all(folder_); }

  std::filesystem::path folder_;
  RecordingDialogs dialogs_;
  const QByteArray png_{"\x89PNG picture", 12};
};

TEST(PicturePath, IsBesideTheReportWithItsOwnName) {
  EXPECT_EQ(PicturePathOf("/a/mount.json"), "/a/mount.png");
  EXPECT_EQ(PicturePathOf("/a/mount"), "/a/mount.png");
  EXPECT_EQ(PicturePathOf("/a/mount.v2.json"), "/a/mount.v2.png");
  EXPECT_EQ(PicturePathOf("/a/mount.png"), "/a/mount.png.png");
}

TEST_F(LabReportFilesTest, WritesBothFiles) {
  ASSERT_TRUE(SaveReportFiles(dialogs_, folder_ / "r.json", "{}\n", png_));
  EXPECT_EQ(Content(folder_ / "r.json"), "{}\n");
  EXPECT_EQ(Content(folder_ / "r.png"), png_.toStdString());
  EXPECT_TRUE(dialogs_.questions.empty());
}

// The save dialog asked about the report only; an older picture beside it
// is replaced only on Yes, and on No nothing is written.
TEST_F(LabReportFilesTest, AnExistingPictureIsReplacedOnlyAfterTheQuestion) {
  std::ofstream(folder_ / "r.png") << "older picture";
  EXPECT_FALSE(SaveReportFiles(dialogs_, folder_ / "r.json", "{}\n", png_));
  ASSERT_EQ(dialogs_.questions.size(), 1u);
  EXPECT_NE(dialogs_.questions[0].text.find("r.png already exists"), std::string::npos);
  EXPECT_EQ(Content(folder_ / "r.png"), "older picture");
  EXPECT_FALSE(std::filesystem::exists(folder_ / "r.json"));

  dialogs_.yesNoAnswers.push_back(true);
  EXPECT_TRUE(SaveReportFiles(dialogs_, folder_ / "r.json", "{}\n", png_));
  EXPECT_EQ(Content(folder_ / "r.png"), png_.toStdString());
  EXPECT_TRUE(dialogs_.messages.empty());
}

TEST_F(LabReportFilesTest, AFailureIsToldWithTheFileAndLeavesNoFile) {
  const std::filesystem::path report = folder_ / "gone" / "r.json";
  EXPECT_FALSE(SaveReportFiles(dialogs_, report, "{}\n", png_));
  ASSERT_EQ(dialogs_.messages.size(), 1u);
  EXPECT_EQ(dialogs_.messages[0].icon, platform::MessageIcon::Warning);
  EXPECT_NE(dialogs_.messages[0].text.find("gone"), std::string::npos) << dialogs_.messages[0].text;
  EXPECT_TRUE(std::filesystem::is_empty(folder_));
}

}  // namespace
}  // namespace orvexa::lab
