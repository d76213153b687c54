/*
 * Tests the drive inventory, covering three steps: parsing a mountinfo file into MountEntry
 * values, turning mounts into type labels, and building the listed drives. FakeProbe supplies the
 * space and removability answers from tables, so each test decides which mount points answer.
 * Mount builds entries in mountinfo terms. ListedRoots keeps only drives with volumeOk set.
 * TempFile writes a table to disk for ReadMountTable. The last test reads the machine's own mount
 * table.
 */
#include "scan/DriveInventory.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{

constexpr std::uint64_t GB = 1'000'000'000;

// A probe whose space query answers from a table and fails for every other mount point.
struct FakeProbe {
    // Keyed by the exact mount point string. A mount point with no entry makes querySpace return
    // false.
    std::map<std::string, CHardDiskManager> spaces;
    // Pairs of (major, minor) device numbers that isRemovable reports as removable.
    std::set<std::pair<unsigned, unsigned>> removable;

    // Both lambdas capture this, so the returned DriveProbe must not outlive the FakeProbe it came
    // from.
    DriveProbe Probe() const
    {
        DriveProbe probe;
        probe.querySpace = [this](const std::string& mountPoint, CHardDiskManager& space) {
            const auto found = spaces.find(mountPoint);
            if (found == spaces.end())
                return false;
            space.totalBytes = found->second.totalBytes;
            space.totalFreeBytes = found->second.totalFreeBytes;
            space.freeBytesAvailable = found->second.freeBytesAvailable;
            return true;
        };
        probe.isRemovable = [this](unsigned major, unsigned minor) { return removable.count({major, minor}) > 0; };
        return probe;
    }
    // Total free and user-available bytes are set to the same value. A test that needs them apart
    // edits spaces afterwards.
    void Add(const std::string& mountPoint, std::uint64_t total = 100 * GB, std::uint64_t available = 50 * GB)
    {
        CHardDiskManager space;
        space.totalBytes = total;
        space.totalFreeBytes = available;
        space.freeBytesAvailable = available;
        spaces[mountPoint] = space;
    }
};

// Arguments follow the mountinfo fields, with device numbers as major and minor. The file system
// root defaults to "/", meaning the whole file system is mounted.
MountEntry Mount(const std::string& point, const std::string& type, const std::string& source, unsigned major,
                 unsigned minor, const std::string& root = "/")
{
    return MountEntry{point, type, source, root, major, minor};
}

// Drives with volumeOk false are left out, so a drive whose space query failed never appears here.
std::vector<std::string> ListedRoots(const std::vector<DriveInfo>& drives)
{
    std::vector<std::string> roots;
    for (const DriveInfo& drive : drives) {
        if (drive.volumeOk)
            roots.push_back(drive.rootPath);
    }
    return roots;
}

class TempFile
{
public:
    explicit TempFile(const std::string& content)
    {
        // mkstemp rewrites the trailing XXXXXX in place, which is why the name is a writable array
        // and not a literal pointer.
        char name[] = "/tmp/ferrulo-mountinfo-XXXXXX";
        const int fd = ::mkstemp(name);
        EXPECT_GE(fd, 0);
        ::close(fd);
        path = name;
        // The content is written through a fresh stream once the descriptor is closed. The
        // destructor removes the file.
        std::ofstream(path) << content;
    }
    ~TempFile() { std::remove(path.c_str()); }
    std::string path;
};

} // namespace

TEST(DriveInventoryTest, ReadsMountInfoWithEscapes)
{
    // Each line carries the device as major:minor in the third field, the file system root in the
    // fourth and the mount point in the fifth. The type and source follow the " - " separator. An
    // octal escape such as \040 stands for a space.
    const TempFile table("22 28 0:21 / /proc rw,relatime - proc proc rw\n"
                         "28 1 254:0 / / rw,relatime - ext4 /dev/vda rw\n"
                         "60 28 8:17 / /media/ann/USB\\040Stick rw,nosuid - vfat /dev/sdb1 rw\n"
                         "61 28 8:2 /data/photos /srv/photos rw - ext4 /dev/sda2 rw\n");
    const std::vector<MountEntry> mounts = ReadMountTable(table.path);
    ASSERT_EQ(mounts.size(), 4u);
    EXPECT_EQ(mounts[0].mountPoint, "/proc");
    EXPECT_EQ(mounts[0].fsType, "proc");
    EXPECT_EQ(mounts[1].mountPoint, "/");
    EXPECT_EQ(mounts[1].source, "/dev/vda");
    EXPECT_EQ(mounts[1].major, 254u);
    EXPECT_EQ(mounts[2].mountPoint, "/media/ann/USB Stick");
    EXPECT_EQ(mounts[2].major, 8u);
    EXPECT_EQ(mounts[2].minor, 17u);
    // The fourth field holds the folder of the file system that is mounted, here /data/photos
    // shown at /srv/photos.
    EXPECT_EQ(mounts[3].fsRoot, "/data/photos");
}

