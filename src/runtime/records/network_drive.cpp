/*
 * Decides whether a directory's file system is a known network one and, if so, refuses it unless
 * the environment setting allows it. The probe that supplies the type is a parameter, so the
 * decision does not depend on a real mount.
 */
#include "runtime/records/network_drive.h"

#include <sys/vfs.h>

#include <string>

#include "runtime/system/system.h"

namespace zeb {

FileSystemType fileSystemTypeOf(const std::filesystem::path& directory) {
    struct statfs fs {};
    // 0 matches no entry of the table below, so a directory that cannot be examined is not refused
    // here.
    if (::statfs(directory.c_str(), &fs) != 0) return 0;
    // f_type can be a signed word; keeping its low 32 bits as unsigned lets values such as
    // 0xFF534D42 match the table.
    return static_cast<FileSystemType>(fs.f_type);
}

std::string_view networkFileSystemName(FileSystemType type) {
    // The magic numbers of <linux/magic.h> and of file systems that live outside the kernel tree.
    struct Known {
        FileSystemType type;
        std::string_view name;
    };
    static constexpr Known kNetwork[] = {
        {0x6969, "nfs"},         {0x517B, "smb"},      {0xFF534D42, "cifs"},     {0xFE534D42, "smb2"},
        {0x01021997, "9p"},      {0x65735546, "fuse"}, {0x73757245, "coda"},     {0x5346414F, "afs"},
        {0x6B414653, "afs"},     {0x564C, "ncp"},      {0x00C36400, "ceph"},     {0x0BD00BD0, "lustre"},
        {0x47504653, "gpfs"},    {0x013111A8, "ibrix"}, {0x20030528, "orangefs"},
    };
    for (const Known& k : kNetwork)
        if (k.type == type) return k.name;
    return {};
}

Status refuseNetworkDrive(const std::filesystem::path& directory, std::string_view file,
                          const FileSystemProbe& probe) {
    const std::string_view kind = networkFileSystemName(probe(directory));
    // The setting is looked up only for a network type, and only the exact value "1" allows the
    // directory.
    if (kind.empty() || getEnv(kAllowNetworkDriveSetting) == "1") return Status::Ok;
    return setStatus(Status::NetworkDrive, file,
                     std::string(kind) + "; for a team set ZEBDICT_DATABASE to a PostgreSQL server");
}

}  // namespace zeb
