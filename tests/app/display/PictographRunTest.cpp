// The pictograph set in the real program in the tests' X server, by taps
// and keys: the pad opens on the hearts, a sun picked from it goes out
// through postfix as "<#FINE>", and a mail received from dovecot with
// "<#HEART><#FINE><#PEACH>" shows a heart, a sun and a peach in the list
// row, the subject field and the body. Each state is kept as a PNG.
#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "app/foundation/PictureChars.h"
#include "app/foundation/QvPictureCharBitmap.h"
#include "engine/public/content/Email.h"
#include "engine/public/content/EmlCompose.h"
#include "platform/gdi/Gdi.h"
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

// Where the glyph of `c` stands on the screen, as the 32-pixel sheet holds
// it (its outermost ring left out: the pad frames the selected cell in
// XOR); {-1, -1} when it is nowhere.
POINT FindGlyph(const Shot& shot, wchar_t c) {
  QvPictureCharBitmap* sheet = GetPictureCharBitmap(32);
  if (sheet == nullptr) return {-1, -1};
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, 32, 32);
  HGDIOBJ old = SelectObject(dc, bitmap);
  sheet->DrawChar(dc, RECT{0, 0, 32, 32}, c, FALSE, FALSE);
  std::vector<DWORD> glyph;
  for (int y = 1; y < 31; ++y)
    for (int x = 1; x < 31; ++x) {
      const COLORREF p = GetPixel(dc, x, y);
      glyph.push_back(static_cast<DWORD>(GetRValue(p)) << 16 | GetGValue(p) << 8 | GetBValue(p));
    }
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  for (int top = 0; top + 32 <= shot.height; ++top)
    for (int left = 0; left + 32 <= shot.width; ++left) {
      bool same = true;
      for (int y = 0; y < 30 && same; ++y)
        for (int x = 0; x < 30 && same; ++x) same = shot.At(left + 1 + x, top + 1 + y) == glyph[y * 30 + x];
      if (same) return {left, top};
    }
  return {-1, -1};
}

// A pixel of a pictograph rather than of text, paper or a highlight: of a
// strong colour that is not blue.
bool Colourful(DWORD p) {
  const int r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
  return std::max({r, g, b}) - std::min({r, g, b}) > 60 && !(b >= r && b >= g);
}

struct Mean {
  double r = 0, g = 0, b = 0;
  int n = 0;
  void Add(DWORD p) {
    r += p >> 16 & 0xFF, g += p >> 8 & 0xFF, b += p & 0xFF;
    ++n;
  }
  double Distance(const Mean& o) const {
    const double dr = r / n - o.r / o.n, dg = g / n - o.g / o.n, db = b / n - o.b / o.n;
    return dr * dr + dg * dg + db * db;
  }
};

// The mean colour of a glyph's strong pixels in the 32-pixel sheet.
Mean GlyphColour(wchar_t c) {
  Mean mean;
  QvPictureCharBitmap* sheet = GetPictureCharBitmap(32);
  if (sheet == nullptr) return mean;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, 32, 32);
  HGDIOBJ old = SelectObject(dc, bitmap);
  sheet->DrawChar(dc, RECT{0, 0, 32, 32}, c, FALSE, FALSE);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const COLORREF p = GetPixel(dc, x, y);
      const DWORD rgb = static_cast<DWORD>(GetRValue(p)) << 16 | GetGValue(p) << 8 | GetBValue(p);
      if (Colourful(rgb)) mean.Add(rgb);
    }
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  return mean;
}

