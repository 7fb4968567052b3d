// Blanks and replacements in header and body texts: the small text helpers
// the header lines (HeaderText.h) and the encoded words (HeaderWords.h) both
// use, below either.
#pragma once

#include <string>
#include <string_view>

namespace content {

// Trims blanks, tabs, CR and LF at both ends.
std::string TrimBlanks(std::string_view text);
std::wstring TrimBlanksW(std::wstring_view text);
// Every run of blanks, tabs and line breaks becomes one blank.
std::string CollapseBlanks(std::string_view text);
void ReplaceAll(std::string& text, std::string_view what, std::string_view by);
void ReplaceAllW(std::wstring& text, std::wstring_view what, std::wstring_view by);

}  // namespace content
