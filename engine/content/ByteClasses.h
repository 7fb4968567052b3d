// Byte classes of the Japanese encodings: printable ASCII, EUC-JP bytes,
// half-width kana, and the lead and trail bytes of Shift_JIS. Below the
// charset conversions and the pictographs, which both ask them.
#pragma once

#include <cstdint>

namespace content {

inline bool IsPrintableAscii(uint8_t c) { return c >= 0x20 && c <= 0x7E; }
inline bool IsEucByte(uint8_t c) { return c >= 0xA1 && c <= 0xFE; }
inline bool IsEucKanaPrefix(uint8_t c) { return c == 0x8E; }
inline bool IsHalfWidthKana(uint8_t c) { return c >= 0xA1 && c <= 0xDF; }
inline bool IsSjisLead(uint8_t c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
inline bool IsSjisTrail(uint8_t c) { return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC); }
// 0x7F counts as a trail here, unlike IsSjisTrail.
inline bool IsSjisPair(uint8_t lead, uint8_t trail) { return IsSjisLead(lead) && trail >= 0x40 && trail <= 0xFC; }
// 1 for a kana that can take a sound mark slot, 2 for the marks DE and DF.
inline int HalfKanaClass(uint8_t c) { return (c >= 0xA1 && c <= 0xDD) ? 1 : (c == 0xDE || c == 0xDF) ? 2 : 0; }

}  // namespace content
