#include "platform/worker.h"

#include <system_error>

namespace platform {

Worker::~Worker() {
    Stop();
    // Stopped from one of its own tasks: the loop has ended by now or ends when the task returns.
    if (thread_.joinable() && !OnWorkerThread()) thread_.join();
}

WorkerResult Worker::Post(std::function<void()> task) {
    std::lock_guard<std::mutex> guard(lock_);
    if (stopping_) return WorkerResult::kStopped;
    if (!thread_.joinable()) {
        try {
            thread_ = std::thread([this] { Run(); });
        } catch (const std::system_error&) {
            return WorkerResult::kNoThread;
        }
    }
    tasks_.push_back(std::move(task));
    wake_.notify_one();
    return WorkerResult::kPosted;
}

void Worker::WaitIdle() {
    if (OnWorkerThread()) return;
    std::unique_lock<std::mutex> guard(lock_);
    idle_.wait(guard, [this] { return tasks_.empty() && !busy_; });
}

void Worker::Stop() {
    {
        std::lock_guard<std::mutex> guard(lock_);
        stopping_ = true;
        tasks_.clear();
        wake_.notify_one();
        idle_.notify_all();
    }
    if (thread_.joinable() && !OnWorkerThread()) thread_.join();
}

void Worker::Run() {
    std::unique_lock<std::mutex> guard(lock_);
    for (;;) {
        wake_.wait(guard, [this] { return stopping_ || !tasks_.empty(); });
        if (tasks_.empty()) break;
        std::function<void()> task = std::move(tasks_.front());
        tasks_.pop_front();
        busy_ = true;
        guard.unlock();
        task();
        task = nullptr; // what the task holds goes before the worker counts as idle
        guard.lock();
        busy_ = false;
        idle_.notify_all();
    }
    busy_ = false;
    idle_.notify_all();
}

} // namespace platform
