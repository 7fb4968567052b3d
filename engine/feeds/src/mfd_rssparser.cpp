// The services a parse context gives the version handlers: commits and
// hand-overs of records, error reports, namespace declarations and attribute
// copies; and the reader's document and error callbacks every table shares.
// Making a context and running a parse is in mfd_rssparse.cpp, version
// detection in mfd_rsshandler.cpp.
#include "engine/feeds/src/mfd_rssparser.h"

#include <cwchar>

#include "engine/feeds/src/mfd_rsshandler.h"

#define MFD_SOURCE ".\\src\\mfd_rssparser"

const wchar_t kMfdNsRdf[] = L"http://www.w3.org/1999/02/22-rdf-syntax-ns#";
const wchar_t kMfdNsRss090[] = L"http://my.netscape.com/rdf/simple/0.9/";
const wchar_t kMfdNsRss100[] = L"http://purl.org/rss/1.0/";
// The maker's web host serves the channel-set schemas.
const wchar_t kMfdNsCsd100[] = L"http://www.norvale.co.jp/2005/csd/1.0/";
const wchar_t kMfdNsCsd200[] = L"http://www.norvale.co.jp/2006/csd/2.0/";

namespace {

MFD_RssParser* Of(void* user) { return static_cast<MFD_RssParser*>(user); }

int ReportError(const wchar_t* kind, const wchar_t* message, void* user) {
  MFD_RssParser_Report(Of(user), kind, message);
  return 0;
}
int OnFatalError(const wchar_t* message, MFD_XmlLocatorCell*, void* user) {
  return ReportError(L"fatalError", message, user);
}
int OnError(const wchar_t* message, MFD_XmlLocatorCell*, void* user) { return ReportError(L"error", message, user); }
int OnWarning(const wchar_t* message, MFD_XmlLocatorCell*, void* user) {
  return ReportError(L"warning", message, user);
}

}  // namespace

int MFD_RssParser_CommitChannel(MFD_RssParser* ctx) {
  if (ctx == nullptr || ctx->document == nullptr || ctx->channel == nullptr) return MFD_ERR_VALUE;
  return MFD_RssDocument_AddChannel(ctx->document, ctx->channel);
}

int MFD_RssParser_CommitItem(MFD_RssParser* ctx) {
  if (ctx == nullptr || ctx->document == nullptr || ctx->channel == nullptr || ctx->item == nullptr)
    return MFD_ERR_VALUE;
  return MFD_RssChannel_AddItem(ctx->channel, ctx->item);
}

namespace {

// Appends *record to *list (created on first use) and clears *record; frees
// it when it cannot be appended.
template <class R>
int HandOver(MFD_List** list, R** record, int (*release)(R**)) {
  if (*list == nullptr && MFD_List_Create(list, sizeof(R*)) != 0) {
    release(record);
    return MFD_ERR_NOMEM;
  }
  if (MFD_List_Append(*list, record) != 0) {
    release(record);
    return MFD_ERR_NOMEM;
  }
  *record = nullptr;
  return MFD_OK;
}

}  // namespace

int MFD_RssParser_HandOverItem(MFD_RssParser* ctx) {
  if (ctx == nullptr || ctx->document == nullptr || ctx->channel == nullptr || ctx->item == nullptr) {
    if (ctx != nullptr) MFD_RssChannelItem_Free(&ctx->item);
    return MFD_ERR_VALUE;
  }
  return HandOver<MFD_RssChannelItem>(&ctx->channel->items, &ctx->item, MFD_RssChannelItem_Free);
}

int MFD_RssParser_HandOverChannel(MFD_RssParser* ctx) {
  if (ctx == nullptr || ctx->document == nullptr || ctx->channel == nullptr) return MFD_ERR_VALUE;
  return HandOver<MFD_RssChannel>(&ctx->document->channels, &ctx->channel, MFD_RssChannel_Free);
}

int MFD_RssParser_Report(MFD_RssParser* ctx, const wchar_t* where, const wchar_t* what) {
  if (ctx == nullptr || ctx->reports >= kMfdMaxReports) return MFD_OK;
  int line = -1, column = -1;
  if (MFD_XmlLocator_GetLine(ctx->locator, &line) != MFD_OK) line = -1;
  if (MFD_XmlLocator_GetColumn(ctx->locator, &column) != MFD_OK) column = -1;
  MFD_RssError* error = nullptr;
  if (MFD_RssError_Make(&error, where, what, line, column) != MFD_OK) return MFD_OK;
  if (MFD_RssDocument_AddError(ctx->document, error) != MFD_OK) {
    MFD_RssError_Free(&error);
  } else {
    ++ctx->reports;
  }
  return MFD_OK;
}

