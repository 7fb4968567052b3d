// The header fields of a mail read into an Email: From, Subject, the date
// (or one made when the mail has none), the address lists and the marks of
// picture mail and feed items; and the lookup of a single field.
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

// The value of a header line after its name (up to and including ":").
std::string ValueAfter(const std::string& line, size_t nameLength) {
  return nameLength < line.size() ? line.substr(nameLength) : std::string();
}

std::string Unfolded(std::string value, bool decode) {
  content::UnfoldHeader(value, true, decode);
  return content::TrimBlanks(value);
}

// Display name and address of a From value, split on the raw value so that
// an encoded name can never turn into the address.
void SplitFrom(const std::string& raw, std::wstring& address, std::wstring& name) {
  std::string a, n;
  size_t lt = std::string::npos;
  bool quoted = false;
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '"') quoted = !quoted;
    if (raw[i] == '<' && !quoted) lt = i;
  }
  if (lt != std::string::npos) {
    size_t gt = raw.find('>', lt + 1);
    a = content::TrimBlanks(raw.substr(lt + 1, gt == std::string::npos ? std::string::npos : gt - lt - 1));
    n = content::TrimBlanks(raw.substr(0, lt));
    if (n.size() >= 2 && n.front() == '"' && n.back() == '"') n = n.substr(1, n.size() - 2);
  } else {
    content::SplitAddress(raw, a, n);
  }
  n = content::DecodeHeaderWords(n, true);
  content::ReplaceUnmappableSjis(n);
  address = content::WidenSjis(a);
  name = content::TrimBlanksW(content::WidenSjis(n));
}

void AddressListInto(const std::string& raw, std::list<std::wstring>& list) {
  for (const auto& field : content::SplitAddressList(raw)) {
    std::string address = content::AddressOf(field);
    if (!address.empty()) list.push_back(content::WidenSjis(address));
  }
}

}  // namespace

// ---------------------------------------------------------------- lookup

bool EmlCompose::GetHeaderField(const std::string& raw, const std::string& nameIn, std::string* value) {
  if (value == nullptr) return setQvMiddleEmlError(QVMDL_ERR_EML_NULL_ARGUMENT);
  std::string name = nameIn;
  if (name.empty() || name.back() != ':') name.push_back(':');
  size_t end = raw.find("\r\n\r\n");
  std::string header = end == std::string::npos ? raw : raw.substr(0, end + 2);
  std::string text;
  uint32_t code = static_cast<uint32_t>(replace0D0Ato0A(header, text));
  if (code != QVMDL_SUCCESS) return setQvMiddleEmlError(code);
  size_t pos = 0;
  std::string line;
  while (pos < text.size() && content::NextHeaderLine(text, pos, line) == 1) {
    if (!content::StartsWithNoCase(line, name)) continue;
    *value = Unfolded(ValueAfter(line, name.size()), true);
    return setQvMiddleEmlError(QVMDL_SUCCESS);
  }
  return setQvMiddleEmlError(QVMDL_ERR_EML_NO_HEADER_END);
}

// ---------------------------------------------------------------- header

void EmlCompose::parseHeader(Email* mail, const std::string& text, size_t& pos, int* oversize) {
  bool dateFound = false;
  std::string line;
  // The end of the text ends the header as the blank line does.
  while (pos < text.size() && content::NextHeaderLine(text, pos, line) == 1) {
    std::erase(line, '\0');
    auto is = [&](std::string_view name) { return content::StartsWithNoCase(line, name); };
    if (is("from:")) {
      SplitFrom(Unfolded(ValueAfter(line, 5), false), mail->fromAddress, mail->fromName);
    } else if (is("subject:")) {
      std::string subject = Unfolded(ValueAfter(line, 8), true);
      content::ReplaceUnmappableSjis(subject);
      mail->subject = content::WidenSjis(subject);
    } else if (is("date:")) {
      std::string value = Unfolded(ValueAfter(line, 5), false);
      size_t at = 0;
      std::string unquoted;
      content::UnquoteHeaderValue(value, at, unquoted);
      if (parseDateField(unquoted, mail)) dateFound = true;
    } else if (is("to:")) {
      AddressListInto(Unfolded(ValueAfter(line, 3), false), mail->to);
    } else if (is("cc:")) {
      AddressListInto(Unfolded(ValueAfter(line, 3), false), mail->cc);
    } else if (is("bcc:")) {
      AddressListInto(Unfolded(ValueAfter(line, 4), false), mail->bcc);
    } else if (is("reply-to:")) {
      mail->replyTo = content::WidenSjis(content::AddressOf(Unfolded(ValueAfter(line, 9), false)));
    } else if (is("x-mailer:")) {
      if (line.find("norvale QvMail") != std::string::npos && line.find(" [PictureMail]") != std::string::npos)
        mail->isPictureMail = 1;
    } else if (is("message-id:")) {
      auto ids = content::MessageIdsOf(Unfolded(ValueAfter(line, 11), false));
      mail->messageId = ids.empty() ? std::wstring() : content::WidenSjis(ids.front());
    } else if (is("in-reply-to:")) {
      auto ids = content::MessageIdsOf(Unfolded(ValueAfter(line, 12), false));
      mail->inReplyTo = ids.empty() ? std::wstring() : content::WidenSjis(ids.front());
    } else if (is("references:")) {
      // Every id is kept, joined so that "<" + references + ">" is the list.
      std::string joined;
      for (const auto& id : content::MessageIdsOf(Unfolded(ValueAfter(line, 11), false)))
        joined += (joined.empty() ? "" : "> <") + id;
      mail->references = content::WidenSjis(joined);
    } else if (is("x-ml-name:")) {
      mail->mailingList = content::WidenSjis(Unfolded(ValueAfter(line, 10), true));
    } else if (is("x-oversize-qvmail:")) {
      if (oversize != nullptr) *oversize = 1;
    } else if (is("x-qvmail_picturemail:")) {
      mail->isPictureMail = 1;
    } else if (is("x-kxr-rivulet")) {
      mail->isFeed = 1;
    } else if (is("x-feed-download:")) {
      mail->feedDownload = content::WidenSjis(Unfolded(ValueAfter(line, 16), true));
      mail->hasFeedDownload = 1;
    }
  }
  if (!dateFound && mail->isFeed == 0) {
    std::string dateLine;
    makeDateField(dateLine, mail);
    if (!dateLine.empty() && dateLine[0] == '\n') dateLine.erase(0, 1);
    mail->generatedDateLine = dateLine + "\r\n";
  }
}

bool EmlCompose::parseDateField(const std::string& value, Email* mail) {
  if (value.empty()) return false;
  mail->dateText = content::WidenSjis(value);
  // "12 : 34 : 56" is read as 12:34:56: the blanks inside the time go first,
  // from the blank before its hour on.
  std::string compact = value;
  const size_t colon = compact.find(':');
  if (colon != std::string::npos) {
    size_t hour = colon;
    while (hour > 0 && (compact[hour - 1] == ' ' || compact[hour - 1] == '\t')) --hour;
    while (hour > 0 && compact[hour - 1] >= '0' && compact[hour - 1] <= '9') --hour;
    if (hour > 0) content::CompactTimeText(compact, hour - 1);
  }
  SYSTEMTIME parsed{};
  content::parseDate(compact, &parsed);
  content::parseTime(compact, &parsed);
  std::string zone = content::parseTimezone(compact);
  mail->timeZone = content::WidenSjis(zone);
  if (!content::DateIsValid(parsed)) {
    mail->date = parsed;
    return false;
  }
  mail->date = content::DateToLocal(parsed, zone);
  return content::DateIsValid(mail->date);
}