// Where the running parse stands, and where the last one ended.
#include "platform/xml/SaxLocator.h"

namespace qv::xml {

HRESULT SaxLocator::QueryInterface(REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  if (IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, IID_ISAXLocator)) {
    *object = static_cast<ISAXLocator*>(this);
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

HRESULT SaxLocator::getColumnNumber(int* column) {
  if (column == nullptr) return E_POINTER;
  *column = parser_ != nullptr ? static_cast<int>(XML_GetCurrentColumnNumber(parser_)) + 1 : column_;
  return S_OK;
}

HRESULT SaxLocator::getLineNumber(int* line) {
  if (line == nullptr) return E_POINTER;
  *line = parser_ != nullptr ? static_cast<int>(XML_GetCurrentLineNumber(parser_)) : line_;
  return S_OK;
}

HRESULT SaxLocator::getPublicId(const wchar_t** publicId) {
  if (publicId == nullptr) return E_POINTER;
  *publicId = nullptr;
  return S_OK;
}

HRESULT SaxLocator::getSystemId(const wchar_t** systemId) {
  if (systemId == nullptr) return E_POINTER;
  *systemId = nullptr;
  return S_OK;
}

namespace {
// Whether expat copies what it is given into a buffer of its own, which a
// parser kept after its parse still holds.
bool ParserHoldsItsInput() {
  static const bool holds = [] {
    for (const XML_Feature* f = XML_GetFeatureList(); f != nullptr && f->feature != XML_FEATURE_END; ++f) {
      if (f->feature == XML_FEATURE_CONTEXT_BYTES) return f->value > 0;
    }
    return false;
  }();
  return holds;
}
}  // namespace

SaxLocator::~SaxLocator() { FreeKept(); }

void SaxLocator::FreeKept() {
  if (owned_ && parser_ != nullptr) XML_ParserFree(parser_);
  parser_ = nullptr;
  owned_ = false;
}

void SaxLocator::Attach(XML_Parser parser) {
  FreeKept();
  parser_ = parser;
}

void SaxLocator::Keep(XML_Parser parser) {
  if (parser == nullptr) return;  // no parse ran: the last position stays
  if (parser != parser_) Attach(parser);
  if (ParserHoldsItsInput()) {
    owned_ = true;
    return;
  }
  getLineNumber(&line_);
  getColumnNumber(&column_);
  XML_ParserFree(parser_);
  parser_ = nullptr;
}

}  // namespace qv::xml
