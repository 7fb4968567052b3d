// A classification rule made from a shown message: the rule editor opens
// with its sender, recipients and subject filled in, and the rule is added
// when the person confirms it. The reading page and the picture view share it.
#pragma once

class CWnd;
struct QvMessageRecord;

void RuleFromMessage(CWnd* owner, const QvMessageRecord& record);
