// An account's rule file ("\Rule.cls", or the older "\Data.ini" that the
// first read converts) is read back after crashes and may hold any bytes:
// the reader stays inside them and gives at most the list's 256 rules; the
// rules it gives are stored again, and what is then read back is stored
// unchanged by the next save.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/store/QvClassificationParam.h"
#include "fuzz/FuzzDeviceFile.h"
#include "platform/kernel/Files.h"

namespace {

constexpr wchar_t kFolder[] = L"\\Rules";
using Rule = QvClassificationParam::Rule;

bool Same(const std::vector<Rule>& a, const std::vector<Rule>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].name != b[i].name || a[i].field != b[i].field || a[i].keyword != b[i].keyword ||
        a[i].folderId != b[i].folderId || a[i].direction != b[i].direction) {
      return false;
    }
  }
  return true;
}

// Stores `rules` and reads them back; false when either step failed.
bool SaveAndRead(QvClassificationParam& param, const std::vector<Rule>& rules, std::vector<Rule>* read) {
  return param.Write(rules) && param.Read(read);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  UseFuzzDeviceRoot();
  CreateDirectoryW(kFolder, nullptr);
  const std::wstring folder = kFolder;
  for (const std::wstring& file : {QvClassificationParam::RuleFileOf(folder), QvClassificationParam::OldRuleFileOf(folder),
                                   QvClassificationParam::ConversionFileOf(folder)}) {
    DeleteFileW(file.c_str());
    DeleteFileW((file + L"_tmp").c_str());
  }
  // The first byte chooses the file: the rule file, or only the older one.
  const std::wstring file = data[0] & 1 ? QvClassificationParam::OldRuleFileOf(folder) : QvClassificationParam::RuleFileOf(folder);
  WriteFuzzDeviceFile(file.c_str(), data + 1, size - 1);

  QvClassificationParam param(folder);
  std::vector<Rule> rules;
  const bool read = param.Read(&rules);
  if (rules.size() > QvClassificationParam::kMaxRules) __builtin_trap();
  if (!read) return 0;
  std::vector<Rule> first, second;
  if (!SaveAndRead(param, rules, &first)) __builtin_trap();
  if (first.size() != rules.size()) __builtin_trap();
  if (!SaveAndRead(param, first, &second)) __builtin_trap();
  if (!Same(first, second)) __builtin_trap();
  return 0;
}
