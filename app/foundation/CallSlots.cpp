#include "app/foundation/CallSlots.h"

std::vector<std::string> EmptyCallSlots(const CallSlots& slots) {
  std::vector<std::string> empty;
  for (const CallSlot& slot : slots) {
    if (!slot.filled) empty.push_back(slot.name);
  }
  return empty;
}
