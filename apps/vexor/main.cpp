#include <CLI/CLI.hpp>
#include <iostream>

#include "apps/vexor/demo_command.h"

int main(int argc, char** argv) {
    CLI::App app{"vexor: the game's headless runner and tools"};
    app.require_subcommand(1);

    vexor::app::DemoOptions demo;
    CLI::App* demoCommand = app.add_subcommand("demo", "Play the demo session headless on simulated time");
    demoCommand->add_option("--max-frames", demo.maxFrames, "Give up after this many frames")->check(CLI::PositiveNumber);

    int exitCode = 0;
    demoCommand->callback([&] { exitCode = vexor::app::RunDemo(demo, std::cout); });

    CLI11_PARSE(app, argc, argv);
    return exitCode;
}
