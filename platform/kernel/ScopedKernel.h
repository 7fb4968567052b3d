// Owners of the kernel's handles that are not closed by CloseHandle: a
// directory search (FindFirstFileW, closed by FindClose) and a loaded
// library (LoadLibraryW, given back by FreeLibrary). Kernel objects proper
// have their owner in platform/base/ScopedHandle.h.
#pragma once

#include "platform/kernel/ScopedHandle.h"
#include "platform/kernel/Files.h"
#include "platform/kernel/Library.h"

namespace qv {

struct FindHandleTraits {
  static HANDLE InvalidValue() { return INVALID_HANDLE_VALUE; }
  static bool IsValid(HANDLE find) { return find != INVALID_HANDLE_VALUE && find != nullptr; }
  static void Free(HANDLE find) { ::FindClose(find); }
};

using NativeLibraryTraits = NullHandleTraits<HMODULE, ::FreeLibrary>;

// A search begun by FindFirstFileW.
using ScopedFindHandle = ScopedGeneric<HANDLE, FindHandleTraits>;
// A library loaded by LoadLibraryW.
using ScopedNativeLibrary = ScopedGeneric<HMODULE, NativeLibraryTraits>;

}  // namespace qv
