#pragma once
// While the screen is up, nothing but the screen may write on the terminal: what libraries,
// the server's notices or a print command write on standard error would land in the middle of
// the screen. Standard error is sent to a file of the user's for that time instead, and given
// back when the screen closes, however it closes (the terminal backend restores it with the
// terminal, from its exit hook and its fault handler).
#include <string>

namespace zeb {

// The file: $XDG_STATE_HOME/zebdict/stderr.txt, or ~/.local/state/zebdict/stderr.txt. "" when
// neither setting is there.
std::string standardErrorFilePath();

// Sends standard error to the file (appended to, begun afresh once it passed a megabyte), or to
// /dev/null when the file cannot be had. Does nothing while it is sent there already.
void divertStandardError();

// Gives standard error back and, when something was written to the file meanwhile, says where
// it is. Safe in a signal handler; does nothing when standard error is not sent away.
void restoreStandardError();

}  // namespace zeb
