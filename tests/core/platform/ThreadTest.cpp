#include "platform/Thread.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sched.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <system_error>
#include <utility>

namespace
{

// Restores the test thread's cores when a case is done, however it ends.
class CoresKept
{
public:
    CoresKept() { ::sched_getaffinity(0, sizeof saved, &saved); }
    ~CoresKept() { ::sched_setaffinity(0, sizeof saved, &saved); }
    const cpu_set_t& Saved() const { return saved; }

private:
    cpu_set_t saved{};
};

TEST(ThreadTest, RunsTheWorkAndIsJoinedByWhoeverHoldsIt)
{
    for (const auto where : {platform::Thread::Start::OnAnotherCore, platform::Thread::Start::OnCallersCore}) {
        std::atomic<int> runs{0};
        platform::Thread first([&runs] { ++runs; }, where);
        platform::Thread moved(std::move(first));
        EXPECT_FALSE(first.joinable());
        ASSERT_TRUE(moved.joinable());
        moved.join();
        EXPECT_FALSE(moved.joinable());
        EXPECT_EQ(runs.load(), 1);
        EXPECT_THROW(moved.join(), std::system_error);
    }
}

// A helper starts on another core than its creator's, so it need not wait for the creator to pause, and may then
// run on every core its creator may use.
TEST(ThreadTest, StartsOnAnotherCoreThenMayRunOnAllOfTheCreatorsCores)
{
    const CoresKept kept;
    const cpu_set_t& all = kept.Saved();
    if (CPU_COUNT(&all) < 2)
        GTEST_SKIP() << "one usable core";
    // Two cores, so that "another" is one known core.
    int cores[2] = {-1, -1};
    for (int cpu = 0, found = 0; cpu < CPU_SETSIZE && found < 2; ++cpu) {
        if (CPU_ISSET(cpu, &all))
            cores[found++] = cpu;
    }
    cpu_set_t two;
    CPU_ZERO(&two);
    CPU_SET(cores[0], &two);
    CPU_SET(cores[1], &two);
    ASSERT_EQ(::sched_setaffinity(0, sizeof two, &two), 0);

    bool elsewhere = false;
    // The creator could move to the other core between its reading and the start; a few tries make that moot.
    for (int attempt = 0; attempt < 5 && !elsewhere; ++attempt) {
        int firstCore = -1;
        cpu_set_t running;
        CPU_ZERO(&running);
        std::atomic<bool> started{false};
        const int creatorCore = ::sched_getcpu();
        platform::Thread thread([&] {
            firstCore = ::sched_getcpu();
            ::sched_getaffinity(0, sizeof running, &running);
            started = true;
        });
        // The creator works on, as a walker that hands a folder to a new helper does, for up to 50 ms.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
        while (!started.load() && std::chrono::steady_clock::now() < giveUp) {
        }
        thread.join();
        EXPECT_TRUE(CPU_EQUAL(&running, &two)) << "the helper keeps its creator's cores";
        elsewhere = firstCore != creatorCore;
    }
    EXPECT_TRUE(elsewhere);
}

// A thread with a descriptor table of its own keeps the standard descriptors and no other thread's: a number the
// creator opened names nothing there, what the thread opens is its own, and closing its copies (when it starts, and
// when it ends) leaves the creator's descriptors open.
TEST(ThreadTest, ADescriptorTableOfItsOwnHoldsOnlyTheStandardDescriptorsAndItsOwn)
{
    const int creators = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(creators, 3);
    bool own = false;
    int creatorsThere = 0;
    int errorThere = 0;
    int standardThere = -1;
    int opened = -1;
    int openedThere = -1;
    platform::Thread thread([&] {
        own = platform::UseOwnDescriptorTable();
        errno = 0;
        creatorsThere = ::fcntl(creators, F_GETFD);
        errorThere = errno;
        standardThere = ::fcntl(STDERR_FILENO, F_GETFD);
        opened = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        openedThere = ::fcntl(opened, F_GETFD);
    });
    thread.join();
    if (!own) {
        ::close(creators);
        GTEST_SKIP() << "no descriptor table of its own to be had here";
    }
    EXPECT_EQ(creatorsThere, -1);
    EXPECT_EQ(errorThere, EBADF);
    EXPECT_NE(standardThere, -1);
    EXPECT_GE(opened, 3);
    EXPECT_NE(openedThere, -1);
    struct stat status {};
    EXPECT_EQ(::fstat(creators, &status), 0) << "the creator's descriptor outlives the thread's copy";
    EXPECT_TRUE(S_ISDIR(status.st_mode));
    ::close(creators);
}

} // namespace
