#pragma once

#include <cstdint>
#include <ostream>

namespace vexor::app {

struct DemoOptions {
    int maxFrames = 600;
    double frameSeconds = 1.0 / 60.0;
};

/// Runs the demo session headless on simulated time and writes its transcript; answers the process exit code.
int RunDemo(const DemoOptions& options, std::ostream& out);

}  // namespace vexor::app
