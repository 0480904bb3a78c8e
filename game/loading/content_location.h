#pragma once

#include <string>

namespace vexor {

/// Where the game reads its content catalogue from (a built content folder, or the HTTP(S) base address serving
/// one); a runtime service, so the loading scene can read it again when the first read failed.
struct ContentLocation {
    std::string location;
};

}  // namespace vexor
