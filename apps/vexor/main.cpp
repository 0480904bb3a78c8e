/*
 * Turns the command line into a call of the chosen command's run function and hands its result
 * back as the process's exit code. main binds the options to structs on its own stack and
 * registers callbacks that read them. The parser fills the structs and then runs the callback, so
 * a command does its work inside app.parse and answers through the shared exitCode. A line that
 * cannot be parsed ends as one line on stderr, built by UsageLine, and exit code 2.
 */
#include <CLI/CLI.hpp>
#include <cctype>
#include <iostream>
#include <string>

#include "apps/vexor/ar_command.h"
#include "apps/vexor/content_command.h"
#include "apps/vexor/demo_command.h"
#include "apps/vexor/play_command.h"
#include "apps/vexor/save_command.h"
#include "apps/vexor/server_command.h"

namespace {

/// Exit code of a command line that cannot be run as given.
constexpr int kUsageError = 2;

/// "vexor server", "vexor save new": the command the parser had reached.
std::string CommandPath(const CLI::App& app) {
    // Without an argument, get_subcommands gives the subcommands the parser has met, so the walk
    // goes down from the root until a level has none. For "vexor save new" without its FILE the
    // path grows from "vexor" to "vexor save" to "vexor save new".
    std::string path = app.get_name();
    const CLI::App* at = &app;
    while (true) {
        const auto chosen = at->get_subcommands();
        if (chosen.empty()) break;
        // Only the first command met on a level is followed.
        at = chosen.front();
        path += " " + at->get_name();
    }
    return path;
}

/// The parser's message as one line (it may end in a newline or carry one in a list of choices).
std::string OneLine(std::string text) {
    // Newlines become spaces before the trimming, so a final newline goes too: "a\nb\n" turns into
    // "a b " and then "a b".
    for (char& c : text)
        if (c == '\n') c = ' ';
    // The empty test comes first because back() is undefined on an empty string; a blank message
    // ends up empty.
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

/// The one line a usage error prints: the command, what is wrong (naming the option) and where help is.
std::string UsageLine(const CLI::App& app, const CLI::ParseError& error, int argc, char** argv) {
    const std::string command = CommandPath(app);
    const CLI::App* at = &app;
    // Ends at the deepest command reached, whose own subcommands are the choices to offer. It
    // stays at the root when no command was recognised, which the test for an unknown command
    // relies on.
    while (!at->get_subcommands().empty())
        at = at->get_subcommands().front();
    // An option name such as "--port" at the start stays as it is, since its second character is a
    // dash. The casts below are needed because islower and tolower are undefined for negative char
    // values.
    std::string what = OneLine(error.what());
    // "The following ..." reads on after the colon as "the following ..."; a name in capitals ("FILE") stays.
    if (what.size() > 1 && std::islower(static_cast<unsigned char>(what[1])))
        what[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(what[0])));
    // The empty filter asks for every subcommand registered at this level, not just the ones met
    // on the command line.
    const auto commands = at->get_subcommands({});
    std::string names;
    for (std::size_t i = 0; i < commands.size(); ++i)
        names += (i ? ", " : "") + commands[i]->get_name();
    // Recognised by the word "subcommand" in the parser's message; with other wording the message
    // itself would be printed. "vexor content" alone gives: vexor content: a command is required:
    // build (see "vexor content --help").
    if (!commands.empty() && what.find("subcommand") != std::string::npos) {
        what = "a command is required: " + names;
    } else if (at == &app && argc > 1 && argv[1][0] != '-') {
        // No command was recognised and the first argument is not an option, so it is told as a
        // mistyped command. "vexor --bogus" keeps the parser's own message.
        what = "unknown command \"" + std::string(argv[1]) + "\" (commands: " + names + ")";
    }
    return command + ": " + what + " (see \"" + command + " --help\")";
}

// Shown as the footer of the server command's help, which the text of --settings points to. It is
// only text: a default or limit changed here changes nothing in how the settings are read.
constexpr char kServerSettingsHelp[] = R"(
The settings file (--settings) is a JSON object; every member is optional:
  "api_key"            64 letters and digits: the key the game build sends with its progress reports
  "id_token_secret"    at least 16 characters: the secret the game services sign their ID tokens with
  "app_version"        the newest app version, served as /version.txt (default 1)
  "night_closing"      {"from": "HH:mm", "until": "HH:mm"}: the competition's nightly pause (default 22:00 to 06:00)
  "game_data_file"     the game data whose characters are the Kivets (relative to the settings file; default: the
                       game data of this checkout)
  "max_request_bytes"  the largest request body, 1024 to 16777216 (default 16384)
  "worker_threads"     threads answering requests, 1 to 256 (default 8)
A missing secret is replaced by a random one for the run, which refuses what it guards. An example file is
content/server_settings.example.json.)";

}  // namespace

