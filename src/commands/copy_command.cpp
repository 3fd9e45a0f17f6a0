/*
 * Copies the dictionary between the local SQLite files and a PostgreSQL schema. The parsed options
 * become a CopyRequest, runRequest opens both drivers, and runCopy picks source and destination by
 * direction, then turns the outcome into printed counts or one error line with an exit status.
 * runCopy takes its drivers and streams as parameters, so it can run without the command line.
 */
#include "commands/copy_command.h"
#include "commands/commands.h"

#include <CLI/CLI.hpp>
#include <iostream>
#include <memory>
#include <string>

#include "commands/command_messages.h"
#include "commands/counted.h"
#include "commands/dictionary_copy.h"
#include "commands/server_driver.h"
#include "runtime/records/postgres_driver.h"
#include "runtime/records/sqlite_driver.h"
#include "runtime/records/storage_choice.h"

namespace zeb::commands {
namespace {

// The local side as messages name it: the current directory, or the one --data names.
std::string localSide() {
    return dataDirectory() == "." ? std::string("the current directory") : "the directory " + dataDirectory().string();
}
constexpr const char* kServerSide = "the server";

struct CopyRequest {
    std::string to;
    std::string from;
    bool replace = false;
    CLI::Option* toOption = nullptr;  // given: the copy goes to the server
};

int runRequest(const CopyRequest& request) {
    // The direction follows from whether --to was given, not from its text, so an empty URI after
    // --to is not mistaken for --from.
    const bool toServer = request.toOption->count() > 0;
    std::string why;
    // The option's name goes along with the URI. A null driver means the server side could not be
    // set up, and `why` then holds the message.
    std::unique_ptr<RecordDriver> server = serverDriver(toServer ? request.to : request.from, toServer ? "--to" : "--from", why);
    if (!server) return CommandMessages("copy").fail(why, 2);
    SqliteDriver local(dataDirectory());
    return runCopy(toServer ? CopyDirection::ToServer : CopyDirection::FromServer, request.replace, local, *server,
                   std::cout, std::cerr);
}

}  // namespace

int runCopy(CopyDirection direction, bool replace, RecordDriver& local, RecordDriver& server, std::ostream& out,
            std::ostream& err) {
    const bool toServer = direction == CopyDirection::ToServer;
    CopyOptions options;
    options.replace = replace;
    options.sourceName = toServer ? localSide() : kServerSide;
    options.destinationName = toServer ? kServerSide : localSide();
    // Only the order of the two drivers decides which side is written to; the names in `options`
    // must be swapped in step, or messages would blame the wrong side.
    const CopyOutcome outcome = toServer ? copyDictionary(local, server, options) : copyDictionary(server, local, options);

    using Result = CopyOutcome::Result;
    if (outcome.result == Result::Copied) {
        for (const CopiedFile& f : outcome.files) out << f.name << ": " << counted(static_cast<std::size_t>(f.records), "record", "records") << "\n";
        return 0;
    }
    std::string more = outcome.result == Result::NotEmpty ? "; --replace overwrites them"
                       : outcome.result == Result::Failed ? "; nothing was copied"
                                                          : "";
    // When the server is the source and has no dictionary, the message adds the schema that was
    // looked in, as a wrong schema setting looks just like a missing dictionary. The cast gives
    // null for another kind of driver, and the hint is then left out.
    if (const auto* postgres = dynamic_cast<const PostgresDriver*>(&server); postgres && !toServer && outcome.result == Result::NoDictionary)
        more = std::string(" (") + kSchemaSetting + " names the schema: \"" + postgres->settings().schema + "\")";
    // A destination that is not empty and a failed copy therefore give 1.
    const bool fileError = outcome.result == Result::FileError || outcome.result == Result::NoDictionary;
    return CommandMessages("copy", err).fail(outcome.error + more, fileError ? 2 : 1);
}

void addCopyCommand(CLI::App& app, int& status) {
    auto request = std::make_shared<CopyRequest>();
    CLI::App* copy = app.add_subcommand(
        "copy", "Copies the five data files of the current directory into a PostgreSQL schema, or back.");
    copy->footer(
        "URI is a libpq connection string (postgresql://team@dbhost/dictionary or \"host=dbhost dbname=dictionary\");\n"
        "the schema is ZEBDICT_SCHEMA (default zebdict). Passwords come from ~/.pgpass or PGPASSWORD.\n"
        "Nobody may use the files of either side while the copy runs. Either every file is copied or none.\n"
        "Example: zebdict copy --to postgresql://team@dbhost/dictionary");
    CLI::Option_group* side = copy->add_option_group("direction", "one of");
    request->toOption =
        side->add_option("--to", request->to, "copy the current directory's files into the server's schema")
            ->type_name("URI");
    side->add_option("--from", request->from, "copy the server's schema into the current directory's files")
        ->type_name("URI");
    // Exactly one of the two options must be given. runRequest relies on this: without --to it
    // reads `from` unchecked.
    side->require_option(1);
    copy->add_flag("--replace", request->replace,
                   "overwrite the records the destination holds (without it the destination must be empty)");
    copy->callback([request, &status] { status = runRequest(*request); });
}

}  // namespace zeb::commands
