// Work off the caller's thread: tasks run in order on one thread that the worker's owner owns.
// The thread starts with the first task and is joined by Stop or the destructor, never left
// running on its own.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace platform {

enum class WorkerResult {
    kPosted,
    kStopped,  // Stop was called: the worker takes no more tasks
    kNoThread, // the system would not give a thread
};

class Worker {
  public:
    Worker() = default;
    ~Worker(); // Stop(); never from one of its own tasks, which could not join its own thread
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    // Queues the task; starts the thread when there is none yet.
    [[nodiscard]] WorkerResult Post(std::function<void()> task);
    // Returns when every task posted so far has run (at once when called from a task).
    void WaitIdle();
    // Drops the tasks not begun, waits for the running one and joins the thread. Called from a
    // task, it only drops and ends the loop: the thread is joined by the destructor.
    void Stop();
    bool OnWorkerThread() const { return thread_.get_id() == std::this_thread::get_id(); }

  private:
    void Run();

    mutable std::mutex lock_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::function<void()>> tasks_;
    bool busy_ = false; // a task is running
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace platform