// The option structs and exitCode are held by reference in the options and callbacks, so they are
// declared here, outside any inner block, and must live until parsing is over.
int main(int argc, char** argv) {
    CLI::App app{"vexor: the game's headless runner and tools"};
    app.name("vexor");
    app.set_version_flag("--version", std::string("vexor ") + VEXOR_VERSION);
    app.footer("Run \"vexor COMMAND --help\" for a command's options.");

    vexor::app::DemoOptions demo;
    demo.contentSource = VEXOR_CONTENT_DIR;
    CLI::App* demoCommand = app.add_subcommand(
        "demo",
        "Play a session headless on simulated time and print what a player sees: start-up, registration or log-in, "
        "the main menu, a city start, the three gym games, the options and the final battle");
    demoCommand->add_option("--server", demo.server,
                            "The promoter's server (http://127.0.0.1:PORT or https://HOST); default: a built-in one");
    demoCommand->add_option("--settings", demo.settings,
                            "With --server: that server's settings file, for the secret it checks ID tokens with "
                            "(enters the competition)");
    demoCommand->add_flag("--compete", demo.compete,
                          "Enter the competition even against a server whose settings are not given; it decides");
    demoCommand->add_option("--content", demo.content, "A built catalogue folder or http(s) address to download from");
    demoCommand->add_option("--data-dir", demo.dataDir,
                            "The data folder, kept afterwards (again: a returning player; the later gyms, which "
                            "need a prepared save, are left out); default: a temporary one, removed at the end");
    demoCommand->add_option("--user-name", demo.userName, "The user name to register")->capture_default_str();
    demoCommand->add_option("--now", demo.now,
                            "The local clock at launch, \"yyyy-MM-dd HH:mm:ss\" or \"yyyy-MM-dd\"; default: 09:00 "
                            "today");
    demoCommand->add_option("--seed", demo.seed, "The random seed")->capture_default_str();
    demoCommand->add_flag("--verbose", demo.verbose,
                          "Also print object paths, every change of a shown text and the loading percentages");

    // Stays 0 unless a callback stores its command's result.
    int exitCode = 0;
    // Runs during parsing, once the options are bound, so demo is read with the user's values and
    // not as it stands here.
    demoCommand->callback([&] { exitCode = vexor::app::RunDemo(demo, std::cout, std::cerr); });

    CLI::App* saveCommand = app.add_subcommand("save", "Read or write save files");
    // "vexor save" alone is therefore a parse error, which UsageLine answers with the list "dump,
    // new".
    saveCommand->require_subcommand(1);
    std::string dumpPath;
    CLI::App* dump = saveCommand->add_subcommand("dump", "Print a save file's record as JSON");
    dump->add_option("FILE", dumpPath, "The save file")->required();
    dump->callback([&] { exitCode = vexor::app::RunSaveDump(dumpPath, std::cout, std::cerr); });
    std::string newPath;
    bool force = false;
    CLI::App* fresh = saveCommand->add_subcommand("new", "Write a new player's record");
    fresh->add_option("FILE", newPath, "The save file to write")->required();
    fresh->add_flag("--force", force, "Replace the file when it exists");
    fresh->callback([&] { exitCode = vexor::app::RunSaveNew(newPath, force, std::cout, std::cerr); });

    vexor::app::PlayOptions play;
    play.contentSource = VEXOR_CONTENT_DIR;
    vexor::app::AddPlayCommand(app, play, exitCode);

    vexor::app::ServerCommandOptions server;
    server.defaultGameData = std::string(VEXOR_CONTENT_DIR) + "/data/game_data.json";
    CLI::App* serverCommand = app.add_subcommand("server", "Run the reference promoter server on 127.0.0.1");
    // Both ends of the range are accepted, so 0 passes the check and keeps its special meaning.
    serverCommand->add_option("--port", server.port, "The port; 0 takes a free one")
        ->required()
        ->check(CLI::Range(0, 65535));
    serverCommand->add_option("--db", server.database, "The SQLite file that keeps every record, or a postgresql://... URL of the "
                                   "database that several servers share")->required();
    serverCommand->add_option("--tls-cert", server.tlsCertificate, "Serve HTTPS with this certificate (PEM)");
    serverCommand->add_option("--tls-key", server.tlsKey, "The private key of the certificate (PEM)");
    serverCommand->add_option("--settings", server.settings, "A JSON settings file (its keys are below)");
    serverCommand->add_option("--content", server.content, "The folder served under /content/");
    serverCommand->footer(kServerSettingsHelp);
    serverCommand->callback([&] { exitCode = vexor::app::RunServer(server, std::cout, std::cerr); });

    vexor::app::ContentBuildCommandOptions content;
    CLI::App* contentCommand = app.add_subcommand("content", "Build the content catalogue");
    contentCommand->require_subcommand(1);
    CLI::App* contentBuild = contentCommand->add_subcommand("build", "Build the catalogue and its files into a folder");
    // capture_default_str records the value the field holds now as the default shown in the help,
    // so a default has to be set before this call.
    contentBuild->add_option("--source", content.source, "The content folder holding catalogue.json")
        ->capture_default_str();
    contentBuild->add_option("--out", content.out, "The folder the built catalogue goes to")->required();
    contentBuild->callback([&] { exitCode = vexor::app::RunContentBuild(content, std::cout, std::cerr); });

    vexor::app::AddArCommand(app, exitCode);

    // A bare "vexor" is answered with the help and counts as success; no callback runs.
    if (argc <= 1) {
        std::cout << app.help();
        return 0;
    }
    // Success, thrown for --help and --version, derives from ParseError, so its handler has to
    // come first; otherwise asking for help would end as a usage error with code 2.
    try {
        app.parse(argc, argv);
    } catch (const CLI::Success& e) {
        return app.exit(e);  // --help or --version, printed on stdout
    } catch (const CLI::ParseError& e) {
        std::cerr << UsageLine(app, e, argc, argv) << std::endl;
        return kUsageError;
    }
    return exitCode;
}
