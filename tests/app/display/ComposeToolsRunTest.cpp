// The composition tools of the real program in the tests' X server, driven
// by taps, strokes and keys: a handwritten mail over a picture that was
// loaded and turned, sent through postfix and read back from dovecot, its
// JPEG holding the strokes where they were drawn; a decorated mail typed in
// two colours with a pictograph from the pad, previewed and stored as a
// draft that holds the decorations. Each state is kept as a PNG.
#include <algorithm>
#include <cmath>
#include <functional>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/protocol/Commands.h"
#include "engine/public/content/Email.h"
#include "engine/public/content/EmlCompose.h"
#include "platform/base/WideText.h"
#include "tests/app/support/ProgramRoot.h"
#include "tests/platform/display/DisplayTest.h"
#include "tests/support/DovecotPeer.h"
#include "tests/support/PostfixPeer.h"
#include "tests/app/display/RunAccount.h"

#include "tests/app/display/ProgramRun.h"  // last: Xlib's macros

namespace {

using namespace qv::test;
constexpr const wchar_t* kAccount = L"仕事";
constexpr const wchar_t* kTitle = L"T-VELA4メール ";

// A JPEG of 160 x 120, its left half red and its right half blue: a turn
// shows as where the halves went.
std::string HalvedPicture() {
  std::vector<DWORD> pixels(160 * 120);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = i % 160 < 80 ? 0xFF0000 : 0x0000FF;
  BitmapData data{160, 120, 160 * 4, PixelFormat32bppRGB, pixels.data(), 0};
  std::vector<BYTE> jpeg;
  qv::EncodeJpeg(data, 90, &jpeg);
  return std::string(jpeg.begin(), jpeg.end());
}

std::string Unbase64(const std::string& text) {
  std::string out;
  uint32_t n = 0;
  int bits = 0;
  for (char c : text) {
    const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const char* at = c ? std::strchr(digits, c) : nullptr;
    if (!at) continue;
    n = (n << 6) | static_cast<uint32_t>(at - digits);
    if ((bits += 6) >= 8) out += static_cast<char>((n >> (bits -= 8)) & 0xFF);
  }
  return out;
}

// The first JPEG part of a raw mail, decoded.
bool JpegOf(const std::string& raw, qv::Bitmap* out) {
  const size_t type = raw.find("image/jpeg");
  const size_t blank = type == std::string::npos ? type : raw.find("\n\n", type) != std::string::npos
                                                              ? raw.find("\n\n", type)
                                                              : raw.find("\r\n\r\n", type);
  if (blank == std::string::npos) return false;
  const size_t end = raw.find("--", blank);
  const std::string bytes = Unbase64(raw.substr(blank, end == std::string::npos ? std::string::npos : end - blank));
  qv::Image image;
  return image.LoadMemory(bytes.data(), bytes.size()) && image.Decode(out);
}

// What a pixel shows, loosely (a JPEG blurs edges): ink, either half of the
// picture, paper, or something between.
enum Ink { kPaper, kStroke, kRed, kBlue, kBetween };
Ink Kind(DWORD rgb) {
  const int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  if (r > 200 && g > 200 && b > 200) return kPaper;
  if (r < 90 && g < 90 && b < 90) return kStroke;
  if (r > 170 && g < 90 && b < 90) return kRed;
  if (r < 90 && g < 90 && b > 170) return kBlue;
  return kBetween;
}

// Where the two halves of the picture lie: their mean points.
struct Halves {
  double redX = 0, redY = 0, blueX = 0, blueY = 0;
  int red = 0, blue = 0;
};
Halves HalvesOf(const std::function<DWORD(int, int)>& at, int width, int height) {
  Halves h;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const Ink k = Kind(at(x, y));
      if (k == kRed) h.redX += x, h.redY += y, ++h.red;
      if (k == kBlue) h.blueX += x, h.blueY += y, ++h.blue;
    }
  }
  if (h.red) h.redX /= h.red, h.redY /= h.red;
  if (h.blue) h.blueX /= h.blue, h.blueY /= h.blue;
  return h;
}

// Text in red and in blue within a band of rows of the left half.
void ExpectBothColours(const Shot& shot, int top, int bottom) {
  int red = 0, blue = 0;
  for (int y = top; y < bottom; ++y) {
    for (int x = 0; x < 240; ++x) red += Kind(shot.At(x, y)) == kRed, blue += Kind(shot.At(x, y)) == kBlue;
  }
  EXPECT_GT(red, 40) << top;
  EXPECT_GT(blue, 40) << top;
}

