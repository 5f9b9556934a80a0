#pragma once

namespace orvexa::cli {

class CommandContext;

// --version: the program's version, how it was built, and the driver the
// options choose with whether it reaches the devices, in the run's format.
void PrintVersion(CommandContext& context);

}  // namespace orvexa::cli
