#pragma once

// A temporary folder tree for walk and scan tests. Everything is made relative to open folders, so trees
// deeper and longer than PATH_MAX can be built.

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

namespace testing_tree
{

inline void Check(bool ok, const std::string& what)
{
    if (!ok)
        throw std::runtime_error(what + ": " + std::strerror(errno));
}

// An open folder of the tree; closes itself.
class Folder
{
public:
    explicit Folder(int fd) : fd(fd) {}
    Folder(Folder&& other) noexcept : fd(other.fd) { other.fd = -1; }
    Folder& operator=(Folder&& other) noexcept
    {
        std::swap(fd, other.fd);
        return *this;
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    ~Folder()
    {
        if (fd >= 0)
            ::close(fd);
    }

    Folder MakeFolder(const std::string& name) const
    {
        Check(::mkdirat(fd, name.c_str(), 0755) == 0 || errno == EEXIST, "mkdirat " + name);
        return OpenFolder(name);
    }
    Folder OpenFolder(const std::string& name) const
    {
        const int child = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        Check(child >= 0, "openat " + name);
        return Folder(child);
    }
    void WriteFile(const std::string& name, const std::string& content = "x") const
    {
        const int file = ::openat(fd, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        Check(file >= 0, "create " + name);
        const bool written = ::write(file, content.data(), content.size()) == static_cast<ssize_t>(content.size());
        ::close(file);
        Check(written, "write " + name);
    }
    void Link(const std::string& target, const std::string& name) const
    {
        Check(::symlinkat(target.c_str(), fd, name.c_str()) == 0, "symlinkat " + name);
    }
    void MakeFifo(const std::string& name) const { Check(::mkfifoat(fd, name.c_str(), 0644) == 0, "mkfifo " + name); }
    // Needs privileges; returns false where they are missing.
    bool MakeCharacterDevice(const std::string& name) const
    {
        return ::mknodat(fd, name.c_str(), S_IFCHR | 0644, makedev(1, 3)) == 0;
    }
    int Descriptor() const { return fd; }

private:
    int fd;
};

class TempTree
{
public:
    TempTree()
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/ferrulo-test-XXXXXX";
        Check(::mkdtemp(pattern.data()) != nullptr, "mkdtemp");
        path = pattern + "/";
    }
    ~TempTree()
    {
        // rm copes with trees deeper than PATH_MAX; the name is our own mkdtemp result.
        const std::string command = "rm -rf '" + path + "'";
        if (std::system(command.c_str()) != 0) {
            // Leaving a temporary folder behind is not worth failing a test for.
        }
    }
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    // Ends in "/".
    const std::string& Path() const { return path; }
    Folder Root() const
    {
        const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        Check(fd >= 0, "open " + path);
        return Folder(fd);
    }
    // A listening socket file; the descriptor is closed, the file stays.
    void MakeSocket(const std::string& relativePath) const
    {
        const std::string full = path + relativePath;
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        Check(full.size() < sizeof address.sun_path, "socket path too long");
        std::memcpy(address.sun_path, full.c_str(), full.size() + 1);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        Check(fd >= 0, "socket");
        const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        ::close(fd);
        Check(bound, "bind " + full);
    }

private:
    std::string path;
};

} // namespace testing_tree
