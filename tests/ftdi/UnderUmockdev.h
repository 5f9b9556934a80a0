#pragma once

#include <string>

namespace orvexa::testing {

// A program that needs umockdev's test environment calls this first: started
// on its own, it starts itself again through umockdev-wrapper, which preloads
// the library that shows the test bed's devices instead of the machine's, and
// does not come back (unless that fails: then it ends the program with 1).
// Under the wrapper it returns at once.
void RestartUnderUmockdev(int argc, char** argv);

// Has this process and the threads it starts from now on run ahead of the
// machine's other work where the system allows it (round-robin real-time
// scheduling at the lowest priority, else the highest priority allowed), so
// that a loaded machine cannot make the emulated device, libusb's reader and
// the link late by many milliseconds. The threads wait nearly all the time,
// so they take little from anyone. Returns what it got, for a note.
std::string RunAheadOfTheMachine();

}  // namespace orvexa::testing