class ComposeToolsRun : public DisplayTest {
 protected:
  void TearDown() override {
    KillProgram(pid_);
    DisplayTest::TearDown();
  }
  // The account sending through postfix and receiving from dovecot.
  void MakeAccount(PostfixPeer& smtp, DovecotPeer& pop, const std::string& user) {
    RunTrays trays;
    ASSERT_TRUE(MakeRunAccount(kAccount, &smtp, &pop, user, &trays));
    box_ = trays.box;
    // The device trusts both peers' authorities.
    cas_ = root_ + "/cas.pem";
    std::ofstream(cas_, std::ios::binary) << ReadFile(smtp.CaFile()) << ReadFile(pop.CaFile());
  }
  Shot Keep(const std::string& name, const Shot* before = nullptr) {
    return KeepSettled(pid_, OutputPath(name), before);
  }
  // A handwritten mail to old@example.jp asked for, sending through postfix;
  // its page's To then typed over with `to` and its subject with `subject`.
  HWND StartHandwrittenToRetype(PostfixPeer& smtp, XInput& input, const std::string& to, const std::string& subject,
                                const std::string& shot) {
    DovecotPeer& pop = DovecotPeer::Shared();
    EXPECT_TRUE(pop.Ready()) << pop.Error();
    smtp.ClearMail();
    MakeAccount(smtp, pop, pop.NewMailbox());
    log_ = root_ + "/program.log";
    pid_ = StartProgram(root_, log_, {"mailto:old@example.jp", "-i"}, {"SSL_CERT_FILE=" + cas_});
    HWND sheet = AwaitWindow(kTitle, nullptr, L"Dialog");
    if (!sheet) return nullptr;
    Keep(shot);
    const Window w = WindowOfProcess(input.display(), pid_);
    input.Tap(w, 440, 74);
    for (int i = 0; i < 14; ++i) input.Key(XK_BackSpace);
    input.Type(to);
    input.Tap(w, 275, 113);
    input.Type(subject);
    return sheet;
  }
  // A blank handwritten mail asked for with an account that has no servers;
  // the sheet, or null.
  HWND StartBlankHandwritten(RunTrays* trays) {
    if (!MakeRunAccount(kAccount, nullptr, nullptr, "", trays)) return nullptr;
    log_ = root_ + "/program.log";
    pid_ = StartProgram(root_, log_, {"mailto:", "-i"});
    return pid_ > 0 ? AwaitWindow(kTitle, nullptr, L"Dialog") : nullptr;
  }
  pid_t pid_ = -1;
  std::string log_, cas_;
  DWORD box_ = 0, drafts_ = 0;
};

