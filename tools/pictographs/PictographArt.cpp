#include "tools/pictographs/PictographArt.h"

#include FT_TRUETYPE_TAGS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cstddef>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace pictographs {
namespace {

[[noreturn]] void Fail(const std::string& why) { throw std::runtime_error(why); }

uint16_t U16(const std::vector<uint8_t>& t, size_t at) {
  if (at + 2 > t.size()) return 0;
  return static_cast<uint16_t>(t[at] << 8 | t[at + 1]);
}
uint32_t U32(const std::vector<uint8_t>& t, size_t at) { return uint32_t{U16(t, at)} << 16 | U16(t, at + 2); }

// The font's ligatures (GSUB lookup type 4, also behind type 7 extensions):
// components -> glyph. Enough to find keycap and flag sequences.
std::map<std::vector<uint32_t>, uint32_t> ReadLigatures(FT_Face face) {
  std::map<std::vector<uint32_t>, uint32_t> out;
  FT_ULong length = 0;
  if (FT_Load_Sfnt_Table(face, TTAG_GSUB, 0, nullptr, &length) != 0 || length < 10) return out;
  std::vector<uint8_t> t(length);
  if (FT_Load_Sfnt_Table(face, TTAG_GSUB, 0, t.data(), &length) != 0) return out;
  const size_t lookups = U16(t, 8);
  for (size_t i = 0, n = U16(t, lookups); i < n; ++i) {
    const size_t lookup = lookups + U16(t, lookups + 2 + 2 * i);
    uint16_t type = U16(t, lookup);
    for (size_t s = 0, subs = U16(t, lookup + 4); s < subs; ++s) {
      size_t sub = lookup + U16(t, lookup + 6 + 2 * s);
      if (type == 7) {
        if (U16(t, sub + 2) != 4) continue;
        sub += U32(t, sub + 4);
      } else if (type != 4) {
        continue;
      }
      if (U16(t, sub) != 1) continue;
      // The coverage lists the first components in the order of the sets.
      const size_t coverage = sub + U16(t, sub + 2);
      std::vector<uint32_t> firsts;
      if (U16(t, coverage) == 1) {
        for (size_t g = 0, count = U16(t, coverage + 2); g < count; ++g) firsts.push_back(U16(t, coverage + 4 + 2 * g));
      } else if (U16(t, coverage) == 2) {
        for (size_t r = 0, ranges = U16(t, coverage + 2); r < ranges; ++r) {
          const size_t range = coverage + 4 + 6 * r;
          for (uint32_t g = U16(t, range); g <= U16(t, range + 2); ++g) firsts.push_back(g);
        }
      }
      for (size_t k = 0, sets = U16(t, sub + 4); k < sets && k < firsts.size(); ++k) {
        const size_t set = sub + U16(t, sub + 6 + 2 * k);
        for (size_t l = 0, ligs = U16(t, set); l < ligs; ++l) {
          const size_t lig = set + U16(t, set + 2 + 2 * l);
          std::vector<uint32_t> parts{firsts[k]};
          for (size_t c = 1, count = U16(t, lig + 2); c < count; ++c) parts.push_back(U16(t, lig + 4 + 2 * (c - 1)));
          out.emplace(parts, U16(t, lig));
        }
      }
    }
  }
  return out;
}

// Hex digits 0-F, 3 x 5, one row a byte (bit 2 the left column).
constexpr uint8_t kDigits[16][5] = {
    {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7}, {5, 5, 7, 1, 1}, {7, 4, 7, 1, 7},
    {7, 4, 7, 5, 7}, {7, 1, 1, 2, 2}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7}, {2, 5, 7, 5, 5}, {6, 5, 6, 5, 6},
    {7, 4, 4, 4, 7}, {6, 5, 5, 5, 6}, {7, 4, 6, 4, 7}, {7, 4, 6, 4, 4}};

// Block capitals and signs for the named tiles, 3 x 5 as the digits above.
constexpr uint8_t kLetters[26][5] = {
    {2, 5, 7, 5, 5}, {6, 5, 6, 5, 6}, {3, 4, 4, 4, 3}, {6, 5, 5, 5, 6}, {7, 4, 6, 4, 7}, {7, 4, 6, 4, 4},
    {3, 4, 5, 5, 3}, {5, 5, 7, 5, 5}, {7, 2, 2, 2, 7}, {1, 1, 1, 5, 2}, {5, 5, 6, 5, 5}, {4, 4, 4, 4, 7},
    {5, 7, 7, 5, 5}, {6, 5, 5, 5, 5}, {2, 5, 5, 5, 2}, {6, 5, 6, 4, 4}, {2, 5, 5, 6, 3}, {6, 5, 6, 5, 5},
    {3, 4, 2, 1, 6}, {7, 2, 2, 2, 2}, {5, 5, 5, 5, 7}, {5, 5, 5, 5, 2}, {5, 5, 7, 7, 5}, {5, 5, 2, 5, 5},
    {5, 5, 2, 2, 2}, {7, 1, 2, 4, 7}};

