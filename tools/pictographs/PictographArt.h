// The drawing of the pictograph sets' glyph sheets, shared by the build's
// renderer (render_pictographs) and the tests that check its sheets.
//
// The pictograph set is drawn from one readable table (pictographs.txt):
// each pictograph's name (its mail token) to the emoji that means it, or to
// a generated tile showing a short form of the name. The web set is drawn
// from the carriers' published code table (EmojiSources.txt). Emoji come
// from the colour emoji font's bitmap strike through FreeType (sequences
// through the font's ligature table).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace pictographs {

// A sheet or a cell: 0x00RRGGBB pixels, rows top first, pure white where
// nothing is drawn (a glyph's own white is a shade off it).
struct Sheet {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
};

// One line of the pictograph table.
struct Entry {
  uint16_t code = 0;            // Shift_JIS pair, lead high
  std::string name;             // the token's name: "<#" name ">"
  std::vector<uint32_t> emoji;  // the emoji or sequence; empty for a tile
  std::string tile;             // the tile's text, "|" between its lines
  int line = 0;                 // in the table file
};

// The table file's lines; throws std::runtime_error naming the line at fault.
std::vector<Entry> ReadTable(const std::string& path);
// The character of a user-defined Shift_JIS code: F040 + n is U+E000 + n, 188 a row.
wchar_t CharOfCode(uint16_t code);
// The user-defined Shift_JIS code of a character of U+E000 on (the inverse).
unsigned CodeOfChar(wchar_t c);

// EmojiSources.txt: one carrier's Shift_JIS code -> Unicode sequence
// (column 1 DoCoMo, 2 KDDI, 3 SoftBank).
std::map<unsigned, std::vector<uint32_t>> ReadCarrier(const std::string& path, int column);

// A glyph as the font draws it: premultiplied colour, 0..1.
struct Picture {
  struct Rgba {
    double r = 0, g = 0, b = 0, a = 0;
  };
  int width = 0, height = 0;
  std::vector<Rgba> pixels;
};

class EmojiFont {
 public:
  explicit EmojiFont(const std::string& path);
  ~EmojiFont();
  EmojiFont(const EmojiFont&) = delete;
  EmojiFont& operator=(const EmojiFont&) = delete;

  int Strike() const { return strike_; }
  // The glyph of a character or sequence; 0 when the font lacks it.
  uint32_t GlyphOf(const std::vector<uint32_t>& sequence) const;
  bool Draw(uint32_t glyph, Picture* out) const;
  // GlyphOf and Draw together: false when the font has no picture for it.
  bool DrawSequence(const std::vector<uint32_t>& sequence, Picture* out) const;

 private:
  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
  int strike_ = 0;
  std::map<std::vector<uint32_t>, uint32_t> ligatures_;
};

// The glyph scaled into the size x size cell at (cellX, cellY): aspect kept,
// centred, area average, over white.
void PutGlyph(const Picture& glyph, int strike, int size, Sheet* sheet, int cellX, int cellY);
// The web set's generated glyph: a rounded tile, its colour by the code
// unit, with the unit's low byte in hex.
void PutCodeTile(wchar_t c, int size, Sheet* sheet, int cellX, int cellY);
// The pictograph set's generated glyph: a rounded tile with `text` (a short
// form of the name, "|" between lines) in block capitals.
void PutNamedTile(const std::string& text, int size, Sheet* sheet, int cellX, int cellY);

// One entry of the table drawn into its cell; false when its emoji is not in the font.
bool PutEntry(const EmojiFont& font, const Entry& entry, int size, Sheet* sheet, int cellX, int cellY);

}  // namespace pictographs
