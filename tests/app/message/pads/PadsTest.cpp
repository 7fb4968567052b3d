// The input pads (pictographs, face marks, templates), run modally over a
// scripted frame with the program's resources.
#include "tests/app/support/ComposeToolsFixture.h"

namespace qv::test {
namespace {

TEST_F(ComposeTools, PictographStepsWrapAndStopAtTheLastCharacter) {
  using Cell = QvPictographPad::Cell;
  struct Case {
    int columns, count;
    Cell from;
    UINT key;
    Cell want;
  };
  const Case cases[] = {
      {7, 163, {0, 0}, VK_LEFT, {23, 1}},  {7, 163, {1, 0}, VK_LEFT, {0, 6}},   {7, 163, {0, 3}, VK_RIGHT, {0, 4}},
      {7, 163, {0, 6}, VK_RIGHT, {1, 0}},  {7, 163, {23, 1}, VK_RIGHT, {0, 0}}, {7, 163, {0, 3}, VK_UP, {23, 1}},
      {7, 163, {0, 1}, VK_UP, {23, 1}},    {7, 163, {22, 5}, VK_DOWN, {23, 1}}, {7, 163, {23, 1}, VK_DOWN, {0, 1}},
      {12, 252, {20, 11}, VK_RIGHT, {0, 0}}, {12, 252, {0, 0}, VK_UP, {20, 0}}, {12, 252, {5, 4}, VK_DOWN, {6, 4}},
  };
  for (const Case& c : cases) {
    const Cell got = QvPictographPad::Step(c.from, c.key, c.columns, c.count);
    EXPECT_EQ(got.row, c.want.row) << c.from.row << "," << c.from.column << " key " << c.key;
    EXPECT_EQ(got.column, c.want.column) << c.from.row << "," << c.from.column << " key " << c.key;
  }
}

TEST_F(ComposeTools, TemplateFilesReadWholeLinesOnly) {
  const std::wstring longLine(200, L'k');
  struct Case {
    std::string bytes;
    std::vector<std::wstring> want;
  };
  const Case cases[] = {
      {Utf16(L"(^_^)\r\n(;_;)\r\n"), {L"(^_^)", L"(;_;)"}},
      {Utf16(L"(^_^)\r\n(;_;)"), {L"(^_^)"}},  // the last line has no CR LF
      {Utf16(L"a\rb\r\n"), {L"a\rb"}},
      {Utf16(L"\uFEFFx\r\n"), {L"\uFEFFx"}},   // no mark handling
      {Utf16(longLine + L"\r\nz\r\n"), {std::wstring(127, L'k'), L"z"}},
      {Utf16(std::wstring(126, L'k')) + Utf16(L"\xD83D\xDE00") + Utf16(L"\r\n"), {std::wstring(126, L'k')}},
      {Utf16(L"a\r\n") + "b", {L"a"}},  // an odd byte at the end
      {Utf16(std::wstring(127, L'k') + L"\rX\r\n"), {std::wstring(127, L'k')}},  // a lone CR counts too
  };
  for (const Case& c : cases) {
    WriteDeviceFile("FaceMark.pad", c.bytes);
    std::vector<std::wstring> lines;
    ASSERT_TRUE(ReadTemplateFile(L"\\FaceMark.pad", &lines));
    EXPECT_EQ(lines, c.want) << c.bytes.size();
    // The same bytes from memory, as the program reads its own file.
    std::vector<std::wstring> fromMemory{L"old"};
    ReadTemplateText(c.bytes, &fromMemory);
    EXPECT_EQ(fromMemory, c.want) << c.bytes.size();
  }
  std::vector<std::wstring> lines{L"old"};
  EXPECT_FALSE(ReadTemplateFile(L"\\none.pad", &lines));
  EXPECT_TRUE(lines.empty());
}

TEST_F(ComposeTools, PadsSendPickAndHandOverToTheOtherPad) {
  const wchar_t* table = PictureCharTable();
  const wchar_t* web = WebPictureCharTable();
  WriteDeviceFile("FaceMark.pad", Utf16(L"(^_^)\r\nあいう\r\n(;_;)"));
  CInputPad::SetProgramFolder(L"\\");
  struct Case {
    const char* what;
    e_pad_type type;
    std::vector<std::function<void()>> steps;
    int result;
    std::wstring text;
    std::vector<std::pair<WPARAM, std::wstring>> inserts;
    std::vector<WPARAM> otherPads;
    int changed;
  };
  const auto keys = [](std::initializer_list<BYTE> vks) {
    return [v = std::vector<BYTE>(vks)] { for (BYTE k : v) Key(k); };
  };
  const Case cases[] = {
      {"Enter twice inserts twice; the caption's OK takes the cell", kPadPictureChar,
       {keys({VK_RIGHT, VK_RIGHT, VK_RETURN, VK_RETURN}), [] { Command(IDOK); }}, TRUE, {table[2]},
       {{1, {table[2]}}, {1, {table[2]}}}, {}, 0},
      {"left from the first cell takes the web set's last", kPadWebPictChar,
       {keys({VK_LEFT}), [] { Command(kPadInsertCommand); }, [] { Command(IDOK); }}, TRUE, {web[251]},
       {{1, {web[251]}}}, {}, 0},
      {"the other pad from the pictographs", kPadPictureChar, {[] { Command(kToWebPadCommand); }}, FALSE, L"", {}, {1}, 1},
      {"the other pad from the web set", kPadWebPictChar, {[] { Command(kToPicturePadCommand); }}, FALSE, L"", {}, {0}, 1},
      {"closed before the OK behind", kPadPictureChar, {[] { Command(kPadCloseCommand), Command(IDOK); }}, FALSE, L"", {}, {}, 0},
      {"Back cancels before the OK behind it", kPadTemplate,
       {[] { SendMessageW(GetActiveWindow(), kBackMessage, 0, 0), Command(IDOK); }}, FALSE, L"", {}, {}, 0},
      {"a face mark with Enter", kPadTemplate,
       {[] { qv::seams::SaveScreenPng(BuildFile("composetools-facemarks.png")); }, keys({VK_DOWN, VK_RETURN})}, TRUE, L"あいう", {{2, L"あいう"}}, {}, 0},
      {"no pad of that type", static_cast<e_pad_type>(3), {}, FALSE, L"", {}, {}, 0},
  };
  for (const Case& c : cases) {
    target_.inserts.clear();
    target_.otherPads.clear();
    for (const auto& s : c.steps) Script().push_back(s);
    CInputPad pad;
    EXPECT_EQ(pad.CreateInputPad(c.type, &target_), c.result) << c.what;
    RunThroughFilter();
    EXPECT_EQ(pad.GetInputString(), c.text) << c.what;
    EXPECT_EQ(target_.inserts, c.inserts) << c.what;
    EXPECT_EQ(target_.otherPads, c.otherPads) << c.what;
    EXPECT_EQ(pad.IsChangeOccured(), c.changed) << c.what;
    EXPECT_TRUE(Script().empty()) << c.what;
    Script().clear();
    if (c.type != kPadTemplate || !c.result) continue;
    // The picked text in the system code page: cut on a character, ended,
    // and the needed size told.
    struct Fit {
      int size;
      std::string want;
    };
    for (const Fit& f : {Fit{7, "\x82\xa0\x82\xa2\x82\xa4"}, Fit{6, "\x82\xa0\x82\xa2"}, Fit{5, "\x82\xa0\x82\xa2"},
                         Fit{4, "\x82\xa0"}, Fit{2, ""}, Fit{1, ""}}) {
      char buffer[16];
      std::fill(std::begin(buffer), std::end(buffer), 'X');
      EXPECT_EQ(pad.GetInputString(buffer, f.size), 6) << f.size;
      EXPECT_EQ(std::string(buffer), f.want) << f.size;
    }
    EXPECT_EQ(pad.GetInputString(nullptr, 0), 6);
  }
  // A pictograph set that is not installed: the pad closes at once.
  SetPictureCharLibraryNames(L"\\Windows\\none.dll", nullptr);
  CInputPad missing;
  Script().push_back([] { Command(IDOK); });  // would pick, were the pad up
  EXPECT_EQ(missing.CreateInputPad(kPadPictureChar, &target_), FALSE);
  EXPECT_EQ(Script().size(), 1u);
  Script().clear();
  SetPictureCharLibraryNames(nullptr, nullptr);
  // A missing face-mark file: the message, and nothing picked.
  CInputPad::SetProgramFolder(L"\\nowhere\\");
  CInputPad pad;
  boxes_.clear();
  EXPECT_EQ(pad.CreateInputPad(kPadTemplate, &target_), FALSE);
  EXPECT_EQ(boxes_, std::vector<std::wstring>{Res(20209)});
}

TEST_F(ComposeTools, PictographPadSitsAboveTheMenuBarAndFramesItsSelection) {
  RECT want{}, got{};
  COLORREF frame = 0, inside = 0;
  HWND bar = nullptr;
  Script().push_back([&] {
    HWND pad = GetActiveWindow();
    GetWindowRect(pad, &got);
    bar = SHFindMenuBar(pad);
    UpdateWindow(pad);
    UpdateWindow(bar);
    // The selected cell (0, 0): its frame in XOR over the white ground.
    frame = ScreenPixel(pad, 1, 16);
    inside = ScreenPixel(pad, 0, 16);
    qv::seams::SaveScreenPng(BuildFile("composetools-pictographs.png"));
    Command(IDOK);
  });
  CInputPad pad;
  EXPECT_TRUE(pad.CreateInputPad(kPadPictureChar, &target_));
  const int width = 7 * 32 + GetSystemMetrics(SM_CXVSCROLL) + 8;
  want = {(480 - width) / 2, 0, (480 + width) / 2, 800 - 52 - 8};
  EXPECT_EQ(got.left, want.left);
  EXPECT_EQ(got.right - got.left, width);
  EXPECT_EQ(got.bottom, want.bottom);
  EXPECT_NE(bar, nullptr);
  EXPECT_EQ(frame, GetSysColor(COLOR_HIGHLIGHT));
  EXPECT_NE(inside, frame);
  // A third of the area less two captions; with items, whole items and 2.
  EXPECT_EQ(Box(CBasicPad::DefaultRect({0, 0, 480, 800}, 52, 0)), Box({0, 740 - 229, 480, 740}));
  EXPECT_EQ(Box(CBasicPad::DefaultRect({0, 0, 480, 800}, 52, 20)), Box({0, 740 - 222, 480, 740}));
}

}  // namespace
}  // namespace qv::test
