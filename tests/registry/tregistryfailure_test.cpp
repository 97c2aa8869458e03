// Memory running out while the registry is first filled: the filling throws, and the next
// caller gets a whole registry, not the half-filled one.

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "frames/tareferenceframe.h"
#include "registry/tgraph.h"
#include "registry/trefsystemfactory.h"
#include "transformations/tarefframetransformation.h"

namespace {

// The allocation, counted from the arming, that fails; 0: none fails.
long gFailAt = 0;
long gAllocations = 0;

void* Allocate(std::size_t size) {
    if (gFailAt > 0 && ++gAllocations == gFailAt) {
        throw std::bad_alloc();
    }
    void* memory = std::malloc(size == 0 ? 1 : size);
    if (memory == nullptr) {
        throw std::bad_alloc();
    }
    return memory;
}

} // namespace

// This test program's allocations, of which one can be made to fail.
void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete[](void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
    std::free(memory);
}

namespace kelvo {
namespace {

// The names of the frames at both ends of the graph's 30 transformations, and of frame 4:
// what a whole registry answers (a half-filled one would end the program on an id it lacks).
std::vector<std::string> RegistryNames() {
    TRefSystemFactory& registry = TRefSystemFactory::Instance();
    std::vector<std::string> names;
    for (int id = 0; id < 30; ++id) {
        TARefFrameTransformation* transformation = registry.TransformationById(id);
        names.push_back(transformation->GetSourceFrame()->GetName() + " > " +
                        transformation->GetTargetFrame()->GetName());
    }
    names.push_back(registry.FrameById(4)->GetName());
    TGraph::GraphInstance();
    return names;
}

TEST(RegistryFilling, ThatRunsOutOfMemoryLeavesNoHalfFilledRegistry) {
    TRefSystemFactory::DestroyInstance();
    const std::vector<std::string> whole = RegistryNames();
    TRefSystemFactory::DestroyInstance();

    // Fail the 1st, 2nd, 3rd, 5th, 8th, ... allocation of the filling, until one filling
    // needs fewer.
    int failures = 0;
    for (long at = 1, next = 2; at < 1000000; at += next, next = at - next) {
        SCOPED_TRACE(at);
        gAllocations = 0;
        gFailAt = at;
        bool threw = false;
        try {
            TRefSystemFactory::Instance();
        } catch (const std::bad_alloc&) {
            threw = true;
        }
        gFailAt = 0;
        if (!threw) {
            break;
        }
        ++failures;
        EXPECT_EQ(RegistryNames(), whole);
        TRefSystemFactory::DestroyInstance();
    }
    EXPECT_GT(failures, 10);
}

} // namespace
} // namespace kelvo
