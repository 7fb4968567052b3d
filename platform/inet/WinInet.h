// The WinINet subset the feed side calls: a session, a connection to an HTTP
// server, one request on it, its status and header fields, its body, and URL
// canonicalization. Transfers run over libcurl, synchronously on the calling
// thread; only InternetCloseHandle may come from another thread, and it makes
// the pending and later calls on that handle and every handle below it fail
// (ERROR_INTERNET_OPERATION_CANCELLED, then ERROR_INVALID_HANDLE).
//
// What this host adds to the device's behaviour:
// - no proxy, whatever the environment says; only http;
// - a GET or HEAD follows at most 10 redirects, to http only
//   (ERROR_HTTP_REDIRECT_FAILED beyond); other verbs never follow;
// - hosts and paths holding a byte below 0x21 or 0x7F are refused
//   (ERROR_INTERNET_INVALID_URL): no CR, LF or NUL reaches a request line;
//   other bytes of the device's code page are sent percent-encoded;
// - a body is capped (8 MiB unless HttpSetMaxBodyLength says otherwise): an
//   announced length beyond the cap fails the send, a body that grows beyond
//   it fails the read, both with ERROR_INSUFFICIENT_BUFFER;
// - the host table of the network seams decides where a host name connects;
// - every response has deadlines of its own (inet_seam::Deadlines): headers
//   that do not come in time fail the send, a body that trickles below a
//   floor rate of its length or stalls fails the read, both with
//   ERROR_INTERNET_TIMEOUT.
// Header texts are exchanged as WCHAR buffers whose byte sizes count 2 bytes
// per UTF-16 unit, as on the device.
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/inet/WinInetTypes.h"

extern "C" {

// `accessType` INTERNET_OPEN_TYPE_PROXY is refused (ERROR_INVALID_PARAMETER);
// the others go direct.
QV_PLATFORM_API HINTERNET InternetOpenW(LPCWSTR agent, DWORD accessType, LPCWSTR proxy, LPCWSTR proxyBypass,
                                        DWORD flags);
// HTTP only; port 0 is the service's default (80). User name and password are
// not supported (ERROR_INVALID_PARAMETER when given).
QV_PLATFORM_API HINTERNET InternetConnectW(HINTERNET session, LPCWSTR serverName, INTERNET_PORT port,
                                           LPCWSTR userName, LPCWSTR password, DWORD service, DWORD flags,
                                           DWORD_PTR context);
// A null verb is "GET"; a null or empty object name is "/".
QV_PLATFORM_API HINTERNET HttpOpenRequestW(HINTERNET connection, LPCWSTR verb, LPCWSTR objectName,
                                           LPCWSTR version, LPCWSTR referrer, LPCWSTR* acceptTypes, DWORD flags,
                                           DWORD_PTR context);
// Sends the request and waits for the final header block. `headers` are
// "Name: value" lines separated by CR LF (length in characters, or -1 for a
// terminated text); a line of another form fails with ERROR_HTTP_INVALID_HEADER.
QV_PLATFORM_API BOOL HttpSendRequestW(HINTERNET request, LPCWSTR headers, DWORD headersLength, LPVOID optional,
                                      DWORD optionalLength);
// Before the header block has arrived: ERROR_HTTP_HEADER_NOT_FOUND.
QV_PLATFORM_API BOOL HttpQueryInfoW(HINTERNET request, DWORD infoLevel, LPVOID buffer, LPDWORD bufferLength,
                                    LPDWORD index);
// TRUE with *read 0 at the end of the body.
QV_PLATFORM_API BOOL InternetReadFile(HINTERNET file, LPVOID buffer, DWORD toRead, LPDWORD read);
QV_PLATFORM_API BOOL InternetCloseHandle(HINTERNET handle);
// Sizes in characters. Characters beyond ASCII are encoded as the %XX of
// their bytes in the device's code page (CP932); one it cannot hold fails
// with ERROR_BAD_PATHNAME. A text without a scheme is ERROR_INTERNET_INVALID_URL.
QV_PLATFORM_API BOOL InternetCanonicalizeUrlW(LPCWSTR url, LPWSTR buffer, LPDWORD bufferLength, DWORD flags);

// This platform's own: the largest body the caller takes from `request`
// (before the send: also refuses a larger announced length).
QV_PLATFORM_API BOOL HttpSetMaxBodyLength(HINTERNET request, ULONGLONG maxBytes);

}  // extern "C"
