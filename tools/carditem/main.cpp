// carditem: the command-line client of the custom-item component.
//
//   carditem call CLASS METHOD [ARG ...] [--db PATH | --connect CONNSTR] [--user NAME] [--lang CODE]
//                 [--dsn DESCRIPTOR]
//   carditem sql [--db PATH | --connect CONNSTR] "T-SQL text"
//   carditem init [--db PATH | --connect CONNSTR] [--demo]
//   carditem call --server URL [--user NAME] [--lang CODE] CLASS METHOD [ARG ...]
//   carditem serve --listen HOST:PORT (--db PATH | --connect CONNSTR | --config FILE) [--tls-cert PEM
//   --tls-key PEM]
//                  [--insecure-http] [--workers N]
//   carditem passwd USER [--db PATH | --connect CONNSTR]   (the password: one line on standard input)
#include <CLI/CLI.hpp>
#include <iostream>

#include "CallCommand.h"
#include "Descriptor.h"
#include "InitCommand.h"
#include "JsonValues.h"
#include "PasswdCommand.h"
#include "RemoteCall.h"
#include "ServeCommand.h"
#include "SqlCommand.h"

int main(int argc, char** argv) {
    CLI::App app{"carditem: the custom-item component from the command line"};
    app.require_subcommand(1);

    // Shared by call, sql, init and passwd: each one binds its --db/--connect/--user/--lang into
    // these same fields, which is sound because exactly one subcommand is required.
    carditem::DescriptorOptions where;
    // `excludes` makes giving both --db and --connect a parse error, reported as the JSON error
    // below.
    auto addDatabaseOptions = [&](CLI::App* cmd) {
        auto db = cmd->add_option("--db", where.dbPath, "SQLite database file (default: the demo database)");
        cmd->add_option("--connect", where.connectString, "ADO connection string")->excludes(db);
    };

    std::string className, methodName, dsn;
    std::vector<std::string> callArgs;
    where.language = "CHS";
    auto* call = app.add_subcommand("call", "Call a method of CardItemInfo or CardItemUpdate by name");
    call->add_option("class", className, "CardItemInfo, CardItemUpdate or a full ProgID")->required();
    call->add_option("method", methodName, "the method's name")->required();
    call->add_option("args", callArgs, "the arguments after the descriptor, each a JSON value");
    addDatabaseOptions(call);
    call->add_option("--user", where.user, "the calling user (default: the demo administrator)");
    // The default "CHS" was set before this line so that help shows it; later
    // call->count("--lang") tells an explicit value from this default.
    call->add_option("--lang", where.language, "the caller's language: CHS, CHT or EN")
        ->capture_default_str();
    call->add_option("--dsn", dsn, "the whole connection descriptor (replaces --db/--connect/--user/--lang)");
    std::string serverUrl;
    call->add_option("--server", serverUrl,
                     "call through the server at this URL (password: $CARDITEM_PASSWORD or stdin)");

    std::string sqlText;
    auto* sql = app.add_subcommand("sql", "Run a T-SQL batch and print its result sets as JSON");
    addDatabaseOptions(sql);
    sql->add_option("text", sqlText, "the T-SQL batch")->required();

    bool demo = false;
    auto* init = app.add_subcommand("init", "Create the suite's database");
    addDatabaseOptions(init);
    init->add_flag("--demo", demo, "add the demo company");

    carditem::ServeOptions serve;
    auto* serveCmd = app.add_subcommand("serve", "Run the network server in the foreground");
    serveCmd->add_option("--listen", serve.listen, "HOST:PORT to listen on (port 0: any free port)");
    // serve binds its own --db/--connect into ServeOptions rather than `where`.
    auto* serveDb = serveCmd->add_option("--db", serve.dbPath, "one SQLite data source");
    serveCmd->add_option("--connect", serve.connectString, "one data source's ADO connection string")
        ->excludes(serveDb);
    serveCmd->add_option("--config", serve.configFile, "a TOML configuration (data sources and settings)");
    serveCmd->add_option("--tls-cert", serve.tlsCert, "PEM certificate for HTTPS");
    serveCmd->add_option("--tls-key", serve.tlsKey, "PEM private key for HTTPS");
    serveCmd->add_flag("--insecure-http", serve.insecureHttp,
                       "allow plain HTTP on an address outside loopback");
    serveCmd->add_option("--workers", serve.workers, "calls that run at once (default: twice the cores)");

    std::string passwdUser;
    auto* passwd = app.add_subcommand("passwd", "Set a user's password for the server (one line on stdin)");
    passwd->add_option("user", passwdUser, "the user's name in the suite database")->required();
    addDatabaseOptions(passwd);

    // Every failure, a wrong command line included, ends in the JSON error on stderr and status 1;
    // only a request for help prints CLI11's own text.
    try {
        try {
            app.parse(argc, argv);
        } catch (const CLI::ParseError& e) {
            // Exit code 0 means help or version was requested, which prints CLI11's text; any
            // other parse error becomes an E_INVALIDARG error for the outer handler.
            if (e.get_exit_code() == 0) return app.exit(e);
            throw automation::ComError(automation::E_INVALIDARG, "carditem", e.what());
        }
        // The checks run in a fixed order: serve, passwd, remote call, local call, sql. Init is
        // the fallthrough, since require_subcommand(1) guarantees one subcommand parsed.
        if (serveCmd->parsed()) {
            // serve needs some data source; this is checked here because CLI11 only enforces the
            // --db/--connect exclusion.
            if (serve.dbPath.empty() && serve.connectString.empty() && serve.configFile.empty())
                throw automation::ComError(automation::E_INVALIDARG, "carditem.serve",
                                           "Give --db, --connect or --config");
            return carditem::RunServeCommand(serve, std::cerr);
        }
        if (passwd->parsed())
            return carditem::RunPasswdCommand(passwdUser, carditem::ConnectStringOf(where), std::cin,
                                              std::cout, std::cerr);
        if (call->parsed() && !serverUrl.empty()) {
            // With --server the database is the server's, so any local database choice is rejected
            // rather than silently ignored.
            if (!dsn.empty() || !where.dbPath.empty() || !where.connectString.empty())
                throw automation::ComError(
                    automation::E_INVALIDARG, "carditem",
                    "--server excludes --db, --connect and --dsn: the server chooses the database");
            // Sends the language only when --lang was given, so the server applies its own default
            // instead of "CHS"; the user defaults to "admin".
            return carditem::RunRemoteCall(serverUrl, where.user.empty() ? "admin" : where.user,
                                           call->count("--lang") ? where.language : "", className, methodName,
                                           callArgs, std::cin, std::cout, std::cerr);
        }
        if (call->parsed()) {
            // A local call defaults the user to "admin" and builds the descriptor from `where`,
            // unless --dsn supplied the whole descriptor as is.
            if (where.user.empty()) where.user = "admin";
            if (dsn.empty()) dsn = carditem::BuildDescriptor(where);
            return carditem::RunCallCommand(className, methodName, dsn, callArgs, std::cout, std::cerr);
        }
        if (sql->parsed())
            return carditem::RunSqlCommand(carditem::ConnectStringOf(where), sqlText, std::cout, std::cerr);
        return carditem::RunInitCommand(carditem::ConnectStringOf(where), demo, std::cout, std::cerr);
    } catch (...) {
        // Errors thrown by the parse or by these checks end as JSON on stderr with status 1; a
        // failure inside a subcommand is normally reported by the subcommand itself.
        std::cerr << carditem::FailureToJson(std::current_exception(), "carditem") << '\n';
        return 1;
    }
}
