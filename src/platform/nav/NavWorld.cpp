#include "platform/nav/NavWorld.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "platform/Engine.h"
#include "platform/log/Log.h"
#include "platform/nav/NavAgent.h"
#include "platform/render/Renderer.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace engine {
namespace {

// Build settings in Recast's terms; the ones worth tuning per game are in NavWorld.h.
constexpr unsigned short kWalkFlag = 1;          // Detour's default filter skips polygons without flags
constexpr int kVertsPerPoly = 6;                 // Detour's limit
constexpr float kEdgeMaxLength = 12.0f;          // [units] longer contour edges are split
constexpr float kEdgeMaxError = 1.3f;            // [cells] contour simplification
constexpr int kRegionMinSide = 8;                // [cells] smaller islands (tops of posts) are dropped
constexpr float kDetailSampleCells = 6.0f;       // [cells] height sampling step of the detail mesh
constexpr float kDetailMaxErrorCells = 1.0f;     // [cell heights] allowed height error of the detail mesh
constexpr int kQueryNodes = 2048;                // search nodes of the projection query
// Middle quality of Detour's adaptive velocity sampling: 5 directions, 2 rings, 2 refinements.
constexpr unsigned char kAvoidanceDivs = 5, kAvoidanceRings = 2, kAvoidanceDepth = 2;
constexpr float kMinAgentRadius = 0.05f;         // [units]
// [radii] how far an agent looks for other agents and walls; at least 2 so that touching agents see
// each other. Detour keeps only the first 32 agents its grid finds around the range and the 6 nearest
// of those, so a wide range in a dense crowd misses the real nearest ones and agents merge.
constexpr float kQueryRangeRadii = 2.5f;
// [units] what Detour is told the largest radius is; it only sizes the neighbour grid (cells of 3x
// this). Fine cells keep the 32 candidates near the agent.
constexpr float kGridRadius = 0.25f;

const float kExtents[3] = {nav::kProjectionExtents.x, nav::kProjectionExtents.y, nav::kProjectionExtents.z};

class RecastLog : public rcContext {
public:
    RecastLog() : rcContext(true) {}

protected:
    void doLog(const rcLogCategory category, const char* msg, const int len) override {
        if (category == RC_LOG_ERROR) log::warning("navigation mesh: " + std::string(msg, static_cast<size_t>(len)));
    }
};

// Triangle soup for Recast; each triangle wound so that Recast's normal points where `outward` says.
struct Geometry {
    std::vector<float> verts;
    std::vector<int> tris;

