// What a run with progress ends with, as its windows show it: the engine
// codes they tell apart and one line of a batch receive.
#pragma once

#include <cstdint>
#include <string>

// A run the user stopped, and a download with nothing left on the server.
constexpr uint32_t kCodeAborted = 0x2002008;
constexpr uint32_t kCodeNothingLeft = 0x200201c;

// One line of the batch receive's result page.
struct RoundRecvResult {
  std::wstring account;
  int count = 0;
  uint32_t code = 0;
};
