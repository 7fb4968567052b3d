// The pictograph sets: the libraries' glyph sheets, the program-wide sheets
// by font height, a glyph's drawing, and text with pictographs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <sstream>
#include <stdexcept>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/foundation/PictureChars.h"
#include "app/foundation/PictureText.h"
#include "app/foundation/QvPictureCharBitmap.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Surface.h"
#include "platform/imaging/Imaging.h"
#include "platform/kernel/Library.h"
#include "tools/pictographs/PictographArt.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);

// A memory DC on a bitmap, its pixels read straight.
class Canvas {
 public:
  Canvas(int width, int height, COLORREF fill = kWhite) {
    dc_ = CreateCompatibleDC(nullptr);
    bitmap_ = CreateCompatibleBitmap(dc_, width, height);
    old_ = SelectObject(dc_, bitmap_);
    const RECT all{0, 0, width, height};
    HBRUSH brush = CreateSolidBrush(fill);
    FillRect(dc_, &all, brush);
    DeleteObject(brush);
    SetBkMode(dc_, TRANSPARENT);
  }
  ~Canvas() {
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  HDC dc() const { return dc_; }
  COLORREF At(int x, int y) const { return GetPixel(dc_, x, y); }
  bool SameArea(const Canvas& other, const RECT& r) const {
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x)
        if (At(x, y) != other.At(x, y)) return false;
    return true;
  }
  // Into the build folder, to be looked at.
  void SavePng(const std::string& name) const {
    const qv::Bitmap snapshot = qv::gdi::SurfaceOf(bitmap_)->Snapshot();
    std::vector<BYTE> png;
    ASSERT_TRUE(qv::EncodePng(snapshot.Data(), &png));
    const char* dir = std::getenv("QV_BINARY_DIR");
    std::ofstream(std::string(dir && *dir ? dir : ".") + "/" + name + ".png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  }

 private:
  HDC dc_;
  HBITMAP bitmap_;
  HGDIOBJ old_;
};

// The UI font at a cell height, selected into a DC for the scope.
class Font {
 public:
  Font(HDC dc, int height, int weight = 400) : dc_(dc) {
    LOGFONTW lf{};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfCharSet = SHIFTJIS_CHARSET;
    std::wcsncpy(lf.lfFaceName, L"ＭＳ Ｐゴシック", LF_FACESIZE - 1);
    font_ = CreateFontIndirectW(&lf);
    old_ = SelectObject(dc_, font_);
  }
  ~Font() {
    SelectObject(dc_, old_);
    DeleteObject(font_);
  }

 private:
  HDC dc_;
  HFONT font_;
  HGDIOBJ old_;
};

int TextWidth(HDC dc, const std::wstring& text) {
  SIZE size{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  return size.cx;
}

// How many colours other than white a glyph has: a generated tile has two
// (tile and digits), a pictograph drawn from the font, scaled, has many.
size_t Colours(const QvPictureCharBitmap& sheet, int index) {
  Canvas cell(sheet.GlyphWidth(), sheet.GlyphHeight());
  sheet.DrawChar(cell.dc(), RECT{0, 0, sheet.GlyphWidth(), sheet.GlyphHeight()}, sheet.CharTable()[index], FALSE,
                 FALSE);
  std::set<COLORREF> colours;
  for (int y = 0; y < sheet.GlyphHeight(); ++y)
    for (int x = 0; x < sheet.GlyphWidth(); ++x)
      if (cell.At(x, y) != kWhite) colours.insert(cell.At(x, y));
  return colours.size();
}

// Mean colour of a glyph's own pixels (white when it has none).
COLORREF MeanColour(const QvPictureCharBitmap& sheet, wchar_t c) {
  const int g = sheet.GlyphWidth();
  Canvas cell(g, g);
  sheet.DrawChar(cell.dc(), RECT{0, 0, g, g}, c, FALSE, FALSE);
  long r = 0, gr = 0, b = 0, n = 0;
  for (int y = 0; y < g; ++y)
    for (int x = 0; x < g; ++x) {
      if (cell.At(x, y) == kWhite) continue;
      r += GetRValue(cell.At(x, y));
      gr += GetGValue(cell.At(x, y));
      b += GetBValue(cell.At(x, y));
      ++n;
    }
  return n ? RGB(r / n, gr / n, b / n) : kWhite;
}

// Above 32 pixels the largest sheet is scaled.
TEST(PictographSheets, FontHeightsPickTheSheetsOfTheirGlyphSize) {
  struct Case {
    int fontHeight, glyph;  // 0: no sheet
  };
  const Case cases[] = {{0, 0},   {12, 0},  {13, 13}, {14, 24}, {20, 24}, {24, 24},
                        {25, 32}, {30, 32}, {32, 32}, {33, 32}, {-13, 0}, {48, 32}};
  for (const Case& c : cases) {
    for (PictureSet set : {PictureSet::kPicture, PictureSet::kWebPicture}) {
      const bool web = set == PictureSet::kWebPicture;
      QvPictureCharBitmap* sheet = web ? GetWebPictureCharBitmap(c.fontHeight) : GetPictureCharBitmap(c.fontHeight);
      SCOPED_TRACE("font height " + std::to_string(c.fontHeight) + (web ? " web" : " picture"));
      if (c.glyph == 0) {
        EXPECT_EQ(sheet, nullptr);
        continue;
      }
      ASSERT_NE(sheet, nullptr);
      EXPECT_EQ(sheet->GlyphWidth(), c.glyph);
      EXPECT_EQ(sheet->Columns(), web ? 12 : 7);
      EXPECT_EQ(sheet->Columns() * sheet->Rows(), web ? 252 : 168) << "whole rows, in table order";
      EXPECT_EQ(sheet, web ? GetWebPictureCharBitmap(c.glyph) : GetPictureCharBitmap(c.glyph)) << "one per size";
    }
  }
}

std::vector<pictographs::Entry> Table();

// Every character has a glyph: from the font (the pictograph set where its
// table line names an emoji, the web set where the carriers' table maps it
// to one), a generated tile otherwise; cells past the last are empty.
TEST(PictographSheets, EveryCharacterHasItsGlyphFromTheFontOrGenerated) {
  const wchar_t unmappedWeb[] = {0xE6D1, 0xE6D2, 0xE6D4, 0xE6D5, 0xE6DF, 0xE6E1, 0xE70C, 0xE70D};
  std::set<wchar_t> tiles;
  for (const pictographs::Entry& entry : Table())
    if (entry.emoji.empty()) tiles.insert(pictographs::CharOfCode(entry.code));
  EXPECT_EQ(tiles.size(), 15u);
  for (int size : {13, 24, 32}) {
    for (PictureSet set : {PictureSet::kPicture, PictureSet::kWebPicture}) {
      QvPictureCharBitmap sheet(set);
      ASSERT_TRUE(sheet.Load(size));
      for (int i = 0; i < sheet.CharCount(); ++i) {
        const wchar_t c = sheet.CharTable()[i];
        const bool generated = set == PictureSet::kWebPicture
                                   ? std::count(std::begin(unmappedWeb), std::end(unmappedWeb), c) > 0
                                   : tiles.count(c) > 0;
        const size_t colours = Colours(sheet, i);
        EXPECT_EQ(colours == 2, generated) << std::hex << int(c) << " at " << std::dec << size << ": " << colours;
        EXPECT_NE(MeanColour(sheet, c), kWhite) << std::hex << int(c) << " has no glyph";
      }
      // The library's own bitmap (the holder keeps its copy selected).
      const bool web = set == PictureSet::kWebPicture;
      const int id = size == 13 ? (web ? 21020 : 21016) : size == 24 ? (web ? 21021 : 21012) : (web ? 21022 : 21013);
      HBITMAP bitmap = LoadBitmapW(PictureCharLibrary(set), MAKEINTRESOURCEW(id));
      ASSERT_NE(bitmap, nullptr) << id;
      HDC sheetDc = CreateCompatibleDC(nullptr);
      HGDIOBJ old = SelectObject(sheetDc, bitmap);
      for (int i = sheet.CharCount(); i < sheet.Columns() * sheet.Rows(); ++i)
        for (int y = 0; y < size; ++y)
          for (int x = 0; x < size; ++x)
            ASSERT_EQ(GetPixel(sheetDc, i % sheet.Columns() * size + x, i / sheet.Columns() * size + y), kWhite)
                << "cell " << i << " is empty";
      SelectObject(sheetDc, old);
      DeleteDC(sheetDc);
      DeleteObject(bitmap);
    }
  }
}

// The glyphs stand in the table's order: known pictures at their places.
TEST(PictographSheets, GlyphsStandInTheTablesOrder) {
  struct Case {
    PictureSet set;
    wchar_t c;
    bool (*looks)(COLORREF);
    const char* what;
  };
  auto sunny = [](COLORREF m) { return GetRValue(m) > 200 && GetGValue(m) > 150 && GetBValue(m) < 150; };
  auto red = [](COLORREF m) { return GetRValue(m) > 200 && GetGValue(m) < 170 && GetBValue(m) < 170; };
  auto dark = [](COLORREF m) { return GetRValue(m) < 110 && GetGValue(m) < 110 && GetBValue(m) < 110; };
  auto peach = [](COLORREF m) { return GetRValue(m) > 200 && GetGValue(m) > 100 && GetBValue(m) < 160; };
  const Case cases[] = {
      {PictureSet::kWebPicture, 0xE63E, sunny, "sun"},   {PictureSet::kWebPicture, 0xE6EC, red, "heart"},
      {PictureSet::kPicture, 0xE008, sunny, "sun (FINE)"}, {PictureSet::kPicture, 0xE000, red, "heart (HEART)"},
      {PictureSet::kPicture, 0xE04A, dark, "spade (SPADE)"}, {PictureSet::kPicture, 0xE09F, peach, "peach (PEACH)"},
      {PictureSet::kWebPicture, 0xE6F0, sunny, "smile"},
  };
  for (const Case& c : cases) {
    QvPictureCharBitmap sheet(c.set);
    ASSERT_TRUE(sheet.Load(32));
    const COLORREF mean = MeanColour(sheet, c.c);
    EXPECT_TRUE(c.looks(mean)) << c.what << " " << std::hex << int(c.c) << " mean " << mean;
  }
}

TEST(PictographSheets, DrawCharCopiesTheGlyphAndFramesItInXor) {
  QvPictureCharBitmap sheet(PictureSet::kWebPicture);
  ASSERT_TRUE(sheet.Load(24));
  const RECT rect{3, 5, 3 + 24, 5 + 24};
  Canvas plain(40, 40);
  ASSERT_TRUE(sheet.DrawChar(plain.dc(), rect, 0xE63E, FALSE, TRUE));
  struct Case {
    BOOL highlighted;
    int colour;
  };
  for (const Case& c : {Case{TRUE, COLOR_HIGHLIGHT}, Case{FALSE, COLOR_BTNFACE}}) {
    Canvas framed(40, 40);
    ASSERT_TRUE(sheet.DrawChar(framed.dc(), rect, 0xE63E, TRUE, c.highlighted));
    const COLORREF pen = ~GetSysColor(c.colour) & 0xFFFFFF;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 40; ++x) {
        const bool border = x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom &&
                            (x == rect.left || x == rect.right - 1 || y == rect.top || y == rect.bottom - 1);
        ASSERT_EQ(framed.At(x, y), border ? plain.At(x, y) ^ pen : plain.At(x, y)) << x << "," << y;
      }
  }
  Canvas untouched(40, 40);
  EXPECT_FALSE(sheet.DrawChar(untouched.dc(), rect, L'A', TRUE, TRUE));
  EXPECT_FALSE(sheet.DrawChar(untouched.dc(), rect, 0xE001, TRUE, TRUE)) << "a character of the other set";
  EXPECT_TRUE(untouched.SameArea(Canvas(40, 40), RECT{0, 0, 40, 40}));
}

// Text with pictographs, against the same text with U+3013 in their places.
class PictureTextTest : public ::testing::Test {
 protected:
  void TearDown() override { SetPictureCharLibraryNames(nullptr, nullptr); }
};

TEST_F(PictureTextTest, PictographsTakeTheGetaCellAndShowTheirGlyph) {
  struct Case {
    const wchar_t* text;
    const wchar_t* geta;  // the same with U+3013 for every pictograph
    int fontHeight;       // the font's cell height
    const wchar_t* missing;
    bool glyphs;
  };
  const Case cases[] = {
      {L"A\uE63EB", L"A\u3013B", 24, nullptr, true},
      {L"件名\uE001\uE6F0です", L"件名\u3013\u3013です", 32, nullptr, true},
      {L"\uE63E\uE63F", L"\u3013\u3013", 13, nullptr, true},
      {L"x\uE63Ey", L"x\u3013y", 12, nullptr, false},  // no sheet for 12 pixels
      {L"x\uE001y", L"x\u3013y", 24, L"NoSuchPictureChar.dll", false},
      {L"大\uE008\uE63E", L"大\u3013\u3013", 48, nullptr, true},  // the 32-pixel sheet, scaled
  };
  for (const Case& c : cases) {
    SetPictureCharLibraryNames(c.missing, nullptr);
    SCOPED_TRACE(std::to_string(c.fontHeight) + (c.missing ? " without the set" : ""));
    Canvas drawn(400, 64), reference(400, 64);
    Font f1(drawn.dc(), c.fontHeight), f2(reference.dc(), c.fontHeight);
    const int end = DrawPictureText(drawn.dc(), 2, 3, c.text, -1);
    ExtTextOutW(reference.dc(), 2, 3, 0, nullptr, c.geta, static_cast<UINT>(std::wcslen(c.geta)), nullptr);
    const SIZE extent = GetPictureTextExtent(drawn.dc(), c.text, -1);
    EXPECT_EQ(end - 2, extent.cx);
    // The text's own characters stand where they stand beside U+3013.
    int x = 2;
    bool same = true;
    for (const wchar_t* p = c.text; *p; ++p) {
      const int w = TextWidth(drawn.dc(), std::wstring(1, IsPictureChar(*p) || IsWebPictureChar(*p) ? 0x3013 : *p));
      const RECT cell{x, 0, x + w, 64};
      const bool pictograph = IsPictureChar(*p) || IsWebPictureChar(*p);
      if (!pictograph || !c.glyphs) {
        EXPECT_TRUE(drawn.SameArea(reference, cell)) << "character " << (p - c.text);
      } else {
        same = same && drawn.SameArea(reference, cell);
        // The glyph itself, from the sheet picked for the font height.
        QvPictureCharBitmap* sheet = GetPictureCharBitmapFor(*p, c.fontHeight);
        ASSERT_NE(sheet, nullptr);
        EXPECT_NE(drawn.At(x + w / 2, 3 + c.fontHeight / 2), kWhite);
      }
      x += w;
    }
    EXPECT_EQ(x - 2, extent.cx) << "as wide as with U+3013";
    if (c.glyphs) {
      EXPECT_FALSE(same) << "the glyphs were drawn, not U+3013";
    }
  }
}

// The glyph is centred in its cell; the sheet's white around it never shows.
TEST_F(PictureTextTest, AGlyphLiesOverTheBackgroundOrFillsItsCellWhenOpaque) {
  const COLORREF blue = RGB(0, 0, 160), green = RGB(0, 140, 0);
  struct Case {
    int mode;
    COLORREF canvas, around;
  };
  for (const Case& c : {Case{OPAQUE, kWhite, blue}, Case{TRANSPARENT, green, green}}) {
    Canvas canvas(60, 40, c.canvas), glyph(60, 40);
    Font font(canvas.dc(), 24);
    SetBkMode(canvas.dc(), c.mode);
    SetBkColor(canvas.dc(), blue);
    DrawPictureText(canvas.dc(), 0, 0, L"\uE63E", 1);
    TEXTMETRICW metrics{};
    GetTextMetricsW(canvas.dc(), &metrics);
    const int cell = TextWidth(canvas.dc(), L"\u3013"), side = std::min<int>(cell, metrics.tmHeight);
    const int left = (cell - side) / 2, top = (metrics.tmHeight - side) / 2;
    ASSERT_TRUE(GetWebPictureCharBitmap(24)->DrawChar(glyph.dc(), RECT{left, top, left + side, top + side}, 0xE63E,
                                                      FALSE, FALSE));
    int inkPixels = 0, whitePixels = 0;
    for (int y = 0; y < metrics.tmHeight; ++y)
      for (int x = 0; x < cell; ++x) {
        const bool ink = glyph.At(x, y) != kWhite;
        ASSERT_EQ(canvas.At(x, y), ink ? glyph.At(x, y) : c.around) << x << "," << y;
        ++(ink ? inkPixels : whitePixels);
      }
    EXPECT_GT(inkPixels, side * side / 4);
    EXPECT_GT(whitePixels, 0);
  }
  // A glyph's own white (the envelope) is no hole for the background.
  Canvas canvas(60, 40, green);
  Font font(canvas.dc(), 32);
  DrawPictureText(canvas.dc(), 0, 0, L"\uE6D3", 1);
  const int cell = TextWidth(canvas.dc(), L"\u3013");
  int holes = 0;
  for (int y = 12; y < 22; ++y)
    for (int x = cell / 2 - 5; x < cell / 2 + 5; ++x) holes += canvas.At(x, y) == green;
  EXPECT_EQ(holes, 0);
}

TEST_F(PictureTextTest, ABoxCutsTheTextWithAnEllipsisUntilItFits) {
  Canvas canvas(300, 40);
  Font font(canvas.dc(), 24);
  const int cell = TextWidth(canvas.dc(), L"\u3013"), dots = TextWidth(canvas.dc(), L"...");
  const wchar_t* text = L"\uE63E\uE63F\uE640\uE641";
  // Cut: the most whole pictographs that leave room for "..." after them.
  auto cut = [&](int room) { return std::max(0, room - dots) / cell * cell + dots; };
  struct Case {
    int room;
    UINT flags;
    int width;  // drawn
  };
  const Case cases[] = {
      {4 * cell, PT_END_ELLIPSIS, 4 * cell},                    // fits exactly
      {4 * cell - 1, PT_END_ELLIPSIS, cut(4 * cell - 1)},       // one pixel short
      {2 * cell + dots, PT_END_ELLIPSIS, 2 * cell + dots},      // two and "..."
      {2 * cell + dots - 1, PT_END_ELLIPSIS, cell + dots},      // one and "..."
      {dots - 1, PT_END_ELLIPSIS, dots},                        // "..." alone
      {2 * cell, PT_LEFT, 4 * cell},                            // cut only by the box
  };
  for (const Case& c : cases)
    EXPECT_EQ(DrawPictureTextInBox(canvas.dc(), RECT{0, 0, c.room, 30}, text, -1, c.flags), c.width) << c.room;
  // Nothing is drawn outside the box but with PT_NOCLIP.
  for (UINT noclip : {0u, PT_NOCLIP}) {
    Canvas box(300, 40);
    Font f(box.dc(), 24);
    DrawPictureTextInBox(box.dc(), RECT{0, 0, cell + cell / 2, 30}, text, -1, PT_LEFT | noclip);
    bool outside = false;
    for (int y = 0; y < 40; ++y)
      for (int x = cell + cell / 2; x < 300; ++x) outside = outside || box.At(x, y) != kWhite;
    EXPECT_EQ(outside, noclip != 0);
  }
  int widths[4] = {};
  EXPECT_EQ(FitPictureText(canvas.dc(), text, 4, 2 * cell + 1, widths), 2);
  EXPECT_EQ(widths[3], 4 * cell);
}

// A look at text with pictographs at the three sizes, plain and highlighted.
TEST_F(PictureTextTest, SampleLinesLookRight) {
  Canvas canvas(480, 240);
  const wchar_t* line = L"お知らせ\uE63E\uE63F晴れ\uE6F0 件名\uE000\uE008\uE09F ok\uE6E2\uE6D1\uE095";
  int y = 4;
  for (int height : {13, 24, 25, 32, 48}) {
    Font font(canvas.dc(), height, height == 25 ? 700 : 400);  // 25 bold: an unread row of the mail list
    const int width = DrawPictureText(canvas.dc(), 4, y, line, -1) - 4;
    EXPECT_EQ(width, GetPictureTextExtent(canvas.dc(), line, -1).cx);
    y += height + 6;
  }
  Font font(canvas.dc(), 24);
  const RECT row{0, y, 480, y + 36};
  HBRUSH highlight = CreateSolidBrush(GetSysColor(COLOR_HIGHLIGHT));
  FillRect(canvas.dc(), &row, highlight);
  DeleteObject(highlight);
  SetTextColor(canvas.dc(), GetSysColor(COLOR_HIGHLIGHTTEXT));
  DrawPictureTextInBox(canvas.dc(), RECT{44, y, 300, y + 36},
                       L"長い件名\uE6F0はここで切れて…続きがあります\uE63E\uE63E", -1, PT_VCENTER | PT_END_ELLIPSIS);
  EXPECT_EQ(canvas.At(301, y + 18), GetSysColor(COLOR_HIGHLIGHT)) << "nothing past the box";
  canvas.SavePng("pictographs-text");
}

}  // namespace

namespace {

// The pictographs' names as the mail tokens have them, code by code, in
// their order (the token is "<#" name ">").
constexpr const char* kTokenNames =
    "F040 HEART, F041 CLOCK, F042 TELEPHONE, F043 CUP, F044 STAR, F045 VSEL, F046 HSEL, F047 DENPA, F048 FINE, "
    "F049 RAIN, F04A CLOUD, F04B TEAR, F04C SMILE, F04D KISS, F04E MELODY, F04F CAR, F050 TRAIN, F051 PLANE, "
    "F052 BIKE, F053 HOME, F054 BUIL, F055 PEACE, F056 DINNER, F057 GLASS, F058 CRY, F059 TULIP, F05A BASEBALL, "
    "F05B BALL, F05C PUNCH, F05D THUNDER, F05E ANGRY, F05F BEER, F060 NOTE, F061 PEN, F062 DOKURO, F063 MAIL, "
    "F064 NOSMOKING, F065 BELL, F066 FLOWER, F067 SPA, F068 MOON, F069 FLAG, F06A MASK, F06B RECORD, F06C MEAT, "
    "F06D DOG, F06E CAT, F06F MONKEY, F070 ELEPHANT, F071 TAKO, F072 NOODLE, F073 MIC, F074 PIKI, F075 PIYOPIYO, "
    "F076 SLEEP, F077 COFFEE, F078 TABACCO, F079 AUAU, F07A ONIGIRI, F07B BAG, F07C UNCHI, F07D TIE, F07E SHIRT, "
    "F080 SUIKA, F081 ICE, F082 BIKINI, F083 HASAMI, F084 CHUSHA, F085 MARINE, F086 FROG, F087 BYEBYE, "
    "F088 BHEART, F089 DIA, F08A CLUBS, F08B SPADE, F08C CLIP, F08D SNOWMAN, F08E CAKE, F08F APPLE, F090 PRESENT, "
    "F091 MONEY, F092 EXIT, F093 DOOR, F094 OYAJI, F095 PHS, F096 HOSHI, F097 TICKET, F098 LOVELOVE, "
    "F099 HIRAMEKI, F09A PETA, F09B NIKONIKO, F09C TENNIS, F09D MOVIE, F09E SKI, F09F !!, F0A0 !?, F0A1 ?, "
    "F0A2 DOWN, F0A3 UP, F0A4 GOOD, F0A5 MORIMORI, F0A6 CHEART, F0A7 UZUMAKI, F0A8 TYPHOON, F0A9 SEA, F0AA SURF, "
    "F0AB YAMA, F0AC FUJI, F0AD CAMP, F0AE OCHIBA, F0AF BUS, F0B0 SOCCER, F0B1 BEGINNER, F0B2 REW, F0B3 FF, "
    "F0B4 IMPORTANT, F0B5 18KIN, F0B6 CAUTION, F0B7 RECICLE, F0B8 BARI3, F0B9 DEMPA, F0BA PEKE, F0BB COPY, "
    "F0BC REG, F0BD 777, F0BE 0, F0BF 1, F0C0 2, F0C1 3, F0C2 4, F0C3 5, F0C4 6, F0C5 7, F0C6 8, F0C7 9, "
    "F0C8 ARIES, F0C9 TAURUS, F0CA GEMINI, F0CB CANCER, F0CC LEO, F0CD VIRGO, F0CE LIBLA, F0CF SCORPIO, "
    "F0D0 OPHIUCHUS, F0D1 SAGITTA, F0D2 CAPRICO, F0D3 AQUARIUS, F0D4 PISCES, F0D5 JIZOU, F0D6 MAKUDO, F0D7 MOS, "
    "F0D9 LOTTE, F0DB DOUTOR, F0E0 PEACH, F0E3 !DONKEY, F0E7 LAWSON, F0E9 AM/PM, F0F0 SEIBU, F0FC 85, "
    "F140 MOYAI, F148 UFJ, F14D EXIT2, F150 TS-CRY";

std::vector<std::pair<unsigned, std::string>> TokenNames() {
  std::vector<std::pair<unsigned, std::string>> out;
  std::stringstream split(kTokenNames);
  for (std::string item; std::getline(split >> std::ws, item, ',');) {
    const size_t blank = item.find(' ');
    out.emplace_back(std::stoul(item.substr(0, blank), nullptr, 16), item.substr(blank + 1));
  }
  return out;
}

std::vector<pictographs::Entry> Table() { return pictographs::ReadTable(QV_PICTOGRAPH_TABLE); }

// The glyph of `c` as the set's library holds it at that size.
pictographs::Sheet CellOf(const QvPictureCharBitmap& sheet, wchar_t c) {
  const int g = sheet.GlyphWidth();
  Canvas cell(g, g);
  sheet.DrawChar(cell.dc(), RECT{0, 0, g, g}, c, FALSE, FALSE);
  pictographs::Sheet out{g, g, {}};
  for (int y = 0; y < g; ++y)
    for (int x = 0; x < g; ++x) {
      const COLORREF p = cell.At(x, y);
      out.pixels.push_back(static_cast<uint32_t>(GetRValue(p)) << 16 | GetGValue(p) << 8 | GetBValue(p));
    }
  return out;
}

// FNV-1a over every cell of a set's sheet at one size, in table order.
uint64_t SheetHash(PictureSet set, int size) {
  QvPictureCharBitmap sheet(set);
  if (!sheet.Load(size)) return 0;
  uint64_t hash = 14695981039346656037ull;
  for (int i = 0; i < sheet.CharCount(); ++i)
    for (uint32_t p : CellOf(sheet, sheet.CharTable()[i]).pixels)
      for (int b = 2; b >= 0; --b) hash = (hash ^ (p >> (8 * b) & 0xFF)) * 1099511628211ull;  // R, G, B
  return hash;
}

TEST(PictographTable, NamesAreTheTokensCodeByCode) {
  const auto expected = TokenNames();
  ASSERT_EQ(expected.size(), 163u);
  const std::vector<pictographs::Entry> table = Table();
  ASSERT_EQ(table.size(), expected.size());
  std::set<int> places;
  for (size_t i = 0; i < table.size(); ++i) {
    EXPECT_EQ(table[i].code, expected[i].first) << "line " << table[i].line;
    EXPECT_EQ(table[i].name, expected[i].second) << "line " << table[i].line;
    // F040 + n is U+E000 + n (188 a row), and falls on one character of the set.
    const wchar_t c = pictographs::CharOfCode(table[i].code);
    EXPECT_EQ(pictographs::CodeOfChar(c), table[i].code);
    places.insert(GetPictureCharIndex(c));
  }
  EXPECT_EQ(places.size(), 163u) << "every character once";
  EXPECT_EQ(places.count(-1), 0u);
  // The pad's first cells are the hearts.
  for (const auto& [index, name] : {std::pair{0, "HEART"}, {1, "LOVELOVE"}, {2, "CHEART"}, {3, "BHEART"}}) {
    const wchar_t c = PictureCharTable()[index];
    const auto at = std::find_if(table.begin(), table.end(),
                                 [&](const pictographs::Entry& e) { return pictographs::CharOfCode(e.code) == c; });
    ASSERT_NE(at, table.end());
    EXPECT_EQ(at->name, name) << index;
  }
  // A few decisions a reader checks first.
  const std::pair<const char*, std::vector<uint32_t>> picks[] = {
      {"HEART", {0x2764}}, {"TELEPHONE", {0x260E}}, {"FINE", {0x2600}}, {"CLOUD", {0x2601}},
      {"SPADE", {0x2660}}, {"PEACH", {0x1F351}},    {"MOYAI", {0x1F5FF}}, {"!!", {0x203C}},
      {"!?", {0x2049}},    {"0", {0x30, 0xFE0F, 0x20E3}}};
  for (const auto& [name, emoji] : picks) {
    const auto at = std::find_if(table.begin(), table.end(), [&](const pictographs::Entry& e) { return e.name == name; });
    ASSERT_NE(at, table.end()) << name;
    EXPECT_EQ(at->emoji, emoji) << name;
  }
  for (const char* mark : {"MAKUDO", "MOS", "LOTTE", "DOUTOR", "LAWSON", "AM/PM", "SEIBU", "UFJ"}) {
    const auto at = std::find_if(table.begin(), table.end(), [&](const pictographs::Entry& e) { return e.name == mark; });
    ASSERT_NE(at, table.end()) << mark;
    EXPECT_TRUE(at->emoji.empty() && !at->tile.empty()) << mark << " is a named tile";
  }
}

// Each cell of each sheet is its table line drawn: the emoji from the font,
// or the tile with its short name.
TEST(PictographSheets, EveryCellIsItsTableLineDrawn) {
  const std::vector<pictographs::Entry> table = Table();
  ASSERT_EQ(table.size(), 163u);
  const pictographs::EmojiFont font(QV_EMOJI_FONT);
  for (int size : {13, 24, 32}) {
    QvPictureCharBitmap sheet(PictureSet::kPicture);
    ASSERT_TRUE(sheet.Load(size));
    for (const pictographs::Entry& entry : table) {
      pictographs::Sheet drawn{size, size, std::vector<uint32_t>(static_cast<size_t>(size) * size, 0xFFFFFF)};
      ASSERT_TRUE(pictographs::PutEntry(font, entry, size, &drawn, 0, 0)) << entry.name << ": not in the font";
      const pictographs::Sheet cell = CellOf(sheet, pictographs::CharOfCode(entry.code));
      EXPECT_EQ(cell.pixels, drawn.pixels) << entry.name << " at " << size;
    }
  }
}

// The web set is drawn through the carriers' table as before: its sheets
// stay as they were, cell for cell.
TEST(PictographSheets, WebCellsStayAsTheyWere) {
  const std::pair<int, uint64_t> pinned[] = {
      {13, 0xeaa062ba76e41a6eull}, {24, 0x33e753e307861231ull}, {32, 0x44c1dcd4aa4d5f65ull}};
  for (const auto& [size, hash] : pinned) EXPECT_EQ(SheetHash(PictureSet::kWebPicture, size), hash) << size;
}

// A tile's text is checked where the table is read.
TEST(PictographTable, AFaultyLineIsNamed) {
  const std::string path = std::string(std::getenv("QV_BINARY_DIR") ? std::getenv("QV_BINARY_DIR") : ".") +
                           "/pictograph-table-faults.txt";
  struct Case {
    const char* line;
    const char* why;
  };
  const Case cases[] = {{"F041 CLOCK # no picture", "nothing to draw"},
                        {"F04 HEART U+2764", "no Shift_JIS code"},
                        {"8140 HEART U+2764", "no user-defined"},
                        {"F040 HEART 2764", "no U+XXXX"},
                        {"F040 MOS tile MOSS", "one to three"},
                        {"F040 MOS tile A|B|C", "one or two lines"},
                        {"F040 MOS tile a", "cannot show"}};
  for (const Case& c : cases) {
    std::ofstream(path) << "# a note\n\n" << c.line << "\n";
    try {
      pictographs::ReadTable(path);
      ADD_FAILURE() << c.line;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.why), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(":3: "), std::string::npos) << e.what() << ": the line is named";
    }
  }
  std::ofstream(path) << "F0E9 AM/PM tile AM|PM # a mark\nF0BE 0 U+0030 U+FE0F U+20E3\n";
  const std::vector<pictographs::Entry> read = pictographs::ReadTable(path);
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[0].name, "AM/PM");
  EXPECT_EQ(read[0].tile, "AM|PM");
  EXPECT_EQ(read[1].emoji, (std::vector<uint32_t>{0x30, 0xFE0F, 0x20E3}));
}

}  // namespace
