#include "tconcurrenttasks.h"
#include "tprogramend.h"

#include <gtest/gtest.h>

#include <atomic>
#include <iostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace kelvo {
namespace {

// Every task runs once, the first on the calling thread; a task that throws ends alone and
// its exception comes back at its index.
TEST(ConcurrentTasks, RunsEveryTaskAndReturnsWhatEachThrew) {
    std::vector<std::atomic<int>> runs(5);
    std::vector<std::thread::id> threads(5);
    const std::vector<std::exception_ptr> thrown = TConcurrentTasks::Run(5, [&](std::size_t i) {
        ++runs[i];
        threads[i] = std::this_thread::get_id();
        if (i == 1 || i == 3) {
            throw std::runtime_error("task " + std::to_string(i));
        }
    });
    ASSERT_EQ(thrown.size(), 5U);
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(runs[i], 1) << i;
        if (i == 1 || i == 3) {
            ASSERT_TRUE(thrown[i]) << i;
            try {
                std::rethrow_exception(thrown[i]);
            } catch (const std::runtime_error& error) {
                EXPECT_EQ(std::string(error.what()), "task " + std::to_string(i));
            }
        } else {
            EXPECT_FALSE(thrown[i]) << i;
        }
    }
    EXPECT_EQ(threads[0], std::this_thread::get_id());
    EXPECT_TRUE(TConcurrentTasks::Run(0, [](std::size_t) { FAIL(); }).empty());
}

// A fatal condition of the library in a task ends the task only; the program ends, with the
// condition's message and code, when the caller takes that outcome in order.
TEST(ConcurrentTasksDeathTest, AFatalConditionInATaskEndsTheProgramOnTheCaller) {
    const auto run = [] {
        const std::vector<std::exception_ptr> thrown = TConcurrentTasks::Run(3, [](std::size_t i) {
            if (i > 0) {
                TProgramEnd::End(static_cast<int>(i) + 2, "fatal " + std::to_string(i) + "\n");
            }
        });
        EXPECT_FALSE(thrown[0]);
        std::cerr << "tasks ended\n";
        TProgramEnd::Rethrow(thrown[1]);
    };
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(3), "^tasks ended\nfatal 1\n$");
}

TEST(ConcurrentTasks, SplitsARangeIntoNearlyEqualParts) {
    struct Case {
        std::size_t size;
        std::size_t parts;
        std::vector<std::size_t> bounds;
    };
    const Case cases[] = {
        {10, 3, {0, 4, 7, 10}}, {2, 5, {0, 1, 2}}, {0, 2, {0, 0}}, {7, 1, {0, 7}}, {6, 0, {0, 6}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TConcurrentTasks::Split(c.size, c.parts), c.bounds) << c.size << " " << c.parts;
    }
}

} // namespace
} // namespace kelvo
