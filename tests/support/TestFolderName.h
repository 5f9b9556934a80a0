#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace orvexa::testing {

// A scratch folder name of the running test, one for each test of each
// suite, so that test processes running side by side never share one.
inline std::string TestFolderName() {
  const ::testing::TestInfo& test = *::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string("orvexa-").append(test.test_suite_name()).append("-");
  name.append(test.name());
  // Parameterised suites and tests carry a '/' in their names.
  std::replace(name.begin(), name.end(), '/', '-');
  return name;
}

}  // namespace orvexa::testing