TEST_F(ComposeToolsRun, HandwrittenMailOverATurnedPictureSentAndReadBack) {
  if (IsSkipped()) return;
  PostfixPeer& smtp = PostfixPeer::Shared();
  ASSERT_TRUE(smtp.Ready()) << smtp.Error();
  DovecotPeer& pop = DovecotPeer::Shared();
  ASSERT_TRUE(pop.Ready()) << pop.Error();
  smtp.ClearMail();
  const std::string user = pop.NewMailbox();
  MakeAccount(smtp, pop, user);
  std::filesystem::create_directories(root_ + "/My Documents");
  std::ofstream(root_ + "/My Documents/halves.jpg", std::ios::binary) << HalvedPicture();

  // A handwritten mail asked for with the picture: the page offers to turn it.
  log_ = root_ + "/program.log";
  pid_ = StartProgram(root_, log_, {"mailto:shop@example.jp?subject=hand", "-i", "-attach", "\\My Documents\\halves.jpg"},
                      {"SSL_CERT_FILE=" + cas_});
  ASSERT_GT(pid_, 0);
  HWND turn = AwaitWindow(L"画像の回転");
  const Shot offered = Keep("compose-run-1-turn-offered.png");
  ASSERT_NE(turn, nullptr) << Tail(ReadFile(log_));
  // (The dialog stands centred on the canvas.)
  Tap(pid_, 160, 364);  // "右に90度": a quarter turn clockwise
  Keep("compose-run-2-turn-chosen.png", &offered);
  Tap(pid_, 244, 492);  // "決定"
  ASSERT_TRUE(Within(std::chrono::seconds(20), [&] { return !IsWindow(turn); })) << Tail(ReadFile(log_));
  HWND sheet = AwaitWindow(kTitle, nullptr, L"Dialog");
  ASSERT_NE(sheet, nullptr) << Tail(ReadFile(log_));
  const Shot turned = Keep("compose-run-3-turned.png");

  // Strokes drawn with the pointer: across the top, across the picture, down the right.
  const std::vector<std::vector<std::pair<int, int>>> strokes = {
      {{60, 200}, {150, 200}, {240, 200}, {330, 200}, {420, 200}},
      {{150, 300}, {210, 353}, {270, 407}, {330, 460}},
      {{420, 260}, {420, 340}, {420, 420}, {420, 500}},
  };
  {
    XInput input;
    ASSERT_TRUE(input.Ready());
    const Window w = WindowOfProcess(input.display(), pid_);
    for (const auto& stroke : strokes) input.Drag(w, stroke);
  }
  const Shot drawn = Keep("compose-run-4-drawn.png", &turned);
  for (const auto& stroke : strokes) {
    for (const auto& [x, y] : stroke) EXPECT_EQ(Kind(drawn.At(x, y)), kStroke) << x << "," << y;
  }

  // Sent with the soft key, through postfix.
  Tap(pid_, 120, 773);
  Keep("compose-run-5-send.png", &drawn);
  const std::vector<std::string> sent = smtp.WaitForMail(1);
  ASSERT_EQ(sent.size(), 1u) << Tail(ReadFile(log_)) << smtp.Log();
  HWND done = AwaitWindow(L"お知らせ");
  Keep("compose-run-6-sent.png");
  ASSERT_NE(done, nullptr) << Tail(ReadFile(log_));
  Tap(pid_, 240, 465);  // its OK
  ASSERT_TRUE(Within(std::chrono::seconds(20), [&] { return !IsWindow(done); }));

  // Read back from dovecot by the program's receive.
  pop.AddMessage(user, sent[0]);
  HWND frame = FindWindowW(L"WCE_QvMailMainFrame", kTitle);
  ASSERT_TRUE(PostMessageW(frame, WM_COMMAND, kReceiveCommand, 0));
  std::vector<std::string> stored;
  ASSERT_TRUE(Within(std::chrono::seconds(60), [&] { return (stored = RawStored(kAccount, box_)).size() == 1; }))
      << Tail(ReadFile(log_)) << pop.Log();
  qv::Bitmap jpeg;
  ASSERT_TRUE(JpegOf(stored[0], &jpeg)) << stored[0].substr(0, 3000);
  // The canvas on the screen: its paper starts below the subject row.
  int left = 0, top = 135;
  while (left < 100 && Kind(turned.At(left, 300)) != kPaper) ++left;
  while (top < 200 && Kind(turned.At(240, top)) != kPaper) ++top;
  const int width = static_cast<int>(jpeg.Width()), height = static_cast<int>(jpeg.Height());
  ASSERT_LE(left + width, drawn.width);
  ASSERT_LE(top + height, drawn.height);
  // The picture as sent is the canvas as drawn, pixel for pixel (edges aside).
  int compared = 0, differing = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const Ink sent = Kind(jpeg.Pixel(x, y)), shown = Kind(drawn.At(left + x, top + y));
      if (sent == kBetween || shown == kBetween) continue;
      ++compared;
      differing += sent != shown;
    }
  }
  EXPECT_GT(compared, width * height * 9 / 10);
  EXPECT_LT(differing, compared / 200) << "of " << compared;
  for (const auto& stroke : strokes) {
    for (const auto& [x, y] : stroke) EXPECT_EQ(Kind(jpeg.Pixel(x - left, y - top)), kStroke) << x << "," << y;
  }
  // The picture was turned a quarter: its halves, side by side in the file, lie above each other now.
  const Halves after = HalvesOf([&](int x, int y) { return jpeg.Pixel(x, y); }, width, height);
  ASSERT_GT(after.red, 2000);
  ASSERT_GT(after.blue, 2000);
  EXPECT_LT(std::abs(after.redX - after.blueX), 10.0);
  EXPECT_GT(std::abs(after.redY - after.blueY), 60.0);
  // Turned to the right, as the button says: the left (red) half is on top.
  EXPECT_LT(after.redY, after.blueY);
}

