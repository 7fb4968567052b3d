// The input pads for other programs: the library QvInputPad, beside the
// program, holds the pads and CInputPad; a program loads it by name and
// finds these entries with GetProcAddressW. Each pad object is made and
// freed here, so no class layout crosses between the two.
#include <algorithm>
#include <string>

#include "app/message/pads/CInputPad.h"
#include "platform/framework/AfxResource.h"
#include "platform/kernel/Library.h"

#define QV_INPUT_PAD_API extern "C" __attribute__((visibility("default")))

namespace {

// The pads' dialogs, menus and texts are the program's resources: a program
// that did not load them gets them loaded with its first pad.
bool HaveResources() {
  if (AfxGetResourceHandle() != nullptr) return true;
  HMODULE resources = LoadLibraryW(L"QvMailRes.dll");
  if (resources == nullptr) return false;
  AfxSetResourceHandle(resources);
  return true;
}

}  // namespace

QV_INPUT_PAD_API CInputPad* InputPadCreate() { return new CInputPad; }

QV_INPUT_PAD_API void InputPadDestroy(CInputPad* pad) { delete pad; }

// TRUE with a picked text; FALSE otherwise (the other pad asked for, when
// InputPadIsChangeOccured says so).
QV_INPUT_PAD_API int InputPadCreateInputPad(CInputPad* pad, int type, HWND parent) {
  if (pad == nullptr || !HaveResources()) return FALSE;
  return pad->CreateInputPad(static_cast<e_pad_type>(type), parent != nullptr ? CWnd::FromHandle(parent) : nullptr);
}

// The picked text in the system code page, as CInputPad gives it.
QV_INPUT_PAD_API int InputPadGetInputString(const CInputPad* pad, char* buffer, int size) {
  return pad != nullptr ? pad->GetInputString(buffer, size) : 0;
}

// The picked text as wide characters, terminated within `chars`; its whole
// length without the terminator.
QV_INPUT_PAD_API int InputPadGetInputStringW(const CInputPad* pad, wchar_t* buffer, int chars) {
  if (pad == nullptr) return 0;
  const std::wstring& text = pad->GetInputString();
  if (buffer != nullptr && chars > 0) {
    const size_t n = std::min(text.size(), static_cast<size_t>(chars - 1));
    text.copy(buffer, n);
    buffer[n] = L'\0';
  }
  return static_cast<int>(text.size());
}

QV_INPUT_PAD_API void InputPadSetMailMode(CInputPad* pad, int mode) {
  if (pad != nullptr) pad->SetMailMode(mode);
}

QV_INPUT_PAD_API int InputPadIsChangeOccured(const CInputPad* pad) {
  return pad != nullptr ? pad->IsChangeOccured() : 0;
}
