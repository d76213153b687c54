#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// A "drive" here is a mounted real file system. The scan dialog lists them so that the user can start the
// folder chooser at one. Runs on the GUI thread, but nothing here knows of Qt.

// One mount as the mount table gives it, escapes resolved.
struct MountEntry {
    std::string mountPoint; // no trailing "/" except for "/" itself
    std::string fsType;
    std::string source; // the device or the remote share
    std::string fsRoot; // the folder of the file system that is mounted here ("/" unless a bind mount)
    unsigned major = 0, minor = 0;
};

// Receives the three byte counts of the free-space query; all 0 until a query fills them.
class CHardDiskManager
{
public:
    virtual ~CHardDiskManager() = default;
    std::uint64_t freeBytesAvailable = 0; // free to the calling user (quotas and reserved blocks honoured)
    std::uint64_t totalBytes = 0;
    std::uint64_t totalFreeBytes = 0;
};

struct DriveInfo {
    std::string rootPath;   // the mount point with a trailing "/"
    std::string typeText;   // a drive type label; empty for an unknown type value
    std::string fileSystem; // the file system type, e.g. "ext4"
    bool volumeOk = false;
    double totalGB = 0;
    double freeGB = 0;
    double availableGB = 0;
};

// The Windows drive type values whose labels the list shows.
enum class DriveType : int {
    Unknown = 0,
    InvalidRootDir = 1,
    Removable = 2,
    Fixed = 3,
    Remote = 4,
    CdRom = 5,
    RamDisk = 6,
};

// "" for a value outside 0..6.
std::string DriveTypeLabel(int driveType);

// The operating-system queries the inventory makes; tests substitute them.
struct DriveProbe {
    // statvfs of the mount point; false when it fails (the drive is then not listed).
    std::function<bool(const std::string& mountPoint, CHardDiskManager& space)> querySpace;
    // Whether the block device (or the disk its partition lies on) is removable.
    std::function<bool(unsigned major, unsigned minor)> isRemovable;
};
DriveProbe SystemDriveProbe();

// Reads a mount table in the kernel's mountinfo format (escapes such as "\040" resolved). An empty list when
// the table cannot be read.
std::vector<MountEntry> ReadMountTable(const std::string& mountInfoPath = "/proc/self/mountinfo");

// Pseudo file systems (proc, sysfs, cgroup, ...) and the read-only images that packaged applications mount
// (squashfs) are not drives.
bool IsDriveFileSystem(const MountEntry& mount);
DriveType ClassifyDrive(const MountEntry& mount, const DriveProbe& probe);

// A file system served over the network (nfs, nfs4, cifs, smb3, fuse.sshfs and the like), where every folder
// listing and status query waits for a round trip.
bool IsNetworkFileSystem(std::string_view fsType);
// Whether the file system of `device` (as makedev of its major and minor) is mounted from the network, by the
// mount table; false when no mount has that device.
bool IsNetworkDevice(const std::vector<MountEntry>& mounts, std::uint64_t device);

// One DriveInfo per drive in mount-table order. A file system mounted at several places (bind mounts) is
// listed once, at its first mount point; drives whose space query fails are listed with volumeOk false.
std::vector<DriveInfo> LoadDriveInventory(const std::vector<MountEntry>& mounts, const DriveProbe& probe);
std::vector<DriveInfo> LoadDriveInventory();

// The seven texts of a drive's row: root, type, "%3.02f GB" total, used and available, "%2.02f%" available
// or "N/A", file system.
std::array<std::string, 7> DriveColumnTexts(const DriveInfo& drive);
// The whole part of the available percentage; 0 when the size is not above 0.
int DriveAvailablePercent(const DriveInfo& drive);