// The rows of one character of a tile's text; false for one it cannot show.
bool RowsOf(char c, uint8_t rows[5]) {
  static constexpr uint8_t kSigns[][6] = {
      {'!', 2, 2, 2, 0, 2}, {'?', 6, 1, 2, 0, 2}, {'-', 0, 0, 7, 0, 0}, {'/', 1, 1, 2, 4, 4}, {' ', 0, 0, 0, 0, 0}};
  const uint8_t* from = nullptr;
  if (c >= 'A' && c <= 'Z') from = kLetters[c - 'A'];
  if (c >= '0' && c <= '9') from = kDigits[c - '0'];
  for (const auto& sign : kSigns)
    if (sign[0] == static_cast<uint8_t>(c)) from = sign + 1;
  if (from == nullptr) return false;
  std::copy(from, from + 5, rows);
  return true;
}

// The tile's lines: "|" between them, at most two of at most three characters.
std::vector<std::string> TileLines(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream split(text);
  for (std::string line; std::getline(split, line, '|');) lines.push_back(line);
  return lines;
}

// A rounded tile of that colour over the cell, `inset` pixels in.
void PutRoundTile(uint32_t tile, int inset, int size, Sheet* sheet, int cellX, int cellY) {
  const int corner = std::max(1, size / 8);
  for (int y = inset; y < size - inset; ++y) {
    for (int x = inset; x < size - inset; ++x) {
      const int dx = std::max({0, inset + corner - 1 - x, x - (size - inset - corner)});
      const int dy = std::max({0, inset + corner - 1 - y, y - (size - inset - corner)});
      if (dx * dx + dy * dy <= corner * corner)
        sheet->pixels[static_cast<size_t>(cellY + y) * sheet->width + cellX + x] = tile;
    }
  }
}

constexpr uint32_t kTiles[] = {0x3C78D8, 0xD8783C, 0x3CA85A, 0xA83CA8, 0xB89000, 0x00A0A8, 0xC8463C};

}  // namespace

std::map<unsigned, std::vector<uint32_t>> ReadCarrier(const std::string& path, int column) {
  std::ifstream in(path);
  if (!in) Fail("cannot read " + path);
  std::map<unsigned, std::vector<uint32_t>> out;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> fields;
    std::stringstream split(line);
    for (std::string f; std::getline(split, f, ';');) fields.push_back(f);
    if (static_cast<int>(fields.size()) <= column || fields[column].find_first_not_of(" \r") == std::string::npos)
      continue;
    std::vector<uint32_t> sequence;
    std::stringstream points(fields[0]);
    for (std::string p; points >> p;) sequence.push_back(static_cast<uint32_t>(std::stoul(p, nullptr, 16)));
    out[static_cast<unsigned>(std::stoul(fields[column], nullptr, 16))] = sequence;
  }
  if (out.empty()) Fail("no carrier codes in " + path);
  return out;
}

wchar_t CharOfCode(uint16_t code) {
  const unsigned lead = code >> 8, trail = code & 0xFF;
  const unsigned n = (lead - 0xF0) * 188 + trail - 0x40 - (trail > 0x7F ? 1 : 0);
  return static_cast<wchar_t>(0xE000 + n);
}

unsigned CodeOfChar(wchar_t c) {
  const unsigned n = static_cast<unsigned>(c) - 0xE000, trail = n % 188;
  return (0xF0 + n / 188) << 8 | (trail + 0x40 + (trail >= 0x3F ? 1 : 0));
}

