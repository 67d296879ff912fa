// The worker pool: results come back in task order from any number of workers, and a worker that dies loses
// only its task.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <map>
#include <string>
#include <vector>

#include <time.h>
#include <unistd.h>

#include "autoplay/worker_pool.hpp"

namespace engine {
namespace {

struct Received {
    int task;
    WorkerResult result;
};

std::vector<Received> runAll(int count, int jobs, const std::function<std::string(int)>& work) {
    std::vector<Received> received;
    runInWorkers(count, jobs, work, [&](int task, const WorkerResult& r) { received.push_back({task, r}); });
    return received;
}

TEST(WorkerPool, ResultsComeBackInTaskOrder) {
    // Early tasks take longest, so they finish last when several workers run.
    auto work = [](int task) {
        ::usleep(static_cast<useconds_t>((20 - task) * 500));
        return std::to_string(task * task) + " from " + std::to_string(task);
    };
    for (const int jobs : {1, 3, 40}) {
        const std::vector<Received> received = runAll(20, jobs, work);
        ASSERT_EQ(received.size(), 20u) << jobs;
        for (int task = 0; task < 20; ++task) {
            EXPECT_EQ(received[task].task, task);
            EXPECT_EQ(received[task].result.text,
                      std::to_string(task * task) + " from " + std::to_string(task));
        }
    }
}

TEST(WorkerPool, AWorkerThatDiesLosesOnlyItsTask) {
    const pid_t parent = ::getpid();
    auto work = [parent](int task) {
        if ((task == 2 || task == 5) && ::getpid() != parent) std::raise(SIGKILL);
        return std::string(70000, static_cast<char>('a' + task));  // more than one pipe read
    };
    const std::vector<Received> received = runAll(8, 2, work);
    ASSERT_EQ(received.size(), 8u);
    for (int task = 0; task < 8; ++task) {
        if (task == 2 || task == 5) {
            EXPECT_FALSE(received[task].result.text) << task;
            EXPECT_NE(received[task].result.death.find("signal 9"), std::string::npos)
                << received[task].result.death;
        } else {
            EXPECT_EQ(received[task].result.text, std::string(70000, static_cast<char>('a' + task))) << task;
        }
    }
}

int64_t processCpuNs() {
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// Task k often leaves task k + 1's work warm in its process (a level reads the next one at its finish), so a
// worker goes on with the task after its last rather than with whichever is next in line.
TEST(WorkerPool, EachWorkerGoesOnWithTheTaskAfterItsLast) {
    auto work = [](int task) {
        ::usleep(static_cast<useconds_t>(300 + (task % 7) * 200));
        return std::to_string(task);
    };
    for (const int jobs : {2, 4, 7}) {
        const std::vector<Received> received = runAll(48, jobs, work);
        ASSERT_EQ(received.size(), 48u);
        std::map<int, std::vector<const WorkerResult*>> byWorker;
        for (const Received& r : received) {
            ASSERT_TRUE(r.result.text) << r.task;
            EXPECT_GE(r.result.worker, 1) << jobs;
            EXPECT_LE(r.result.worker, jobs) << jobs;
            byWorker[r.result.worker].push_back(&r.result);
        }
        int following = 0;
        for (auto& [worker, tasks] : byWorker) {
            std::sort(tasks.begin(), tasks.end(), [](const WorkerResult* a, const WorkerResult* b) {
                return a->startedNs < b->startedNs;
            });
            for (size_t i = 1; i < tasks.size(); ++i)
                following += std::stoi(*tasks[i]->text) == std::stoi(*tasks[i - 1]->text) + 1 ? 1 : 0;
        }
        // Each worker breaks its walk only to take over half of another's: a few times in all.
        EXPECT_GE(following, 48 - 4 * jobs) << jobs << " jobs";
    }
}

TEST(WorkerPool, TellsWhereWhenAndForHowMuchCpuEachTaskRan) {
    constexpr int64_t kSpin = 2'000'000;
    auto work = [](int task) {
        for (const int64_t until = processCpuNs() + kSpin; processCpuNs() < until;) {
        }
        return std::to_string(task);
    };
    for (const int jobs : {1, 3}) {
        const int64_t before = monotonicNs();
        const std::vector<Received> received = runAll(6, jobs, work);
        const int64_t after = monotonicNs();
        ASSERT_EQ(received.size(), 6u);
        for (const Received& r : received) {
            EXPECT_EQ(r.result.worker == 0, jobs == 1) << r.result.worker;
            EXPECT_LE(before, r.result.startedNs);
            EXPECT_LE(r.result.endedNs, after);
            EXPECT_GE(r.result.cpuNs, kSpin);
            EXPECT_GE(r.result.endedNs - r.result.startedNs, r.result.cpuNs);
        }
    }
}

}  // namespace
}  // namespace engine
