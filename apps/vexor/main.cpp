#include <CLI/CLI.hpp>
#include <iostream>

#include "apps/vexor/ar_command.h"
#include "apps/vexor/content_command.h"
#include "apps/vexor/demo_command.h"
#include "apps/vexor/save_command.h"
#include "apps/vexor/server_command.h"

int main(int argc, char** argv) {
    CLI::App app{"vexor: the game's headless runner and tools"};
    app.require_subcommand(1);

    vexor::app::DemoOptions demo;
    demo.contentSource = VEXOR_CONTENT_DIR;
    CLI::App* demoCommand = app.add_subcommand("demo", "Play a session from launch to the main menu, headless on simulated time");
    demoCommand->add_option("--server", demo.server, "The promoter's server; default: a built-in one on a free port");
    demoCommand->add_option("--content", demo.content, "A built catalogue folder or http(s) address to download from");
    demoCommand->add_option("--data-dir", demo.dataDir, "The data folder; default: a fresh one (again: returning player)");
    demoCommand->add_option("--user-name", demo.userName, "The user name to register")->capture_default_str();
    demoCommand->add_option("--now", demo.now, "The local clock at launch, \"yyyy-MM-dd HH:mm:ss\"; default: 09:00 today");
    demoCommand->add_option("--seed", demo.seed, "The random seed")->capture_default_str();

    int exitCode = 0;
    demoCommand->callback([&] { exitCode = vexor::app::RunDemo(demo, std::cout, std::cerr); });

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

    vexor::app::AddArCommand(app, exitCode);

    CLI11_PARSE(app, argc, argv);
    return exitCode;
}
