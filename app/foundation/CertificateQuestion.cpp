#include "app/foundation/CertificateQuestion.h"

#include "engine/public/foundation/QvPlatformHooks.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/input/Focus.h"

// The engine asks from its network thread, while the progress window has
// the keys: the box is owned by that window so that it takes them, and a
// key meant for the question never reaches the window's 中止.
bool AskAboutCertificate(const wchar_t* /*host*/) {
  return MessageBoxW(GetForegroundWindow(), L"サーバー証明書が無効です。続行しますか?", L"確認",
                     MB_YESNO | MB_ICONQUESTION) == IDYES;
}

CallSlots CertificateCallSlots() { return {{"CertificateQuestion", GetCertificateQuestion() != nullptr}}; }
