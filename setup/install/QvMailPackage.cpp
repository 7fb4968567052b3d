#include "setup/install/QvMailPackage.h"

#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/kernel/DeviceFs.h"
#include "platform/kernel/Files.h"
#include "platform/pkg/Package.h"
#include "platform/pkg/RegistryString.h"
#include "platform/registry/Registry.h"
#include "platform/registry/ScopedRegKey.h"

namespace qv::setup {

const GUID kQvMailPackageGuid = {0x6C1E42A7, 0x3B90, 0x4D5E, {0x9A, 0x21, 0x57, 0x0F, 0xC4, 0x88, 0x13, 0xB6}};

namespace {

constexpr wchar_t kProgramKey[] = L"Software\\Norvale\\QvMail";
constexpr wchar_t kSetupLibrary[] = L"QvMailSetup.dll";
constexpr wchar_t kInstallDir[] = L"\\Program Files\\QvMail";

// The folders in the order they are made (each one's parent first): the
// program's data, and the device's documents with the template and picture
// folders the choosers start in (a device has them from the factory).
constexpr const wchar_t* kFolders[] = {L"\\Application Data",
                                       L"\\Application Data\\QuvoMail",
                                       L"\\Application Data\\QuvoMail\\System",
                                       L"\\My Documents",
                                       L"\\My Documents\\テンプレート",
                                       L"\\My Documents\\マイ ピクチャ"};

struct Value {
  HKEY root;
  const wchar_t* key;
  const wchar_t* name;
  const wchar_t* text;
};
// The names end with "\": the engine appends file and folder names directly.
// The device's preloaded keyboard (its default value) is the Japanese one
// that the compose pages' input method command asks for, and its web pages
// belong to the device's own browser, whose favourites are shortcut files;
// a device that names others keeps them.
const Value kValues[] = {
    {HKEY_CURRENT_USER, kProgramKey, L"DataPath", L"\\Application Data\\QuvoMail\\"},
    {HKEY_CURRENT_USER, kProgramKey, L"SystemInfoPath", L"\\Application Data\\QuvoMail\\System\\"},
    {HKEY_CURRENT_USER, L"keyboard layout\\Preload", L"", L"e0090411"},
    {HKEY_CLASSES_ROOT, L".htm", L"", L"htmlfile"}};

// The device's program names and the host programs they start, below the build.
struct Program {
  const wchar_t* device;
  const char* built;
};
constexpr Program kPrograms[] = {{L"\\Windows\\QvRecvTimer.exe", "/outside/QvRecvTimer/QvRecvTimer"},
                                 {L"\\Windows\\QvMail.exe", "/app/QvMail"}};

// A word of the shell's, quoted whatever it holds.
std::string ShellQuoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

bool WriteLauncher(const std::wstring& device, const std::string& target) {
  std::string host;
  if (!qv::DeviceToHostPath(device, &host)) return false;
  {
    std::ofstream out(host, std::ios::binary | std::ios::trunc);
    out << "#!/bin/sh\nexec " << ShellQuoted(target) << " \"$@\"\n";
    if (!out.flush()) return false;
  }
  std::error_code failed;
  std::filesystem::permissions(host, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace, failed);
  return !failed;
}

bool FolderExists(const wchar_t* path) {
  const DWORD attributes = GetFileAttributesW(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool ValuePresent(const Value& v) {
  WCHAR text[MAX_PATH];
  const HRESULT read = RegistryGetString(v.root, v.key, v.name, text, MAX_PATH);
  return read != HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) && read != HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
}

void DeleteValue(const Value& v) {
  qv::ScopedRegKey key;
  if (RegOpenKeyExW(v.root, v.key, 0, KEY_WRITE, key.receive()) != ERROR_SUCCESS) return;
  RegDeleteValueW(key.get(), v.name);
}

}  // namespace

bool IsQvMailPackageInstalled() {
  HPACKAGE package = Pkg_OpenPackageByGUID(&kQvMailPackageGuid);
  if (package == nullptr) return false;
  Pkg_Close(package);
  return true;
}

qv::pkg::SetupOutcome InstallQvMailPackage() {
  const bool previously = IsQvMailPackageInstalled();
  std::vector<const Value*> written;
  const qv::pkg::SetupOutcome outcome =
      qv::pkg::RunSetupInstall(kSetupLibrary, kInstallDir, previously, [&written] {
        qv::pkg::FailedItems failed;
        for (const wchar_t* folder : kFolders) {
          if (!CreateDirectoryW(folder, nullptr) && !FolderExists(folder)) ++failed.dirs;
        }
        for (const Value& v : kValues) {
          if (ValuePresent(v)) continue;
          if (FAILED(RegistrySetString(v.root, v.key, v.name, v.text))) {
            ++failed.regValues;
          } else {
            written.push_back(&v);
          }
        }
        if (!qv::pkg::RegisterPackage(kQvMailPackageGuid, L"T-VELA4メール", 4, 2, 0)) ++failed.regKeys;
        return failed;
      });
  if (outcome == qv::pkg::SetupOutcome::kUndone) {
    for (const Value* v : written) DeleteValue(*v);
    if (!previously) qv::pkg::UnregisterPackage(kQvMailPackageGuid);
  }
  return outcome;
}

bool InstallDevicePrograms(const std::string& buildDir) {
  if (!CreateDirectoryW(L"\\Windows", nullptr) && !FolderExists(L"\\Windows")) return false;
  bool all = true;
  for (const Program& p : kPrograms) all = WriteLauncher(p.device, buildDir + p.built) && all;
  return all;
}

}  // namespace qv::setup
