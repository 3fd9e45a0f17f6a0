#include <cstdlib>
#include <functional>
#include <utility>
#include <vector>

#include "runtime/system/system.h"

namespace zeb {
namespace {

struct ExitHooks {
    std::vector<std::function<void()>> hooks;
    bool installed = false;
};

ExitHooks& registry() {
    // Built before runExitHooks is handed to std::atexit, so it is destroyed only after
    // std::exit has run the hooks.
    static ExitHooks hooks;
    return hooks;
}

// Takes the hooks out before running them, so each runs once even when endProgram's
// std::exit calls this a second time through std::atexit.
void runExitHooks() {
    auto hooks = std::exchange(registry().hooks, {});
    for (auto it = hooks.rbegin(); it != hooks.rend(); ++it) (*it)();
}

}  // namespace

void addExitHook(std::function<void()> hook) {
    ExitHooks& r = registry();
    if (!r.installed) {
        std::atexit(runExitHooks);
        r.installed = true;
    }
    r.hooks.push_back(std::move(hook));
}

void endProgram(int status) {
    runExitHooks();
    std::exit(status);
}

}  // namespace zeb
