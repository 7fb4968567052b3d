#include "engine/content/TextBlanks.h"

namespace content {
namespace {

bool IsTrimmed(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }

template <typename View>
View Trim(View text) {
  size_t b = 0, e = text.size();
  while (b < e && IsTrimmed(static_cast<wchar_t>(text[b]))) ++b;
  while (e > b && IsTrimmed(static_cast<wchar_t>(text[e - 1]))) --e;
  return text.substr(b, e - b);
}

template <typename String, typename View>
void Replace(String& text, View what, View by) {
  if (what.empty()) return;
  String out;
  size_t pos = 0;
  for (size_t hit; (hit = text.find(what, pos)) != String::npos; pos = hit + what.size()) {
    out.append(text, pos, hit - pos);
    out.append(by);
  }
  out.append(text, pos, String::npos);
  text.swap(out);
}

}  // namespace

std::string TrimBlanks(std::string_view text) { return std::string(Trim(text)); }
std::wstring TrimBlanksW(std::wstring_view text) { return std::wstring(Trim(text)); }

std::string CollapseBlanks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool blank = false;
  for (char c : text) {
    if (IsTrimmed(static_cast<wchar_t>(c))) {
      if (!blank) out.push_back(' ');
      blank = true;
    } else {
      out.push_back(c);
      blank = false;
    }
  }
  return out;
}

void ReplaceAll(std::string& text, std::string_view what, std::string_view by) { Replace(text, what, by); }
void ReplaceAllW(std::wstring& text, std::wstring_view what, std::wstring_view by) { Replace(text, what, by); }

}  // namespace content
