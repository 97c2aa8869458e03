/*
 * Runs count indexed tasks at once: one new thread for each index from 1, and index 0 on the
 * calling thread. Indices whose thread could not be started then run there as well. Each task's
 * exception is kept at its index in the returned vector (null on success), and all threads are
 * joined before returning. Split cuts a range into near-equal parts.
 */
#include "tconcurrenttasks.h"

#include <algorithm>
#include <system_error>
#include <thread>

#include "tprogramend.h"

namespace kelvo {

std::vector<std::exception_ptr>
TConcurrentTasks::Run(std::size_t count, const std::function<void(std::size_t)>& task) {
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

std::size_t TConcurrentTasks::ThreadCount() {
    return std::max<std::size_t>(1, std::thread::hardware_concurrency());
}

std::vector<std::size_t> TConcurrentTasks::Split(std::size_t size, std::size_t parts) {
    // Split(10, 3): 10 / 3 = 3 with remainder 1, so the bounds are 0, 4, 7, 10, giving parts of 4,
    // 3 and 3; Split(0, 5) gives {0, 0}.
    parts = std::max<std::size_t>(1, std::min(parts, size));
    std::vector<std::size_t> bounds;
    bounds.reserve(parts + 1);
    for (std::size_t part = 0; part < parts; ++part) {
        bounds.push_back(size / parts * part + std::min(part, size % parts));
    }
    bounds.push_back(size);
    return bounds;
}

} // namespace kelvo
