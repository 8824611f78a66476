// The engine's primitive meshes built in code: box, rounded cube, sphere, torus, plane, quad and
// cylinder, each unit-sized around its origin so the object's scale gives its size in metres.
// The GL renderer uploads each once at start; tests check their shape without a GL context.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/render/Renderer.h"

namespace engine {

// Interleaved vertices: position (3), normal (3), texture coordinate (2).
inline constexpr int kMeshVertexFloats = 8;

struct MeshData {
    std::vector<float> vertices;
    std::vector<uint32_t> indices;  // triangles; seen from outside, outward faces are wound the same way
    int vertexCount() const { return static_cast<int>(vertices.size()) / kMeshVertexFloats; }
};

// Sizes: box, rounded cube and plane span 1 m on each axis they have; sphere and cylinder have a 1 m
// diameter (the cylinder 1 m tall along y); the torus is 1 m across with a 0.2 m tube, lying in the
// x-z plane; the plane faces +y and the quad faces -z (towards a camera looking along +z).
MeshData buildPrimitive(PrimitiveMesh mesh);
// The same shape with fewer triangles, for the bloom's quarter-size pass, where a curve's facets are
// under a texel and then blurred: the rounded cube as a box, the round shapes at half the divisions.
// Same sizes and outline within a few percent of the shape's size.
MeshData buildCoarsePrimitive(PrimitiveMesh mesh);

}  // namespace engine
