// The feed session's transfers: its socket, one HTTP fetch into a file of the
// session folder, and the notices its observer hears. The session and the
// items above call down to these; nothing here calls back up.
#include "engine/public/feeds/RssClient.h"

#include <cstring>

#include "engine/public/content/CharsetText.h"
#include "engine/content/MimeSupport.h"
#include "engine/feeds/src/RssClientCodes.h"
#include "engine/public/feeds/RssHttp.h"
#include "engine/public/foundation/QvMiddleError.h"
#include "platform/kernel/Debug.h"
#include "platform/kernel/Files.h"
#include "platform/net/SecureSocket.h"
#include "platform/net/Winsock.h"

using namespace feeds;

std::wstring RssClient::tmpFile(const wchar_t* name) const { return sessionFolder + name; }

void RssClient::sendNotify(int message, long w, long l) {
  if (observer != nullptr) observer->notify(message, w, l);
}

int RssClient::openSocket() {
  WSADATA wsa{};
  if (!socketLibrary) {
    if (WSAStartup(MAKEWORD(2, 2), &wsa) != 0) return kErrNoSocket;
    socketLibrary = true;
  }
  if (socket == INVALID_SOCKET) socket = ::socket(AF_INET, SOCK_STREAM, 0);
  if (socket == INVALID_SOCKET) {
    closeSocket();
    return kErrNoSocket;
  }
  if (isSsl && openSSL() != 0) {
    closeSocket();
    return kErrNoSocket;
  }
  return 0;
}

int RssClient::openSSL() {
  DWORD on = SO_SEC_SSL;
  if (setsockopt(socket, SOL_SOCKET, SO_SECURE, reinterpret_cast<const char*>(&on), sizeof on) != 0)
    return kErrNoSocket;
  return 0;
}

void RssClient::closeSocket() {
  if (socket != INVALID_SOCKET) closesocket(socket);
  socket = INVALID_SOCKET;
  connected = false;
  if (socketLibrary) WSACleanup();
  socketLibrary = false;
}

bool RssClient::makeHttpParam(const std::wstring& url, std::wstring* host, std::wstring* path) {
  static constexpr wchar_t kScheme[] = L"http://";
  constexpr size_t kSchemeLength = 7;
  if (url.compare(0, kSchemeLength, kScheme) != 0) return false;
  const size_t slash = url.find(L'/', kSchemeLength);
  if (slash == std::wstring::npos) return false;
  *host = url.substr(kSchemeLength, slash - kSchemeLength);
  *path = slash + 1 < url.size() ? url.substr(slash) : std::wstring(L"/");
  return !host->empty();
}

//   GET /feed.rdf?mode=push HTTP/1.1    (the feed document; "&mode=" after a query)
//   GET /img/1.jpg HTTP/1.1             (pictures and contents as they are named)
int RssClient::recvHttp(const std::wstring& url, const std::wstring& file, bool binary) {
  if (cancelled) return kErrCancelled;
  if (!connected) return kErrLinkLost;
  std::wstring host, path;
  if (!makeHttpParam(url, &host, &path)) return kErrNoHost;
  const bool document = !sessionFolder.empty() && file == tmpFile(kFeedFile);
  if (document) {
    path += path.find(L'?') == std::wstring::npos ? L'?' : L'&';
    path += mode != 0 ? L"mode=manual" : L"mode=push";
    documentHost = host;
  }
  NKDbgPrintfW(L"*RssClient::recvHttp(%s%s)\r\n", host.c_str(), path.c_str());
  std::wstring watch = url;
  const int result = http->OpenURL(connection, host, path, L"", binary ? &watch : nullptr,
                                   static_cast<int>(watch.size()));
  if (result == 200) {
    // The bytes go to the file as they came; a text ends at its first NUL.
    size_t length = http->bufferLength;
    if (!binary) length = strnlen(http->buffer, length);
    if (binary) {
      data = http->buffer;
      dataLength = http->bufferLength;
    } else {
      text.assign(http->buffer, length);
    }
    const int code = writeFile(file, http->buffer, length);
    http->ClearBuf();
    data = nullptr;
    dataLength = 0;
    if (code != 0) SetQvMiddleError(static_cast<uint32_t>(code));
    return code;
  }
  switch (result) {
    case -10:
      connected = false;
      return kErrLinkLost;
    case -8:
      connected = false;
      return kErrTimeOut;
    case -12:
      connected = false;
      return kErrCancelled;
    case -4:
    case -6:
      // The server that served this session's document no longer answers:
      // every later part would go the same way, so the session ends (and the
      // items of the run before stay). A part on another host is only dropped.
      if (!document && !documentHost.empty() && host == documentHost) {
        connected = false;
        return kErrLinkLost;
      }
      return kErrHttp;
    default:
      return kErrHttp;
  }
}

int RssClient::writeFile(const std::wstring& file, const char* bytes, size_t length) {
  DeleteFileW(file.c_str());
  const uint32_t code = content::WriteNewFile(file, std::string_view(bytes, length));
  return code == QVMDL_SUCCESS ? 0 : static_cast<int>(code);
}
