// The HTML edit control "HtmlEditCtrl": decorated mail shown (reading mode,
// or the read-only style) and edited, over one document model. Beside the
// rich-edit calls (selection, lines, limits, event mask, WM_SETTEXT as plain
// text) it answers the private messages of HtmlEditMessages.h; their meanings
// are the library's own, chosen where the program only names a number.
#pragma once

#include "outside/Markwright/HtmlEditMessages.h"
#include "outside/Markwright/HtmlEditTextPainter.h"
#include "outside/Markwright/MarkwrightExport.h"
#include "platform/ui/WinUser.h"

extern "C" {
// Registers the window class; called once by the program at its start.
MARKWRIGHT_API BOOL InitializeHtmlEditCtrl(HINSTANCE instance, DWORD reserved);
MARKWRIGHT_API void TerminateHtmlEditCtrl();
MARKWRIGHT_API void SetHtmlEditTextPainter(const HtmlEditTextPainter* painter);
}