    void triangle(Vec3 a, Vec3 b, Vec3 c, Vec3 outward) {
        if (Vec3::dot(Vec3::cross(b - a, c - a), outward) < 0) std::swap(b, c);
        int base = static_cast<int>(verts.size() / 3);
        for (Vec3 v : {a, b, c}) verts.insert(verts.end(), {v.x, v.y, v.z});
        tris.insert(tris.end(), {base, base + 1, base + 2});
    }
    void quad(const Vec3 (&q)[4], Vec3 outward) {
        triangle(q[0], q[1], q[2], outward);
        triangle(q[0], q[2], q[3], outward);
    }
};

float signOf(float v) { return v < 0 ? -1.0f : 1.0f; }

// The eight corners of the object's unit box in world space; bit 0 is +x, bit 1 +y, bit 2 +z.
void boxCorners(const Transform& t, Vec3 (&out)[8]) {
    for (int i = 0; i < 8; ++i)
        out[i] = t.transformPoint({(i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f});
}

void addWalkable(const GameObject& object, Geometry& g) {
    const Transform& t = object.transform();
    const Quat r = t.rotation();
    const Vec3 s = t.lossyScale();
    const Renderer* renderer = object.getComponent<Renderer>();
    const PrimitiveMesh shape = renderer ? renderer->primitive() : PrimitiveMesh::Box;
    if (shape == PrimitiveMesh::Plane || shape == PrimitiveMesh::Quad) {
        // A plane lies in local xz and faces +y; a quad lies in local xy and faces -z.
        const bool plane = shape == PrimitiveMesh::Plane;
        Vec3 q[4];
        const float u[4] = {-0.5f, 0.5f, 0.5f, -0.5f}, w[4] = {-0.5f, -0.5f, 0.5f, 0.5f};
        for (int i = 0; i < 4; ++i) q[i] = t.transformPoint(plane ? Vec3{u[i], 0, w[i]} : Vec3{u[i], w[i], 0});
        g.quad(q, r * (plane ? Vec3{0, signOf(s.y), 0} : Vec3{0, 0, -signOf(s.z)}));
        return;
    }
    Vec3 c[8];
    boxCorners(t, c);
    struct Face {
        int corners[4];
        Vec3 normal;
    };
    static const Face kFaces[6] = {{{1, 3, 7, 5}, {1, 0, 0}}, {{0, 2, 6, 4}, {-1, 0, 0}},
                                   {{2, 3, 7, 6}, {0, 1, 0}}, {{0, 1, 5, 4}, {0, -1, 0}},
                                   {{4, 5, 7, 6}, {0, 0, 1}}, {{0, 1, 3, 2}, {0, 0, -1}}};
    for (const Face& f : kFaces) {
        Vec3 q[4] = {c[f.corners[0]], c[f.corners[1]], c[f.corners[2]], c[f.corners[3]]};
        Vec3 n{f.normal.x * signOf(s.x), f.normal.y * signOf(s.y), f.normal.z * signOf(s.z)};
        g.quad(q, r * n);
    }
}

// The obstacle's footprint: the convex hull of its box corners seen from above, with its height range.
struct Footprint {
    float verts[8 * 3];
    int count = 0;
    float minY = 0, maxY = 0;
};

bool operator==(const Footprint& a, const Footprint& b) {
    return a.count == b.count && a.minY == b.minY && a.maxY == b.maxY &&
           std::equal(a.verts, a.verts + a.count * 3, b.verts);
}

Footprint footprintOf(const Transform& t) {
    Vec3 c[8];
    boxCorners(t, c);
    std::sort(std::begin(c), std::end(c), [](Vec3 a, Vec3 b) { return a.x < b.x || (a.x == b.x && a.z < b.z); });
    auto turn = [](Vec3 o, Vec3 a, Vec3 b) { return (a.x - o.x) * (b.z - o.z) - (a.z - o.z) * (b.x - o.x); };
    Vec3 hull[16];
    int k = 0;
    for (int i = 0; i < 8; ++i) {  // lower chain
        while (k >= 2 && turn(hull[k - 2], hull[k - 1], c[i]) <= 0) --k;
        hull[k++] = c[i];
    }
    for (int i = 6, lower = k + 1; i >= 0; --i) {  // upper chain
        while (k >= lower && turn(hull[k - 2], hull[k - 1], c[i]) <= 0) --k;
        hull[k++] = c[i];
    }
    Footprint f;
    f.count = std::max(0, k - 1);
    f.minY = f.maxY = c[0].y;
    for (const Vec3& p : c) f.minY = std::min(f.minY, p.y), f.maxY = std::max(f.maxY, p.y);
    for (int i = 0; i < f.count; ++i) {
        f.verts[i * 3] = hull[i].x;
        f.verts[i * 3 + 1] = 0;
        f.verts[i * 3 + 2] = hull[i].z;
    }
    return f;
}

bool usable(const GameObject& o) { return o.activeInHierarchy() && !o.isDestroyed(); }

template <class T>
bool hasEnabled(const GameObject& o) {
    const T* c = o.getComponent<T>();
    return c && c->enabled();
}

// Everything a build reads from the scene: the same input always gives the same mesh.
struct BuildInput {
    Geometry g;
    std::vector<Footprint> obstacles;
    int walkables = 0;
    bool operator==(const BuildInput& o) const {
        return walkables == o.walkables && g.verts == o.g.verts && g.tris == o.g.tris && obstacles == o.obstacles;
    }
};

BuildInput gatherInput(const Scene& scene) {
    BuildInput in;
    for (const auto& object : scene.objects()) {
        if (!usable(*object)) continue;
        if (hasEnabled<NavWalkable>(*object)) {
            addWalkable(*object, in.g);
            ++in.walkables;
        }
        if (hasEnabled<NavObstacle>(*object)) in.obstacles.push_back(footprintOf(object->transform()));
    }
    return in;
}

struct BuiltMesh {
    dtNavMesh* mesh = nullptr;
    int polygons = 0;
};

// A mesh of one tile from Detour's tile data (copied: the mesh frees its own).
dtNavMesh* meshFromTile(const std::vector<unsigned char>& tile) {
    auto* data = static_cast<unsigned char*>(dtAlloc(static_cast<int>(tile.size()), DT_ALLOC_PERM));
    if (!data) return nullptr;
    std::copy(tile.begin(), tile.end(), data);
    dtNavMesh* mesh = dtAllocNavMesh();
    if (!mesh || dtStatusFailed(mesh->init(data, static_cast<int>(tile.size()), DT_TILE_FREE_DATA))) {
        if (mesh)
            dtFreeNavMesh(mesh);
        else
            dtFree(data);
        return nullptr;
    }
    return mesh;
}

// Scene walkables -> Recast heightfield -> regions -> polygons -> one Detour tile, whose data also
// goes to `tile`.
BuiltMesh buildMesh(const Scene& scene, const BuildInput& in, std::vector<unsigned char>& tile) {
    const Geometry& g = in.g;
    const std::vector<Footprint>& obstacles = in.obstacles;
    if (g.tris.empty()) {
        log::warning("navigation mesh: scene '" + scene.name() + "' has no NavWalkable object; agents stand still");
        return {};
    }

    RecastLog ctx;
    rcConfig cfg{};
    const int vertCount = static_cast<int>(g.verts.size() / 3);
    const int triCount = static_cast<int>(g.tris.size() / 3);
    rcCalcBounds(g.verts.data(), vertCount, cfg.bmin, cfg.bmax);
    // Recast puts a flat surface on the top of the voxel it falls in, up to a voxel above the real one.
    // Starting the grid half a voxel below the lowest point puts surfaces at whole voxel heights from it
    // (floors, tops of boxes) mid-voxel, and the finished mesh is lowered by that half voxel again: such
    // surfaces come out exact, any other within half a voxel.
    const float halfCell = nav::kCellHeight * 0.5f;
    cfg.bmin[1] -= halfCell;
    cfg.bmax[1] += nav::kAgentHeight;
    cfg.cs = nav::kCellSize;
    const float extent = std::max(cfg.bmax[0] - cfg.bmin[0], cfg.bmax[2] - cfg.bmin[2]);
    if (extent / cfg.cs > nav::kMaxGridCells) {
        cfg.cs = extent / nav::kMaxGridCells;
        char line[160];
        std::snprintf(line, sizeof line, "navigation mesh: %.0f units across; voxels widened to %.2f", extent, cfg.cs);
        log::warning(line);
    }
    cfg.ch = nav::kCellHeight;
    cfg.walkableSlopeAngle = nav::kMaxSlopeDegrees;
    cfg.walkableHeight = static_cast<int>(std::ceil(nav::kAgentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(nav::kAgentMaxClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(nav::kAgentRadius / cfg.cs - 1e-4f));
    cfg.maxEdgeLen = static_cast<int>(kEdgeMaxLength / cfg.cs);
    cfg.maxSimplificationError = kEdgeMaxError;
    cfg.minRegionArea = kRegionMinSide * kRegionMinSide;
    cfg.maxVertsPerPoly = kVertsPerPoly;
    cfg.detailSampleDist = kDetailSampleCells * cfg.cs;
    cfg.detailSampleMaxError = kDetailMaxErrorCells * cfg.ch;
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);

    struct Parts {
        rcHeightfield* solid = rcAllocHeightfield();
        rcCompactHeightfield* compact = rcAllocCompactHeightfield();
        rcContourSet* contours = rcAllocContourSet();
        rcPolyMesh* polys = rcAllocPolyMesh();
        rcPolyMeshDetail* detail = rcAllocPolyMeshDetail();
        ~Parts() {
            rcFreeHeightField(solid);
            rcFreeCompactHeightfield(compact);
            rcFreeContourSet(contours);
            rcFreePolyMesh(polys);
            rcFreePolyMeshDetail(detail);
        }
    } p;
    if (!p.solid || !p.compact || !p.contours || !p.polys || !p.detail) {
        log::warning("navigation mesh: out of memory");
        return {};
    }
    auto failed = [](const char* step) {
        log::warning(std::string("navigation mesh: ") + step + " failed; agents stand still");
        return BuiltMesh{};
    };

    // Recast voxelises surfaces: every face of every box goes in, and only the upward ones are walkable.
    if (!rcCreateHeightfield(&ctx, *p.solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
        return failed("heightfield");
    std::vector<unsigned char> areas(static_cast<size_t>(triCount), RC_NULL_AREA);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, g.verts.data(), vertCount, g.tris.data(), triCount,
                            areas.data());
    if (!rcRasterizeTriangles(&ctx, g.verts.data(), vertCount, g.tris.data(), areas.data(), triCount, *p.solid,
                              cfg.walkableClimb))
        return failed("rasterisation");
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *p.solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *p.solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *p.solid);
    if (!rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *p.solid, *p.compact))
        return failed("compact heightfield");
    // Obstacles go before the erosion, so that their holes widen by the agent radius like the edges do.
    // The range reaches a climb below the obstacle so that the floor it stands on is caught.
    for (const Footprint& f : obstacles)
        if (f.count >= 3)
            rcMarkConvexPolyArea(&ctx, f.verts, f.count, f.minY - nav::kAgentMaxClimb - cfg.ch, f.maxY, RC_NULL_AREA,
                                 *p.compact);
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *p.compact)) return failed("erosion");
    // Layer partitioning: no distance field and no watershed, which were half the build, and unlike
    // the monotone one it does not cut open floors into slivers.
    if (!rcBuildLayerRegions(&ctx, *p.compact, 0, cfg.minRegionArea)) return failed("regions");
    if (!rcBuildContours(&ctx, *p.compact, cfg.maxSimplificationError, cfg.maxEdgeLen, *p.contours))
        return failed("contours");
    if (!rcBuildPolyMesh(&ctx, *p.contours, cfg.maxVertsPerPoly, *p.polys)) return failed("polygons");
    if (!rcBuildPolyMeshDetail(&ctx, *p.polys, *p.compact, cfg.detailSampleDist, cfg.detailSampleMaxError, *p.detail))
        return failed("detail mesh");
    if (p.polys->npolys == 0) {
        log::warning("navigation mesh: scene '" + scene.name() + "': nothing walkable is left after the agent radius");
        return {};
    }
    for (int i = 0; i < p.polys->npolys; ++i)
        p.polys->flags[i] = p.polys->areas[i] == RC_WALKABLE_AREA ? kWalkFlag : 0;

