#ifndef KELVO_REGISTRY_TGRAPH_H
#define KELVO_REGISTRY_TGRAPH_H

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "frames/trefframewrapper.h"

namespace kelvo {

// The frame graph: which chain of registered frame transformations carries coordinates from
// one frame to another. Nodes are the registered frames (two frames are the same node when
// their names are equal), directed edges the registered frame transformations, each edge
// weighing one step; shortest chains are found by Dijkstra's algorithm on hop counts.
//
// A process-wide singleton filled from the registry on the first GraphInstance call and
// destroyed by the registry's DestroyInstance. It owns nothing it points to.
//
// The graph remembers the last query (one entry) and answers a repeated query from that
// memory without searching. The memory is keyed by the frames' names; a route that carries
// the own transformation of a frame that is not a node is only reused for that very frame.
//
// Threads: GraphInstance makes the graph once, also when several threads ask first at the
// same time, and route queries (FindRoute, FindSteps) may come from several threads at once:
// a lock guards the memory and the search, and the routes handed out are copies or shared
// read-only. Building the graph (AddNode, AddTransformationPair) and DestroyGraphInstance
// must not run while it is used.
class TGraph {
public:
    // Steps of a route listed last first (the order of FindRoute); a null first entry means
    // "no route", an empty list a route of no steps.
    using TRoute = std::vector<TVRefFrameTransformation*>;

    // A route ready to apply: fFound false when there is none, otherwise fSteps in the order
    // of application.
    struct TRouteSteps {
        bool fFound = false;
        TRoute fSteps;
    };

    // Distance that stands for "unreachable".
    static constexpr int kUnreachable = 5000;

    // Creates and fills the graph on the first call: the fifteen forward transformations of
    // the registry (ids 0 to 14) with their inverses (ids 15 to 29), then the frame "ITRF97"
    // (id 4), which has no edges.
    static TGraph& GraphInstance();
    // Destroys the graph if it exists (the registry's teardown calls it).
    static void DestroyGraphInstance();
    // Makes the graph, if it exists, forget the route it remembers, which may carry the own
    // transformation of a frame outside the graph or be keyed by its address: called before
    // such frames are destroyed (TRefSystemFactory::ReleaseOnDemandFrames).
    static void ForgetRememberedRoute();

    TGraph(const TGraph&) = delete;
    TGraph& operator=(const TGraph&) = delete;
    virtual ~TGraph() = default;

    // The index of the first node whose frame has the frame's name; a new node (appended, no
    // edges) when there is none.
    int AddNode(TVReferenceFrame* frame);
    // Edge source -> target of forward carries forward, target -> source carries inverse; a
    // later pair between the same two nodes replaces the earlier one.
    void AddTransformationPair(TVRefFrameTransformation* forward,
                               TVRefFrameTransformation* inverse);

    // The shortest chain from source to target, listed from the last step back to the first.
    // A frame that is not a node is replaced by its anchor (TAReferenceFrame::AnchorOf:
    // "ZGRFSphere" for a frame on the sphere, "ZGRF" otherwise): a source's own
    // transformation is then the first step, the inverse of a target's own transformation
    // (kept by that frame) the last. When neither is a node both are carried. When no route exists
    // the first entry is null (a single null entry); an empty list is a route of no steps.
    void FindRoute(TRoute& route, const TRefFrameWrapper& source, const TRefFrameWrapper& target);
    // The same route in application order, shared with the graph's memory (no copy).
    std::shared_ptr<const TRouteSteps> FindSteps(TVReferenceFrame* source,
                                                 TVReferenceFrame* target);

    // Hop counts from start (kUnreachable where there is no way), the predecessor node of
    // each node (-1 for none) and the transformation entering it (empty for none).
    void ComputeDistances(std::vector<int>& distances, std::vector<int>& predecessors,
                          std::vector<TTransformWrapper>& entering, int start) const;

    int GetNodeCount() const { return static_cast<int>(fNodes.size()); }
    TVReferenceFrame* GetNodeFrame(int index) const { return fNodes[index].fFrame.GetFrame(); }
    // The transformation on the edge from node i to node j; null when there is no edge.
    TVRefFrameTransformation* GetEdge(int i, int j) const;
    // The number of searches run so far (queries answered from memory do not count).
    long GetSearchCount() const;

private:
    TGraph() = default;

    struct TNode {
        TRefFrameWrapper fFrame;
        std::string fName;
        std::map<int, TTransformWrapper> fAdjacency;
    };

    struct TCachedRoute {
        TRoute fLastFirst;
        std::shared_ptr<TRouteSteps> fSteps;
        // Frames that are not nodes and whose own transformation the route carries.
        TVReferenceFrame* fSourceMarkerFrame = nullptr;
        TVReferenceFrame* fTargetMarkerFrame = nullptr;
    };

    // The last node with this name, -1 for none.
    int FindNode(const std::string& name) const;
    // The transformations that take a frame outside the graph to and from its anchor, with
    // the anchors' names: parts of the frames made on first use.
    struct TFrameEnds {
        TVRefFrameTransformation* fBefore = nullptr;
        std::string fSourceAnchor;
        TVRefFrameTransformation* fAfter = nullptr;
        std::string fTargetAnchor;
    };
    // The route from memory, or searched (with `lock` held on entry and on return). Making a
    // frame's parts on first use may ask the graph for a route, on this thread or on another
    // one that holds the frame's first-use guard: so they are made with the lock released,
    // and no thread waits for a frame's first use while it holds the graph.
    const TCachedRoute& Lookup(TVReferenceFrame* source, TVReferenceFrame* target,
                               std::unique_lock<std::recursive_mutex>& lock);
    bool IsCached(TVReferenceFrame* source, TVReferenceFrame* target);
    static TFrameEnds EndsOf(TVReferenceFrame* source, TVReferenceFrame* target);
    void Search(TVReferenceFrame* source, TVReferenceFrame* target, const TFrameEnds& ends);

    std::vector<TNode> fNodes;
    // Guards the memory below and the search count; recursive, so that a caller that holds it
    // may ask again.
    mutable std::recursive_mutex fMutex;
    TCachedRoute fCachedRoute;
    std::string fCachedSourceName = "NULL";
    std::string fCachedTargetName = "NULL";
    TVReferenceFrame* fCachedSource = nullptr;
    TVReferenceFrame* fCachedTarget = nullptr;
    bool fCacheValid = false;
    long fSearchCount = 0;
};

} // namespace kelvo

#endif
