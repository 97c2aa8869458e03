#ifndef KELVO_INCLUDE_DYNAMICPRIORITYQUEUE_H
#define KELVO_INCLUDE_DYNAMICPRIORITYQUEUE_H

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace kelvo {

// A binary min-heap over the indices 0 .. n-1 of an external array of integer keys, whose
// keys can be changed while the elements are in the heap (Dijkstra's decrease-key).
//
// The queue reads and writes the keys in place: ChangeKey stores the new key in the
// caller's array. The array must outlive the queue and must not be resized while it is in
// use. All comparisons are strict, so elements of equal key keep the order that the heap
// construction and the sift operations give them; the frame graph's routes depend on it.
//
// Changing the key of an element that has already left the queue is a programming error:
// the program stops with the assertion "idx < csize".
//
// Use, for hop counts from node 0 of a graph:
//
//     std::vector<int> distance(n, kUnreachable);
//     distance[0] = 0;
//     DynamicPriorityQueue queue;
//     queue.Build(distance);
//     while (!queue.IsEmpty()) {
//         const std::size_t u = queue.Top();
//         queue.Pop();
//         for (const std::size_t v : neighbours[u]) {
//             if (distance[u] + 1 < distance[v]) {
//                 queue.ChangeKey(v, distance[u] + 1);  // writes distance[v]
//             }
//         }
//     }
class DynamicPriorityQueue {
public:
    DynamicPriorityQueue() = default;

    // Takes every element of keys into the queue and arranges the heap bottom-up.
    void Build(std::vector<int>& keys) {
        fKeyBase = keys.data();
        fSize = keys.size();
        fHeap.resize(fSize);
        fPosition.assign(fSize, 0);
        for (std::size_t i = 0; i < fSize; ++i) {
            fHeap[i] = fKeyBase + i;
        }
        for (std::size_t parent = fSize / 2; parent-- > 0;) {
            AdjustHeap(parent);
        }
        for (std::size_t i = 0; i < fSize; ++i) {
            fPosition[Element(i)] = i;
        }
    }

    // The element with the smallest key. The queue must not be empty.
    std::size_t Top() const { return Element(0); }

    // Removes the element with the smallest key. The queue must not be empty.
    void Pop() {
        --fSize;
        fHeap[0] = fHeap[fSize];
        fPosition[Element(0)] = 0;
        SiftDown(0);
    }

    bool IsEmpty() const { return fSize == 0; }

    // Gives element idx the key k (written into the caller's array) and restores the heap.
    void ChangeKey(std::size_t idx, int k) {
        const std::size_t p = fPosition[idx];
        // A popped element keeps its last position entry; it is no longer in the heap.
        if (!(p < fSize && Element(p) == idx)) {
            AssertionFailed("idx < csize", __LINE__);
        }
        int& key = *fHeap[p];
        if (key == k) {
            return;
        }
        const bool increases = key < k;
        key = k;
        if (increases) {
            SiftDown(p);
        } else {
            SiftUp(p);
        }
    }

private:
    static void AssertionFailed(const char* condition, int line) {
        std::fprintf(stderr, "Assertion failed: %s, file include/dynamicpriorityqueue, line %d\n",
                     condition, line);
        std::abort();
    }

    std::size_t Element(std::size_t heapIndex) const {
        return static_cast<std::size_t>(fHeap[heapIndex] - fKeyBase);
    }
    int Key(std::size_t heapIndex) const { return *fHeap[heapIndex]; }

    // Standard bottom-up heap construction step: the hole walks from top to a leaf along the
    // smaller children (the left child only when strictly smaller than the right one), then
    // the former top value rises from the hole while strictly smaller than its parent.
    void AdjustHeap(std::size_t top) {
        int* const value = fHeap[top];
        std::size_t hole = top;
        std::size_t child = top;
        while (fSize >= 2 && child < (fSize - 1) / 2) {
            child = 2 * (child + 1);
            if (*fHeap[child - 1] < *fHeap[child]) {
                --child;
            }
            fHeap[hole] = fHeap[child];
            hole = child;
        }
        if (fSize % 2 == 0 && fSize >= 2 && child == (fSize - 2) / 2) {
            child = 2 * (child + 1);
            fHeap[hole] = fHeap[child - 1];
            hole = child - 1;
        }
        std::size_t parent = (hole - 1) / 2;
        while (hole > top && *value < *fHeap[parent]) {
            fHeap[hole] = fHeap[parent];
            hole = parent;
            parent = (hole - 1) / 2;
        }
        fHeap[hole] = value;
    }

    void SiftUp(std::size_t i) {
        int* const held = fHeap[i];
        while (i > 0 && *held < Key((i - 1) / 2)) {
            const std::size_t parent = (i - 1) / 2;
            fHeap[i] = fHeap[parent];
            fPosition[Element(i)] = i;
            i = parent;
        }
        fHeap[i] = held;
        fPosition[Element(i)] = i;
    }

    void SiftDown(std::size_t i) {
        std::size_t c = 2 * i + 1;
        if (c + 1 < fSize && Key(c + 1) < Key(c)) {
            ++c;
        }
        int* const held = fHeap[i];
        while (c < fSize && Key(c) < *held) {
            fHeap[i] = fHeap[c];
            fPosition[Element(i)] = i;
            i = c;
            c = 2 * i + 1;
            if (c + 1 < fSize && Key(c + 1) < Key(c)) {
                ++c;
            }
        }
        fHeap[i] = held;
        fPosition[Element(i)] = i;
    }

    std::vector<int*> fHeap;
    std::vector<std::size_t> fPosition;
    int* fKeyBase = nullptr;
    std::size_t fSize = 0;
};

} // namespace kelvo

#endif