// A decorated mail typed on two lines with a colour, a size and a
// pictograph, emptied by a held Back and brought back whole by Ctrl+Z (the
// clear, then the first press's deletion), then sent: postfix gets it all.
TEST_F(ComposeToolsRun, DecoratedBodyClearedByTheHeldBackComesBackWithUndoAndIsSent) {
  if (IsSkipped()) return;
  PostfixPeer& smtp = PostfixPeer::Shared();
  ASSERT_TRUE(smtp.Ready()) << smtp.Error();
  DovecotPeer& pop = DovecotPeer::Shared();
  ASSERT_TRUE(pop.Ready()) << pop.Error();
  smtp.ClearMail();
  MakeAccount(smtp, pop, pop.NewMailbox());
  log_ = root_ + "/program.log";
  pid_ = StartProgram(root_, log_, {"mailto:shop@example.jp?subject=undo", "-d"}, {"SSL_CERT_FILE=" + cas_});
  ASSERT_GT(pid_, 0);
  HWND sheet = AwaitWindow(kTitle, nullptr, L"Dialog");
  ASSERT_NE(sheet, nullptr) << Tail(ReadFile(log_));
  Shot now = Keep("compose-run-undo-1.png");
  XInput input;
  ASSERT_TRUE(input.Ready());
  Tap(pid_, 120, 420);  // into the body
  input.Type("first");
  input.Key(XK_Return);
  input.Type("second");
  now = Keep("compose-run-undo-2.png", &now);
  // Red from the palette's text colour.
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{{360, 773}, {325, 563}, {281, 618}, {173, 380}}) {
    Tap(pid_, x, y);
    now = Keep("compose-run-undo-3.png", &now);
  }
  input.Type("RED");
  now = Keep("compose-run-undo-4.png", &now);
  // A larger size from the menu's decorations.
  Tap(pid_, 360, 773);
  now = Keep("compose-run-undo-4-size-1.png", &now);
  Tap(pid_, 325, 27);  // "編集・形式"
  now = Keep("compose-run-undo-4-size-2.png", &now);
  Tap(pid_, 350, 249);  // "文字装飾"
  now = Keep("compose-run-undo-4-size-3.png", &now);
  Tap(pid_, 350, 287);  // "文字サイズ 大"
  now = Keep("compose-run-undo-4-size-4.png", &now);
  input.Type("BIG");
  now = Keep("compose-run-undo-4-big.png", &now);
  // A pictograph from the pad.
  Tap(pid_, 360, 773);
  now = Keep("compose-run-undo-4-menu.png", &now);
  Tap(pid_, 325, 511);  // "絵文字・記号..."
  now = Keep("compose-run-undo-4-pad.png", &now);
  Tap(pid_, 82, 594);   // the cloud
  Tap(pid_, 120, 773);  // "入力"
  now = Keep("compose-run-undo-4-cloud.png", &now);
  Tap(pid_, 360, 773);  // "閉じる"
  const Shot typed = Keep("compose-run-undo-4-typed.png", &now);
  const auto redIn = [](const Shot& shot) {
    int red = 0;
    for (int y = 290; y < 340; ++y) {
      for (int x = 0; x < 440; ++x) red += Kind(shot.At(x, y)) == kRed;
    }
    return red;
  };
  EXPECT_GT(redIn(typed), 40);
  input.Hold(XK_BackSpace, std::chrono::milliseconds(1800));  // the device's Back key, held
  now = Keep("compose-run-undo-5.png", &typed);
  EXPECT_EQ(redIn(now), 0) << "the body was cleared";
  input.Chord(XK_Control_L, XK_z);
  input.Chord(XK_Control_L, XK_z);
  now = Keep("compose-run-undo-6.png", &now);
  EXPECT_GT(redIn(now), 40) << "undo brought it back";
  Tap(pid_, 120, 773);  // "送信"
  const std::vector<std::string> sent = smtp.WaitForMail(1);
  ASSERT_EQ(sent.size(), 1u) << Tail(ReadFile(log_)) << smtp.Log();
  Keep("compose-run-undo-7-sent.png");
  std::string raw = sent[0];
  Email mail;
  ASSERT_TRUE(EmlCompose().Decode(&mail, &raw)) << sent[0].substr(0, 2000);
  const std::string html = qv::WideToUtf8(mail.htmlBody);
  // Two lines, the red, the largest size and the cloud after it.
  EXPECT_NE(html.find("<div>first</div><div>second<font color=\"#ff0000\">RED</font>"
                      "<font size=\"7\" color=\"#ff0000\">BIG\xEE\x98\xBF</font></div>"),
            std::string::npos)
      << html;
}

