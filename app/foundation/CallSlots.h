// The few calls a lower layer of the program makes into a window of a higher
// one go through tables the higher layers fill once, at start-up. Each table
// names its slots, so that a start-up check can list any left empty.
#pragma once

#include <string>
#include <vector>

struct CallSlot {
  std::string name;
  bool filled = false;
};
using CallSlots = std::vector<CallSlot>;

// The names of the slots in `slots` that are empty, in their order.
std::vector<std::string> EmptyCallSlots(const CallSlots& slots);
