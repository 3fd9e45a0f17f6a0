#pragma once
// SQLite keeps its write-ahead log index in shared memory and coordinates stations through
// file locks; both work only when one kernel sees every access to the files. On a network file
// system stations on different machines would corrupt the data, so the SQLite driver refuses a
// data directory there and points a team to the server driver (ZEBDICT_DATABASE). One user who
// alone works on such a directory may allow it with ZEBDICT_ALLOW_NETWORK_DRIVE=1.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>

#include "runtime/core/status.h"

namespace zeb {

inline constexpr std::string_view kAllowNetworkDriveSetting = "ZEBDICT_ALLOW_NETWORK_DRIVE";

// The type of the file system holding a directory (the f_type magic of statfs); 0 when it
// cannot be told, for instance because the directory does not exist.
using FileSystemType = std::uint32_t;
using FileSystemProbe = std::function<FileSystemType(const std::filesystem::path&)>;
FileSystemType fileSystemTypeOf(const std::filesystem::path& directory);

// The usual name of a network file-system type ("nfs", "cifs", "9p", ...); "" for any other.
// FUSE counts as one: sshfs, rclone and the like are FUSE, and statfs cannot tell them apart
// from a local FUSE file system.
std::string_view networkFileSystemName(FileSystemType type);

// Ok (status untouched) when SQLite files may live in `directory`; otherwise sets and returns
// NetworkDrive for `file`, the cause naming the file system and the server setting.
Status refuseNetworkDrive(const std::filesystem::path& directory, std::string_view file,
                          const FileSystemProbe& probe = fileSystemTypeOf);

}  // namespace zeb
