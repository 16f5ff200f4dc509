// The tap that every read of input, clock and calendar passes.
#include "platform/read_tap.h"

namespace platform {
namespace {
ReadTap* installed_tap = nullptr;
}  // namespace

void InstallReadTap(ReadTap* tap) {
    installed_tap = tap;
}

ReadTap* InstalledReadTap() {
    return installed_tap;
}

}  // namespace platform
