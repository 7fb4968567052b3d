// The colour pads, the decoration bar and the rotation dialog, run modally
// over a scripted frame with the program's resources.
#include "tests/app/support/ComposeToolsFixture.h"

namespace qv::test {
namespace {

TEST_F(ComposeTools, ColourPadsFocusPickAndPaintTheirColours) {
  struct Case {
    const char* what;
    bool pen;
    COLORREF entry;
    std::vector<BYTE> keys;
    UINT end;  // a button's control, IDOK (the caption), or 0 (Back)
    int focused;  // grid index with the focus after the keys, -1 none
    bool picked;
    COLORREF color;
    INT_PTR result;
  };
  const Case cases[] = {
      {"pen brown focuses its button", true, 0x001464, {}, IDOK, 1, false, 0x001464, IDOK},
      {"black by default", false, 0x000000, {}, IDOK, 0, false, 0, IDOK},
      {"a colour of no button", false, 0x123456, {}, IDOK, -1, false, 0x123456, IDOK},
      {"left wraps in the row", false, 0, {VK_LEFT}, IDOK, 5, false, 0, IDOK},
      {"up wraps in the column", true, 0x0000FF, {VK_UP, VK_UP}, IDOK, 19, false, 0x0000FF, IDOK},
      {"a press picks", false, 0, {}, 1183, 0, true, 0xFF0000, IDOK},
      {"Back cancels", true, 0x00FF00, {}, 0, 15, false, 0x00FF00, IDCANCEL},
  };
  for (const Case& c : cases) {
    QvColorPadDlg text(frame_);
    QvTegakiColorPadDlg pen(frame_);
    QvBaseColorPadDlg& pad = c.pen ? static_cast<QvBaseColorPadDlg&>(pen) : text;
    pad.SetColor(c.entry);
    int focused = -2;
    std::vector<std::pair<COLORREF, COLORREF>> swatches;  // painted, wanted
    Script().push_back([&] {
      for (BYTE k : c.keys) Key(k);
    });
    Script().push_back([&] {
      HWND dlg = GetActiveWindow();
      UpdateWindow(dlg);
      focused = -1;
      for (int i = 0; i < QvBaseColorPadDlg::kCount; ++i) {
        const auto& e = pad.Colors()[static_cast<size_t>(i)];
        HWND button = GetDlgItem(dlg, e.control);
        if (button == GetFocus()) focused = i;
        const POINT at = QvBaseColorPadDlg::ButtonOrigin(i);
        RECT r{};
        GetWindowRect(button, &r);
        MapWindowPoints(nullptr, dlg, reinterpret_cast<POINT*>(&r), 2);
        EXPECT_EQ(Box(r), Box({at.x, at.y, at.x + 44, at.y + 44})) << c.what << i;
        swatches.emplace_back(ScreenPixel(dlg, at.x + 22, at.y + 22), e.color);
      }
      qv::seams::SaveScreenPng(BuildFile(c.pen ? "composetools-penpad.png" : "composetools-colourpad.png"));
      if (c.end == 0) SendMessageW(dlg, kBackMessage, 0, 0);  // ends it before the OK behind
      if (c.end <= IDOK) Command(IDOK);
      else PostMessageW(dlg, WM_COMMAND, MAKEWPARAM(c.end, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dlg, static_cast<int>(c.end))));
    });
    EXPECT_EQ(pad.DoModal(), c.result) << c.what;
    EXPECT_EQ(focused, c.focused) << c.what;
    EXPECT_EQ(pad.IsPicked(), c.picked) << c.what;
    EXPECT_EQ(pad.GetColor(), c.color) << c.what;
    ASSERT_EQ(swatches.size(), 24u) << c.what;
    // A few bitmaps serve both pads: they show the pen's shade of the colour.
    const auto near = [](COLORREF a, COLORREF b) {
      return std::abs(int(a & 0xFF) - int(b & 0xFF)) + std::abs(int(a >> 8 & 0xFF) - int(b >> 8 & 0xFF)) +
                 std::abs(int(a >> 16 & 0xFF) - int(b >> 16 & 0xFF)) <= 0x20;
    };
    for (const auto& [painted, wanted] : swatches) EXPECT_TRUE(near(painted, wanted)) << c.what << " " << std::hex << painted;
  }
}

TEST_F(ComposeTools, DecorationBarShowsTheStateAndSkipsRepaints) {
  QvDecorationState state;
  EXPECT_EQ(state.markerColor, 0x37F3BFu);
  CStateDisplayDecorationBar bar;
  ASSERT_TRUE(bar.Create(L"", WS_CHILD | WS_VISIBLE, {0, 0, 480, 44}, &target_, 300));
  bar.AttachState(&state);
  struct Case {
    COLORREF color;
    int size, display, align;
    bool repaint;
    UINT colorBitmap, sizeBitmap, alignBitmap;
  };
  const Case cases[] = {
      {0x000000, 3, 0, 1, true, 613, 600, 604},   {0x000000, 3, 0, 1, false, 613, 600, 604},
      {0x0000FF, 1, 0, 3, true, 618, 602, 605},   {0x123456, 7, 1, 2, true, 618, 601, 606},  // unknown: kept
      {0xFFCCCC, 7, 1, 2, true, 636, 601, 606},   {0xFFCCCC, 7, 1, 2, false, 636, 601, 606},
  };
  for (const Case& c : cases) {
    state.textColor = c.color;
    state.sizeStep = c.size;
    state.display = c.display;
    state.alignment = c.align;
    const int before = bar.PaintCount();
    EXPECT_EQ(bar.Update(), c.repaint) << c.color;
    EXPECT_EQ(bar.PaintCount() - before, c.repaint ? 1 : 0) << c.color;
    EXPECT_EQ(bar.ColorBitmap(), c.colorBitmap) << c.color;
    EXPECT_EQ(bar.SizeBitmap(), c.sizeBitmap) << c.color;
    EXPECT_EQ(bar.AlignmentBitmap(), c.alignBitmap) << c.color;
  }
  // Painted: the colour's bar under its letter at x 26, the display flag at 182.
  bar.Invalidate();
  bar.UpdateWindow();
  qv::seams::SaveScreenPng(BuildFile("composetools-decoration.png"));
  EXPECT_EQ(ScreenPixel(bar, 26 + 19, 3 + 31), 0xFFCCCCu);
  EXPECT_EQ(ScreenPixel(bar, 182 + 12, 3 + 19), 0x303030u);
  state.display = 0;
  bar.Update();
  EXPECT_NE(ScreenPixel(bar, 182 + 12, 3 + 19), 0x303030u);
  // Landscape: a column at the bar's left, the colour at y 22.
  qv::seams::SetLandscape(true);
  target_.SetWindowPos(nullptr, 0, 0, 800, 480, SWP_NOZORDER);
  bar.SetWindowPos(nullptr, 0, 0, 48, 376, SWP_NOZORDER);
  bar.Invalidate();
  bar.UpdateWindow();
  EXPECT_EQ(ScreenPixel(bar, 5 + 19, 22 + 31), 0xFFCCCCu);
  EXPECT_EQ(ScreenPixel(bar, 26 + 19, 3 + 31), ScreenPixel(bar, 47, 3 + 31));  // the ground, not a picture
  qv::seams::SaveScreenPng(BuildFile("composetools-decoration-landscape.png"));
  qv::seams::SetLandscape(false);
  state.InitFormat();
  EXPECT_EQ(state.sizeStep, 3);
  EXPECT_EQ(state.alignment, 2);  // the paragraph's alignment stays
}

TEST_F(ComposeTools, RotationDialogStacksItsControlsAndReadsTheAngle) {
  struct Case {
    int radio;  // 0: untouched
    float angle;
  };
  for (const Case& c : {Case{0, 0.0f}, Case{QvSetImageRotationDlg::kRadio90, 90.0f},
                        Case{QvSetImageRotationDlg::kRadio270, 270.0f}, Case{QvSetImageRotationDlg::kRadio180, 180.0f}}) {
    QvSetImageRotationDlg dlg(frame_);
    std::vector<RECT> boxes;
    Script().push_back([&] {
      HWND h = GetActiveWindow();
      for (int id : {QvSetImageRotationDlg::kText, QvSetImageRotationDlg::kRadio90, QvSetImageRotationDlg::kRadio0,
                     QvSetImageRotationDlg::kButton}) {
        RECT r{};
        GetWindowRect(GetDlgItem(h, id), &r);
        MapWindowPoints(nullptr, h, reinterpret_cast<POINT*>(&r), 2);
        boxes.push_back(r);
      }
      RECT client{};
      GetClientRect(h, &client);
      boxes.push_back(client);
      if (c.radio) CheckRadioButton(h, QvSetImageRotationDlg::kRadio90, QvSetImageRotationDlg::kRadio0, c.radio);
      UpdateWindow(h);
      if (c.radio == QvSetImageRotationDlg::kRadio90) qv::seams::SaveScreenPng(BuildFile("composetools-rotation.png"));
      PostMessageW(h, WM_COMMAND, MAKEWPARAM(QvSetImageRotationDlg::kButton, BN_CLICKED), 0);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.GetAngle(), c.angle);
    ASSERT_EQ(boxes.size(), 5u);
    EXPECT_LE(boxes[3].bottom, boxes[4].bottom);  // the button is not cut off
    EXPECT_EQ(boxes[0].left, 5);
    EXPECT_EQ(boxes[0].top, 5);
    EXPECT_EQ(boxes[1].left, 30);
    EXPECT_EQ(boxes[1].top, boxes[0].bottom);
    EXPECT_LT(boxes[2].bottom + 5, boxes[3].top + 1);
    EXPECT_EQ(boxes[3].left, 90);
    EXPECT_EQ(boxes[3].right - boxes[3].left, 75);
  }
}

}  // namespace
}  // namespace qv::test
