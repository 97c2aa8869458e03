#ifndef KELVO_TCONCURRENTTASKS_H
#define KELVO_TCONCURRENTTASKS_H

#include <algorithm>
#include <cstddef>
#include <exception>
#include <functional>
#include <system_error>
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
    // others, when the system gives no more threads). An exception that a task throws ends
    // that task only; it is returned at the task's index, null for a task that returned. A
    // fatal condition of the library in a task is such an exception (TProgramEnd): the caller
    // takes the outcomes in order and throws them again with TProgramEnd::Rethrow, which ends
    // the program at the first fatal condition in that order.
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
        std::vector<std::thread> threads;
        std::vector<std::size_t> left; // tasks for which no thread could be had
        for (std::size_t index = 1; index < count; ++index) {
            try {
                threads.emplace_back(run, index);
            } catch (const std::system_error&) {
                left.push_back(index);
            }
        }
        if (count > 0) {
            run(0);
        }
        for (const std::size_t index : left) {
            run(index);
        }
        for (std::thread& thread : threads) {
            thread.join();
        }
        return failures;
    }

    // The number of threads worth running for work that keeps each of them busy: the
    // hardware's count of threads, at least 1.
    static std::size_t ThreadCount() {
        return std::max<std::size_t>(1, std::thread::hardware_concurrency());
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
};

} // namespace kelvo

#endif
