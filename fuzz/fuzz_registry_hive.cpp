// A registry hive file is read back after crashes and written by other
// processes: whatever it holds, the registry calls walk it within their
// buffers, and the tree they show, once written out by a change and read in
// again, is the same tree.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/FuzzDeviceFile.h"
#include "platform/registry/Registry.h"

namespace {

// Deeper keys than this are not walked (a path of one-letter names in the
// file reaches it).
constexpr int kMaxDepth = 256;

std::string HivePath() {
  UseFuzzDeviceRoot();
  const std::string dir = qv::DeviceRoot() + "/.qvkernel/registry";
  std::filesystem::create_directories(dir);
  return dir + "/HKCU.dat";
}

// Puts the bytes in place as another process would: a new file renamed over
// the hive, so that the registry sees a file it has not read.
void ReplaceHive(const std::string& path, const std::string& bytes) {
  const std::string temp = path + ".fuzz";
  FILE* f = fopen(temp.c_str(), "wb");
  if (f == nullptr) abort();
  if (!bytes.empty() && fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) abort();
  fclose(f);
  if (rename(temp.c_str(), path.c_str()) != 0) abort();
}

std::string ReadHive(const std::string& path) {
  std::string bytes;
  FILE* f = fopen(path.c_str(), "rb");
  if (f == nullptr) return bytes;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.append(buffer, n);
  fclose(f);
  return bytes;
}

void Put(std::wstring* out, const std::wstring& text) {
  *out += std::to_wstring(text.size());
  *out += L':';
  *out += text;
}

// The key's values and its sub-keys, depth first, as the calls give them.
void Walk(HKEY key, int depth, std::wstring* out) {
  for (DWORD i = 0;; ++i) {
    std::vector<wchar_t> name(16384);
    DWORD chars = static_cast<DWORD>(name.size());
    DWORD type = 0, bytes = 0;
    LONG r = RegEnumValueW(key, i, name.data(), &chars, nullptr, &type, nullptr, &bytes);
    if (r == ERROR_NO_MORE_ITEMS) break;
    if (r != ERROR_SUCCESS) __builtin_trap();
    if (chars >= name.size()) __builtin_trap();
    const std::wstring valueName(name.data(), chars);
    // Room for a text value's units as well as its bytes.
    std::vector<BYTE> data(static_cast<size_t>(bytes) * 2 + 8, 0xCD);
    DWORD size = bytes;
    DWORD queried = 0;
    r = RegQueryValueExW(key, valueName.c_str(), nullptr, &queried, data.data(), &size);
    // A name with a NUL inside cannot be asked for by name.
    if (valueName.find(L'\0') == std::wstring::npos) {
      if (r != ERROR_SUCCESS || queried != type || size != bytes) __builtin_trap();
    }
    *out += L"V";
    Put(out, valueName);
    *out += std::to_wstring(type) + L"/" + std::to_wstring(bytes) + L";";
    if (r == ERROR_SUCCESS) {
      for (BYTE b : data) out->push_back(static_cast<wchar_t>(b));
    }
  }
  for (DWORD i = 0;; ++i) {
    std::vector<wchar_t> name(256);
    DWORD chars = static_cast<DWORD>(name.size());
    FILETIME written{};
    LONG r = RegEnumKeyExW(key, i, name.data(), &chars, nullptr, nullptr, nullptr, &written);
    if (r == ERROR_NO_MORE_ITEMS) break;
    if (r == ERROR_MORE_DATA) {
      // A name longer than the calls allow: said, not overrun.
      *out += L"K(long)";
      continue;
    }
    if (r != ERROR_SUCCESS || chars >= name.size()) __builtin_trap();
    const std::wstring keyName(name.data(), chars);
    *out += L"K";
    Put(out, keyName);
    *out += std::to_wstring(written.dwLowDateTime) + L"." + std::to_wstring(written.dwHighDateTime) + L"{";
    HKEY child = nullptr;
    if (depth < kMaxDepth && keyName.find_first_of(std::wstring(L"\\\0", 2)) == std::wstring::npos &&
        RegOpenKeyExW(key, keyName.c_str(), 0, KEY_READ, &child) == ERROR_SUCCESS) {
      Walk(child, depth + 1, out);
      RegCloseKey(child);
    }
    *out += L"}";
  }
}

std::wstring Tree() {
  std::wstring out;
  Walk(HKEY_CURRENT_USER, 0, &out);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = HivePath();
  ReplaceHive(path, std::string(reinterpret_cast<const char*>(data), size));
  Tree();
  // A change writes the whole tree out; read in again, it is the tree the
  // calls showed before it was written.
  const DWORD probe = 7;
  if (RegSetValueExW(HKEY_CURRENT_USER, L"fuzz-probe", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&probe),
                     sizeof probe) != ERROR_SUCCESS) {
    __builtin_trap();
  }
  const std::wstring written = Tree();
  ReplaceHive(path, ReadHive(path));
  if (Tree() != written) __builtin_trap();
  return 0;
}