int MFD_RssParser_RegisterDeclarations(MFD_RssParser* ctx, MFD_Vector* attributes, const wchar_t* elementName) {
  if (ctx == nullptr) return MFD_ERR_PARAM;
  for (MFD_VectorNode* n = attributes != nullptr ? attributes->first : nullptr; n != nullptr; n = n->next) {
    const wchar_t* name = MFD_RssAttribute_Name(n);
    const wchar_t* value = MFD_RssAttribute_Value(n);
    if (!MFD_RssParser_RegisterDeclaration(ctx, name, MFD_WStr_Length(name), value, MFD_WStr_Length(value),
                                           elementName))
      break;
  }
  return MFD_OK;
}

bool MFD_RssParser_RegisterDeclaration(MFD_RssParser* ctx, const wchar_t* name, size_t nameLength,
                                       const wchar_t* value, size_t valueLength, const wchar_t* elementName) {
  // Only "xmlns" itself and "xmlns:p" declare; other names merely holding
  // the letters are attributes.
  size_t skip;
  if (nameLength < 5 || std::wmemcmp(name, L"xmlns", 5) != 0) return true;
  if (nameLength == 5) skip = 5;
  else if (name[5] == L':') skip = 6;
  else return true;
  if (MFD_List_Count(ctx->declarations) >= kMfdMaxDeclarations) return false;
  MFD_RssNamespace* ns = nullptr;
  if (MFD_RssNamespace_Create(&ns) != MFD_OK) return true;
  if (mfd_rss::SetTextN(&ns->prefix, name + skip, nameLength - skip) != MFD_OK ||
      mfd_rss::SetTextN(&ns->uri, value, valueLength) != MFD_OK ||
      MFD_RssNamespace_SetElement(ns, elementName) != MFD_OK || MFD_List_Append(ctx->declarations, &ns) != 0) {
    MFD_RssNamespace_Free(&ns);
  }
  return true;
}

bool MFD_RssParser_CopyAttributes(MFD_XmlAttributesCell* cell, MFD_Vector** out) {
  int count = 0;  // an event without attributes has no cell
  if (cell != nullptr && MFD_XmlAttributes_GetLength(cell, &count) != MFD_OK) return false;
  if (MFD_Vector_Create(out) != 0) return false;
  for (int i = 0; i < count; ++i) {
    const wchar_t *name = nullptr, *value = nullptr;
    int nameLength = 0, valueLength = 0;
    bool ok = MFD_XmlAttributes_GetQName(cell, i, &name, &nameLength) == MFD_OK &&
              MFD_XmlAttributes_GetValue(cell, i, &value, &valueLength) == MFD_OK;
    if (ok) {
      size_t n = nameLength < 0 ? MFD_WStr_Length(name) : static_cast<size_t>(nameLength);
      size_t v = valueLength < 0 ? MFD_WStr_Length(value) : static_cast<size_t>(valueLength);
      size_t bytes = (n + v + 2) * sizeof(wchar_t);
      auto* pair = static_cast<wchar_t*>(MFD_MALLOC(bytes));
      ok = pair != nullptr && bytes <= UINT32_MAX;
      if (ok) {
        if (n > 0) std::wmemcpy(pair, name, n);
        if (v > 0) std::wmemcpy(pair + n + 1, value, v);
        ok = MFD_Vector_Append(*out, pair, static_cast<uint32_t>(bytes)) == 0;
      }
      MFD_FREE(pair);
    }
    if (!ok) {
      MFD_Vector_Free(out);
      return false;
    }
  }
  return true;
}

const wchar_t* MFD_RssAttribute_Name(const MFD_VectorNode* node) { return static_cast<const wchar_t*>(node->data); }
const wchar_t* MFD_RssAttribute_Value(const MFD_VectorNode* node) {
  const wchar_t* name = MFD_RssAttribute_Name(node);
  return name + MFD_WStr_Length(name) + 1;
}

int MFD_RssParser_StartDocument(void* user) {
  MFD_RssParser* ctx = Of(user);
  if (ctx == nullptr) return 0;
  MFD_RssChannel_Free(&ctx->channel);
  MFD_RssChannel_NewFromTemplate(&ctx->channel);
  return 0;
}

int MFD_RssParser_EndDocument(void* user) {
  MFD_RssParser* ctx = Of(user);
  if (ctx == nullptr || ctx->channel == nullptr) return 0;
  MFD_RssParser_HandOverChannel(ctx);
  return 0;
}

int MFD_RssParser_SetDocumentLocator(MFD_XmlLocatorCell* locator, void* user) {
  if (user != nullptr) Of(user)->locator = locator;
  return 0;
}

namespace {
const MFD_XmlErrorTable kErrorTable = {OnFatalError, OnError, OnWarning};
}  // namespace

const MFD_XmlErrorTable* MFD_RssParser_ErrorTable() { return &kErrorTable; }
