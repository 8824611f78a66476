// Navigation for the scene's walkers: when a scene loads, a navigation mesh is built from the objects
// marked NavWalkable, minus the footprints of NavObstacle objects. Each frame every NavAgent moves over
// that mesh as one crowd (paths, steering, avoidance) and the result is written to the agents' transforms.
// The program adds one NavWorld to the Engine; NavAgent components find it themselves.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/EngineSystem.h"
#include "platform/math/Math.h"
#include "platform/scene/Component.h"

namespace engine {

class NavAgent;

namespace nav {
// --- mesh build ---
inline constexpr float kAgentRadius = 0.5f;        // [units] walls and edges are kept this far from agents, > 0
inline constexpr float kAgentHeight = 2.0f;        // [units] headroom a surface needs to be walkable, > 0
inline constexpr float kAgentMaxClimb = 0.4f;      // [units] highest step agents walk up, >= 0
inline constexpr float kMaxSlopeDegrees = 45.0f;   // [deg] steepest walkable surface, 0..90
inline constexpr float kCellSize = 0.25f;          // [units] voxel size across, > 0; finer builds slower
inline constexpr float kCellHeight = 0.1f;         // [units] voxel size up, > 0; the mesh's height error
inline constexpr int kMaxGridCells = 2048;         // [cells] per side; a larger area is voxelised coarser
// --- crowd ---
inline constexpr int kMaxAgents = 512;             // agents in the crowd at once, > 0; more stand still (warned)
inline constexpr float kMaxAgentRadius = 1.0f;     // [units] an agent's radius is clamped to this, >= kAgentRadius
// [units] half size of the box in which a point (an agent's position, a destination) is looked up on
// the mesh; a point farther from any walkable surface is off the mesh.
inline constexpr Vec3 kProjectionExtents{2.0f, 4.0f, 2.0f};
inline constexpr float kArrivalTolerance = 0.05f;  // [units] arrival distance when stoppingDistance is 0, > 0
inline constexpr float kFacingMinSpeed = 0.05f;    // [units/s] slower agents keep their heading, >= 0
}  // namespace nav

// Marks its object as a walkable surface. The shape is the object's transform (world position,
// rotation, lossy scale) applied to a unit primitive: the flat unit square of a Renderer "plane" (or
// "quad") on the same object, otherwise the unit box a Renderer "box" draws. Read when the mesh builds.
class NavWalkable : public Component {
public:
    void describe(FieldVisitor& v) override { (void)v; }
};

// Cuts the footprint of its object's unit box (transform as for NavWalkable) out of the mesh, widened
// by the agent radius, e.g. for arena walls and pillars. Read when the mesh builds; moving it later
// changes nothing until the next build.
class NavObstacle : public Component {
public:
    void describe(FieldVisitor& v) override { (void)v; }
};

class NavWorld : public EngineSystem {
public:
    NavWorld();
    // Agents still on it are let go (they stand still). Remove it from the Engine first.
    ~NavWorld() override;
    NavWorld(const NavWorld&) = delete;
    NavWorld& operator=(const NavWorld&) = delete;

    // Builds the mesh and the crowd, and takes in every active, enabled agent of the scene.
    void sceneLoaded(Scene& scene) override;
    // Lets every agent go and frees the mesh and the crowd.
    void sceneUnloading(Scene& scene) override;
    // Moves the crowd by the scaled frame time (not at all while it is 0) and writes positions and
    // headings to the agents' objects.
    void lateFrame(Scene& scene) override;

    // Builds again from the scene's walkables as they are now; agents rejoin where their objects stand
    // and keep their destinations. False (with a warning) when nothing walkable came out.
    bool rebuild(Scene& scene);

    bool hasMesh() const;
    int polygonCount() const;
    double buildMilliseconds() const;  // [ms] wall time of the last build
    // Whether the last build found the walkables and obstacles of the build before, to the bit, and
    // took its mesh instead of building again (as a scene reload does).
    bool lastBuildReused() const;
    int agentCount() const;            // agents in the crowd now
    // Destinations looked up on the mesh so far (a lookup shared by agents chasing one point counts once).
    int64_t destinationLookups() const;
    // The nearest point of the mesh within nav::kProjectionExtents of p, or nullopt.
    std::optional<Vec3> nearestPoint(Vec3 p) const;

private:
    friend class NavAgent;
    struct Impl;

    // For NavAgent: enabled agents are attached; attached agents are in the crowd while there is a mesh.
    void attach(NavAgent& agent);
    void detach(NavAgent& agent);
    bool join(NavAgent& agent);
    void leave(NavAgent& agent);
    bool requestMove(NavAgent& agent);
    void halt(NavAgent& agent);
    void applyParameters(NavAgent& agent);
    float remainingDistance(const NavAgent& agent) const;
    Vec3 velocity(const NavAgent& agent) const;
    void releaseAll();

    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