// Which of `glyphs` a band of the screen shows, left to right: each column's
// strong pixels go to the glyph of the nearest colour; runs of a column or
// two (where two glyphs meet) are left out.
std::vector<wchar_t> GlyphsInBand(const Shot& shot, const RECT& band, const std::vector<wchar_t>& glyphs) {
  std::vector<Mean> references;
  for (wchar_t c : glyphs) references.push_back(GlyphColour(c));
  std::vector<std::pair<wchar_t, int>> runs;
  for (int x = band.left; x < band.right && x < shot.width; ++x) {
    Mean column;
    for (int y = band.top; y < band.bottom && y < shot.height; ++y)
      if (Colourful(shot.At(x, y))) column.Add(shot.At(x, y));
    wchar_t nearest = 0;
    if (column.n >= 2) {
      size_t best = 0;
      for (size_t i = 1; i < references.size(); ++i)
        if (column.Distance(references[i]) < column.Distance(references[best])) best = i;
      nearest = glyphs[best];
    }
    if (!runs.empty() && runs.back().first == nearest)
      ++runs.back().second;
    else
      runs.emplace_back(nearest, 1);
  }
  std::vector<wchar_t> out;
  for (const auto& [c, length] : runs)
    if (c != 0 && length >= 3 && (out.empty() || out.back() != c)) out.push_back(c);
  return out;
}

// What the sheet draws for the pictographs the runs look for: red hearts,
// a yellow sun, an orange-pink peach.
void ExpectLooks(wchar_t c) {
  struct Looks {
    wchar_t c;
    int minR, minG, maxG, maxB;
  };
  const Looks looks[] = {{0xE000, 200, 0, 100, 100}, {0xE047, 200, 0, 100, 100}, {0xE008, 230, 170, 255, 100},
                         {0xE09F, 200, 100, 160, 110}};
  for (const Looks& l : looks) {
    if (l.c != c) continue;
    const Mean m = GlyphColour(l.c);
    ASSERT_GT(m.n, 0) << std::hex << int(l.c);
    EXPECT_TRUE(m.r / m.n > l.minR && m.g / m.n > l.minG && m.g / m.n < l.maxG && m.b / m.n < l.maxB)
        << std::hex << int(l.c) << ": " << m.r / m.n << "," << m.g / m.n << "," << m.b / m.n;
    return;
  }
  ADD_FAILURE() << std::hex << int(c) << " has no looks to check";
}

class PictographRun : public DisplayTest {
 protected:
  void TearDown() override {
    KillProgram(pid_);
    DisplayTest::TearDown();
  }
  Shot Keep(const std::string& name, const Shot* before = nullptr) {
    return KeepSettled(pid_, OutputPath(name), before);
  }
  pid_t pid_ = -1;
  std::string log_;
};

