#pragma once
// Data directories shared by several users. The usual set-up is a directory that its group may
// write, often with the setgid bit so that every new file takes the directory's group. Files
// the program makes in such a directory (databases, their -wal and -shm files, lock files) get
// the group's read and write permission whatever the umask of the user who makes them;
// otherwise the first user to make a file would lock every other one out of it.
#include <filesystem>

namespace zeb {

// Whether the group of `directory` may write in it.
bool groupWritable(const std::filesystem::path& directory);

// Adds the group's read and write permission to the file just made on `fd` when its directory
// is group-writable. 0, or the errno of the failure.
int shareWithGroup(int fd, const std::filesystem::path& directory);
// The same for a regular file named `file` (a symbolic link under the name is not followed).
int shareWithGroup(const std::filesystem::path& file);

}  // namespace zeb