// A decorated mail: text typed in two colours, a pictograph from the pad.
TEST_F(ComposeToolsRun, DecoratedMailWithTwoColoursAndAPictograph) {
  if (IsSkipped()) return;
  RunTrays trays;
  ASSERT_TRUE(MakeRunAccount(kAccount, nullptr, nullptr, "", &trays));
  drafts_ = trays.drafts;
  log_ = root_ + "/program.log";
  pid_ = StartProgram(root_, log_, {"mailto:shop@example.jp?subject=deco", "-d"});
  ASSERT_GT(pid_, 0);
  HWND sheet = AwaitWindow(kTitle, nullptr, L"Dialog");
  ASSERT_NE(sheet, nullptr) << Tail(ReadFile(log_));
  const Shot opened = Keep("compose-run-deco-1.png");
  XInput input;
  ASSERT_TRUE(input.Ready());
  Tap(pid_, 120, 420);  // into the body
  input.Type("red");
  const Shot typed = Keep("compose-run-deco-2.png", &opened);
  Tap(pid_, 360, 773);
  const Shot menu = Keep("compose-run-deco-3.png", &typed);
  Tap(pid_, 325, 563);  // "文字装飾..."
  const Shot palette = Keep("compose-run-deco-4.png", &menu);
  Tap(pid_, 281, 618);  // the text colour
  const Shot pad = Keep("compose-run-deco-5.png", &palette);
  Tap(pid_, 173, 380);  // red
  Shot now = Keep("compose-run-deco-6.png", &pad);
  input.Type("RED");
  now = Keep("compose-run-deco-7.png", &now);
  // The second colour, the same way.
  Tap(pid_, 360, 773);
  now = Keep("compose-run-deco-8.png", &now);
  Tap(pid_, 325, 563);
  now = Keep("compose-run-deco-9.png", &now);
  Tap(pid_, 281, 618);
  now = Keep("compose-run-deco-10.png", &now);
  Tap(pid_, 305, 380);  // blue
  now = Keep("compose-run-deco-11.png", &now);
  input.Type("BLUE");
  now = Keep("compose-run-deco-12.png", &now);
  // Both colours on the screen, in the body's first line.
  ExpectBothColours(now, 270, 300);
  // A pictograph from the pad.
  Tap(pid_, 360, 773);
  now = Keep("compose-run-deco-13.png", &now);
  Tap(pid_, 325, 511);  // "絵文字・記号..."
  now = Keep("compose-run-deco-14.png", &now);
  Tap(pid_, 82, 594);   // the cloud
  Tap(pid_, 120, 773);  // "入力"
  now = Keep("compose-run-deco-15.png", &now);
  Tap(pid_, 360, 773);  // "閉じる"
  now = Keep("compose-run-deco-16.png", &now);
  // Previewed from the menu.
  Tap(pid_, 360, 773);
  now = Keep("compose-run-deco-preview-1.png", &now);
  Tap(pid_, 325, 615);  // "プレビュー..."
  now = Keep("compose-run-deco-preview-2.png", &now);
  ExpectBothColours(now, 55, 90);
  Tap(pid_, 120, 773);  // "完了"
  now = Keep("compose-run-deco-preview-3.png", &now);
  // Stored as a draft from the menu.
  Tap(pid_, 360, 773);
  now = Keep("compose-run-deco-17.png", &now);
  Tap(pid_, 325, 67);  // "下書き保存"
  ASSERT_TRUE(Within(std::chrono::seconds(20), [&] { return !IsWindow(sheet); })) << Tail(ReadFile(log_));
  const std::vector<std::string> drafts = RawStored(kAccount, drafts_);
  ASSERT_EQ(drafts.size(), 1u);
  std::string raw = drafts[0];
  Email mail;
  ASSERT_TRUE(EmlCompose().Decode(&mail, &raw));
  const std::string html = qv::WideToUtf8(mail.htmlBody);
  for (const char* part : {"<font color=\"#ff0000\">RED</font>", "<font color=\"#0000ff\">BLUE\xEE\x98\xBF"}) {
    EXPECT_NE(html.find(part), std::string::npos) << part << "\n" << html;
  }
  // The plain alternative carries the same words, for readers without HTML.
  const std::string plain = qv::WideToUtf8(mail.body);
  EXPECT_NE(plain.find("redREDBLUE"), std::string::npos) << plain;
}

}  // namespace