TEST(DriveInventoryTest, MissingMountTableGivesNoMounts)
{
    // An unreadable table yields an empty list, not an error.
    EXPECT_TRUE(ReadMountTable("/nonexistent/mountinfo").empty());
}

TEST(DriveInventoryTest, TypeLabels)
{
    FakeProbe fake;
    // Only device 8:16 is removable, so the vfat mount on 8:16 reads as removable while the ext4
    // mount on 8:1 stays fixed.
    fake.removable.insert({8, 16});
    const DriveProbe probe = fake.Probe();
    const struct {
        MountEntry mount;
        const char* label;
    } cases[] = {
        {Mount("/", "ext4", "/dev/sda1", 8, 1), "Fixed Volume"},
        {Mount("/media/usb", "vfat", "/dev/sdb", 8, 16), "Removable Volume"},
        {Mount("/mnt/share", "nfs4", "server:/export", 0, 50), "Remote Volume"},
        {Mount("/mnt/smb", "cifs", "//nas/share", 0, 51), "Remote Volume"},
        {Mount("/mnt/ssh", "fuse.sshfs", "ann@host:", 0, 52), "Remote Volume"},
        {Mount("/media/cd", "iso9660", "/dev/sr0", 11, 0), "CD-ROM"},
        {Mount("/media/dvd", "udf", "/dev/loop3", 7, 3), "CD-ROM"},
        {Mount("/run", "tmpfs", "tmpfs", 0, 25), "RAM disk"},
        {Mount("/mnt/ram", "ramfs", "ramfs", 0, 26), "RAM disk"},
        {Mount("/var/lib/docker", "overlay", "overlay", 0, 40), "Fixed Volume"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DriveTypeLabel(static_cast<int>(ClassifyDrive(c.mount, probe))), c.label) << c.mount.mountPoint;
    // Raw type numbers outside the known labels, such as 7 or -1, give an empty string.
    EXPECT_EQ(DriveTypeLabel(0), "Unknown Volume Type");
    EXPECT_EQ(DriveTypeLabel(1), "Invalid Root Dir");
    EXPECT_EQ(DriveTypeLabel(7), "");
    EXPECT_EQ(DriveTypeLabel(-1), "");
}

TEST(DriveInventoryTest, ListsRealFileSystemsOnceAndHidesTheRest)
{
    FakeProbe fake;
    for (const char* point :
         {"/", "/home", "/srv/home-copy", "/media/usb", "/run", "/snap/core/1", "/proc", "/sys/fs/cgroup"})
        fake.Add(point);
    const std::vector<MountEntry> mounts{
        Mount("/proc", "proc", "proc", 0, 21),
        Mount("/", "btrfs", "/dev/sda2", 0, 30, "/@"),
        // Another subvolume of the same file system: a different folder, so a drive of its own.
        Mount("/home", "btrfs", "/dev/sda2", 0, 30, "/@home"),
        // A bind mount of a folder of /home: the same file system again.
        Mount("/srv/home-copy", "btrfs", "/dev/sda2", 0, 30, "/@home/ann"),
        Mount("/snap/core/1", "squashfs", "/dev/loop0", 7, 0),
        Mount("/run", "tmpfs", "tmpfs", 0, 25),
        Mount("/sys/fs/cgroup", "tmpfs", "tmpfs", 0, 29),
        // statvfs fails: the drive is hidden.
        Mount("/mnt/gone", "ext4", "/dev/sdc1", 8, 33),
        Mount("/media/usb", "vfat", "/dev/sdb1", 8, 17),
    };
    const std::vector<DriveInfo> drives = LoadDriveInventory(mounts, fake.Probe());
    // Roots other than "/" gain a trailing slash, and the list keeps mount table order. /proc, the
    // squashfs snap, the cgroup tmpfs, the bind mount inside /@home and /mnt/gone (no space
    // answer) are all absent.
    EXPECT_EQ(ListedRoots(drives), (std::vector<std::string>{"/", "/home/", "/run/", "/media/usb/"}));
}

TEST(DriveInventoryTest, MountOnTopOfAnotherReplacesIt)
{
    FakeProbe fake;
    // Only one space entry exists, because both mounts share the mount point.
    fake.Add("/mnt/data", 10 * GB, 1 * GB);
    const std::vector<MountEntry> mounts{
        Mount("/mnt/data", "ext4", "/dev/sdb1", 8, 17),
        Mount("/mnt/data", "xfs", "/dev/sdc1", 8, 33),
    };
    const std::vector<DriveInfo> drives = LoadDriveInventory(mounts, fake.Probe());
    ASSERT_EQ(drives.size(), 1u);
    // The later line of the table wins, so the drive reports the file system mounted on top.
    EXPECT_EQ(drives[0].fileSystem, "xfs");
}

TEST(DriveInventoryTest, ColumnTexts)
{
    const struct {
        std::uint64_t total, available;
        std::array<const char*, 4> texts; // total, used, available, percentage
        int percent;
    } cases[] = {
        {500'107'862'016, 100'000'000'000, {"500.11 GB", "400.11 GB", "100.00 GB", "20.00%"}, 19},
        {0, 0, {"0.00 GB", "0.00 GB", "0.00 GB", "N/A"}, 0},
        {2'000'000'000'000, 2'000'000'000'000, {"2000.00 GB", "0.00 GB", "2000.00 GB", "100.00%"}, 100},
        {1'000'000, 0, {"0.00 GB", "0.00 GB", "0.00 GB", "0.00%"}, 0},
    };
    for (const auto& c : cases) {
        FakeProbe fake;
        fake.Add("/data", c.total, c.available);
        // In the 2000 GB case this makes totalFreeBytes exceed the total by 5 bytes, yet used must
        // still read 0.00 GB.
        fake.spaces["/data"].totalFreeBytes = c.available + 5; // root's reserve is not the user's
        const std::vector<DriveInfo> drives =
            LoadDriveInventory({Mount("/data", "ext4", "/dev/sda3", 8, 3)}, fake.Probe());
        ASSERT_EQ(drives.size(), 1u);
        ASSERT_TRUE(drives[0].volumeOk);
        // The columns are root, type label, total, used, available, available percentage and file
        // system.
        const std::array<std::string, 7> texts = DriveColumnTexts(drives[0]);
        EXPECT_EQ(texts[0], "/data/");
        EXPECT_EQ(texts[1], "Fixed Volume");
        EXPECT_EQ(texts[2], c.texts[0]) << c.total;
        EXPECT_EQ(texts[3], c.texts[1]) << c.total;
        EXPECT_EQ(texts[4], c.texts[2]) << c.total;
        EXPECT_EQ(texts[5], c.texts[3]) << c.total;
        EXPECT_EQ(texts[6], "ext4");
        EXPECT_EQ(DriveAvailablePercent(drives[0]), c.percent) << c.total;
    }
}

TEST(DriveInventoryTest, ThisMachineListsItsRoot)
{
    // The real mount table: whatever else is mounted, the file system of "/" is a drive with a size.
    const std::vector<DriveInfo> drives = LoadDriveInventory();
    // Set only by the "/" entry, and only when that entry is listed with a positive size.
    bool rootListed = false;
    for (const DriveInfo& drive : drives) {
        if (drive.rootPath == "/" && drive.volumeOk)
            rootListed = drive.totalGB > 0;
        // No proc or sysfs mount may be listed.
        EXPECT_FALSE(drive.volumeOk && (drive.fileSystem == "proc" || drive.fileSystem == "sysfs"));
    }
    EXPECT_TRUE(rootListed);
}
