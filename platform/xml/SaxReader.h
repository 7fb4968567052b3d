// The SAX2 reader class behind CLSID_SAXXMLReader: the COM face (handlers,
// features, properties, input sources). One parse at a time runs in a
// SaxParseRun over expat.
#pragma once

#include <atomic>
#include <string>

#include "platform/xml/Sax.h"
#include "platform/xml/SaxLocator.h"

namespace qv::xml {

class SaxReader final : public ISAXXMLReader {
 public:
  SaxReader() = default;
  SaxReader(const SaxReader&) = delete;
  SaxReader& operator=(const SaxReader&) = delete;

  HRESULT QueryInterface(REFIID iid, void** object) override;
  ULONG AddRef() override;
  ULONG Release() override;

  HRESULT getFeature(const wchar_t* name, VARIANT_BOOL* value) override;
  HRESULT putFeature(const wchar_t* name, VARIANT_BOOL value) override;
  HRESULT getProperty(const wchar_t* name, VARIANT* value) override;
  HRESULT putProperty(const wchar_t* name, VARIANT value) override;
  HRESULT getContentHandler(ISAXContentHandler** handler) override;
  HRESULT putContentHandler(ISAXContentHandler* handler) override;
  HRESULT getErrorHandler(ISAXErrorHandler** handler) override;
  HRESULT putErrorHandler(ISAXErrorHandler* handler) override;
  HRESULT getBaseURL(const wchar_t** baseUrl) override;
  HRESULT putBaseURL(const wchar_t* baseUrl) override;
  HRESULT parse(VARIANT input) override;
  HRESULT parseURL(const wchar_t* url) override;

 private:
  ~SaxReader();
  template <class T>
  HRESULT Hold(T*& slot, T* handler);
  SaxSettings Settings() const;
  HRESULT ParseBytes(const char* bytes, size_t size);
  HRESULT ParseFile(const std::wstring& devicePath);

  std::atomic<ULONG> refs_{1};
  ISAXContentHandler* content_ = nullptr;  // each held with a reference
  ISAXErrorHandler* errors_ = nullptr;
  std::wstring baseUrl_;
  bool parsing_ = false;
  bool namespacePrefixes_ = true;
  bool prohibitDtd_ = false;
  bool externalGeneral_ = false;
  bool externalParameter_ = false;
  bool normalizeLineBreaks_ = true;
  LONG maxDepth_ = 0;
  LONG maxSizeKb_ = 0;
  // Lives with the reader: handlers may keep it past the parse.
  SaxLocator locator_;
};

}  // namespace qv::xml
