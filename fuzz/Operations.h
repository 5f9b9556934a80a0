#pragma once

#include <vector>

#include "ExchangeChecks.h"
#include "FuzzWorld.h"

namespace orvexa::fuzz {

// One operation the input can choose: it reads its arguments from the input,
// runs, and checks what must hold after it. `before` is RegMirror as it was
// when the operation started; the exchanges are those of this operation.
struct Operation {
  const char* name;
  void (*run)(FuzzWorld& world, const Mirror& before);
};

// The link's own operations and the poll cycle's reconnection.
const std::vector<Operation>& LinkOperations();
// The chip layer's operations that talk to the chip.
const std::vector<Operation>& ChipOperations();

}  // namespace orvexa::fuzz
