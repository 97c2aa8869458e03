/*
 * Builds a directed graph of the registry's frames and transformations and finds the chain of
 * transformations from one frame to another as a shortest path counted in hops. GraphInstance
 * makes one graph per process under a file-local mutex and publishes it through an atomic pointer.
 * A query enters through FindRoute or FindSteps and goes to Lookup, then IsCached. Only on a miss
 * does it go on to EndsOf and Search, which runs ComputeDistances and stores the result as the
 * single remembered route, guarded by the graph's recursive mutex.
 */
#include "registry/tgraph.h"

#include <algorithm>
#include <atomic>
#include <mutex>

#include "dynamicpriorityqueue.h"
#include "frames/tareferenceframe.h"
#include "registry/trefsystemfactory.h"

namespace kelvo {

namespace {

// The graph, published only once it is filled.
std::atomic<TGraph*> gGraph{nullptr};

std::mutex& InstanceMutex() {
    static std::mutex mutex;
    return mutex;
}

} // namespace

// Fast path: an acquire load that sees a non-null pointer also sees every node and edge written
// before the release store below.
TGraph& TGraph::GraphInstance() {
    TGraph* graph = gGraph.load(std::memory_order_acquire);
    if (graph != nullptr) {
        return *graph;
    }
    // The registry first, outside the lock: the registry's teardown destroys the graph
    // while holding its own lock, so the two locks are always taken in that order.
    TRefSystemFactory& registry = TRefSystemFactory::Instance();
    const std::lock_guard<std::mutex> lock(InstanceMutex());
    // Checked again under the lock, since another thread may have made and published the graph
    // between the first load and taking the lock.
    graph = gGraph.load(std::memory_order_relaxed);
    if (graph == nullptr) {
        graph = new TGraph();
        // Pairs transformation k with k + 15, the id TRefSystemFactory::AddTransformationPair
        // gives the inverse of forward id k; every id from 0 to 29 must exist in the registry.
        for (int k = 0; k < 15; ++k) {
            graph->AddTransformationPair(registry.TransformationById(k),
                                         registry.TransformationById(k + 15));
        }
        // Added after the pairs: if a transformation already made a node with this frame's name,
        // AddNode returns that node instead of adding a second one.
        graph->AddNode(registry.FrameById(4));
        gGraph.store(graph, std::memory_order_release);
    }
    return *graph;
}

void TGraph::DestroyGraphInstance() {
    const std::lock_guard<std::mutex> lock(InstanceMutex());
    // The pointer is cleared and the graph deleted in one step under the lock; when no graph
    // exists this deletes null and does nothing.
    delete gGraph.exchange(nullptr);
}

void TGraph::ForgetRememberedRoute() {
    const std::lock_guard<std::mutex> lock(InstanceMutex());
    TGraph* graph = gGraph.load(std::memory_order_relaxed);
    if (graph == nullptr) {
        return;
    }
    // Holding the instance mutex keeps DestroyGraphInstance from deleting the graph while its
    // memory lock is held and the fields are reset.
    const std::lock_guard<std::recursive_mutex> memoryLock(graph->fMutex);
    // The fields return to their initial values from the class declaration, so the next query
    // misses and searches.
    graph->fCachedRoute = TCachedRoute();
    graph->fCachedSourceName = "NULL";
    graph->fCachedTargetName = "NULL";
    graph->fCachedSource = nullptr;
    graph->fCachedTarget = nullptr;
    graph->fCacheValid = false;
}

long TGraph::GetSearchCount() const {
    const std::lock_guard<std::recursive_mutex> lock(fMutex);
    return fSearchCount;
}

int TGraph::AddNode(TVReferenceFrame* frame) {
    // Linear scan by name: two frame objects with equal names share one node, and the frame added
    // first keeps the node's wrapper.
    const std::string name = frame->GetName();
    for (std::size_t i = 0; i < fNodes.size(); ++i) {
        if (fNodes[i].fName == name) {
            return static_cast<int>(i);
        }
    }
    fNodes.push_back(TNode{TRefFrameWrapper(frame), name, {}});
    return static_cast<int>(fNodes.size()) - 1;
}

void TGraph::AddTransformationPair(TVRefFrameTransformation* forward,
                                   TVRefFrameTransformation* inverse) {
    const int i = AddNode(forward->GetSourceFrame());
    const int j = AddNode(forward->GetTargetFrame());
    // Assigning into the std::map overwrites an existing edge, which is how a later pair between
    // the same two nodes replaces the earlier one.
    fNodes[i].fAdjacency[j] = TTransformWrapper(forward);
    fNodes[j].fAdjacency[i] = TTransformWrapper(inverse);
    // New edges can create or shorten routes, so the remembered route is dropped.
    fCacheValid = false;
}

TVRefFrameTransformation* TGraph::GetEdge(int i, int j) const {
    const auto& adjacency = fNodes[i].fAdjacency;
    const auto found = adjacency.find(j);
    return found != adjacency.end() ? found->second.GetTransformation() : nullptr;
}

int TGraph::FindNode(const std::string& name) const {
    // Keeps the last match; since AddNode never appends a second node with an existing name, that
    // match is the only one.
    int found = -1;
    for (std::size_t i = 0; i < fNodes.size(); ++i) {
        if (fNodes[i].fName == name) {
            found = static_cast<int>(i);
        }
    }
    return found;
}

void TGraph::ComputeDistances(std::vector<int>& distances, std::vector<int>& predecessors,
                              std::vector<TTransformWrapper>& entering, int start) const {
    const std::size_t n = fNodes.size();
    distances.assign(n, kUnreachable);
    predecessors.assign(n, -1);
    entering.assign(n, TTransformWrapper());
    // A start outside the nodes leaves every node at kUnreachable with no predecessor, which
    // Search reads as no route.
    if (start < 0 || static_cast<std::size_t>(start) >= n) {
        return;
    }
    distances[start] = 0;
    DynamicPriorityQueue queue;
    queue.Build(distances);
    while (!queue.IsEmpty()) {
        const std::size_t u = queue.Top();
        queue.Pop();
        for (const auto& [v, edge] : fNodes[u].fAdjacency) {
            // A node is improved only when going through u is strictly shorter, so among routes of
            // equal length the first one found keeps its predecessor and entering edge.
            if (distances[u] + 1 < distances[v]) {
                queue.ChangeKey(static_cast<std::size_t>(v), distances[u] + 1);
                predecessors[v] = static_cast<int>(u);
                entering[v] = edge;
            }
        }
    }
}

void TGraph::FindRoute(TRoute& route, const TRefFrameWrapper& source,
                       const TRefFrameWrapper& target) {
    std::unique_lock<std::recursive_mutex> lock(fMutex);
    // The route is copied into the caller's vector while the lock is held, because the remembered
    // route it comes from may be replaced by the next query.
    route = Lookup(source.GetFrame(), target.GetFrame(), lock).fLastFirst;
}

std::shared_ptr<const TGraph::TRouteSteps> TGraph::FindSteps(TVReferenceFrame* source,
                                                             TVReferenceFrame* target) {
    std::unique_lock<std::recursive_mutex> lock(fMutex);
    // The shared_ptr keeps these steps alive for the caller even after a later search replaces the
    // remembered route.
    return Lookup(source, target, lock).fSteps;
}

const TGraph::TCachedRoute& TGraph::Lookup(TVReferenceFrame* source, TVReferenceFrame* target,
                                           std::unique_lock<std::recursive_mutex>& lock) {
    if (IsCached(source, target)) {
        return fCachedRoute;
    }
    // Which ends lie outside the graph (the nodes never change once the graph is made).
    TVReferenceFrame* const outsideSource =
        source != nullptr && FindNode(source->GetName()) < 0 ? source : nullptr;
    TVReferenceFrame* const outsideTarget =
        target != nullptr && FindNode(target->GetName()) < 0 ? target : nullptr;
    lock.unlock();
    const TFrameEnds ends = EndsOf(outsideSource, outsideTarget);
    lock.lock();
    // Checked again, since another thread may have searched the same pair while the lock was
    // released; this avoids a second search and a second count.
    if (!IsCached(source, target)) {
        Search(source, target, ends);
    }
    return fCachedRoute;
}

TGraph::TFrameEnds TGraph::EndsOf(TVReferenceFrame* source, TVReferenceFrame* target) {
    TFrameEnds ends;
    if (source != nullptr) {
        ends.fBefore = source->GetOwnTransformation();
        ends.fSourceAnchor = TAReferenceFrame::AnchorOf(source)->GetName();
    }
    if (target != nullptr) {
        // Only a TAReferenceFrame offers the inverse; any other target leaves fAfter null, which
        // Search turns into no route.
        auto* frame = dynamic_cast<TAReferenceFrame*>(target);
        ends.fAfter = frame != nullptr ? frame->GetOwnInverseTransformation() : nullptr;
        ends.fTargetAnchor = TAReferenceFrame::AnchorOf(target)->GetName();
    }
    return ends;
}

bool TGraph::IsCached(TVReferenceFrame* source, TVReferenceFrame* target) {
    if (fCacheValid && source == fCachedSource && target == fCachedTarget) {
        return true;
    }
    if (fCacheValid && source != nullptr && target != nullptr) {
        // A frame's name never changes, so only the objects that differ need their names
        // compared. A carried own transformation belongs to one frame object.
        const bool sameSource =
            source == fCachedSource ||
            (fCachedRoute.fSourceMarkerFrame == nullptr && source->GetName() == fCachedSourceName);
        const bool sameTarget =
            target == fCachedTarget ||
            (fCachedRoute.fTargetMarkerFrame == nullptr && target->GetName() == fCachedTargetName);
        // On a match by name the new addresses are stored, so the next query with these same
        // objects takes the first, pointer-only test.
        if (sameSource && sameTarget) {
            fCachedSource = source;
            fCachedTarget = target;
            return true;
        }
    }
    return false;
}

void TGraph::Search(TVReferenceFrame* source, TVReferenceFrame* target, const TFrameEnds& ends) {
    ++fSearchCount;
    TCachedRoute result;
    result.fSteps = std::make_shared<TRouteSteps>();
    const std::string sourceName = source != nullptr ? source->GetName() : std::string("NULL");
    const std::string targetName = target != nullptr ? target->GetName() : std::string("NULL");

    // A null frame on either side means no route; that result is still remembered under the name
    // "NULL".
    bool found = source != nullptr && target != nullptr;
    TVRefFrameTransformation* before = nullptr;
    TVRefFrameTransformation* after = nullptr;
    int sourceNode = found ? FindNode(sourceName) : -1;
    int targetNode = found ? FindNode(targetName) : -1;
    if (found && sourceNode < 0) {
        // The source reaches the graph through its anchor ("ZGRF", or "ZGRFSphere" for a
        // frame on the sphere) by its own transformation, applied first.
        before = ends.fBefore;
        result.fSourceMarkerFrame = source;
        sourceNode = FindNode(ends.fSourceAnchor);
        found = before != nullptr;
    }
    if (found && targetNode < 0) {
        // The target is reached from its anchor by the inverse of its own transformation,
        // applied last: the own transformation lands in the anchor, so its inverse starts
        // there.
        after = ends.fAfter;
        result.fTargetMarkerFrame = target;
        targetNode = FindNode(ends.fTargetAnchor);
        found = after != nullptr;
    }

    if (found && sourceNode >= 0 && targetNode >= 0) {
        std::vector<int> distances;
        std::vector<int> predecessors;
        std::vector<TTransformWrapper> entering;
        ComputeDistances(distances, predecessors, entering, sourceNode);
        const int d = distances[targetNode];
        // Example: source node A and target C, reached by A->B->C, give d = 2; the walk back
        // pushes the edge entering C (B->C), then the one entering B (A->B), so fLastFirst is
        // [B->C, A->B].
        if (d >= kUnreachable) {
            found = false;
        } else {
            // Walk back from the target: the steps come out last first.
            int node = targetNode;
            for (int k = 0; k < d; ++k) {
                result.fLastFirst.push_back(entering[node].GetTransformation());
                node = predecessors[node];
            }
            // Continuing the example, after goes in front and before at the back, giving [after,
            // B->C, A->B, before]; fSteps holds this reversed: before, A->B, B->C, after.
            if (after != nullptr) {
                result.fLastFirst.insert(result.fLastFirst.begin(), after);
            }
            if (before != nullptr) {
                result.fLastFirst.push_back(before);
            }
        }
    } else {
        found = false;
    }

    // A failed search is remembered too, as a single null entry with fFound false, so the same
    // query does not search again.
    if (!found) {
        result.fLastFirst.assign(1, nullptr);
    } else {
        result.fSteps->fFound = true;
        result.fSteps->fSteps.assign(result.fLastFirst.rbegin(), result.fLastFirst.rend());
    }
    fCachedRoute = std::move(result);
    fCachedSourceName = sourceName;
    fCachedTargetName = targetName;
    fCachedSource = source;
    fCachedTarget = target;
    fCacheValid = true;
}

} // namespace kelvo
