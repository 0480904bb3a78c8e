#pragma once

#include <string_view>

namespace engine {
class Runtime;
}

namespace vexor {

/// An address the game may hand to the system browser: "http://" or "https://" (either case) followed by a host,
/// with no spaces or control characters. Anything else (other schemes, "intent:", "file:", "javascript:", a bare
/// word) could start another app or reach local files.
bool IsWebAddress(std::string_view address);

/// Opens `address` in the system browser through the runtime's device when it is a web address; otherwise, or
/// without a device, logs why and answers false.
bool OpenWebAddress(engine::Runtime& runtime, std::string_view address);

}  // namespace vexor