namespace {

// A handwritten mail whose To and subject are typed on its own page, saved
// as a draft, opened again with its drawing, and sent: postfix gets that To,
// that subject and the drawing.
TEST_F(ComposeToolsRun, HandwrittenDraftKeepsItsFieldsAndDrawingAndIsSent) {
  if (IsSkipped()) return;
  PostfixPeer& smtp = PostfixPeer::Shared();
  ASSERT_TRUE(smtp.Ready()) << smtp.Error();
  XInput input;
  ASSERT_TRUE(input.Ready());
  HWND sheet = StartHandwrittenToRetype(smtp, input, "new@example.jp", "drawn", "hand-draft-1.png");
  ASSERT_NE(sheet, nullptr) << Tail(ReadFile(log_));
  const Window w = WindowOfProcess(input.display(), pid_);
  Shot now = qv::test::Grab(pid_);
  const std::vector<std::pair<int, int>> stroke = {{60, 300}, {150, 300}, {240, 300}, {330, 300}, {420, 300}};
  input.Drag(w, stroke);
  now = Keep("hand-draft-2-typed.png", &now);
  // Closed by the title bar's OK: kept as a draft, the drawing with it.
  input.Tap(w, 425, 27);
  HWND question = AwaitWindow(L"確認");
  now = Keep("hand-draft-3-question.png", &now);
  ASSERT_NE(question, nullptr) << Tail(ReadFile(log_));
  Tap(pid_, 98, 465);  // "はい"
  now = Keep("hand-draft-4-drawing-too.png", &now);
  Tap(pid_, 173, 472);  // "はい": the drawing too
  ASSERT_TRUE(Within(std::chrono::seconds(20), [&] { return !IsWindow(sheet); })) << Tail(ReadFile(log_));
  now = Keep("hand-draft-5-launcher.png", &now);
  // Opened again from the Drafts.
  Tap(pid_, 100, 165);  // "下書き"
  now = Keep("hand-draft-6-drafts.png", &now);
  input.Key(XK_Return);
  sheet = AwaitWindow(kTitle, nullptr, L"Dialog");
  ASSERT_NE(sheet, nullptr) << Tail(ReadFile(log_));
  now = Keep("hand-draft-7-reopened.png", &now);
  // The picture it carries comes with the offer to turn it: left as it is.
  HWND turn = AwaitWindow(L"画像の回転");
  ASSERT_NE(turn, nullptr) << Tail(ReadFile(log_));
  Tap(pid_, 244, 492);  // "決定"
  ASSERT_TRUE(Within(std::chrono::seconds(20), [&] { return !IsWindow(turn); }));
  now = Keep("hand-draft-8-drawing.png", &now);
  for (const auto& [x, y] : stroke) EXPECT_EQ(Kind(now.At(x, y)), kStroke) << x << "," << y;
  Tap(pid_, 120, 773);  // "送信"
  const std::vector<std::string> sent = smtp.WaitForMail(1);
  ASSERT_EQ(sent.size(), 1u) << Tail(ReadFile(log_)) << smtp.Log();
  Keep("hand-draft-9-sent.png");
  const std::string head = sent[0].substr(0, sent[0].find("\n\n"));
  EXPECT_NE(head.find("\nTo: new@example.jp\n"), std::string::npos) << head;
  EXPECT_NE(head.find("\nSubject: drawn\n"), std::string::npos) << head;
  EXPECT_EQ(head.find("old@example.jp"), std::string::npos) << head;
  qv::Bitmap jpeg;
  ASSERT_TRUE(JpegOf(sent[0], &jpeg)) << sent[0].substr(0, 3000);
  int ink = 0;
  for (int x = 0; x < static_cast<int>(jpeg.Width()); ++x) {
    for (int y = 0; y < static_cast<int>(jpeg.Height()); ++y) ink += Kind(jpeg.Pixel(x, y)) == kStroke;
  }
  EXPECT_GT(ink, 500) << "the stroke drawn before the draft";
}

}  // namespace