    dtNavMeshCreateParams params{};
    params.verts = p.polys->verts;
    params.vertCount = p.polys->nverts;
    params.polys = p.polys->polys;
    params.polyAreas = p.polys->areas;
    params.polyFlags = p.polys->flags;
    params.polyCount = p.polys->npolys;
    params.nvp = p.polys->nvp;
    params.detailMeshes = p.detail->meshes;
    params.detailVerts = p.detail->verts;
    params.detailVertsCount = p.detail->nverts;
    params.detailTris = p.detail->tris;
    params.detailTriCount = p.detail->ntris;
    params.walkableHeight = nav::kAgentHeight;
    params.walkableRadius = nav::kAgentRadius;
    params.walkableClimb = nav::kAgentMaxClimb;
    rcVcopy(params.bmin, p.polys->bmin);
    rcVcopy(params.bmax, p.polys->bmax);
    params.bmin[1] -= halfCell;
    params.bmax[1] -= halfCell;
    for (int i = 0; i < p.detail->nverts; ++i) p.detail->verts[i * 3 + 1] -= halfCell;
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    int dataSize = 0;
    if (!dtCreateNavMeshData(&params, &data, &dataSize)) return failed("Detour data");
    tile.assign(data, data + dataSize);
    dtFree(data);
    dtNavMesh* mesh = meshFromTile(tile);
    if (!mesh) {
        tile.clear();
        return failed("Detour mesh");
    }
    return {mesh, p.polys->npolys};
}

