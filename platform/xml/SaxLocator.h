// What one parse takes from its reader: the settings it runs under, and the
// locator it reports its position through (which keeps the last position
// once the parse is over).
#pragma once

// The system expat is built with DTD support; its guard against entity
// amplification is declared only under this name.
#ifndef XML_DTD
#define XML_DTD 1
#endif
#include <expat.h>

#include "platform/xml/Sax.h"

namespace qv::xml {

// What one parse needs from its reader.
struct SaxSettings {
  ISAXContentHandler* content = nullptr;
  ISAXErrorHandler* errors = nullptr;
  bool namespacePrefixes = true;
  bool prohibitDtd = false;
  int maxDepth = 256;          // element nesting allowed
  unsigned long maxBytes = 0;  // input bytes allowed; 0: no limit
};

inline constexpr int kDefaultMaxDepth = 256;

// Line and column of the running parse; after it ends, of where it ended.
class SaxLocator final : public ISAXLocator {
 public:
  SaxLocator() = default;
  SaxLocator(const SaxLocator&) = delete;
  SaxLocator& operator=(const SaxLocator&) = delete;
  ~SaxLocator();
  HRESULT QueryInterface(REFIID iid, void** object) override;
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT getColumnNumber(int* column) override;
  HRESULT getLineNumber(int* line) override;
  HRESULT getPublicId(const wchar_t** publicId) override;
  HRESULT getSystemId(const wchar_t** systemId) override;

  // The running parse's parser; one kept from an earlier parse is freed.
  void Attach(XML_Parser parser);
  // The parse of `parser` is over: the locator keeps its last position. expat
  // works a position out by reading the document up to it, so the locator
  // takes the parser over and reads the position only when asked; where
  // expat parses the caller's own bytes, it reads it at once.
  void Keep(XML_Parser parser);

 private:
  void FreeKept();

  XML_Parser parser_ = nullptr;
  bool owned_ = false;
  int line_ = 0;
  int column_ = 0;
};

}  // namespace qv::xml
