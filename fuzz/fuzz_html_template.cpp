// HTML templates (".whm") are files a person copies to the device or keeps
// from another program: loading one, and writing out each of its inline
// pictures and files as the compose window does, must stay inside the
// file's bytes whatever they hold.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/public/content/EmlCompose.h"
#include "fuzz/FuzzDeviceFile.h"
#include "platform/kernel/Files.h"

namespace {

constexpr wchar_t kTemplate[] = L"\\Fuzz.whm";
constexpr wchar_t kParts[] = L"\\Parts\\";

// The folder the parts go to, empty again for every input.
void EmptyParts() {
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW((std::wstring(kParts) + L"*").c_str(), &found);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      DeleteFileW((std::wstring(kParts) + found.cFileName).c_str());
    } while (FindNextFileW(find, &found));
    FindClose(find);
  }
  CreateDirectoryW(L"\\Parts", nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  WriteFuzzDeviceFile(kTemplate, data, size);
  EmptyParts();
  Email mail;
  std::wstring path = kTemplate;
  std::string raw;
  EmlCompose composer;
  if (!composer.LoadHtmlTemplate(&mail, &path, &raw)) return 0;
  if (raw.size() != size) __builtin_trap();
  int index = 0;
  for (auto* parts : {&mail.inlineParts, &mail.attachments}) {
    for (Enclosure part : *parts) {
      if (part.offset < 0 || part.length < 0) __builtin_trap();
      part.folder = kParts;
      part.name = part.displayName = L"part" + std::to_wstring(index++);
      composer.GetEnclosure(raw, part);
    }
  }
  return 0;
}