std::vector<Entry> ReadTable(const std::string& path) {
  std::ifstream in(path);
  if (!in) Fail("cannot read " + path);
  std::vector<Entry> out;
  std::string text;
  for (int number = 1; std::getline(in, text); ++number) {
    const std::string where = path + ":" + std::to_string(number) + ": ";
    std::stringstream fields(text.substr(0, text.find('#')));
    std::string code, word;
    if (!(fields >> code)) continue;  // blank or only a note
    Entry entry;
    entry.line = number;
    if (code.size() != 4 || code.find_first_not_of("0123456789ABCDEF") != std::string::npos)
      Fail(where + "\"" + code + "\" is no Shift_JIS code");
    entry.code = static_cast<uint16_t>(std::stoul(code, nullptr, 16));
    const unsigned trail = entry.code & 0xFF;
    if (entry.code < 0xF040 || entry.code > 0xF9FC || trail < 0x40 || trail == 0x7F || trail > 0xFC)
      Fail(where + code + " is no user-defined code");
    if (!(fields >> entry.name)) Fail(where + "no name");
    if (!(fields >> word)) Fail(where + "nothing to draw for " + entry.name);
    if (word == "tile") {
      std::getline(fields >> std::ws, entry.tile);
      entry.tile.erase(entry.tile.find_last_not_of(" \t\r") + 1);
      const std::vector<std::string> lines = TileLines(entry.tile);
      if (lines.empty() || lines.size() > 2) Fail(where + "a tile has one or two lines");
      for (const std::string& line : lines) {
        uint8_t rows[5];
        if (line.empty() || line.size() > 3) Fail(where + "a tile's line has one to three characters");
        for (char c : line)
          if (!RowsOf(c, rows)) Fail(where + "a tile cannot show \"" + std::string(1, c) + "\"");
      }
    } else {
      for (; !word.empty(); word = fields >> word ? word : std::string()) {
        if (word.rfind("U+", 0) != 0 || word.size() < 6 || word.size() > 8 ||
            word.find_first_not_of("0123456789ABCDEF", 2) != std::string::npos)
          Fail(where + "\"" + word + "\" is no U+XXXX");
        entry.emoji.push_back(static_cast<uint32_t>(std::stoul(word.substr(2), nullptr, 16)));
      }
    }
    out.push_back(entry);
  }
  return out;
}

EmojiFont::EmojiFont(const std::string& path) {
  if (FT_Init_FreeType(&library_) != 0) Fail("FreeType does not start");
  if (FT_New_Face(library_, path.c_str(), 0, &face_) != 0) {
    FT_Done_FreeType(library_);
    Fail("cannot open the font " + path);
  }
  if (!FT_HAS_COLOR(face_) || face_->num_fixed_sizes < 1) {
    FT_Done_Face(face_);
    FT_Done_FreeType(library_);
    Fail("the font has no colour bitmap strike");
  }
  FT_Select_Size(face_, 0);
  strike_ = std::max<int>(face_->available_sizes[0].width, face_->available_sizes[0].height);
  ligatures_ = ReadLigatures(face_);
}

EmojiFont::~EmojiFont() {
  FT_Done_Face(face_);
  FT_Done_FreeType(library_);
}

uint32_t EmojiFont::GlyphOf(const std::vector<uint32_t>& sequence) const {
  // The emoji variation selector is left out: a ligature is looked up both
  // without it and with it in second place (as keycaps have it).
  std::vector<uint32_t> glyphs;
  for (uint32_t c : sequence) {
    if (c == 0xFE0F) continue;
    const uint32_t g = FT_Get_Char_Index(face_, c);
    if (g == 0) return 0;
    glyphs.push_back(g);
  }
  if (glyphs.size() == 1) return glyphs[0];
  auto it = ligatures_.find(glyphs);
  if (it == ligatures_.end() && glyphs.size() == 2)
    it = ligatures_.find({glyphs[0], FT_Get_Char_Index(face_, 0xFE0F), glyphs[1]});
  return it == ligatures_.end() ? 0 : it->second;
}

bool EmojiFont::Draw(uint32_t glyph, Picture* out) const {
  if (FT_Load_Glyph(face_, glyph, FT_LOAD_COLOR) != 0) return false;
  const FT_Bitmap& bitmap = face_->glyph->bitmap;
  if (bitmap.pixel_mode != FT_PIXEL_MODE_BGRA || bitmap.width == 0 || bitmap.rows == 0) return false;
  out->width = static_cast<int>(bitmap.width);
  out->height = static_cast<int>(bitmap.rows);
  out->pixels.assign(static_cast<size_t>(out->width) * out->height, {});
  for (int y = 0; y < out->height; ++y) {
    const uint8_t* row = bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch;
    for (int x = 0; x < out->width; ++x) {
      const uint8_t* p = row + 4 * x;  // B G R A, premultiplied
      out->pixels[static_cast<size_t>(y) * out->width + x] = {p[2] / 255.0, p[1] / 255.0, p[0] / 255.0, p[3] / 255.0};
    }
  }
  return true;
}

bool EmojiFont::DrawSequence(const std::vector<uint32_t>& sequence, Picture* out) const {
  const uint32_t glyph = GlyphOf(sequence);
  return glyph != 0 && Draw(glyph, out);
}

