/*
 * Runs the server script's start, stop and halt actions on a fresh temporary directory. A start
 * counts as successful only if the script exits with 0 and prints a connection string, which is
 * what started() tests.
 */
#include "support/own_pg_server.h"

#include <stdlib.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>

namespace zeb::test {
namespace {

const std::string kScript = std::string(ZEB_SOURCE_DIR) + "/scripts/pg-test-server.sh";

struct PipeCloser {
    void operator()(FILE* f) const { pclose(f); }
};

// The first line the command prints, "" when it fails.
std::string firstLineOf(const std::string& command) {
    std::unique_ptr<FILE, PipeCloser> out(popen(command.c_str(), "r"));
    if (!out) return {};
    std::array<char, 512> line{};
    std::string text = fgets(line.data(), line.size(), out.get()) ? line.data() : "";
    if (!text.empty() && text.back() == '\n') text.pop_back();
    // release() hands the pipe over so that PipeCloser doesn't close it a second time; the exit
    // status is known only after this pclose.
    return pclose(out.release()) == 0 ? text : std::string{};
}

}  // namespace

OwnPgServer::OwnPgServer(const std::string& address, int port) {
    char pattern[] = "/tmp/zebdict-own-pg-XXXXXX";
    if (!mkdtemp(pattern)) {
        why_ = "no temporary directory";
        return;
    }
    // Set before the start, so the destructor runs the script's stop action even when starting
    // failed.
    dir_ = pattern;
    std::string command = "'" + kScript + "' start '" + dir_ + "'";
    if (!address.empty()) command += " '" + address + "' " + std::to_string(port);
    conninfo_ = firstLineOf(command);
    if (conninfo_.empty()) why_ = "scripts/pg-test-server.sh could not start a server";
}

OwnPgServer::~OwnPgServer() {
    if (!dir_.empty()) std::system(("'" + kScript + "' stop '" + dir_ + "' >/dev/null 2>&1").c_str());
}

void OwnPgServer::halt() { std::system(("'" + kScript + "' halt '" + dir_ + "' >/dev/null 2>&1").c_str()); }

}  // namespace zeb::test
