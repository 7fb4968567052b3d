// The HTML preview and the template chooser, run modally over a scripted
// frame with the program's resources; boxes come up for real and are recorded.
#include "tests/app/support/ComposeToolsFixture.h"

namespace qv::test {
namespace {

TEST_F(ComposeTools, TemplateLimitsAndPictureTrimming) {
  QvMessageRecord record;
  record.htmlText = L"<p>x</p>";
  EXPECT_TRUE(QvTemplateFileBrowser::FitsLimits(153600, record));
  EXPECT_FALSE(QvTemplateFileBrowser::FitsLimits(153601, record));
  record.htmlText = CString(std::wstring(5120, L'あ').c_str());  // 10,240 bytes and the terminator
  EXPECT_TRUE(QvTemplateFileBrowser::FitsLimits(10, record));
  record.htmlText += L"a";
  EXPECT_FALSE(QvTemplateFileBrowser::FitsLimits(10, record));

  struct Trim {
    const char* what;
    std::vector<std::pair<std::string, size_t>> files;  // name, bytes
    size_t kept;
    bool dropped;
  };
  std::vector<std::pair<std::string, size_t>> many;
  for (int i = 0; i < 25; ++i) many.emplace_back("p" + std::to_string(i) + ".jpg", 100);
  const Trim trims[] = {
      {"25 small pictures keep 20", many, 20, true},
      {"a PNG always goes", {{"a.gif", 10}, {"b.png", 10}, {"c.JPEG", 10}}, 2, true},
      {"the sum stops at 92,160", {{"a.jpg", 60000}, {"b.jpg", 32160}, {"c.jpg", 1}}, 2, true},
      {"the one crossing goes with the rest", {{"a.jpg", 60000}, {"b.jpg", 40000}, {"c.gif", 5}}, 1, true},
      {"nothing to drop", {{"a.jpg", 10}}, 1, false},
  };
  for (const Trim& t : trims) {
    QvMessageRecord r;
    for (const auto& [name, size] : t.files) {
      WriteDeviceFile(name, std::string(size, 'x'));
      const std::wstring w(name.begin(), name.end());
      r.inlineFiles.Add(L"\\" + w, w, L"image/jpeg", L"cid:" + w);
    }
    EXPECT_EQ(QvTemplateFileBrowser::TrimInlineImages(&r), t.dropped) << t.what;
    EXPECT_EQ(r.inlineFiles.GetCount(), t.kept) << t.what;
  }
}

TEST_F(ComposeTools, PreviewShowsTheHtmlWithItsCidPictures) {
  const Bytes red = MakeJpeg(Pixels{64, 64, std::vector<DWORD>(64 * 64, kRed)});
  WriteDeviceFile("red.jpg", std::string(red.begin(), red.end()));
  QvMessageRecord record;  // the reference in any case finds the part
  record.htmlText = L"<p>テンプレート</p><img src=\"CID:Red@Part\">";
  record.inlineFiles.Add(L"\\red.jpg", L"red.jpg", L"image/jpeg", L"cid:red@part");
  ASSERT_TRUE(InitializeHtmlEditCtrl(nullptr, 0));
  int redPixels = 0;
  QvHtmlPreviewDlg dlg(frame_);
  dlg.SetRecord(&record);
  dlg.SetMode(QvHtmlPreviewDlg::kTemplatePreview);
  Script().push_back([&] {
    HWND h = GetActiveWindow();
    UpdateWindow(h);
    UpdateWindow(SHFindMenuBar(h));
    RECT client{};
    GetClientRect(h, &client);
    for (int y = 0; y < client.bottom; y += 2) {
      for (int x = 0; x < client.right; x += 2) {
        const COLORREF c = ScreenPixel(h, x, y);
        redPixels += (c & 0xFF) > 0xE0 && ((c >> 8) & 0xFF) < 0x20 && ((c >> 16) & 0xFF) < 0x20;
      }
    }
    qv::seams::SaveScreenPng(BuildFile("composetools-preview.png"));
    Command(IDOK);
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_GT(redPixels, 32 * 32 / 4 / 2);
}

TEST_F(ComposeTools, SaveNamesAreCheckedAndGetTheirExtensionOnce) {
  struct Case {
    std::vector<std::wstring> typed;
    std::wstring path;
    size_t refusals;
  };
  const std::wstring folder = kFolder;
  const Case cases[] = {
      {{L"挨拶"}, folder + L"\\挨拶.whm", 0},
      {{L"a.b", L"ok.WHM"}, folder + L"\\ok.WHM", 1},
      {{L"x|y", L"a.b.whm", L"夏"}, folder + L"\\夏.whm", 2},
      {{L"tab\t", L"del\x7f", L"x{1}", L"a/b", L"x"}, folder + L"\\x.whm", 4},
  };
  for (const Case& c : cases) {
    boxes_.clear();
    QvTemplateFileBrowser chooser;
    std::vector<std::function<void(QvFileBrowser&)>> steps;
    for (const std::wstring& t : c.typed) steps.push_back(Type(t));
    std::wstring path;
    EXPECT_EQ(Choose(chooser, QvTemplateFileBrowser::kSave, &path, steps), 1) << c.path;
    EXPECT_EQ(path, c.path);
    EXPECT_EQ(boxes_, std::vector<std::wstring>(c.refusals, Res(20197))) << c.path;
  }
}

TEST_F(ComposeTools, ChosenTemplatesAreLimitedTrimmedAndPreviewedFirst) {
  // A template with a PNG among its pictures, one too large, one not a template.
  const Bytes jpeg = MakeJpeg(Quarters(16, 16)), png = MakePng(Quarters(16, 16), PngKind::Rgb);
  LayBytes(L"\\a.jpg", jpeg);
  LayBytes(L"\\b.png", png);
  QvMessageRecord made;
  made.htmlText = L"<p>夏のご挨拶</p><img src=\"cid:a@x\"><img src=\"cid:b@x\">";
  made.inlineFiles.Add(L"\\a.jpg", L"a.jpg", L"image/jpeg", L"cid:a@x");
  made.inlineFiles.Add(L"\\b.png", L"b.png", L"image/png", L"cid:b@x");
  ASSERT_TRUE(SaveHtmlTemplate(made, std::wstring(kFolder) + L"\\a-summer.whm"));
  Lay(std::wstring(kFolder) + L"\\b-big.whm", 10 * 1024 * 1024);
  LayBytes(std::wstring(kFolder) + L"\\c-bad.whm", Bytes{'<', 's', 'c', 'r', 'i', 'p', 't', '>'});
  struct Case {
    const char* what;
    int item;
    bool previewOk;
    INT_PTR result;
    std::vector<std::wstring> boxes;
  };
  const Case cases[] = {
      {"taken after the preview, the PNG dropped", 0, true, 1, {Res(20199)}},
      {"the preview cancelled: the browser stays", 0, false, 2, {Res(20199)}},
      {"10 MB is refused unread", 1, true, 2, {Res(20198)}},
  };
  for (const Case& c : cases) {
    boxes_.clear();
    QvTemplateFileBrowser chooser;
    bool previewed = false;
    std::vector<std::function<void(QvFileBrowser&)>> steps{Pick(c.item)};
    if (c.item == 0) {
      steps.push_back([&previewed, ok = c.previewOk](QvFileBrowser&) {
        previewed = true;
        ::PostMessageW(GetActiveWindow(), WM_COMMAND, ok ? IDOK : IDCANCEL, 0);
      });
    }
    std::wstring path;
    EXPECT_EQ(Choose(chooser, QvTemplateFileBrowser::kChoose, &path, steps), c.result) << c.what;
    EXPECT_EQ(previewed, c.item == 0) << c.what;
    EXPECT_EQ(boxes_, c.boxes) << c.what;
    if (c.result != 1) continue;
    EXPECT_EQ(path, std::wstring(kFolder) + L"\\a-summer.whm");
    EXPECT_NE(std::wstring(chooser.Record().htmlText.GetString()).find(L"夏のご挨拶"), std::wstring::npos);
    EXPECT_EQ(chooser.Record().inlineFiles.GetCount(), 1u);
  }
  // Not a template: the engine's box, then the chooser's.
  boxes_.clear();
  QvTemplateFileBrowser chooser;
  std::wstring path;
  EXPECT_EQ(Choose(chooser, QvTemplateFileBrowser::kChoose, &path, {Pick(2)}), 2);
  ASSERT_FALSE(boxes_.empty());
  EXPECT_EQ(boxes_.back(), Res(20207));

  // A second template looked at and put back after the first was taken: the
  // first one's picture stays as it was, and the second leaves nothing.
  LayBytes(L"\\w.jpg", MakeJpeg(Quarters(24, 24)));
  QvMessageRecord winter;
  winter.htmlText = L"<p>冬</p><img src=\"cid:w@x\">";
  winter.inlineFiles.Add(L"\\w.jpg", L"w.jpg", L"image/jpeg", L"cid:w@x");
  ASSERT_TRUE(SaveHtmlTemplate(winter, std::wstring(kFolder) + L"\\d-winter.whm"));
  const auto look = [&](int item, bool ok) {
    return std::vector<std::function<void(QvFileBrowser&)>>{Pick(item), [ok](QvFileBrowser&) {
                                                              ::PostMessageW(GetActiveWindow(), WM_COMMAND,
                                                                             ok ? IDOK : IDCANCEL, 0);
                                                            }};
  };
  QvTemplateFileBrowser first;
  ASSERT_EQ(Choose(first, QvTemplateFileBrowser::kChoose, &path, look(0, true)), 1);
  ASSERT_EQ(first.Record().inlineFiles.GetCount(), 1u);
  const std::wstring taken = first.Record().inlineFiles.GetAt(0)->GetPath();
  const std::string takenBytes = ReadHostFile(HostOf(taken));
  ASSERT_FALSE(takenBytes.empty());
  const std::filesystem::path parts = std::filesystem::path(HostOf(taken)).parent_path().parent_path();
  const auto folders = [&] {
    size_t n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(parts)) n += entry.is_directory() ? 1 : 0;
    return n;
  };
  const size_t before = folders();
  QvTemplateFileBrowser second;
  EXPECT_EQ(Choose(second, QvTemplateFileBrowser::kChoose, &path, look(3, false)), 2);
  EXPECT_EQ(ReadHostFile(HostOf(taken)), takenBytes);
  EXPECT_EQ(folders(), before) << "the template put back leaves no folder";
}

}  // namespace
}  // namespace qv::test