float distance(const float* a, Vec3 b) { return Vec3::distance({a[0], a[1], a[2]}, b); }

}  // namespace

struct NavWorld::Impl {
    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    dtCrowd* crowd = nullptr;
    dtQueryFilter filter;
    std::vector<NavAgent*> agents;  // attached: enabled agents, in the crowd or waiting for a mesh
    int inCrowd = 0;
    int polygons = 0;
    double buildMs = 0;
    // The last mesh built and what it was built from: reloading a scene (a restart) finds the same
    // walkables and takes the mesh as it was instead of voxelising the arena again.
    BuildInput builtFrom;
    std::vector<unsigned char> builtTile;
    int builtPolygons = 0;
    bool reused = false;
    // Projected destinations, newest first in a ring: a crowd chasing a few targets (the ball, the
    // assisting cubes) looks each up once per frame, not once per agent. A point is the same point on
    // the same mesh, so an entry holds until the mesh goes; 16 covers every target of a frame.
    struct Projection {
        Vec3 in{}, out{};
        dtPolyRef ref = 0;
    };
    static constexpr int kProjections = 16;
    Projection projections[kProjections];
    int projectionCount = 0;
    int projectionNext = 0;
    int64_t destinationLookups = 0;

    Impl() { agents.reserve(nav::kMaxAgents); }
    ~Impl() { freeMesh(); }

