#include "cli/ScanCommand.h"

#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::atomic<bool> interrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler needs a lock-free flag");

void OnInterrupt(int)
{
    interrupted.store(true);
}

int Usage(std::FILE* stream, int status)
{
    std::fputs("Usage: ferrulo-cli scan [--json] ROOT...\n"
               "  or:  ferrulo-cli --help | --version\n"
               "Scans every ROOT folder at once and lists the files that share a name.\n"
               "  --json      print the result as one JSON document\n"
               "  --help      show this help and exit\n"
               "  --version   show the version and exit\n"
               "Exit status: 0 when every root completed, 1 when any did not, 2 for bad usage.\n",
               stream);
    return status;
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
    const int status = RunScanCommand(options, stdout, stderr, interrupted);
    // Tearing down an index of a million files would only add time after the report is out.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(status);
}
