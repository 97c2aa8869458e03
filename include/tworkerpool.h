#ifndef KELVO_TWORKERPOOL_H
#define KELVO_TWORKERPOOL_H

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace kelvo {

// Worker threads that run the jobs posted to them, oldest first, until the pool is
// destroyed: for work handed out piece by piece (the parts of a point section,
// TPointSectionParser), on threads started once rather than for every piece of work. One pool
// may serve several users at a time, each waiting for its own jobs.
//
// A job must not throw (one that does ends the program, as on any thread); the user that
// posted it keeps what the job reads and writes alive until the job has run.
class TWorkerPool {
public:
    // Starts `threads` threads, or fewer when the system gives no more threads or memory
    // (ThreadCount tells how many; with none, Post must not be called).
    explicit TWorkerPool(std::size_t threads) {
        for (std::size_t i = 0; i < threads; ++i) {
            try {
                fThreads.emplace_back(&TWorkerPool::Work, this);
            } catch (const std::exception&) {
                break; // fewer threads; the ones started stay
            }
        }
    }
    TWorkerPool(const TWorkerPool&) = delete;
    TWorkerPool& operator=(const TWorkerPool&) = delete;
    // Waits for the jobs that run, drops those not started and joins the threads.
    ~TWorkerPool() {
        {
            const std::lock_guard<std::mutex> lock(fMutex);
            fStopping = true;
            fJobs.clear();
        }
        fChanged.notify_all();
        for (std::thread& thread : fThreads) {
            thread.join();
        }
    }

    // The threads that run the jobs.
    std::size_t ThreadCount() const { return fThreads.size(); }

    // Queues the job for the next free thread.
    void Post(std::function<void()> job) {
        {
            const std::lock_guard<std::mutex> lock(fMutex);
            fJobs.push_back(std::move(job));
        }
        fChanged.notify_one();
    }

private:
    void Work() {
        std::unique_lock<std::mutex> lock(fMutex);
        for (;;) {
            fChanged.wait(lock, [this] { return fStopping || !fJobs.empty(); });
            if (fStopping) {
                return;
            }
            std::function<void()> job = std::move(fJobs.front());
            fJobs.pop_front();
            lock.unlock();
            job();
            // The job's captures go before the lock is taken again.
            job = nullptr;
            lock.lock();
        }
    }

    std::mutex fMutex;
    std::condition_variable fChanged;
    bool fStopping = false;
    std::deque<std::function<void()>> fJobs;
    std::vector<std::thread> fThreads;
};

} // namespace kelvo

#endif