    void freeMesh() {
        dtFreeCrowd(crowd);
        dtFreeNavMeshQuery(query);
        dtFreeNavMesh(mesh);
        crowd = nullptr;
        query = nullptr;
        mesh = nullptr;
        polygons = 0;
        inCrowd = 0;
        projectionCount = 0;
        projectionNext = 0;
    }

    bool project(Vec3 p, dtPolyRef& ref, Vec3& out) {
        for (int k = 1; k <= projectionCount; ++k) {
            const Projection& e = projections[(projectionNext - k + kProjections) % kProjections];
            if (e.in == p) {
                ref = e.ref;
                out = e.out;
                return ref != 0;
            }
        }
        const float c[3] = {p.x, p.y, p.z};
        float n[3] = {0, 0, 0};
        ref = 0;
        if (query) query->findNearestPoly(c, kExtents, &filter, &ref, n);
        ++destinationLookups;
        out = {n[0], n[1], n[2]};
        projections[projectionNext] = {p, out, ref};
        projectionNext = (projectionNext + 1) % kProjections;
        projectionCount = std::min(projectionCount + 1, kProjections);
        return ref != 0;
    }

    // A hard stop: no move request and no velocity left to coast on.
    void stop(int index) {
        crowd->resetMoveTarget(index);
        dtCrowdAgent* a = crowd->getEditableAgent(index);
        dtVset(a->vel, 0, 0, 0);
        dtVset(a->nvel, 0, 0, 0);
        dtVset(a->dvel, 0, 0, 0);
        a->desiredSpeed = 0;
    }
};

namespace {
dtCrowdAgentParams crowdParams(float speed, float acceleration, float radius) {
    if (!(radius >= kMinAgentRadius)) radius = kMinAgentRadius;
    radius = std::min(radius, nav::kMaxAgentRadius);
    dtCrowdAgentParams p{};
    p.radius = radius;
    p.height = nav::kAgentHeight;
    p.maxSpeed = speed > 0 ? speed : 0;
    p.maxAcceleration = acceleration > 0 ? acceleration : 0;
    p.collisionQueryRange = radius * kQueryRangeRadii;
    p.pathOptimizationRange = radius * 30.0f;
    // No separation: it pushes away from every neighbour in range with a force that does not shrink with
    // the desired speed, so near the goal an idle agent beside it holds a walker still. Avoidance and
    // collision already keep agents apart.
    p.separationWeight = 0.0f;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                    DT_CROWD_OBSTACLE_AVOIDANCE;
    p.obstacleAvoidanceType = 0;
    p.queryFilterType = 0;
    return p;
}
}  // namespace

NavWorld::NavWorld() : impl_(std::make_unique<Impl>()) {}

NavWorld::~NavWorld() { releaseAll(); }

