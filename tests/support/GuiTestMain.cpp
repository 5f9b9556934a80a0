#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
  // The windows are tested without a display, also when the test list is
  // read before the tests run.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
#ifdef _WIN32
  // There the offscreen platform reads its fonts from one folder; the tests
  // name it in a variable of their own, as Wine passes no QT_ variable on.
  if (qEnvironmentVariableIsEmpty("QT_QPA_FONTDIR") &&
      !qEnvironmentVariableIsEmpty("ORVEXA_TEST_FONT_FOLDER")) {
    qputenv("QT_QPA_FONTDIR", qgetenv("ORVEXA_TEST_FONT_FOLDER"));
  }
#endif
  QApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
