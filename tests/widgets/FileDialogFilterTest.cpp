/*
 * Checks, by tables of input and expected text, how classic dialog strings are turned into what
 * Qt's file dialog takes: a list of descriptions and patterns, and a default extension.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "widgets/FileDialogFilter.h"

namespace orvexa::widgets {
namespace {

struct Conversion {
  std::string classic;
  QString qt;
};

TEST(FileDialogFilterTest, ClassicFiltersBecomeQtNameFilters) {
  // Semicolons become spaces, "*.*" becomes "*", and a description without patterns yields
  // nothing.
  const std::vector<Conversion> cases = {
      {"Orvexa configuration file|*.orx", "Orvexa configuration file (*.orx)"},
      {"Logs|*.txt;*.log|All files|*.*", "Logs (*.txt *.log);;All files (*)"},
      {"|*.orx", "*.orx"},
      {"Description without patterns", ""},
      {"Empty|", ""},
      {"", ""},
  };
  for (const Conversion& c : cases) {
    SCOPED_TRACE(c.classic);
    EXPECT_EQ(ToQtNameFilter(c.classic), c.qt);
  }
}

TEST(FileDialogFilterTest, TheDefaultExtensionBecomesABareSuffix) {
  // "*.*" names no particular extension, so it gives no suffix.
  const std::vector<Conversion> cases = {
      {"*.orx", "orx"}, {".orx", "orx"}, {"orx", "orx"}, {"", ""}, {"*.*", ""},
  };
  for (const Conversion& c : cases) {
    SCOPED_TRACE(c.classic);
    EXPECT_EQ(ToDefaultSuffix(c.classic), c.qt);
  }
}

}  // namespace
}  // namespace orvexa::widgets
