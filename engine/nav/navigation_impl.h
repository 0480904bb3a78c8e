#pragma once

// Engine-internal: the Detour objects behind the Navigation service.

#include <DetourCrowd.h>
#include <DetourNavMeshQuery.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

#include "engine/nav/nav_mesh_impl.h"
#include "engine/nav/navigation.h"

namespace engine {

/// Pushes apart every pair of crowd agents that overlap after a crowd step (see nav_crowd.cpp).
struct OverlapResolver {
    /// An active agent's position and size, copied out of the crowd for the passes.
    struct Agent {
        float x, y, z, radius, height;
        int index;
    };
    std::vector<Agent> agents;
    std::vector<float> push;
    std::vector<unsigned char> moved;
    void Run(dtCrowd& crowd, const NavMesh::Impl& mesh);
};

struct Navigation::Impl {
    /// Sliced path searches for the request queue (its own query, so synchronous queries never disturb it).
    dtNavMeshQuery* pathQuery = nullptr;
    dtCrowd* crowd = nullptr;
    std::deque<std::shared_ptr<NavPathRequest>> requests;
    OverlapResolver overlaps;
    /// Crowd steps taken, for the agents' turns at path optimisation.
    unsigned crowdFrame = 0;
    /// The far agents walking on at their velocity this step (crowd indices).
    std::vector<int> coasting;
    /// Scratch for finishing path requests and measuring corridors.
    std::vector<dtPolyRef> polygons;
    std::vector<float> corners;

    ~Impl() { Clear(); }
    void Clear() {
        dtFreeCrowd(crowd);
        crowd = nullptr;
        dtFreeNavMeshQuery(pathQuery);
        pathQuery = nullptr;
    }
};

}  // namespace engine
