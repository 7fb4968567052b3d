// The program's tool pages for each slot of the message sheet.
#pragma once

#include <memory>

class QvToolPage;
struct QvMessageRecord;

// Which tool page a slot of the sheet holds.
enum class MessageToolKind : int {
  kHandwritingEdit,   // handwriting compose
  kPlainEdit,         // plain compose
  kDecoratedEdit,     // decorated compose
  kHandwritingView,   // picture view
  kPlainView,         // plain view
  kHtmlView,          // HTML view
};

// The tool page of `kind` over `record`; null when it cannot be made.
std::unique_ptr<QvToolPage> MakeProgramToolPage(MessageToolKind kind, QvMessageRecord* record);
