// Owners that close what they hold when they go out of scope: one template
// over a traits class, and the owner of a C stream. The kernel's object
// handles have theirs in platform/kernel/ScopedHandle.h.
#pragma once

#include <cstdio>
#include <utility>

#include "platform/base/WinTypes.h"

namespace qv {

// Traits: `T InvalidValue()`, `bool IsValid(T)`, `void Free(T)`.
template <typename T, typename Traits>
class ScopedGeneric {
 public:
  ScopedGeneric() : value_(Traits::InvalidValue()) {}
  explicit ScopedGeneric(T value) : value_(value) {}
  ~ScopedGeneric() { reset(); }
  ScopedGeneric(ScopedGeneric&& other) noexcept : value_(other.release()) {}
  ScopedGeneric& operator=(ScopedGeneric&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  ScopedGeneric(const ScopedGeneric&) = delete;
  ScopedGeneric& operator=(const ScopedGeneric&) = delete;

  T get() const { return value_; }
  bool is_valid() const { return Traits::IsValid(value_); }
  explicit operator bool() const { return is_valid(); }

  // Closes what is held and takes `value` instead.
  void reset(T value = Traits::InvalidValue()) {
    T old = std::exchange(value_, value);
    if (Traits::IsValid(old)) Traits::Free(old);
  }
  // Gives up ownership without closing.
  T release() { return std::exchange(value_, Traits::InvalidValue()); }
  // Closes what is held and lends the slot to a call that opens into an
  // out-parameter (RegOpenKeyExW(..., key.receive())).
  T* receive() {
    reset();
    return &value_;
  }

 private:
  T value_;
};

// Traits of a handle that is null when there is none, freed by `FreeFn`
// (RegCloseKey, FreeLibrary, DestroyIcon...).
template <typename T, auto FreeFn>
struct NullHandleTraits {
  static T InvalidValue() { return nullptr; }
  static bool IsValid(T value) { return value != nullptr; }
  static void Free(T value) { FreeFn(value); }
};

struct StreamTraits {
  static FILE* InvalidValue() { return nullptr; }
  static bool IsValid(FILE* f) { return f != nullptr; }
  static void Free(FILE* f) { std::fclose(f); }
};

using ScopedFile = ScopedGeneric<FILE*, StreamTraits>;

// Closes a stream that was written and reports whether everything reached
// the file (a late write error surfaces only at the flush or the close).
inline bool CloseWritten(ScopedFile& file) {
  FILE* f = file.release();
  if (!f) return false;
  const bool flushed = std::fflush(f) == 0 && !std::ferror(f);
  return std::fclose(f) == 0 && flushed;
}

}  // namespace qv