void NavWorld::releaseAll() {
    for (NavAgent* a : impl_->agents) {
        a->world_ = nullptr;
        a->listIndex_ = -1;
        a->crowdIndex_ = -1;
        a->targetPoly_ = 0;
    }
    impl_->agents.clear();
    impl_->freeMesh();
}

void NavWorld::sceneLoaded(Scene& scene) { rebuild(scene); }

void NavWorld::sceneUnloading(Scene& scene) {
    (void)scene;
    releaseAll();
}

bool NavWorld::rebuild(Scene& scene) {
    Impl& m = *impl_;
    for (NavAgent* a : m.agents) leave(*a);
    m.freeMesh();

    const auto started = std::chrono::steady_clock::now();
    BuildInput input = gatherInput(scene);
    const int walkables = input.walkables;
    BuiltMesh built;
    m.reused = !m.builtTile.empty() && input == m.builtFrom;
    if (m.reused) {
        built = {meshFromTile(m.builtTile), m.builtPolygons};
        if (!built.mesh) log::warning("navigation mesh: out of memory");
    } else {
        m.builtTile.clear();
        built = buildMesh(scene, input, m.builtTile);
        if (built.mesh) {
            m.builtFrom = std::move(input);
            m.builtPolygons = built.polygons;
        }
    }
    if (built.mesh) {
        m.mesh = built.mesh;
        m.polygons = built.polygons;
        m.query = dtAllocNavMeshQuery();
        m.crowd = dtAllocCrowd();
        if (!m.query || dtStatusFailed(m.query->init(m.mesh, kQueryNodes)) || !m.crowd ||
            !m.crowd->init(nav::kMaxAgents, kGridRadius, m.mesh)) {
            log::warning("navigation: could not set up the crowd; agents stand still");
            m.freeMesh();
        } else {
            dtObstacleAvoidanceParams avoid = *m.crowd->getObstacleAvoidanceParams(0);
            avoid.velBias = 0.5f;
            avoid.adaptiveDivs = kAvoidanceDivs;
            avoid.adaptiveRings = kAvoidanceRings;
            avoid.adaptiveDepth = kAvoidanceDepth;
            m.crowd->setObstacleAvoidanceParams(0, &avoid);
        }
    }
    m.buildMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    if (m.crowd) {
        char line[200];
        std::snprintf(line, sizeof line, "navigation mesh of '%s': %d polygons from %d walkable objects in %.1f ms%s",
                      scene.name().c_str(), m.polygons, walkables, m.buildMs,
                      m.reused ? " (the same walkables as the last build: its mesh reused)" : "");
        log::info(line);
    }

    // Agents enabled before this world was there (or before the build) come in now.
    for (const auto& object : scene.objects()) {
        if (!usable(*object)) continue;
        for (Component* c : object->components())
            if (auto* a = dynamic_cast<NavAgent*>(c); a && !a->world_ && a->isActiveAndEnabled()) attach(*a);
    }
    for (NavAgent* a : m.agents)
        if (a->crowdIndex_ < 0) join(*a);
    return m.crowd != nullptr;
}

bool NavWorld::hasMesh() const { return impl_->crowd != nullptr; }
int NavWorld::polygonCount() const { return impl_->polygons; }
double NavWorld::buildMilliseconds() const { return impl_->buildMs; }
bool NavWorld::lastBuildReused() const { return impl_->reused; }
int NavWorld::agentCount() const { return impl_->inCrowd; }
int64_t NavWorld::destinationLookups() const { return impl_->destinationLookups; }

std::optional<Vec3> NavWorld::nearestPoint(Vec3 p) const {
    if (!impl_->query) return std::nullopt;
    const float c[3] = {p.x, p.y, p.z};
    float n[3];
    dtPolyRef ref = 0;
    impl_->query->findNearestPoly(c, kExtents, &impl_->filter, &ref, n);
    if (!ref) return std::nullopt;
    return Vec3{n[0], n[1], n[2]};
}

void NavWorld::attach(NavAgent& agent) {
    if (agent.world_) return;
    agent.world_ = this;
    agent.listIndex_ = static_cast<int32_t>(impl_->agents.size());
    impl_->agents.push_back(&agent);
    join(agent);
}