TEST_F(PictographRun, ThePadOpensOnTheHeartsAndASunGoesOutAsFine) {
  if (IsSkipped()) return;
  PostfixPeer& smtp = PostfixPeer::Shared();
  ASSERT_TRUE(smtp.Ready()) << smtp.Error();
  smtp.ClearMail();
  RunTrays trays;
  ASSERT_TRUE(MakeRunAccount(kAccount, &smtp, nullptr, "", &trays));
  const std::string cas = root_ + "/cas.pem";
  std::ofstream(cas, std::ios::binary) << ReadFile(smtp.CaFile());
  log_ = root_ + "/program.log";
  pid_ = StartProgram(root_, log_, {"mailto:friend@example.jp?subject=fine"}, {"SSL_CERT_FILE=" + cas});
  ASSERT_GT(pid_, 0);
  HWND sheet = AwaitWindow(kTitle, nullptr, L"Dialog");
  ASSERT_NE(sheet, nullptr) << Tail(ReadFile(log_));
  Shot now = Keep("pictograph-run-1-compose.png");
  XInput input;
  ASSERT_TRUE(input.Ready());
  Tap(pid_, 120, 420);  // into the body
  input.Type("hare ");
  now = Keep("pictograph-run-2-typed.png", &now);
  Tap(pid_, 360, 773);  // メニュー
  now = Keep("pictograph-run-3-menu.png", &now);
  Tap(pid_, 340, 615);  // 絵文字・記号...: the web set's pad
  now = Keep("pictograph-run-4-web-pad.png", &now);
  // The pad drawn whole before its menu is asked for, and the menu up
  // (over the pad's right columns) before its item is tapped.
  now = Settled(pid_);
  Tap(pid_, 360, 773);  // メニュー
  Within(std::chrono::seconds(20), [&] { return Differing(now, qv::test::Grab(pid_), 620, 700) > 1000; });
  now = Keep("pictograph-run-5-web-pad-menu.png", &now);
  Tap(pid_, 360, 653);  // 絵文字: the pictograph set's pad
  ASSERT_NE(AwaitWindow(L"絵文字"), nullptr) << Tail(ReadFile(log_));
  // The pad is up once its first page is drawn, the menu it came from gone.
  Within(std::chrono::seconds(20), [&] { return FindGlyph(qv::test::Grab(pid_), 0xE000).x >= 0; });
  now = Keep("pictograph-run-6-pad.png", &now);

  // The first page opens on the hearts: HEART, LOVELOVE, CHEART, BHEART.
  ExpectLooks(0xE000);
  ExpectLooks(0xE047);
  ExpectLooks(0xE008);
  const POINT heart = FindGlyph(now, 0xE000);
  ASSERT_GE(heart.x, 0) << "no heart on the pad";
  const wchar_t hearts[] = {0xE057, 0xE065, 0xE047};
  for (int i = 0; i < 3; ++i) {
    const POINT at = FindGlyph(now, hearts[i]);
    EXPECT_EQ(at.x, heart.x + 32 * (i + 1)) << std::hex << int(hearts[i]);
    EXPECT_EQ(at.y, heart.y) << std::hex << int(hearts[i]);
  }
  // The sun (FINE) in its cell of the table, picked and put in.
  const int sun = GetPictureCharIndex(0xE008);
  const POINT sunAt = FindGlyph(now, 0xE008);
  ASSERT_EQ(sunAt.x, heart.x + sun % 7 * 32);
  ASSERT_EQ(sunAt.y, heart.y + sun / 7 * 32);
  // Tapped twice quickly: the second tap (a double-click to the window
  // system) puts the selected sun in.
  Tap(pid_, sunAt.x + 16, sunAt.y + 16);
  Tap(pid_, sunAt.x + 16, sunAt.y + 16);
  now = Keep("pictograph-run-8-sun-put-in.png", &now);
  Tap(pid_, 360, 773);  // メニュー
  now = Keep("pictograph-run-9-pad-menu.png", &now);
  Tap(pid_, 360, 720);  // 閉じる
  ASSERT_TRUE(Within(std::chrono::seconds(20), [] { return FindWindowW(nullptr, L"絵文字") == nullptr; }));
  now = Keep("pictograph-run-10-pad-closed.png", &now);

  // Sent: the sun travels as its token in an ISO-2022-JP body.
  Tap(pid_, 120, 773);  // 送信
  const std::vector<std::string> sent = smtp.WaitForMail(1);
  ASSERT_EQ(sent.size(), 1u) << Tail(ReadFile(log_)) << smtp.Log();
  Keep("pictograph-run-11-sent.png");
  const std::string& bytes = sent[0];
  for (const char* part : {"Content-Type: text/x-vmemodx; charset=\"iso-2022-jp\"", "\nhare <#FINE>"})
    EXPECT_NE(bytes.find(part), std::string::npos) << part << "\n" << bytes;
  EXPECT_EQ(bytes.find("<#SPADE>"), std::string::npos) << bytes;
  // Read back, the token is the sun's code unit again.
  std::string raw = bytes;
  Email mail;
  ASSERT_TRUE(EmlCompose().Decode(&mail, &raw));
  EXPECT_NE(mail.body.find(L"hare \xE008"), std::wstring::npos) << bytes;
}

