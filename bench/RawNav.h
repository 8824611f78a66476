// The first arena's kind of floor built by hand on Recast and Detour with the values NavWorld uses, and
// the crowd settings of its agents: the raw side of the benchmarks that compare NavWorld with bare
// DetourCrowd. Included by bench_nav.cpp and bench_frame.cpp.
#pragma once

#include <recastnavigation/DetourCrowd.h>
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/Recast.h>

#include <cmath>

#include "platform/nav/NavWorld.h"

namespace rawnav {

// A flat square floor of side `side` centred on the origin.
inline dtNavMesh* buildRawFloor(float side) {
    const float h = side / 2;
    // Four corners at height 0. Both triangles are wound so that their normals point up (+y); the
    // slope test below reads the normal, so the reverse winding would leave the floor unwalkable.
    const float verts[] = {-h, 0, -h, -h, 0, h, h, 0, h, h, 0, -h};
    const int tris[] = {0, 1, 2, 0, 2, 3};
    rcContext ctx(false);
    rcConfig cfg{};
    rcCalcBounds(verts, 4, cfg.bmin, cfg.bmax);
    // A flat floor gives bounds of no height. Half a cell below puts the surface mid-cell instead
    // of on a cell boundary, and the agent's height above gives it headroom.
    const float halfCell = engine::nav::kCellHeight * 0.5f;
    cfg.bmin[1] -= halfCell;
    cfg.bmax[1] += engine::nav::kAgentHeight;
    cfg.cs = engine::nav::kCellSize;
    cfg.ch = engine::nav::kCellHeight;
    cfg.walkableSlopeAngle = engine::nav::kMaxSlopeDegrees;
    // Recast wants these in whole cells, rounded to the strict side: clearance up, climb down,
    // radius up. The small 1e-4 absorbs float noise, so a ratio of 3.00001 stays 3 cells and does
    // not become 4.
    cfg.walkableHeight = static_cast<int>(std::ceil(engine::nav::kAgentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(engine::nav::kAgentMaxClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(engine::nav::kAgentRadius / cfg.cs - 1e-4f));
    cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    cfg.minRegionArea = 64;
    cfg.maxVertsPerPoly = 6;
    cfg.detailSampleDist = 6 * cfg.cs;
    cfg.detailSampleMaxError = cfg.ch;
    // Needs the final bounds and cell size, so it comes after both are set.
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    rcHeightfield* hf = rcAllocHeightfield();
    rcCompactHeightfield* chf = rcAllocCompactHeightfield();
    rcContourSet* cset = rcAllocContourSet();
    rcPolyMesh* pm = rcAllocPolyMesh();
    rcPolyMeshDetail* dm = rcAllocPolyMeshDetail();
    // Area 0 is unwalkable; the marking step changes only the triangles within the slope limit.
    unsigned char areas[2] = {0, 0};
    rcCreateHeightfield(&ctx, *hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts, 4, tris, 2, areas);
    rcRasterizeTriangles(&ctx, verts, 4, tris, areas, 2, *hf, cfg.walkableClimb);
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *hf);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *hf);
    rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf, *chf);
    // Pulls the walkable area in from the edges by the agent's radius, so a path for the agent's
    // centre keeps its body on the floor. It has to run before the regions are cut.
    rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf);
    // Layer regions need no distance field, so none is built first.
    rcBuildLayerRegions(&ctx, *chf, 0, cfg.minRegionArea);
    rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset);
    rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pm);
    rcBuildPolyMeshDetail(&ctx, *pm, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dm);
    // A default dtQueryFilter rejects polygons whose flags are 0, and then no nearest polygon
    // would be found.
    for (int i = 0; i < pm->npolys; ++i) pm->flags[i] = 1;
    for (int i = 0; i < dm->nverts; ++i) dm->verts[i * 3 + 1] -= halfCell;
    dtNavMeshCreateParams p{};
    p.verts = pm->verts;
    p.vertCount = pm->nverts;
    p.polys = pm->polys;
    p.polyAreas = pm->areas;
    p.polyFlags = pm->flags;
    p.polyCount = pm->npolys;
    p.nvp = pm->nvp;
    p.detailMeshes = dm->meshes;
    p.detailVerts = dm->verts;
    p.detailVertsCount = dm->nverts;
    p.detailTris = dm->tris;
    p.detailTriCount = dm->ntris;
    p.walkableHeight = engine::nav::kAgentHeight;
    p.walkableRadius = engine::nav::kAgentRadius;
    p.walkableClimb = engine::nav::kAgentMaxClimb;
    rcVcopy(p.bmin, pm->bmin);
    rcVcopy(p.bmax, pm->bmax);
    // The same half cell that came off the detail vertices, so the polygons and their detail
    // surface shift together.
    p.bmin[1] -= halfCell;
    p.bmax[1] -= halfCell;
    p.cs = cfg.cs;
    p.ch = cfg.ch;
    p.buildBvTree = true;
    unsigned char* data = nullptr;
    int size = 0;
    dtNavMesh* mesh = nullptr;
    if (dtCreateNavMeshData(&p, &data, &size)) {
        mesh = dtAllocNavMesh();
        // With DT_TILE_FREE_DATA the mesh owns `data` and frees it; the caller frees the mesh. If
        // the data cannot be created, the result stays nullptr.
        mesh->init(data, size, DT_TILE_FREE_DATA);
    }
    // The tile data holds its own copy, so the build's intermediates can go.
    rcFreeHeightField(hf);
    rcFreeCompactHeightfield(chf);
    rcFreeContourSet(cset);
    rcFreePolyMesh(pm);
    rcFreePolyMeshDetail(dm);
    return mesh;
}


// A crowd on `mesh` with NavWorld's avoidance quality; nullptr when Detour refuses.
inline dtCrowd* makeRawCrowd(dtNavMesh* mesh) {
    // The crowd keeps using `mesh` but does not own it: free the crowd first, then the mesh.
    dtCrowd* crowd = dtAllocCrowd();
    if (!crowd->init(engine::nav::kMaxAgents, 0.25f, mesh)) {
        dtFreeCrowd(crowd);
        return nullptr;
    }
    // Slot 0 is the one the agents use, since rawAgentParams leaves their avoidance type at zero.
    // The preset is copied so that fields not set here keep Detour's defaults.
    dtObstacleAvoidanceParams avoid = *crowd->getObstacleAvoidanceParams(0);
    avoid.velBias = 0.5f;
    // 5 directions on 2 rings plus the centre make 11 candidate velocities, tried at 2 depths: up
    // to 22 per agent and update.
    avoid.adaptiveDivs = 5;
    avoid.adaptiveRings = 2;
    avoid.adaptiveDepth = 2;
    crowd->setObstacleAvoidanceParams(0, &avoid);
    return crowd;
}

// A cube's agent as NavAgent's defaults make it.
inline dtCrowdAgentParams rawAgentParams() {
    // Zeroing matters: it selects avoidance slot 0 and query filter 0.
    dtCrowdAgentParams ap{};
    ap.radius = 0.5f;
    ap.height = engine::nav::kAgentHeight;
    ap.maxSpeed = 3.5f;
    ap.maxAcceleration = 8.0f;
    // Both ranges scale with the radius of 0.5: neighbours within 1.25 units, path shortcuts up to
    // 15.
    ap.collisionQueryRange = 0.5f * 2.5f;
    ap.pathOptimizationRange = 0.5f * 30.0f;
    ap.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                     DT_CROWD_OBSTACLE_AVOIDANCE;
    return ap;
}

}  // namespace rawnav
