// Filling a point list: n named points offered through one reused buffer, as the file reader
// does, then every name looked up once. The baseline is what a list with look-up by name
// cannot avoid: copying the n points into a plain container and filing their names in a hash
// map, then finding every name there. A ratio near 1 that stays flat as n grows tenfold
// shows that the list adds nothing but constant work per point (a list that scanned for
// duplicates would grow with n).
#include <chrono>
#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "points/tspatialpoint.h"
#include "points/tspatialpointlist.h"

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The fastest of a few runs of the task, in seconds.
template <class Task> double Fastest(int runs, Task task) {
    double best = 1e300;
    for (int r = 0; r < runs; ++r) {
        const Clock::time_point start = Clock::now();
        task();
        const double seconds = SecondsSince(start);
        best = seconds < best ? seconds : best;
    }
    return best;
}

} // namespace

int main() {
    using kelvo::TSpatialPoint;
    using kelvo::TSpatialPointList;
    using kelvo::TSpatialPosition;

    std::printf("%10s %14s %14s %8s\n", "points", "list (ns/pt)", "base (ns/pt)", "ratio");
    for (const std::size_t n : {10000u, 100000u, 1000000u}) {
        std::vector<std::string> names(n);
        for (std::size_t i = 0; i < n; ++i) {
            names[i] = "P" + std::to_string(i);
        }
        TSpatialPoint buffer;
        buffer.SetPosition(std::make_unique<TSpatialPosition>(nullptr, 1.0, 2.0, 3.0, 0));

        std::size_t found = 0;
        const double list = Fastest(3, [&]() {
            TSpatialPointList points;
            for (const std::string& name : names) {
                buffer.SetNameTextSilently(name);
                points.AddPoint(buffer);
            }
            for (const std::string& name : names) {
                found += points.FindPosition(name) < points.Size() ? 1 : 0;
            }
            buffer.SetListener(nullptr);
        });
        const double copies = Fastest(3, [&]() {
            std::deque<TSpatialPoint> points;
            std::unordered_map<std::string, std::size_t> index;
            for (const std::string& name : names) {
                buffer.SetNameTextSilently(name);
                if (index.count(name) == 0) {
                    index.emplace(name, points.size());
                    points.push_back(buffer);
                }
            }
            for (const std::string& name : names) {
                found += index.find(name) != index.end() ? 1 : 0;
            }
        });
        if (found != 6 * n) {
            std::printf("lost points: %zu of %zu found\n", found, 6 * n);
            return 1;
        }
        std::printf("%10zu %14.1f %14.1f %8.2f\n", n, 1e9 * list / n, 1e9 * copies / n,
                    list / copies);
    }
    return 0;
}
