// The test program runs inside umockdev's test environment: started on its
// own, it starts itself again through umockdev-wrapper, which preloads the
// library that shows the test bed's devices instead of the machine's.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

bool UnderUmockdevWrapper() {
  const char* preload = std::getenv("LD_PRELOAD");
  return preload != nullptr &&
         std::string(preload).find("libumockdev-preload") != std::string::npos;
}

}  // namespace

int main(int argc, char** argv) {
  if (!UnderUmockdevWrapper()) {
    std::vector<char*> arguments{const_cast<char*>(ORVEXA_UMOCKDEV_WRAPPER)};
    arguments.insert(arguments.end(), argv, argv + argc);
    arguments.push_back(nullptr);
    execv(ORVEXA_UMOCKDEV_WRAPPER, arguments.data());
    std::perror("cannot start " ORVEXA_UMOCKDEV_WRAPPER);
    return 1;
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
