// The box's protocol fed arbitrary replies. The input connects to a virtual
// box, then chooses operations of the link and of the chip layer one after
// the other; every reply to every command they send is the next reply the
// input gives (see ReplyReplacingDriver). After each operation the link's
// transmit count is back at 0, every command ended within its window of
// virtual time, and RegMirror, FoundAddresses and ChipPowered hold only what
// the replies justify.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "FuzzCheck.h"
#include "FuzzWorld.h"
#include "Operations.h"
#include "ScratchFolder.h"

namespace {

// Enough for every path; bounds the virtual time and the work of one input.
constexpr int kMaxOperations = 48;

void RunChecked(orvexa::fuzz::FuzzWorld& world, const orvexa::fuzz::Operation& operation) {
  const orvexa::fuzz::Mirror before = world.state.RegMirror;
  const std::uint32_t start = world.clock.TickCount();
  world.driver.ForgetExchanges();
  if (world.driver.Tracing()) {
    std::fprintf(stderr, "%s\n", operation.name);
  }
  operation.run(world, before);
  ORVEXA_FUZZ_CHECK(world.state.TxCount == 0, "nothing is left to send");
  ORVEXA_FUZZ_CHECK(world.state.ChipAddress < 128, "the chip address has seven bits");
  orvexa::fuzz::CheckWindows(world.driver.Exchanges(), start, world.clock.TickCount(),
                             world.state.LinkTimeout);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const orvexa::fuzz::ScratchFolder folder;
  // Every input starts from a missing settings file, so its connection takes
  // the same path.
  folder.Empty();
  orvexa::fuzz::FuzzWorld world(data, size, folder.Path());
  // ORVEXA_FUZZ_TRACE=1 prints each operation and its exchanges, for reading
  // what an input does.
  static const bool tracing = std::getenv("ORVEXA_FUZZ_TRACE") != nullptr;
  world.driver.SetTracing(tracing);

  const auto& linkOperations = orvexa::fuzz::LinkOperations();
  const auto& chipOperations = orvexa::fuzz::ChipOperations();
  // The connection at start-up: the first operation is always a reconnection.
  RunChecked(world, linkOperations.front());
  for (int i = 0; i < kMaxOperations && !world.input.AtEnd(); ++i) {
    const std::size_t choice = world.input.Next() % (linkOperations.size() + chipOperations.size());
    RunChecked(world, choice < linkOperations.size()
                          ? linkOperations[choice]
                          : chipOperations[choice - linkOperations.size()]);
  }
  return 0;
}
