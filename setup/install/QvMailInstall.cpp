// Installs the program's package into the device root ($QVMAIL_DEVICE_ROOT),
// as the device's CAB installer would, unless it is installed already, and
// puts the package's programs in the device's "\Windows" each time (they
// start the programs of this build). `make run` runs it before each start.
#include <cstdio>
#include <filesystem>

#include "platform/kernel/DeviceFs.h"
#include "setup/install/QvMailPackage.h"

int main() {
  const std::string root = qv::DeviceRoot();
  // This program lies in <build>/setup.
  std::error_code failed;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", failed);
  if (failed || !qv::setup::InstallDevicePrograms(self.parent_path().parent_path().string())) {
    std::fprintf(stderr, "QvMail: the programs could not be put in %s/Windows\n", root.c_str());
    return 1;
  }
  if (qv::setup::IsQvMailPackageInstalled()) return 0;
  switch (qv::setup::InstallQvMailPackage()) {
    case qv::pkg::SetupOutcome::kDone:
      std::printf("QvMail: installed into the device root %s\n", root.c_str());
      return 0;
    case qv::pkg::SetupOutcome::kNoLibrary:
    case qv::pkg::SetupOutcome::kMissingExport:
      std::fprintf(stderr, "QvMail: the setup library QvMailSetup could not be loaded; nothing installed\n");
      return 1;
    default:
      std::fprintf(stderr, "QvMail: the installation into %s was refused and undone\n", root.c_str());
      return 1;
  }
}