namespace {

// Sent at once from the handwriting page: the To and subject typed there go.
TEST_F(ComposeToolsRun, HandwrittenMailSentWithTheFieldsOfItsPage) {
  if (IsSkipped()) return;
  PostfixPeer& smtp = PostfixPeer::Shared();
  ASSERT_TRUE(smtp.Ready()) << smtp.Error();
  XInput input;
  ASSERT_TRUE(input.Ready());
  ASSERT_NE(StartHandwrittenToRetype(smtp, input, "new@example.jp", "fresh", "hand-send-1.png"), nullptr)
      << Tail(ReadFile(log_));
  const Window w = WindowOfProcess(input.display(), pid_);
  Shot now = qv::test::Grab(pid_);
  input.Drag(w, {{100, 400}, {200, 420}, {300, 440}});
  now = Keep("hand-send-2-typed.png", &now);
  Tap(pid_, 120, 773);  // "送信"
  const std::vector<std::string> sent = smtp.WaitForMail(1);
  ASSERT_EQ(sent.size(), 1u) << Tail(ReadFile(log_)) << smtp.Log();
  Keep("hand-send-3-sent.png");
  const std::string head = sent[0].substr(0, sent[0].find("\n\n"));
  EXPECT_NE(head.find("\nTo: new@example.jp\n"), std::string::npos) << head;
  EXPECT_NE(head.find("\nSubject: fresh\n"), std::string::npos) << head;
  EXPECT_EQ(head.find("old@example.jp"), std::string::npos) << head;
}

}  // namespace

namespace {

// A drawing cleared and brought back by undo; closing asks. Then the mail
// made a text mail again from the end of its menu: the notice for receivers
// without pictures goes with the picture, the body stands as it was.
TEST_F(ComposeToolsRun, UndoneClearIsKeptAndTheTextMailHasItsBodyBack) {
  if (IsSkipped()) return;
  RunTrays trays;
  HWND sheet = StartBlankHandwritten(&trays);
  ASSERT_NE(sheet, nullptr) << Tail(ReadFile(log_));
  Shot now = Keep("hand-undo-1.png");
  XInput input;
  ASSERT_TRUE(input.Ready());
  const Window w = WindowOfProcess(input.display(), pid_);
  const std::vector<std::pair<int, int>> stroke = {{60, 300}, {240, 300}, {420, 300}};
  input.Drag(w, stroke);
  now = Keep("hand-undo-2-drawn.png", &now);
  Tap(pid_, 360, 773);
  now = Keep("hand-undo-3-menu.png", &now);
  Tap(pid_, 290, 559);  // "すべて消去"
  HWND clear = AwaitWindow(L"確認");
  now = Keep("hand-undo-4-clear.png", &now);
  ASSERT_NE(clear, nullptr);
  Tap(pid_, 173, 465);  // "はい"
  ASSERT_TRUE(Within(std::chrono::seconds(20), [&] { return !IsWindow(clear); }));
  now = Keep("hand-undo-5-cleared.png", &now);
  EXPECT_EQ(Kind(now.At(240, 300)), kPaper);
  Tap(pid_, 360, 773);
  now = Keep("hand-undo-6-menu.png", &now);
  Tap(pid_, 275, 455);  // "元に戻す"
  now = Keep("hand-undo-7-undone.png", &now);
  for (const auto& [x, y] : stroke) EXPECT_EQ(Kind(now.At(x, y)), kStroke) << x << "," << y;
  // The title bar's OK asks before the drawing goes.
  input.Tap(w, 425, 27);
  HWND question = AwaitWindow(L"確認");
  now = Keep("hand-undo-8-asked.png", &now);
  ASSERT_NE(question, nullptr) << "the drawing was dropped unasked\n" << Tail(ReadFile(log_));
  Tap(pid_, 380, 465);  // "キャンセル": the sheet stays
  ASSERT_TRUE(Within(std::chrono::seconds(20), [&] { return !IsWindow(question); }));
  now = Keep("hand-undo-9-stays.png", &now);

  // A text mail again, from the end of the menu: the notice goes.
  Tap(pid_, 360, 773);
  input.Key(XK_Up);
  input.Key(XK_Return);  // "テキストメールにする"
  HWND drop = AwaitWindow(L"確認");
  now = Keep("hand-undo-10-drop.png", &now);
  ASSERT_NE(drop, nullptr);
  Tap(pid_, 173, 465);  // "はい"
  ASSERT_TRUE(Within(std::chrono::seconds(20), [&] { return !IsWindow(drop); }));
  now = Keep("hand-undo-11-text.png", &now);
  Tap(pid_, 360, 773);
  now = Keep("hand-undo-12-menu.png", &now);
  Tap(pid_, 325, 171);  // "下書き保存"
  ASSERT_TRUE(Within(std::chrono::seconds(20), [&] { return !IsWindow(sheet); })) << Tail(ReadFile(log_));
  std::vector<std::string> drafts = RawStored(kAccount, trays.drafts);
  ASSERT_EQ(drafts.size(), 1u);
  Email mail;
  ASSERT_TRUE(EmlCompose().Decode(&mail, &drafts[0]));
  EXPECT_EQ(mail.body.find(L"手書きメール"), std::wstring::npos) << qv::WideToUtf8(mail.body);
  EXPECT_EQ(mail.isPictureMail, 0);
}

}  // namespace