void NavWorld::detach(NavAgent& agent) {
    if (agent.world_ != this) return;
    leave(agent);
    auto& list = impl_->agents;
    const auto i = static_cast<size_t>(agent.listIndex_);
    if (i < list.size() && list[i] == &agent) {
        list[i] = list.back();
        list[i]->listIndex_ = static_cast<int32_t>(i);
        list.pop_back();
    }
    agent.world_ = nullptr;
    agent.listIndex_ = -1;
}

bool NavWorld::join(NavAgent& agent) {
    Impl& m = *impl_;
    if (!m.crowd || agent.crowdIndex_ >= 0) return agent.crowdIndex_ >= 0;
    const Vec3 at = agent.transform().position();
    const float c[3] = {at.x, at.y, at.z};
    float p[3];
    dtPolyRef ref = 0;
    m.query->findNearestPoly(c, kExtents, &m.filter, &ref, p);
    if (!ref) {
        if (!agent.warnedOffMesh_)
            log::warning("NavAgent on '" + agent.gameObject().path() + "' is off the navigation mesh; it stands still");
        agent.warnedOffMesh_ = true;
        return false;
    }
    const dtCrowdAgentParams params = crowdParams(agent.speed_, agent.acceleration_, agent.radius_);
    const int index = m.crowd->addAgent(p, &params);
    if (index < 0) {
        if (!agent.warnedOffMesh_)
            log::warning("NavAgent on '" + agent.gameObject().path() + "': the crowd is full (" +
                         std::to_string(nav::kMaxAgents) + " agents); it stands still");
        agent.warnedOffMesh_ = true;
        return false;
    }
    ++m.inCrowd;
    agent.crowdIndex_ = index;
    agent.appliedSpeed_ = agent.speed_;
    agent.appliedAcceleration_ = agent.acceleration_;
    agent.appliedRadius_ = agent.radius_;
    agent.targetPoly_ = 0;
    agent.arrived_ = false;
    agent.transform().setPosition({p[0], p[1], p[2]});
    if (agent.hasDestination_) requestMove(agent);
    return true;
}

void NavWorld::leave(NavAgent& agent) {
    if (agent.crowdIndex_ < 0) return;
    if (impl_->crowd) {
        impl_->crowd->removeAgent(agent.crowdIndex_);
        --impl_->inCrowd;
    }
    agent.crowdIndex_ = -1;
    agent.targetPoly_ = 0;
}

bool NavWorld::requestMove(NavAgent& agent) {
    Impl& m = *impl_;
    if (!m.crowd || agent.crowdIndex_ < 0 || !agent.hasDestination_) return false;
    dtPolyRef ref = 0;
    Vec3 target;
    if (!m.project(agent.destination_, ref, target)) return false;  // keeps walking to the last good one
    if (agent.stopped_) {
        agent.target_ = target;
        return true;
    }
    const dtCrowdAgent* a = m.crowd->getAgent(agent.crowdIndex_);
    const float reach = std::max(agent.stoppingDistance_, nav::kArrivalTolerance);
    if (distance(a->npos, target) <= reach) {
        if (agent.targetPoly_ || !agent.arrived_) m.stop(agent.crowdIndex_);
        agent.target_ = target;
        agent.targetPoly_ = 0;
        agent.arrived_ = true;
        return true;
    }
    agent.arrived_ = false;
    const bool pending = a->targetState != DT_CROWDAGENT_TARGET_NONE && a->targetState != DT_CROWDAGENT_TARGET_FAILED;
    if (pending && agent.targetPoly_ == ref && agent.target_ == target) return true;
    agent.target_ = target;
    agent.targetPoly_ = ref;
    const float t[3] = {target.x, target.y, target.z};
    m.crowd->requestMoveTarget(agent.crowdIndex_, ref, t);
    return true;
}

void NavWorld::halt(NavAgent& agent) {
    if (!impl_->crowd || agent.crowdIndex_ < 0) return;
    impl_->stop(agent.crowdIndex_);
    agent.targetPoly_ = 0;
}