void PutGlyph(const Picture& glyph, int strike, int size, Sheet* sheet, int cellX, int cellY) {
  const double scale = static_cast<double>(size) / std::max({strike, glyph.width, glyph.height});
  const double offX = (size - glyph.width * scale) / 2, offY = (size - glyph.height * scale) / 2;
  for (int ty = 0; ty < size; ++ty) {
    for (int tx = 0; tx < size; ++tx) {
      // The target pixel's square in source pixels.
      const double x0 = (tx - offX) / scale, x1 = (tx + 1 - offX) / scale;
      const double y0 = (ty - offY) / scale, y1 = (ty + 1 - offY) / scale;
      Picture::Rgba sum;
      for (int sy = std::max(0, static_cast<int>(y0)); sy < std::min<double>(glyph.height, y1); ++sy) {
        const double wy = std::min<double>(sy + 1, y1) - std::max<double>(sy, y0);
        for (int sx = std::max(0, static_cast<int>(x0)); sx < std::min<double>(glyph.width, x1); ++sx) {
          const double w = wy * (std::min<double>(sx + 1, x1) - std::max<double>(sx, x0));
          const Picture::Rgba& p = glyph.pixels[static_cast<size_t>(sy) * glyph.width + sx];
          sum.r += w * p.r;
          sum.g += w * p.g;
          sum.b += w * p.b;
          sum.a += w * p.a;
        }
      }
      const double area = (x1 - x0) * (y1 - y0);
      auto channel = [&](double premultiplied) {
        const double v = (premultiplied + (area - sum.a)) / area;  // over white
        return static_cast<uint32_t>(std::clamp(v * 255.0 + 0.5, 0.0, 255.0));
      };
      uint32_t r = channel(sum.r), g = channel(sum.g), b = channel(sum.b);
      if (sum.a / area > 1.0 / 512 && r == 255 && g == 255 && b == 255) r = g = b = 254;
      sheet->pixels[static_cast<size_t>(cellY + ty) * sheet->width + cellX + tx] = r << 16 | g << 8 | b;
    }
  }
}

void PutCodeTile(wchar_t c, int size, Sheet* sheet, int cellX, int cellY) {
  const int inset = size >= 24 ? 2 : 1;
  PutRoundTile(kTiles[static_cast<unsigned>(c) % std::size(kTiles)], inset, size, sheet, cellX, cellY);
  auto put = [&](int x, int y, uint32_t colour) {
    sheet->pixels[static_cast<size_t>(cellY + y) * sheet->width + cellX + x] = colour;
  };
  const int scale = std::max(1, (size - 2 * inset) / 10), width = 7 * scale, height = 5 * scale;
  const int left = (size - width) / 2, top = (size - height) / 2;
  const unsigned low = static_cast<unsigned>(c) & 0xFF;
  const unsigned digits[2] = {low >> 4, low & 0xF};
  for (int d = 0; d < 2; ++d)
    for (int row = 0; row < 5; ++row)
      for (int col = 0; col < 3; ++col)
        if (kDigits[digits[d]][row] & (4 >> col))
          for (int y = 0; y < scale; ++y)
            for (int x = 0; x < scale; ++x) put(left + (d * 4 + col) * scale + x, top + row * scale + y, 0xF4F4F4);
}

void PutNamedTile(const std::string& text, int size, Sheet* sheet, int cellX, int cellY) {
  // The tile's colour follows its text, so neighbouring marks differ.
  unsigned sum = 0;
  for (char c : text) sum = sum * 31 + static_cast<unsigned char>(c);
  const int inset = size >= 24 ? 1 : 0;
  PutRoundTile(kTiles[sum % std::size(kTiles)], inset, size, sheet, cellX, cellY);
  // The largest whole scale at which every line fits in the tile.
  const std::vector<std::string> lines = TileLines(text);
  int columns = 0;
  for (const std::string& line : lines) columns = std::max(columns, static_cast<int>(line.size()) * 4 - 1);
  const int rows = static_cast<int>(lines.size()) * 6 - 1, inner = size - 2 * inset;
  const int scale = std::max(1, std::min(inner / columns, inner / rows));
  const int top = (size - rows * scale) / 2;
  for (size_t l = 0; l < lines.size(); ++l) {
    const int width = static_cast<int>(lines[l].size()) * 4 - 1;
    const int left = (size - width * scale) / 2, lineTop = top + static_cast<int>(l) * 6 * scale;
    for (size_t k = 0; k < lines[l].size(); ++k) {
      uint8_t glyph[5] = {};
      RowsOf(lines[l][k], glyph);
      for (int row = 0; row < 5; ++row)
        for (int col = 0; col < 3; ++col)
          if (glyph[row] & (4 >> col))
            for (int y = 0; y < scale; ++y)
              for (int x = 0; x < scale; ++x)
                sheet->pixels[static_cast<size_t>(cellY + lineTop + row * scale + y) * sheet->width + cellX + left +
                              (static_cast<int>(k) * 4 + col) * scale + x] = 0xF4F4F4;
    }
  }
}

bool PutEntry(const EmojiFont& font, const Entry& entry, int size, Sheet* sheet, int cellX, int cellY) {
  if (entry.emoji.empty()) {
    PutNamedTile(entry.tile, size, sheet, cellX, cellY);
    return true;
  }
  Picture picture;
  if (!font.DrawSequence(entry.emoji, &picture)) return false;
  PutGlyph(picture, font.Strike(), size, sheet, cellX, cellY);
  return true;
}

}  // namespace pictographs
