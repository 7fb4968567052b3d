// The mail list's move target sheet and rule editor, made of the settings
// pages that choose a folder and edit a rule.
#pragma once

#include <string>
#include <vector>

#include "app/mailops/QvAccountSettings.h"
#include "platform/framework/CWnd.h"

// Where a move goes: an existing folder, or a new folder to be made below
// `folderId` under `name`.
struct MailMoveTarget {
  bool newFolder = false;
  DWORD folderId = 0;
  std::wstring name;
};

// The five texts a rule starts from: the first address list, the sender,
// the second address list (each as bare addresses joined by ", "), the
// subject and an empty fifth.
struct RuleSourceTexts {
  std::wstring firstList;
  std::wstring sender;
  std::wstring secondList;
  std::wstring subject;
  std::wstring fifth;
};

// The move sheet over `folderId`'s messages, captioned `caption`, the
// folder the list shows preselected; true with the target on OK.
bool ChooseMoveTarget(CWnd* list, const std::wstring& caption, DWORD folderId, MailMoveTarget* target);
// The rule editor captioned `caption` on an empty rule started from
// `texts`, `names` being the rules there are; true with the edited rule on OK.
bool EditRuleFromMessage(CWnd* list, const std::wstring& caption, const RuleSourceTexts& texts,
                         const std::vector<std::wstring>& names, QvClassificationRuleRow* rule);