void NavWorld::applyParameters(NavAgent& agent) {
    Impl& m = *impl_;
    if (!m.crowd || agent.crowdIndex_ < 0) return;
    const dtCrowdAgentParams params = crowdParams(agent.speed_, agent.acceleration_, agent.radius_);
    m.crowd->updateAgentParameters(agent.crowdIndex_, &params);
    // A lower top speed holds from the next step on instead of being braked down to.
    dtCrowdAgent* a = m.crowd->getEditableAgent(agent.crowdIndex_);
    const float v = dtVlen(a->vel);
    if (v > params.maxSpeed && v > 0) dtVscale(a->vel, a->vel, params.maxSpeed / v);
    agent.appliedSpeed_ = agent.speed_;
    agent.appliedAcceleration_ = agent.acceleration_;
    agent.appliedRadius_ = agent.radius_;
}

float NavWorld::remainingDistance(const NavAgent& agent) const {
    Impl& m = *impl_;
    if (!m.crowd || agent.crowdIndex_ < 0) return 0.0f;
    const dtCrowdAgent* a = m.crowd->getAgent(agent.crowdIndex_);
    // Corners are only fresh after an update that saw the request.
    if (!agent.targetPoly_ || a->targetState == DT_CROWDAGENT_TARGET_REQUESTING) return distance(a->npos, agent.target_);
    float d = 0;
    const float* from = a->npos;
    for (int i = 0; i < a->ncorners; ++i) {
        const float* corner = &a->cornerVerts[i * 3];
        d += dtVdist(from, corner);
        from = corner;
    }
    return d + distance(from, agent.target_);
}

Vec3 NavWorld::velocity(const NavAgent& agent) const {
    if (!impl_->crowd || agent.crowdIndex_ < 0) return {};
    const dtCrowdAgent* a = impl_->crowd->getAgent(agent.crowdIndex_);
    return {a->vel[0], a->vel[1], a->vel[2]};
}

void NavWorld::lateFrame(Scene& scene) {
    Impl& m = *impl_;
    if (!m.crowd || m.inCrowd == 0) return;
    const float dt = scene.engine().clock().deltaTime;
    if (!(dt > 0)) return;  // paused: nothing moves, and Detour wants a positive step

    for (NavAgent* a : m.agents)
        if (a->crowdIndex_ >= 0 && (a->speed_ != a->appliedSpeed_ || a->acceleration_ != a->appliedAcceleration_ ||
                                    a->radius_ != a->appliedRadius_))
            applyParameters(*a);  // a field changed without its setter (tools, data)

    m.crowd->update(dt, nullptr);

    constexpr float kDegrees = 57.29577951308232f;
    const float minSpeedSq = nav::kFacingMinSpeed * nav::kFacingMinSpeed;
    for (NavAgent* agent : m.agents) {
        if (agent->crowdIndex_ < 0 || !agent->isAlive()) continue;
        const dtCrowdAgent* a = m.crowd->getAgent(agent->crowdIndex_);
        if (agent->targetPoly_ && !agent->arrived_ &&
            remainingDistance(*agent) <= std::max(agent->stoppingDistance_, nav::kArrivalTolerance)) {
            m.stop(agent->crowdIndex_);
            agent->targetPoly_ = 0;
            agent->arrived_ = true;
        }
        Transform& t = agent->transform();
        t.setPosition({a->npos[0], a->npos[1], a->npos[2]});

        const float vx = a->vel[0], vz = a->vel[2];
        if (agent->angularSpeed_ <= 0 || vx * vx + vz * vz <= minSpeedSq) continue;
        const float want = std::atan2(vx, vz) * kDegrees;
        const Vec3 f = t.forward();
        const float have = f.x * f.x + f.z * f.z > 1e-8f ? std::atan2(f.x, f.z) * kDegrees : want;
        float turn = std::remainder(want - have, 360.0f);
        const float maxTurn = agent->angularSpeed_ * dt;
        turn = std::clamp(turn, -maxTurn, maxTurn);
        t.setRotation(Quat::angleAxis(have + turn, {0, 1, 0}));
    }
}

TA_REGISTER_COMPONENT(NavWalkable);
TA_REGISTER_COMPONENT(NavObstacle);

}  // namespace engine
