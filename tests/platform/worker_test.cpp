#include "platform/worker.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// A gate a task waits at until the test opens it.
struct Gate {
    std::mutex lock;
    std::condition_variable changed;
    bool reached = false, open = false;

    void Pass() {
        std::unique_lock<std::mutex> guard(lock);
        reached = true;
        changed.notify_all();
        changed.wait(guard, [this] { return open; });
    }
    void AwaitReached() {
        std::unique_lock<std::mutex> guard(lock);
        changed.wait(guard, [this] { return reached; });
    }
    void Open() {
        std::lock_guard<std::mutex> guard(lock);
        open = true;
        changed.notify_all();
    }
};

TEST(Worker, RunsTasksInOrderOnOneThreadOfItsOwn) {
    platform::Worker worker;
    std::vector<int> order; // written by the worker only, read after WaitIdle
    std::vector<std::thread::id> threads;
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(worker.Post([&, i] {
            order.push_back(i);
            threads.push_back(std::this_thread::get_id());
        }),
                  platform::WorkerResult::kPosted);
    worker.WaitIdle();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    ASSERT_EQ(threads.size(), 3u);
    EXPECT_NE(threads[0], std::this_thread::get_id());
    EXPECT_EQ(threads[0], threads[2]);
}

TEST(Worker, StopWaitsForTheRunningTaskAndDropsTheRest) {
    Gate gate;
    bool laterRan = false;
    auto worker = std::make_unique<platform::Worker>();
    ASSERT_EQ(worker->Post([&] { gate.Pass(); }), platform::WorkerResult::kPosted);
    ASSERT_EQ(worker->Post([&] { laterRan = true; }), platform::WorkerResult::kPosted);
    gate.AwaitReached();
    // The running task goes on only once Stop has dropped the queue: the worker takes no more.
    std::thread opener([&] {
        while (worker->Post([] {}) != platform::WorkerResult::kStopped)
            std::this_thread::yield();
        gate.Open();
    });
    worker->Stop();
    opener.join();
    EXPECT_FALSE(laterRan);
    EXPECT_EQ(worker->Post([] {}), platform::WorkerResult::kStopped);
}

TEST(Worker, StoppedFromItsOwnTaskItIsStillJoinedByItsOwner) {
    // What the task holds is gone once the owner has destroyed the worker: its thread has ended
    // and was waited for, not left running.
    Gate gate;
    auto token = std::make_shared<int>(1);
    std::weak_ptr<int> watch = token;
    auto worker = std::make_unique<platform::Worker>();
    platform::Worker* self = worker.get();
    ASSERT_EQ(worker->Post([self, &gate, token = std::move(token)] {
        self->Stop();
        gate.Pass();
    }),
              platform::WorkerResult::kPosted);
    gate.AwaitReached();
    gate.Open();
    worker.reset();
    EXPECT_TRUE(watch.expired());
}

} // namespace
