// A second start hands the running program whatever line another program
// gave it: the reader must take only texts that stand in the line, keep its
// limits, and hand a "mailto:" on in a form the composer reads without
// reaching outside it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/shell/mainframe/CommandLine.h"
#include "engine/public/content/EmlCompose.h"
#include "platform/codepage/CodePage.h"

namespace {

bool Blank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || c == L'\x3000'; }

bool Inside(const std::wstring& line, const std::wstring& part) { return line.find(part) != std::wstring::npos; }

// As the message window narrows it before the composer reads it.
bool Narrow(const std::wstring& text, std::string* out) {
  const int chars = static_cast<int>(text.size());
  const int bytes = WideCharToMultiByte(CP_ACP, 0, text.c_str(), chars, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return false;
  out->resize(static_cast<size_t>(bytes));
  return WideCharToMultiByte(CP_ACP, 0, text.c_str(), chars, out->data(), bytes, nullptr, nullptr) == bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // UTF-16 units; a byte below 0x80 alone stands for itself so that the
  // switches are reached often.
  std::wstring line;
  for (size_t i = 0; i < size; ++i) {
    if (data[i] < 0x80 || i + 1 == size) {
      line.push_back(static_cast<wchar_t>(data[i]));
    } else {
      line.push_back(static_cast<wchar_t>((data[i] & 0x7F) << 8 | data[i + 1]));
      ++i;
    }
  }
  const CommandLineRequest r = ParseCommandLine(line);
  if (r.whole != WholeCommand::kTokens) {
    if (r.hasAccount || r.hasMailto || !r.attachments.empty() || !r.stoppedAt.empty()) __builtin_trap();
    return 0;
  }
  if (r.attachments.size() > kMaxCommandLineAttachments) __builtin_trap();
  if (r.droppedAttachments != 0 && r.attachments.size() != kMaxCommandLineAttachments) __builtin_trap();
  // Quoted texts end at their quote; every text comes from the line itself.
  if (r.account.find(L'"') != std::wstring::npos || !Inside(line, r.account)) __builtin_trap();
  for (const std::wstring& path : r.attachments) {
    if (path.find(L'"') != std::wstring::npos || !Inside(line, path)) __builtin_trap();
  }
  if (!r.box.empty() && r.box != L"-recvbox" && r.box != L"-sendbox") __builtin_trap();
  if (!Inside(line, r.stoppedAt)) __builtin_trap();
  if (!r.stoppedAt.empty() && (Blank(r.stoppedAt.front()) || Blank(r.stoppedAt.back()))) __builtin_trap();
  if (r.hasSetAddress && (r.setAddress.find(L'"') != std::wstring::npos || !Inside(r.stoppedAt, r.setAddress))) {
    __builtin_trap();
  }
  if (!r.hasMailto) return 0;
  // One token: it starts the scheme and holds no blank.
  if (r.mailto.rfind(L"mailto:", 0) != 0 || !Inside(line, r.mailto)) __builtin_trap();
  for (wchar_t c : r.mailto) {
    if (Blank(c)) __builtin_trap();
  }
  std::string narrow;
  if (!Narrow(r.mailto, &narrow)) return 0;
  Email mail;
  EmlCompose composer;
  if (!composer.ParseMailto(narrow, &mail)) return 0;
  // A link must not put a header of its own into the mail: the header
  // fields it sets hold no line break.
  const auto oneLine = [](const std::wstring& text) { return text.find_first_of(L"\r\n") == std::wstring::npos; };
  if (!oneLine(mail.subject)) __builtin_trap();
  for (const auto* list : {&mail.to, &mail.cc, &mail.bcc}) {
    for (const std::wstring& address : *list) {
      if (!oneLine(address)) __builtin_trap();
    }
  }
  return 0;
}
