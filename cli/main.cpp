#include "ScanCommand.h"

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

ScanInterrupt interrupt;

void OnInterrupt(int)
{
    const int savedErrno = errno;
    interrupt.Raise();
    errno = savedErrno;
}

int Usage(std::FILE* stream, int status)
{
    std::fputs("Usage: ferrulo-cli scan [--json] [--verify] [--exclude PATTERN]... [--min-size BYTES] [--in-flight N]\n"
               "                        ROOT...\n"
               "  or:  ferrulo-cli --help | --version\n"
               "Scans every ROOT folder at once and lists the files that share a name.\n"
               "  --json              print the result as one JSON document\n"
               "  --verify            compare every duplicate's content with its original\n"
               "                      (Identical, Differs, Unreadable, or Same file when it is the\n"
               "                      original's own file under another name; SameFile in JSON)\n"
               "  --exclude PATTERN   do not enter folders whose name matches the shell PATTERN\n"
               "                      (\"*\", \"?\", \"[...]\"); may be given several times\n"
               "  --min-size BYTES    leave out files smaller than BYTES\n"
               "  --in-flight N       walk up to N folders of each root at once (1 to 32); by default one per\n"
               "                      core shared by the roots, up to 8 per root while the disk is read, and\n"
               "                      32 on a network file system (nfs, cifs, smb3, sshfs and the like),\n"
               "                      where each folder listing and status query waits for the server\n"
               "  --help              show this help and exit\n"
               "  --version           show the version and exit\n"
               "Names and paths in the text report and the live rows show a backslash as \\\\, a line feed as \\n,\n"
               "a tab as \\t, a carriage return as \\r, and other control characters and bytes that are not\n"
               "UTF-8 as \\xHH; --json keeps them exact.\n"
               "A ROOT that is the folder of another ROOT (typed again, or through a link or a bind mount), or\n"
               "lies inside another ROOT whose walk reaches it, is not scanned twice: a line on standard error\n"
               "names it, and the report lists only the roots scanned.\n"
               "Exit status: 0 when every root scanned completed, 1 when any did not, 2 for bad usage,\n"
               "3 when the report could not be written.\n",
               stream);
    return status;
}

// A standard stream that was closed when the program started keeps its number taken, so that no folder the
// walk opens gets descriptor 1 and the report's writes fail, as they should, instead of landing elsewhere.
void HoldClosedStandardStreams()
{
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
            const int placeholder = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
            if (placeholder >= 0 && placeholder != fd) {
                ::dup2(placeholder, fd);
                ::close(placeholder);
            }
        }
    }
}

int Version()
{
    std::fputs("ferrulo-cli (Ferrulo) " FERRULO_VERSION "\n"
               "Copyright (C) Kolvera CORPORATION. All rights reserved.\n",
               stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Blocks of 128 KiB and more (the index's tables and chunks, the report's sort) go to the system and back
    // when freed. By default the allocator raises that bound each time such a block is freed and keeps later
    // ones in its heap instead, where freed ones stay resident: a scan of a million files peaked 3 MB higher.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    HoldClosedStandardStreams();
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h"))
        return Usage(stdout, 0);
    if (args.size() == 1 && args[0] == "--version")
        return Version();
    if (args.empty() || args[0] != "scan")
        return Usage(stderr, 2);

    ScanCommandOptions options;
    bool optionsEnded = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (!optionsEnded && arg == "--json") {
            options.format = ReportFormat::Json;
        } else if (!optionsEnded && arg == "--verify") {
            options.verify = true;
        } else if (!optionsEnded && (arg == "--exclude" || arg == "--min-size" || arg == "--in-flight")) {
            if (i + 1 >= args.size()) {
                std::fprintf(stderr, "ferrulo-cli: %s needs a value\n", arg.c_str());
                return Usage(stderr, 2);
            }
            const std::string& value = args[++i];
            if (arg == "--exclude") {
                if (value.empty()) {
                    std::fputs("ferrulo-cli: an empty pattern excludes nothing\n", stderr);
                    return Usage(stderr, 2);
                }
                options.filters.excludedFolderPatterns.push_back(value);
            } else if (arg == "--in-flight") {
                char* end = nullptr;
                errno = 0;
                const long count = std::strtol(value.c_str(), &end, 10);
                if (value.empty() || *end != '\0' || errno == ERANGE || count < 1 || count > 32) {
                    std::fprintf(stderr, "ferrulo-cli: --in-flight takes a number from 1 to 32, not %s\n",
                                 value.c_str());
                    return Usage(stderr, 2);
                }
                options.foldersInFlight = static_cast<std::uint32_t>(count);
            } else {
                char* end = nullptr;
                errno = 0;
                const unsigned long long bytes = std::strtoull(value.c_str(), &end, 10);
                if (value.empty() || value[0] == '-' || *end != '\0' || errno == ERANGE) {
                    std::fprintf(stderr, "ferrulo-cli: --min-size takes a number of bytes, not %s\n", value.c_str());
                    return Usage(stderr, 2);
                }
                options.filters.minimumFileSize = bytes;
            }
        } else if (!optionsEnded && arg == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
            std::fprintf(stderr, "ferrulo-cli: unknown option %s\n", arg.c_str());
            return Usage(stderr, 2);
        } else if (arg.empty()) {
            std::fputs("ferrulo-cli: an empty root is not a folder\n", stderr);
            return Usage(stderr, 2);
        } else {
            options.roots.push_back(arg);
        }
    }
    if (options.roots.empty())
        return Usage(stderr, 2);
    options.liveRows = isatty(STDERR_FILENO) == 1;

    // The first Ctrl-C stops the workers and still prints what was found; a second one ends at once.
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);

    static char outputBuffer[1 << 16];
    std::setvbuf(stdout, outputBuffer, _IOFBF, sizeof outputBuffer);
    // A heap object, since the category table is too big for the stack. Never freed: tearing down the index of a
    // million files would only add time after the report is out (5 ms for 200,000), and the process ends here.
    auto* index = new ScanIndex();
    const int status = RunScanCommand(options, *index, stdout, stderr, interrupt);
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(status);
}
