// The test program runs inside umockdev's test environment, in real time:
// the link's 20 ms windows must hold while the rest of the machine is busy.
#include <gtest/gtest.h>

#include "UnderUmockdev.h"

int main(int argc, char** argv) {
  orvexa::testing::RestartUnderUmockdev(argc, argv);
  orvexa::testing::RunAheadOfTheMachine();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
