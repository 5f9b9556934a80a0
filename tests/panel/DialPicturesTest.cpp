/*
 * Checks the order in which a dial picture is looked up when files are missing or unreadable. Each
 * row fills two temporary folders, loads the position face through LoadDialPicture() and
 * recognises the source by the size of the image it gets back.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "PanelTestSupport.h"
#include "panel/DialPictures.h"
#include "pictures/PictureNames.h"

namespace orvexa::panel {
namespace {

using testing::PlainPicture;

// What lies in one of the two folders: nothing, a readable picture of its own
// size, or a file that is no picture.
enum class Content { Nothing, Picture, Garbage };

// One row of the table; name becomes part of the test's name, so it may hold only letters, digits
// and underscores.
struct LookupCase {
  const char* name;
  Content working;
  Content program;
  QSize expected;  // empty: the compiled-in copy
};

// The sizes must differ from each other, as size is the only mark of where a picture came from.
constexpr QSize kWorkingSize(7, 5);
constexpr QSize kProgramSize(3, 9);

// Nothing leaves the folder empty. The format is given outright, so it does not depend on the file
// name.
void Put(const QTemporaryDir& folder, Content content, QSize size) {
  const QString path = folder.filePath(QString::fromLatin1(pictures::kPositionFace));
  if (content == Content::Picture) {
    ASSERT_TRUE(PlainPicture(size, Qt::darkCyan).save(path, "JPG"));
  } else if (content == Content::Garbage) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
  }
}

class DialPictureLookup : public ::testing::TestWithParam<LookupCase> {};

TEST_P(DialPictureLookup, WorkingDirectoryThenProgramFolderThenCompiledCopy) {
  const LookupCase& lookup = GetParam();
  QTemporaryDir working;
  QTemporaryDir program;
  Put(working, lookup.working, kWorkingSize);
  Put(program, lookup.program, kProgramSize);

  const QImage loaded = LoadDialPicture(QString::fromLatin1(pictures::kPositionFace),
                                        {working.path(), program.path()});

  const QSize compiled =
      QImage(pictures::CompiledPicturePath(QString::fromLatin1(pictures::kPositionFace))).size();
  // An empty built-in picture would otherwise match a failed load in the last two rows.
  ASSERT_FALSE(compiled.isEmpty());
  EXPECT_EQ(loaded.size(), lookup.expected.isEmpty() ? compiled : lookup.expected);
}

// A default QSize() counts as empty and so selects the built-in size.
INSTANTIATE_TEST_SUITE_P(
    Folders, DialPictureLookup,
    ::testing::Values(LookupCase{"BothHaveOne", Content::Picture, Content::Picture, kWorkingSize},
                      LookupCase{"OnlyTheProgramFolder", Content::Nothing, Content::Picture,
                                 kProgramSize},
                      LookupCase{"UnreadableInTheWorkingDirectory", Content::Garbage,
                                 Content::Picture, kProgramSize},
                      LookupCase{"NeitherHasOne", Content::Nothing, Content::Nothing, QSize()},
                      LookupCase{"NeitherIsReadable", Content::Garbage, Content::Garbage, QSize()}),
    [](const ::testing::TestParamInfo<LookupCase>& row) { return row.param.name; });

}  // namespace
}  // namespace orvexa::panel