namespace {

// The handwriting page scrolled to its end with the keys, upright and turned:
// the canvas's last rows stand above the pen's state bar and its columns
// clear of the page's scroll bar, and a stroke along the lowest row that
// shows lands on the picture's last rows. The draft's JPEG says where each
// stroke went (upright in the left third, turned in the right third).
TEST_F(ComposeToolsRun, CanvasScrollsToItsLastRowsAboveTheStateBar) {
  if (IsSkipped()) return;
  RunTrays trays;
  HWND sheet = StartBlankHandwritten(&trays);
  ASSERT_NE(sheet, nullptr) << Tail(ReadFile(log_));
  XInput input;
  ASSERT_TRUE(input.Ready());
  Shot now = Keep("hand-end-1-portrait.png");
  struct Turn {
    const char* name;
    int subjectX;              // a point of the subject field across
    int strokeFrom, strokeTo;  // the stroke's extent, in the canvas's own columns
  };
  const Turn turns[] = {{"portrait", 275, 20, 150}, {"landscape", 200, 300, 430}};
  for (const Turn& t : turns) {
    if (&t != &turns[0]) {
      input.Key(XK_F9);
      now = Keep(std::string("hand-end-2-") + t.name + ".png", &now);
    }
    // Down from the subject field pages the canvas up into view; at the end
    // the focus leaves for the tab row.
    Tap(pid_, t.subjectX, 113);
    for (int i = 0; i < 3; ++i) input.Key(XK_Down);
    now = Keep(std::string("hand-end-3-") + t.name + "-scrolled.png", &now);
    // The paper's extent across row 300 and down its middle column.
    int left = 0;
    while (left < now.width / 2 && Kind(now.At(left, 300)) != kPaper) ++left;
    int right = left;
    while (right + 1 < now.width && Kind(now.At(right + 1, 300)) == kPaper) ++right;
    EXPECT_GE(right - left + 1, 450) << t.name << ": columns of the canvas are hidden";
    const int x = left + (t.strokeFrom + t.strokeTo) / 2;
    int lowest = 300;
    while (lowest + 1 < now.height && Kind(now.At(x, lowest + 1)) == kPaper) ++lowest;
    const Window w = WindowOfProcess(input.display(), pid_);
    input.Drag(w, {{left + t.strokeFrom, lowest}, {x, lowest}, {left + t.strokeTo, lowest}});
    now = Keep(std::string("hand-end-4-") + t.name + "-drawn.png", &now);
  }
  // Kept as a draft, the drawing with it.
  input.Tap(WindowOfProcess(input.display(), pid_), 745, 27);
  HWND question = AwaitWindow(L"確認");
  now = Keep("hand-end-5-question.png", &now);
  ASSERT_NE(question, nullptr) << Tail(ReadFile(log_));
  input.Key(XK_Return);  // "はい"
  HWND drawing = AwaitWindow(L"確認");
  now = Keep("hand-end-6-drawing-too.png", &now);
  ASSERT_NE(drawing, nullptr) << Tail(ReadFile(log_));
  Tap(pid_, 333, 305);  // "はい": the drawing too
  ASSERT_TRUE(Within(std::chrono::seconds(20), [&] { return !IsWindow(sheet); })) << Tail(ReadFile(log_));
  const std::vector<std::string> drafts = RawStored(kAccount, trays.drafts);
  ASSERT_EQ(drafts.size(), 1u);
  qv::Bitmap jpeg;
  ASSERT_TRUE(JpegOf(drafts[0], &jpeg)) << drafts[0].substr(0, 3000);
  ASSERT_EQ(jpeg.Height(), 450u);
  // Each stroke's top edge: with the pen 5 wide, the stroke along the last
  // row begins two rows above it.
  for (const Turn& t : turns) {
    int top = -1;
    for (int y = 0; y < 450 && top < 0; ++y) top = Kind(jpeg.Pixel((t.strokeFrom + t.strokeTo) / 2, y)) == kStroke ? y : -1;
    EXPECT_GE(top, 446) << t.name << ": the stroke along the lowest row shown lies " << 449 - top - 2
                        << " rows above the canvas's last";
  }
}

}  // namespace
