// The owner of a kernel object handle (files, mutexes, events, mappings,
// threads): closed with CloseHandle when it goes out of scope.
#pragma once

#include "platform/base/ScopedGeneric.h"
#include "platform/kernel/Files.h"

namespace qv {

struct HandleTraits {
  static HANDLE InvalidValue() { return INVALID_HANDLE_VALUE; }
  // Files fail with INVALID_HANDLE_VALUE, the other objects with null.
  static bool IsValid(HANDLE h) { return h != INVALID_HANDLE_VALUE && h != nullptr; }
  static void Free(HANDLE h) { ::CloseHandle(h); }
};

using ScopedHandle = ScopedGeneric<HANDLE, HandleTraits>;

// The same for a file handle: whether its close succeeded, since a write
// the volume failed late can surface there only. The handle is let go
// either way.
inline bool CloseWritten(ScopedHandle& file) {
  const HANDLE h = file.release();
  return HandleTraits::IsValid(h) && ::CloseHandle(h) != FALSE;
}

}  // namespace qv
