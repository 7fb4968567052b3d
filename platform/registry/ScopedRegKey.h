// The owner of an opened registry key: closed (RegCloseKey) at the end of
// its scope. The predefined roots (HKEY_CURRENT_USER...) are never held.
#pragma once

#include "platform/kernel/ScopedHandle.h"
#include "platform/registry/Registry.h"

namespace qv {

using RegKeyTraits = NullHandleTraits<HKEY, ::RegCloseKey>;

// A key from RegOpenKeyExW or RegCreateKeyExW, which fill `receive()`.
using ScopedRegKey = ScopedGeneric<HKEY, RegKeyTraits>;

}  // namespace qv
