#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
  // The windows are tested without a display, also when the test list is
  // read before the tests run.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
