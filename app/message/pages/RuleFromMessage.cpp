#include "app/message/pages/RuleFromMessage.h"

#include <string>
#include <vector>

#include "app/foundation/QvSinglePropertySheet.h"
#include "app/mailops/AccountOperations.h"
#include "app/mailops/QvMessageRecord.h"
#include "app/shell/rules/QvSetClassifyPage.h"
#include "engine/public/content/EmlCompose.h"

namespace {

constexpr const wchar_t* kRuleCaption = L"振り分け設定";

// The address of a header field's first entry, or the field as it stands
// when it holds no address the parser takes.
std::wstring FirstParsedAddress(const CString& field) {
  std::wstring text = field.GetString(), address, name;
  EmlCompose composer;
  if (!composer.ParseAddress(text, &address, &name) || address.empty()) return field.GetString();
  return address;
}

}  // namespace

void RuleFromMessage(CWnd* owner, const QvMessageRecord& record) {
  std::wstring to;
  for (INT_PTR i = 0; i < record.toList.GetSize(); ++i) {
    if (!to.empty()) to += L", ";
    to += FirstParsedAddress(record.toList[i]);
  }
  QvSetClassifyPage::MessageTexts texts = {FirstParsedAddress(record.from), to, L"", record.subject.GetString(), L""};
  std::vector<std::wstring> names;
  GetClassificationRuleNames(&names);
  QvClassificationRuleRow rule;
  QvSinglePropertySheet sheet(kRuleCaption, owner);
  if (!SetupClassifyPage(sheet, &rule, &names, &texts)) return;
  if (sheet.DoModal() == IDOK) AddClassificationRule(rule);
}
