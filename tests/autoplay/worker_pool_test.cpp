// The worker pool: results come back in task order from any number of workers, and a worker that dies loses
// only its task.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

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

}  // namespace
}  // namespace engine
