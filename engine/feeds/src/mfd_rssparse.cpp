// The entries of one parse: a document read from a file or from bytes
// through a parse context made for it, its handler's tables handed to the
// XML reader, and the context freed again.
#include "engine/feeds/src/mfd_rssdocument.h"

#include "engine/feeds/src/mfd_rsshandler.h"
#include "engine/feeds/src/mfd_rssparser.h"

// The context is the parser's record wherever it is made and freed.
#define MFD_SOURCE ".\\src\\mfd_rssparser"

namespace {

void FreeNamespaces(MFD_List** list) {
  if (*list == nullptr) return;
  for (MFD_ListNode* n = (*list)->first; n != nullptr; n = n->next) {
    MFD_RssNamespace* ns = *static_cast<MFD_RssNamespace**>(n->data);
    MFD_RssNamespace_Free(&ns);
  }
  MFD_List_Free(list);
}

int Parse(MFD_RssDocument* document, const wchar_t* path, const void* data, size_t size) {
  if (document == nullptr || (path == nullptr && data == nullptr)) return MFD_ERR_PARAM;
  // The handlers go on past a field they could not store; the parse as a
  // whole still fails when memory ran out on the way.
  const long failures = MFD_AllocationFailures();
  MFD_RssParser* ctx = nullptr;
  if (MFD_RssParser_Create(&ctx, document) != MFD_OK) return MFD_ERR_NOMEM;
  MFD_XmlReader* reader = nullptr;
  int rc = MFD_XmlReader_Create(&reader);
  if (rc == MFD_OK) rc = MFD_XmlReader_SetContentHandler(reader, &ctx->handler->content);
  if (rc == MFD_OK) rc = MFD_XmlReader_SetErrorHandler(reader, &ctx->handler->errors);
  if (rc == MFD_OK) rc = MFD_XmlReader_SetUserData(reader, ctx);
  if (rc == MFD_OK) rc = path != nullptr ? MFD_XmlReader_ParseUrl(reader, path) : MFD_XmlReader_ParseBytes(reader, data, size);
  if (reader != nullptr) {
    MFD_XmlReader_SetContentHandler(reader, nullptr);
    MFD_XmlReader_SetErrorHandler(reader, nullptr);
    MFD_XmlReader_SetUserData(reader, nullptr);
    MFD_XmlReader_Free(&reader);
  }
  if (ctx->error != 0 || MFD_AllocationFailures() != failures) rc = MFD_ERR_NOMEM;
  MFD_RssParser_Free(&ctx);
  return rc == MFD_OK ? MFD_OK : MFD_ERR_NOMEM;
}

}  // namespace

int MFD_RssParser_Create(MFD_RssParser** out, MFD_RssDocument* document) {
  if (out == nullptr || *out != nullptr || document == nullptr) return MFD_ERR_PARAM;
  auto* ctx = static_cast<MFD_RssParser*>(MFD_MALLOC(sizeof(MFD_RssParser)));
  if (ctx == nullptr) return MFD_ERR_NOMEM;
  ctx->document = document;
  if (MFD_List_Create(&ctx->declarations, sizeof(MFD_RssNamespace*)) != 0 ||
      MFD_RssHandler_Create(&ctx->handler) != MFD_OK || MFD_RssHandler_SetVersion(ctx->handler, 8) != MFD_OK) {
    MFD_RssParser_Free(&ctx);
    return MFD_ERR_NOMEM;
  }
  *out = ctx;
  return MFD_OK;
}

int MFD_RssParser_Free(MFD_RssParser** p) {
  if (p == nullptr || *p == nullptr) return MFD_OK;
  MFD_RssParser* ctx = *p;
  const MFD_RssVersionModule* module = MFD_RssHandler_Module(ctx->version);
  if (ctx->versionState != nullptr && module != nullptr) module->freeState(&ctx->versionState);
  FreeNamespaces(&ctx->declarations);
  MFD_FREE(ctx->scopeStack.entries);
  MFD_FREE(ctx->scopeStack.names);
  MFD_FREE(ctx->text);
  MFD_FREE(ctx->value);
  MFD_RssHandler_Free(&ctx->handler);
  MFD_RssChannelItem_Free(&ctx->item);
  MFD_RssChannel_Free(&ctx->channel);
  mfd_rss::FreeRecord(ctx, sizeof(MFD_RssParser), MFD_SOURCE, __LINE__);
  *p = nullptr;
  return MFD_OK;
}

int MFD_RssParser_ParseFile(MFD_RssDocument* document, const wchar_t* path) {
  if (path == nullptr) return MFD_ERR_PARAM;
  return Parse(document, path, nullptr, 0);
}

int MFD_RssParser_ParseMemory(MFD_RssDocument* document, const void* data) {
  return MFD_RssParser_ParseBytes(document, data, static_cast<size_t>(-1));
}

int MFD_RssParser_ParseBytes(MFD_RssDocument* document, const void* data, size_t size) {
  if (data == nullptr) return MFD_ERR_PARAM;
  return Parse(document, nullptr, data, size);
}

int MFD_RssDocument_ParseFile(MFD_RssDocument* doc, MFD_Url* url) {
  if (doc == nullptr) return MFD_ERR_PARAM;
  const wchar_t* path = nullptr;
  if (MFD_Url_GetPath(url, &path) != MFD_OK || path == nullptr) {
    MFD_RssDocument_AddErrorText(doc, L"invalid url path", L"");
    return MFD_ERR_PARAM;
  }
  return MFD_RssParser_ParseFile(doc, path);
}

int MFD_RssDocument_ParseMemory(MFD_RssDocument* doc, const void* data) {
  return MFD_RssDocument_ParseBytes(doc, data, static_cast<size_t>(-1));
}

int MFD_RssDocument_ParseBytes(MFD_RssDocument* doc, const void* data, size_t size) {
  if (doc == nullptr) return MFD_ERR_PARAM;
  if (data == nullptr) {
    MFD_RssDocument_AddErrorText(doc, L"ParseMemory", L"invalid data");
    return MFD_ERR_VALUE;
  }
  return MFD_RssParser_ParseBytes(doc, data, size);
}
