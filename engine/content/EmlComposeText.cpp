// Line ends and charsets of EmlCompose: LF and CR LF both ways, Shift_JIS
// widened, and a part's text brought to Shift_JIS from the charset it names.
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

constexpr size_t kDecodeMemoryFloor = 0x100000;

}  // namespace

bool EmlCompose::convertDecodeData(const std::string* raw, std::string* out) {
  size_t need = raw->size() * 2;
  if (need < kDecodeMemoryFloor) need = kDecodeMemoryFloor;
  if (!content::PhysicalMemoryAbove(need)) return setQvMiddleEmlError(QVMDL_ERR_EML_NOT_ENOUGH_MEMORY);
  uint32_t code = static_cast<uint32_t>(replace0D0Ato0A(*raw, *out));
  return code == QVMDL_SUCCESS || setQvMiddleEmlError(code);
}

int EmlCompose::replace0D0Ato0A(const std::string& in, std::string& out) {
  uint32_t code = foundation::CheckHeapRoom(in.size());
  if (code != QVMDL_SUCCESS) return static_cast<int>(code);
  std::string copy;
  copy.reserve(in.size());
  // A NUL is kept: what follows it is still part of the mail. Runs up to
  // each CR are copied whole.
  size_t from = 0;
  for (size_t cr = in.find('\r'); cr != std::string::npos; cr = in.find('\r', cr + 1)) {
    if (cr + 1 < in.size() && in[cr + 1] == '\n') {
      copy.append(in, from, cr - from);
      from = cr + 1;
    }
  }
  copy.append(in, from, std::string::npos);
  out.swap(copy);
  return QVMDL_SUCCESS;
}

namespace {

template <typename String>
int AddCarriageReturns(const String& in, String& out, size_t unit) {
  using Char = typename String::value_type;
  size_t count = in.size();
  for (size_t at = in.find(Char('\n')); at != String::npos; at = in.find(Char('\n'), at + 1))
    if (at == 0 || in[at - 1] != Char('\r')) ++count;
  uint32_t code = foundation::CheckHeapRoom(count * unit);
  if (code != QVMDL_SUCCESS) return static_cast<int>(code);
  String copy;
  copy.reserve(count);
  // Runs between line ends are copied whole.
  size_t from = 0;
  for (size_t at = in.find(Char('\n')); at != String::npos; at = in.find(Char('\n'), at + 1)) {
    copy.append(in, from, at - from);
    if (at == 0 || in[at - 1] != Char('\r')) copy.push_back(Char('\r'));
    from = at;
  }
  copy.append(in, from, String::npos);
  out.swap(copy);
  return QVMDL_SUCCESS;
}

}  // namespace

int EmlCompose::replace0Ato0D0A(const std::wstring& in, std::wstring& out) { return AddCarriageReturns(in, out, 2); }
int EmlCompose::replace0Ato0D0A_S(const std::string& in, std::string& out) { return AddCarriageReturns(in, out, 1); }

int EmlCompose::ConvertStoW(const std::string& in, std::wstring& out) {
  std::wstring wide = content::WidenSjis(in);
  if (wide.empty()) return QVMDL_SUCCESS;
  uint32_t code = foundation::CheckHeapRoom(wide.size() * 2);
  if (code != QVMDL_SUCCESS) return static_cast<int>(code);
  out.swap(wide);
  return QVMDL_SUCCESS;
}

void EmlCompose::convertStoW(std::list<std::string>& in, std::list<std::wstring>& out) {
  for (const auto& s : in) out.push_back(content::WidenSjis(s));
}

namespace {

// Names the device's own code page goes by: such text is already Shift_JIS,
// and guessing would read its half-width kana as EUC-JP.
bool IsSjisName(const std::wstring& lower) {
  return lower == L"shift_jis" || lower == L"shift-jis" || lower == L"cp932" || lower == L"windows-31j" ||
         lower == L"x-sjis" || lower == L"sjis" || lower == L"ms_kanji";
}

}  // namespace

void EmlCompose::toSJIS(std::string& text, const std::wstring& charset) {
  // The converters stop at a NUL; dropping NULs keeps the text after one.
  if (text.find('\0') != std::string::npos) std::erase(text, '\0');
  std::wstring name = content::ToLowerW(charset);
  if (IsSjisName(name)) {
    // Already in the device code page.
  } else if (name == L"iso-2022-jp") {
    content::JisToSjis(text);
  } else if (name == L"euc-jp") {
    content::EucToSjis(text);
  } else if (name == L"utf-8") {
    content::Utf8ToSjis(text);
  } else {
    content::CharsetKind kind = content::DetectCharset(text);
    if (kind == content::kCharsetJis) content::JisToSjis(text);
    else if (kind == content::kCharsetEuc) content::EucToSjis(text);
  }
  text.resize(content::TextLength(text));
}

void EmlCompose::toSJISforHTML(std::string& text, const std::wstring& charset) {
  if (text.find('\0') != std::string::npos) std::erase(text, '\0');
  const std::wstring name = content::ToLowerW(charset);
  if (name == L"utf-8") {
    content::Utf8ToSjis(text);
  } else if (!IsSjisName(name)) {
    content::CharsetKind kind = content::DetectCharsetHtml(text);
    if (kind == content::kCharsetJis) content::JisToSjis(text);
    else if (kind == content::kCharsetEuc) content::EucToSjis(text);
  }
  text.resize(content::TextLength(text));
}
