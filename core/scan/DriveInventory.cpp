/*
 * Builds the list of drives shown to the user from the Linux mount table, which libmount parses.
 * ReadMountTable turns each mount into a MountEntry; LoadDriveInventory walks those entries in
 * table order, skips bind mounts of a device already listed, classifies each entry with
 * ClassifyDrive and asks for space only on file systems that hold user files. DriveProbe carries
 * the two system queries as function objects, so the inventory can be built with other probes;
 * SystemDriveProbe supplies statvfs and sysfs. DriveColumnTexts and DriveAvailablePercent format
 * one DriveInfo for display.
 */
#include "scan/DriveInventory.h"

#include <libmount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string_view>
#include <unordered_map>

namespace
{

// Decimal gigabytes: 500,000,000,000 bytes show as 500.00 GB.
constexpr double BytesPerGB = 1'000'000'000.0;

// DriveTypeLabel picks an entry by the integer value of a DriveType, so each label's position is
// what it stands for.
constexpr std::array<std::string_view, 7> DriveTypeLabels{
    "Unknown Volume Type", "Invalid Root Dir", "Removable Volume", "Fixed Volume",
    "Remote Volume",       "CD-ROM",           "RAM disk",
};

// Kernel and desktop file systems that hold no user files, or mount a view of something else; listing them
// would only offer the user /proc and /sys to scan. FUSE daemons of the desktop (gvfs, the document portal)
// are views of other places too.
constexpr std::array<std::string_view, 27> PseudoFileSystems{
    "proc",        "sysfs",      "cgroup",    "cgroup2",  "devpts",
    "devtmpfs",    "securityfs", "debugfs",   "tracefs",  "pstore",
    "bpf",         "mqueue",     "hugetlbfs", "configfs", "fusectl",
    "binfmt_misc", "autofs",     "efivarfs",  "nsfs",     "rpc_pipefs",
    "selinuxfs",   "smackfs",    "nfsd",      "rootfs",   "fuse.gvfsd-fuse",
    "fuse.portal", "fuse.lxcfs",
};

// Read-only images that packaged applications (snaps and the like) bring along: one mount per package.
constexpr std::array<std::string_view, 2> ImageFileSystems{"squashfs", "erofs"};

// Used both for the Remote type and by IsNetworkDevice; FUSE file systems appear with their
// "fuse." prefix, as the type is written in the mount table.
constexpr std::array<std::string_view, 15> NetworkFileSystems{
    "nfs", "nfs4",  "cifs",  "smb3",      "smbfs",          "ncpfs",      "afs",         "ceph",
    "9p",  "davfs", "sshfs", "glusterfs", "fuse.glusterfs", "fuse.sshfs", "fuse.davfs2",
};

template <std::size_t N> bool Contains(const std::array<std::string_view, N>& names, std::string_view name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// "/a/b" lies within "/a" and "/a/b"; "/ab" does not lie within "/a".
bool LiesWithin(std::string_view path, std::string_view folder)
{
    // The root holds every path; without this case "/a" would need a '/' after "/" and fail.
    if (folder == "/" || path == folder)
        return true;
    // "/ab" against "/a": longer and same prefix, but the character after it is 'b', so false.
    return path.size() > folder.size() && path.substr(0, folder.size()) == folder && path[folder.size()] == '/';
}

bool ReadsOne(const std::string& path)
{
    std::ifstream file(path);
    char flag = '0';
    // False when the file is missing or its first word does not start with '1'.
    return file >> flag && flag == '1';
}

bool SysfsRemovable(unsigned major, unsigned minor)
{
    // sysfs names each block device by major:minor, for example /sys/dev/block/8:1.
    const std::string device = "/sys/dev/block/" + std::to_string(major) + ':' + std::to_string(minor);
    struct stat partition {
    };
    // A partition carries no flag of its own; the disk it lies on does.
    if (::stat((device + "/partition").c_str(), &partition) == 0)
        return ReadsOne(device + "/../removable");
    return ReadsOne(device + "/removable");
}

std::string Gigabytes(double value)
{
    char text[255];
    // Two decimals: 12.3456 becomes "12.35 GB".
    std::snprintf(text, sizeof text, "%3.02f GB", value);
    return text;
}

// The deleters let unique_ptr release the libmount table and iterator on every return of
// ReadMountTable.
struct TableDeleter {
    void operator()(libmnt_table* table) const { mnt_unref_table(table); }
};
struct IterDeleter {
    void operator()(libmnt_iter* iter) const { mnt_free_iter(iter); }
};

std::string TextOr(const char* text)
{
    return text != nullptr ? std::string(text) : std::string();
}

} // namespace

std::string DriveTypeLabel(int driveType)
{
    // A value outside the label list gives empty text.
    if (driveType < 0 || driveType >= static_cast<int>(DriveTypeLabels.size()))
        return {};
    return std::string(DriveTypeLabels[static_cast<std::size_t>(driveType)]);
}

DriveProbe SystemDriveProbe()
{
    DriveProbe probe;
    probe.querySpace = [](const std::string& mountPoint, CHardDiskManager& space) {
        struct statvfs volume {
        };
        if (::statvfs(mountPoint.c_str(), &volume) != 0)
            return false;
        // f_blocks counts units of f_frsize; when that reads 0, f_bsize is used instead. 1,000,000
        // blocks of 4096 bytes give 4,096,000,000 bytes.
        const std::uint64_t unit = volume.f_frsize != 0 ? volume.f_frsize : volume.f_bsize;
        space.totalBytes = static_cast<std::uint64_t>(volume.f_blocks) * unit;
        // f_bfree includes blocks reserved for the superuser; f_bavail below is what an ordinary
        // user may use.
        space.totalFreeBytes = static_cast<std::uint64_t>(volume.f_bfree) * unit;
        space.freeBytesAvailable = static_cast<std::uint64_t>(volume.f_bavail) * unit;
        return true;
    };
    probe.isRemovable = &SysfsRemovable;
    return probe;
}

std::vector<MountEntry> ReadMountTable(const std::string& mountInfoPath)
{
    std::vector<MountEntry> mounts;
    const std::unique_ptr<libmnt_table, TableDeleter> table(mnt_new_table());
    const std::unique_ptr<libmnt_iter, IterDeleter> iter(mnt_new_iter(MNT_ITER_FORWARD));
    // A table that cannot be parsed yields an empty list rather than an error.
    if (!table || !iter || mnt_table_parse_file(table.get(), mountInfoPath.c_str()) != 0)
        return mounts;
    libmnt_fs* fs = nullptr;
    while (mnt_table_next_fs(table.get(), iter.get(), &fs) == 0) {
        MountEntry mount;
        mount.mountPoint = TextOr(mnt_fs_get_target(fs));
        // Entries without a mount point are skipped, so every listed entry has a nonempty
        // mountPoint, which LoadDriveInventory relies on when it reads the last character.
        if (mount.mountPoint.empty())
            continue;
        mount.fsType = TextOr(mnt_fs_get_fstype(fs));
        mount.source = TextOr(mnt_fs_get_source(fs));
        mount.fsRoot = TextOr(mnt_fs_get_root(fs));
        if (mount.fsRoot.empty())
            mount.fsRoot.assign(1, '/'); // not = "/": g++ 12 -O3 warns falsely (-Wrestrict, GCC bug 105329)
        const dev_t device = mnt_fs_get_devno(fs);
        mount.major = ::major(device);
        mount.minor = ::minor(device);
        mounts.push_back(std::move(mount));
    }
    return mounts;
}

bool IsNetworkFileSystem(std::string_view fsType)
{
    return Contains(NetworkFileSystems, fsType);
}

bool IsNetworkDevice(const std::vector<MountEntry>& mounts, std::uint64_t device)
{
    for (const MountEntry& mount : mounts) {
        // makedev rebuilds the device number from the stored halves so it can be compared with
        // `device`.
        if (makedev(mount.major, mount.minor) == device && IsNetworkFileSystem(mount.fsType))
            return true;
    }
    return false;
}

bool IsDriveFileSystem(const MountEntry& mount)
{
    // Whatever is mounted inside the kernel's own trees (the cgroup tmpfs below /sys, say) is plumbing too.
    if (LiesWithin(mount.mountPoint, "/proc") || LiesWithin(mount.mountPoint, "/sys"))
        return false;
    // Packaged application images are dropped as well as kernel file systems.
    return !Contains(PseudoFileSystems, mount.fsType) && !Contains(ImageFileSystems, mount.fsType);
}

DriveType ClassifyDrive(const MountEntry& mount, const DriveProbe& probe)
{
    constexpr unsigned ScsiCdRomMajor = 11;
    // Order decides the type: a tmpfs is RamDisk and a network mount is Remote before any CD-ROM
    // or removable test, so neither is ever probed through sysfs.
    if (mount.fsType == "tmpfs" || mount.fsType == "ramfs")
        return DriveType::RamDisk;
    if (Contains(NetworkFileSystems, mount.fsType))
        return DriveType::Remote;
    if (mount.fsType == "iso9660" || mount.fsType == "udf" || mount.major == ScsiCdRomMajor)
        return DriveType::CdRom;
    // Only device-backed mounts under /dev/ with a nonzero major are asked; without an isRemovable
    // probe they are Fixed.
    if (mount.major != 0 && mount.source.rfind("/dev/", 0) == 0 && probe.isRemovable &&
        probe.isRemovable(mount.major, mount.minor))
        return DriveType::Removable;
    return DriveType::Fixed;
}

std::vector<DriveInfo> LoadDriveInventory(const std::vector<MountEntry>& mounts, const DriveProbe& probe)
{
    std::vector<DriveInfo> drives;
    // Mounts already listed: the device and the folder of its file system mounted there.
    std::vector<const MountEntry*> listed;
    std::unordered_map<std::string, std::size_t> driveAtMountPoint;
    for (const MountEntry& mount : mounts) {
        // A bind mount shares the device and shows a folder within what an earlier listed mount
        // shows: /dev/sda1 at "/" with root "/" makes a later mount of root "/home/x" from the
        // same device skip.
        const bool isBindOfListed = std::any_of(listed.begin(), listed.end(), [&mount](const MountEntry* earlier) {
            return earlier->major == mount.major && earlier->minor == mount.minor &&
                   earlier->mountPoint != mount.mountPoint && LiesWithin(mount.fsRoot, earlier->fsRoot);
        });
        if (isBindOfListed)
            continue;

        DriveInfo drive;
        drive.rootPath = mount.mountPoint;
        // Root paths end in '/': "/mnt/usb" becomes "/mnt/usb/".
        if (drive.rootPath.back() != '/')
            drive.rootPath.push_back('/');
        drive.fileSystem = mount.fsType;
        drive.typeText = DriveTypeLabel(static_cast<int>(ClassifyDrive(mount, probe)));
        // Pseudo and image file systems are still added below but get no space query.
        if (IsDriveFileSystem(mount)) {
            CHardDiskManager space;
            drive.volumeOk = probe.querySpace && probe.querySpace(mount.mountPoint, space);
            drive.totalGB = static_cast<double>(space.totalBytes) / BytesPerGB;
            drive.freeGB = static_cast<double>(space.totalFreeBytes) / BytesPerGB;
            drive.availableGB = static_cast<double>(space.freeBytesAvailable) / BytesPerGB;
            // Only mounts whose space was read take part in the bind check above.
            if (drive.volumeOk)
                listed.push_back(&mount);
        }

        // A file system mounted over another hides it: only the one on top can be reached there.
        const auto [place, isNew] = driveAtMountPoint.try_emplace(drive.rootPath, drives.size());
        if (isNew)
            drives.push_back(std::move(drive));
        else
            drives[place->second] = std::move(drive);
    }
    return drives;
}

std::vector<DriveInfo> LoadDriveInventory()
{
    return LoadDriveInventory(ReadMountTable(), SystemDriveProbe());
}

std::array<std::string, 7> DriveColumnTexts(const DriveInfo& drive)
{
    // Drives with no known size, such as those never queried, show N/A.
    std::string percent = "N/A";
    if (drive.totalGB > 0) {
        char text[255];
        // The '%' is passed as a character: 25 GB available of 100 GB gives "25.00%".
        std::snprintf(text, sizeof text, "%2.02f%c", drive.availableGB * 100 / drive.totalGB, '%');
        percent = text;
    }
    // Used space is total minus available, so blocks reserved for the superuser count as used.
    return {drive.rootPath,
            drive.typeText,
            Gigabytes(drive.totalGB),
            Gigabytes(drive.totalGB - drive.availableGB),
            Gigabytes(drive.availableGB),
            percent,
            drive.fileSystem};
}

int DriveAvailablePercent(const DriveInfo& drive)
{
    // The negated test also returns 0 for a NaN total.
    if (!(drive.totalGB > 0))
        return 0;
    // The cast truncates: 99.9 percent gives 99.
    return static_cast<int>(drive.availableGB * 100 / drive.totalGB);
}
