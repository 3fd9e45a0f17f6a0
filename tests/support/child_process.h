#pragma once
// Runs a piece of a test in a forked child, for code that ends the process (endProgram) or
// that must act as a second station. The child never returns into the test framework.
#include <functional>

namespace zeb::test {

// The child's exit status: what endProgram/_exit gave, 0 when the body returned, 99 when it
// threw, 128 + n when signal n killed it.
int runInChild(const std::function<void()>& body);

}  // namespace zeb::test
