#include <CLI/CLI.hpp>
#include <iostream>

#include "apps/vexor/content_command.h"
#include "apps/vexor/demo_command.h"
#include "apps/vexor/save_command.h"
#include "apps/vexor/server_command.h"

int main(int argc, char** argv) {
    CLI::App app{"vexor: the game's headless runner and tools"};
    app.require_subcommand(1);

    vexor::app::DemoOptions demo;
    CLI::App* demoCommand = app.add_subcommand("demo", "Play the demo session headless on simulated time");
    demoCommand->add_option("--max-frames", demo.maxFrames, "Give up after this many frames")->check(CLI::PositiveNumber);

    int exitCode = 0;
    demoCommand->callback([&] { exitCode = vexor::app::RunDemo(demo, std::cout); });

    CLI::App* saveCommand = app.add_subcommand("save", "Read or write save files");
    saveCommand->require_subcommand(1);
    std::string dumpPath;
    CLI::App* dump = saveCommand->add_subcommand("dump", "Print a save file's record as JSON");
    dump->add_option("FILE", dumpPath, "The save file")->required();
    dump->callback([&] { exitCode = vexor::app::RunSaveDump(dumpPath, std::cout, std::cerr); });
    std::string newPath;
    CLI::App* fresh = saveCommand->add_subcommand("new", "Write a new player's record");
    fresh->add_option("FILE", newPath, "The save file to write")->required();
    fresh->callback([&] { exitCode = vexor::app::RunSaveNew(newPath, std::cout, std::cerr); });

    vexor::app::ServerCommandOptions server;
    CLI::App* serverCommand = app.add_subcommand("server", "Run the reference promoter server on 127.0.0.1");
    serverCommand->add_option("--port", server.port, "The port; 0 takes a free one")
        ->required()
        ->check(CLI::Range(0, 65535));
    serverCommand->add_option("--db", server.database, "The SQLite file that keeps every record")->required();
    serverCommand->add_option("--tls-cert", server.tlsCertificate, "Serve HTTPS with this certificate (PEM)");
    serverCommand->add_option("--tls-key", server.tlsKey, "The private key of the certificate (PEM)");
    serverCommand->add_option("--settings", server.settings, "A JSON settings file");
    serverCommand->add_option("--content", server.content, "The folder served under /content/");
    serverCommand->callback([&] { exitCode = vexor::app::RunServer(server, std::cout, std::cerr); });

    vexor::app::ContentBuildCommandOptions content;
    CLI::App* contentCommand = app.add_subcommand("content", "Build the content catalogue");
    contentCommand->require_subcommand(1);
    CLI::App* contentBuild = contentCommand->add_subcommand("build", "Build the catalogue and its files into a folder");
    contentBuild->add_option("--source", content.source, "The content folder holding catalogue.json")
        ->capture_default_str();
    contentBuild->add_option("--out", content.out, "The folder the built catalogue goes to")->required();
    contentBuild->callback([&] { exitCode = vexor::app::RunContentBuild(content, std::cout, std::cerr); });

    CLI11_PARSE(app, argc, argv);
    return exitCode;
}
