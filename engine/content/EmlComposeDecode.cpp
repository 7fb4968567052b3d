// Decoding entries of EmlCompose: a whole mail, its header alone, or a short
// preview. The header fields are read in EmlComposeHeader.cpp, the part walk
// is in EmlComposeMime.cpp, line ends and charsets in EmlComposeText.cpp.
#include <cstdio>

#include "engine/content/AddressField.h"
#include "engine/public/content/CharsetText.h"
#include "engine/content/DateField.h"
#include "engine/public/content/EmlCompose.h"
#include "engine/content/HeaderText.h"
#include "engine/content/HeaderWords.h"
#include "engine/public/content/HtmlCreater.h"
#include "engine/content/JapaneseCharset.h"
#include "engine/content/MailDate.h"
#include "engine/foundation/MailMemory.h"
#include "engine/content/MimeSupport.h"
#include "engine/content/Pictograph.h"
#include "engine/public/foundation/QvMiddleError.h"

namespace {

constexpr int kSimpleBodyLimit = 281;

}  // namespace

// ---------------------------------------------------------------- entries

void EmlCompose::clearForDecode(Email* mail) {
  clearEmail(mail);
  // A reused record must carry nothing over.
  mail->mailingList.clear();
  mail->inlineParts.clear();
}

bool EmlCompose::Decode(Email* mail, const std::string* raw) {
  if (mail == nullptr || raw == nullptr) return setQvMiddleEmlError(QVMDL_ERR_EML_NULL_ARGUMENT);
  std::string text;
  if (!convertDecodeData(raw, &text)) return false;
  clearForDecode(mail);
  return setQvMiddleEmlError(static_cast<uint32_t>(Decode_(mail, &text)));
}

bool EmlCompose::DecodeForSave(Email* mail, std::string* raw) {
  // Filing reads the header fields, the parts, and whether the mail has a
  // text at all; the text itself (several MB widened, for a large mail) is
  // not made.
  bodyTextUnused_ = true;
  const bool decoded = Decode(mail, raw);
  bodyTextUnused_ = false;
  if (!decoded) return false;
  if (mail->generatedDateLine.empty()) return true;
  // Only a header line at a line start counts; the body is never touched.
  size_t pos = 0;
  size_t found = std::string::npos;
  while (pos < raw->size()) {
    size_t eol = raw->find('\n', pos);
    size_t lineEnd = eol == std::string::npos ? raw->size() : eol;
    std::string_view line(raw->data() + pos, lineEnd - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) break;  // end of the header
    if (content::StartsWithNoCase(line, "date:")) {
      found = pos;
      break;
    }
    if (eol == std::string::npos) break;
    pos = eol + 1;
  }
  if (found == std::string::npos) {
    raw->insert(0, mail->generatedDateLine);
    return true;
  }
  // The unusable Date line goes, continuation lines included.
  size_t end = found;
  for (;;) {
    size_t eol = raw->find('\n', end);
    if (eol == std::string::npos) {
      end = raw->size();
      break;
    }
    end = eol + 1;
    if (end >= raw->size() || ((*raw)[end] != ' ' && (*raw)[end] != '\t')) break;
  }
  raw->replace(found, end - found, mail->generatedDateLine);
  return true;
}

bool EmlCompose::DecodeSimple(Email* mail, const std::string* raw, int limit) {
  if (mail == nullptr || raw == nullptr) return setQvMiddleEmlError(QVMDL_ERR_EML_NULL_ARGUMENT);
  std::string text;
  if (!convertDecodeData(raw, &text)) return false;
  clearForDecode(mail);
  mail->isSimple = 1;
  bool ok = setQvMiddleEmlError(static_cast<uint32_t>(Decode_(mail, &text)));
  size_t cut = limit < 0 ? kSimpleBodyLimit : static_cast<size_t>(limit);
  if (mail->body.size() > cut) mail->body.resize(cut);
  return ok;
}

bool EmlCompose::DecodeHeader(Email* mail, const std::string* raw) {
  if (mail == nullptr || raw == nullptr) return setQvMiddleEmlError(QVMDL_ERR_EML_NULL_ARGUMENT);
  size_t end = raw->find("\r\n\r\n");
  std::string header = end == std::string::npos ? *raw : raw->substr(0, end + 2);
  std::string text;
  uint32_t code = static_cast<uint32_t>(replace0D0Ato0A(header, text));
  if (code != QVMDL_SUCCESS) return setQvMiddleEmlError(code);
  clearForDecode(mail);
  size_t pos = 0;
  parseHeader(mail, text, pos, nullptr);
  return setQvMiddleEmlError(QVMDL_SUCCESS);
}

int EmlCompose::Decode_(Email* mail, std::string* text) { return decodeAt(mail, text, 0); }

bool EmlCompose::GetHeader(const std::string& raw, std::string* header) {
  if (header == nullptr) return setQvMiddleEmlError(QVMDL_ERR_EML_NULL_ARGUMENT);
  size_t end = raw.find("\r\n\r\n");
  if (end == std::string::npos) return setQvMiddleEmlError(QVMDL_ERR_EML_NO_HEADER_END);
  *header = raw.substr(0, end);
  return setQvMiddleEmlError(QVMDL_SUCCESS);
}
