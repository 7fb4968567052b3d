// An account's two signature files ("\Data1.txt", "\Data2.txt") are read
// back after crashes and may be replaced by hand: the reader stays inside
// them and gives at most 4096 UTF-16 units without a NUL; what it gives is
// stored again and reads back the same.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/store/QvSignature.h"
#include "fuzz/FuzzDeviceFile.h"
#include "platform/base/WideText.h"
#include "platform/kernel/Files.h"

namespace {

constexpr wchar_t kFolder[] = L"\\Sign";

bool Fits(const std::wstring& text) {
  return qv::Utf16Length(text) <= QvSignature::kMaxUnits && text.find(L'\0') == std::wstring::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  UseFuzzDeviceRoot();
  CreateDirectoryW(kFolder, nullptr);
  // The first byte says where the first file ends and the second begins.
  const size_t split = (size - 1) * data[0] / 255;
  WriteFuzzDeviceFile(L"\\Sign\\Data1.txt", data + 1, split);
  WriteFuzzDeviceFile(L"\\Sign\\Data2.txt", data + 1 + split, size - 1 - split);
  for (const wchar_t* left : {L"\\Sign\\Data1.txt_tmp", L"\\Sign\\Data2.txt_tmp"}) DeleteFileW(left);

  QvSignature signature(kFolder);
  QvSignatureInterface::Attributes read;
  read.mask = 3;
  if (!signature.ReadAttributes(&read)) return 0;
  if (!Fits(read.first) || !Fits(read.second)) __builtin_trap();
  if (!signature.WriteAttributes(read)) __builtin_trap();
  QvSignatureInterface::Attributes again;
  again.mask = 3;
  if (!signature.ReadAttributes(&again)) __builtin_trap();
  if (again.first != read.first || again.second != read.second) __builtin_trap();
  return 0;
}
