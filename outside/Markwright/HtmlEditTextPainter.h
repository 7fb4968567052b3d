// Pictographs: the program gives the control its own way to measure and draw
// text with pictographs (SetHtmlEditTextPainter); without it text is drawn
// with the font alone. Apart from the control's header, so that the layout,
// which draws through it, needs nothing of the window.
#pragma once

#include "platform/gdi/GdiTypes.h"

struct HtmlEditTextPainter {
  // Right edge of each character from the text's start into `widths`; how many fit into maxWidth.
  int (*fit)(HDC dc, const wchar_t* text, int length, int maxWidth, int* widths, int fontHeight);
  // Draws with the top-left corner at (x, y); the x after the text.
  int (*draw)(HDC dc, int x, int y, const wchar_t* text, int length, int fontHeight);
};
