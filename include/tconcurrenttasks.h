#ifndef KELVO_TCONCURRENTTASKS_H
#define KELVO_TCONCURRENTTASKS_H

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <functional>
#include <thread>
#include <vector>

#include "tprogramend.h"

namespace kelvo {

// Independent tasks run at the same time, for the parts of a run that keep both cores of a
// machine busy (reading the passive file, carrying the points, writing the result files).
//
// A task must touch nothing another task changes; what they share is read-only for the time
// they run, or safe for several threads by its own design (the registry, the frame graph,
// the frames, the coordinate-system factory, the small-object pool and the copies of a point
// say so where they are declared).
class TConcurrentTasks {
public:
    // Runs task(0) to task(count - 1) and returns when all have ended: the first on the
    // calling thread, each other on a thread of its own (or on the calling thread after the
    // others, beyond the thread limit or when the system gives no more threads or memory). An
    // exception that a task throws ends that task only; it is returned at the task's index, null
    // for a task that returned. A fatal condition of the library in a task is such an exception
    // (TProgramEnd): the caller takes the outcomes in order and throws them again with
    // TProgramEnd::Rethrow, which ends the program at the first fatal condition in that order.
    static std::vector<std::exception_ptr> Run(std::size_t count,
                                               const std::function<void(std::size_t)>& task) {
        std::vector<std::exception_ptr> failures(count);
        const auto run = [&task, &failures](std::size_t index) {
            // A fatal condition of the library ends the task, not the program: the caller meets
            // it among the outcomes (TProgramEnd::Rethrow).
            const TProgramEnd::TTaskScope scope;
            try {
                task(index);
            } catch (...) {
                failures[index] = std::current_exception();
            }
        };
        // Tasks 1 to started - 1 run on threads of their own; the calling thread runs task 0
        // and then those for which no thread could be had (the limit, or the system's threads
        // or memory ran out while starting them).
        const std::size_t limit = ThreadLimit();
        const std::size_t wanted = limit > 0 ? std::min(count, limit) : count;
        std::vector<std::thread> threads;
        std::size_t started = 1;
        try {
            threads.reserve(wanted);
            for (; started < wanted; ++started) {
                threads.emplace_back(run, started);
            }
        } catch (const std::exception&) {
            // The threads started so far are joined below; the rest run here.
        }
        if (count > 0) {
            run(0);
        }
        for (std::size_t index = started; index < count; ++index) {
            run(index);
        }
        for (std::thread& thread : threads) {
            thread.join();
        }
        return failures;
    }

    // The most threads the program runs at once, the calling thread included (--threads, or
    // the environment variable KELVO_THREADS); 0, the default, sets no limit: Run gives each
    // task a thread and ThreadCount is the hardware's. 1 runs everything on the calling
    // thread.
    static void SetThreadLimit(std::size_t limit) { Limit().store(limit); }
    static std::size_t ThreadLimit() { return Limit().load(); }

    // The number of threads worth running for work that keeps each of them busy: the
    // hardware's count of threads, at least 1, and at most the limit when one is set.
    static std::size_t ThreadCount() {
        const std::size_t hardware = std::max<std::size_t>(1, std::thread::hardware_concurrency());
        const std::size_t limit = ThreadLimit();
        return limit > 0 ? std::min(hardware, limit) : hardware;
    }

    // Splits [0, size) into at most `parts` ranges of nearly equal length, in order: the
    // first position of each range and, last, size. Never more ranges than positions; one
    // empty range for size 0.
    static std::vector<std::size_t> Split(std::size_t size, std::size_t parts) {
        parts = std::max<std::size_t>(1, std::min(parts, size));
        std::vector<std::size_t> bounds;
        bounds.reserve(parts + 1);
        for (std::size_t part = 0; part < parts; ++part) {
            bounds.push_back(size / parts * part + std::min(part, size % parts));
        }
        bounds.push_back(size);
        return bounds;
    }

private:
    static std::atomic<std::size_t>& Limit() {
        static std::atomic<std::size_t> limit{0};
        return limit;
    }
};

} // namespace kelvo

#endif
