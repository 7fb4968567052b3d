// The protocol clients wait for their worker threads in steps (1000 ms, at
// most 600 of them) for a reply's first byte; tests shorten both through the seam.
#pragma once

#include <cstdint>

#include "platform/base/WinTypes.h"

namespace qv {

QV_PLATFORM_API DWORD NetworkWaitStep();
QV_PLATFORM_API DWORD NetworkWaitSteps();

// Every reply has deadlines of its own, none of which grows with what came
// before it, with its own bytes or with a size announced for it, so that a
// peer that trickles, floods or goes quiet holds a session for a bounded time:
// - the whole reply within the wait steps (step times steps: 600 s), counted
//   from when its reader begins to wait for it;
// - once its bytes flow, no pause longer than ReplyIdleMilliseconds() (30 s)
//   while the reader waits;
// - an answer line whole within ReplyLineMilliseconds() of its first byte
//   (30 s).
// Tests set the steps and both times through the seam.
QV_PLATFORM_API uint64_t ReplyWholeMilliseconds();
QV_PLATFORM_API DWORD ReplyIdleMilliseconds();
QV_PLATFORM_API DWORD ReplyLineMilliseconds();

}  // namespace qv