// A mail whose subject carries the three pictographs as Shift_JIS and whose
// body carries them as tokens.
std::string ThreePictographMail() {
  return "From: friend@example.jp\r\nTo: me@example.com\r\n"
         "Subject: =?Shift_JIS?B?" + Base64("\xF0\x40\xF0\x48\xF0\xE0") + "?=\r\n"
         "Message-ID: <three@example.jp>\r\nMIME-Version: 1.0\r\n"
         "Content-Type: text/x-vmemodx; charset=\"iso-2022-jp\"\r\n\r\n"
         "<#HEART><#FINE><#PEACH>\r\n";
}

TEST_F(PictographRun, AReceivedHeartSunAndPeachShowInTheListSubjectAndBody) {
  if (IsSkipped()) return;
  DovecotPeer& pop = DovecotPeer::Shared();
  ASSERT_TRUE(pop.Ready()) << pop.Error();
  const std::string user = pop.NewMailbox();
  pop.AddMessage(user, ThreePictographMail());
  RunTrays trays;
  ASSERT_TRUE(MakeRunAccount(kAccount, nullptr, &pop, user, &trays));
  const std::string cas = root_ + "/cas.pem";
  std::ofstream(cas, std::ios::binary) << ReadFile(pop.CaFile());
  log_ = root_ + "/program.log";
  pid_ = StartProgram(root_, log_, {}, {"SSL_CERT_FILE=" + cas});
  ASSERT_GT(pid_, 0);
  ASSERT_TRUE(Within(std::chrono::seconds(30), [&] {
    return ReadFile(log_).find("QvMail: launcher shown") != std::string::npos;
  })) << ReadFile(log_);
  Shot now = Keep("pictograph-run-20-launcher.png");
  XInput input;
  ASSERT_TRUE(input.Ready());
  Tap(pid_, 360, 773);  // メニュー
  Tap(pid_, 360, 379);  // 受信
  ASSERT_TRUE(Within(std::chrono::seconds(60), [&] { return pop.Log().find("retr=1/") != std::string::npos; }))
      << ReadFile(log_) << pop.Log();
  ASSERT_NE(AwaitWindow(L"お知らせ"), nullptr);
  now = Keep("pictograph-run-21-received.png");
  input.Key(XK_Return);
  ASSERT_TRUE(Within(std::chrono::seconds(20), [] { return FindWindowW(nullptr, L"お知らせ") == nullptr; }));
  Tap(pid_, 100, 70);  // 受信ﾎﾞｯｸｽ
  now = Keep("pictograph-run-22-box.png", &now);
  Tap(pid_, 120, 773);  // 開く: the receive folder's list
  ASSERT_NE(AwaitWindow(L"受信ﾌｫﾙﾀﾞ"), nullptr) << Tail(ReadFile(log_));
  now = Keep("pictograph-run-23-list.png", &now);
  const std::vector<wchar_t> three = {0xE000, 0xE008, 0xE09F};  // HEART, FINE, PEACH
  for (wchar_t c : three) ExpectLooks(c);
  EXPECT_EQ(GlyphsInBand(now, RECT{40, 103, 470, 137}, three), three) << "the list row's subject";
  EXPECT_EQ(GlyphsInBand(now, RECT{0, 405, 470, 437}, three), three) << "the list's preview of the body";
  Tap(pid_, 120, 773);  // 開く: the message
  ASSERT_NE(AwaitWindow(kTitle, nullptr, L"Dialog"), nullptr) << Tail(ReadFile(log_));
  now = Keep("pictograph-run-24-message.png", &now);
  EXPECT_EQ(GlyphsInBand(now, RECT{62, 148, 450, 180}, three), three) << "the subject field";
  EXPECT_EQ(GlyphsInBand(now, RECT{0, 184, 450, 216}, three), three) << "the body";
  // Nothing else on those lines: the bands hold the three and no more.
  EXPECT_EQ(GlyphsInBand(now, RECT{0, 220, 450, 680}, three), std::vector<wchar_t>{}) << "below the body's line";
}

}  // namespace
