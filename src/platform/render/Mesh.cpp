#include "platform/render/Mesh.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979f;

struct Builder {
    MeshData data;
    uint32_t vertex(Vec3 p, Vec3 n, float u, float v) {
        data.vertices.insert(data.vertices.end(), {p.x, p.y, p.z, n.x, n.y, n.z, u, v});
        return static_cast<uint32_t>(data.vertices.size() / kMeshVertexFloats - 1);
    }
    void quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
        data.indices.insert(data.indices.end(), {a, b, c, a, c, d});
    }
    Vec3 position(uint32_t i) const {
        const float* f = &data.vertices[i * kMeshVertexFloats];
        return {f[0], f[1], f[2]};
    }
    Vec3 normal(uint32_t i) const {
        const float* f = &data.vertices[i * kMeshVertexFloats + 3];
        return {f[0], f[1], f[2]};
    }
    // Generators above do not care about winding; this pass makes every triangle face the way its
    // vertex normals point, so back-face culling works for all primitives alike.
    void orientTriangles() {
        for (size_t t = 0; t + 2 < data.indices.size(); t += 3) {
            uint32_t a = data.indices[t], b = data.indices[t + 1], c = data.indices[t + 2];
            Vec3 face = Vec3::cross(position(b) - position(a), position(c) - position(a));
            Vec3 n = normal(a) + normal(b) + normal(c);
            if (Vec3::dot(face, n) < 0) std::swap(data.indices[t + 1], data.indices[t + 2]);
        }
    }
};

// A grid over one face of the unit cube: `axis` is the face normal's axis, `sign` its direction.
// `coords` are the grid lines along both in-face axes; `round` maps a point of the cube to the surface
// and gives its normal.
template <class Round>
void cubeFace(Builder& b, int axis, float sign, const std::vector<float>& coords, Round round) {
    int ua = (axis + 1) % 3, va = (axis + 2) % 3;
    size_t n = coords.size();
    uint32_t base = static_cast<uint32_t>(b.data.vertexCount());
    for (size_t j = 0; j < n; ++j)
        for (size_t i = 0; i < n; ++i) {
            std::array<float, 3> p{};
            p[static_cast<size_t>(axis)] = 0.5f * sign;
            p[static_cast<size_t>(ua)] = coords[i];
            p[static_cast<size_t>(va)] = coords[j];
            Vec3 pos, nor;
            round(Vec3{p[0], p[1], p[2]}, pos, nor);
            b.vertex(pos, nor, coords[i] + 0.5f, coords[j] + 0.5f);
        }
    for (size_t j = 0; j + 1 < n; ++j)
        for (size_t i = 0; i + 1 < n; ++i) {
            uint32_t a = base + static_cast<uint32_t>(j * n + i);
            b.quad(a, a + 1, a + 1 + static_cast<uint32_t>(n), a + static_cast<uint32_t>(n));
        }
}

MeshData box() {
    Builder b;
    for (int axis = 0; axis < 3; ++axis)
        for (float sign : {-1.0f, 1.0f}) {
            Vec3 n{};
            (axis == 0 ? n.x : axis == 1 ? n.y : n.z) = sign;
            cubeFace(b, axis, sign, {-0.5f, 0.5f}, [n](Vec3 p, Vec3& pos, Vec3& nor) { pos = p, nor = n; });
        }
    b.orientTriangles();
    return b.data;
}

constexpr float kRadius = 0.1f;  // [m] of the rounded cube's edges
constexpr float kInner = 0.5f - kRadius;

MeshData roundedCube() {
    // Grid lines spaced by equal angles over each rounded band, so edges stay smooth with few vertices.
    // A cube is seldom more than 150 pixels across on screen, its 0.1 m edge band under 15 pixels:
    // one step per face (two round the edge) strays from the arc by 8 % of the radius, about a pixel,
    // and interpolated normals shade it as round as more. Cubes are the bulk of a crowded frame's
    // triangles, which a software rasteriser sets up on the game thread (108 each, was 588).
    std::vector<float> coords;
    for (float deg : {45.0f, 0.0f}) coords.push_back(-kInner - kRadius * std::tan(deg * kPi / 180));
    for (float deg : {0.0f, 45.0f}) coords.push_back(kInner + kRadius * std::tan(deg * kPi / 180));
    Builder b;
    auto round = [](Vec3 p, Vec3& pos, Vec3& nor) {
        Vec3 inner{std::clamp(p.x, -kInner, kInner), std::clamp(p.y, -kInner, kInner), std::clamp(p.z, -kInner, kInner)};
        nor = (p - inner).normalized();
        pos = inner + nor * kRadius;
    };
    for (int axis = 0; axis < 3; ++axis)
        for (float sign : {-1.0f, 1.0f}) cubeFace(b, axis, sign, coords, round);
    b.orientTriangles();
    return b.data;
}

MeshData sphere(int kRings = 16, int kSegments = 24) {
    Builder b;
    for (int r = 0; r <= kRings; ++r) {
        float v = static_cast<float>(r) / kRings, phi = v * kPi;
        for (int s = 0; s <= kSegments; ++s) {
            float u = static_cast<float>(s) / kSegments, theta = u * 2 * kPi;
            Vec3 n{std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta)};
            b.vertex(n * 0.5f, n, u, v);
        }
    }
    for (int r = 0; r < kRings; ++r)
        for (int s = 0; s < kSegments; ++s) {
            uint32_t a = static_cast<uint32_t>(r * (kSegments + 1) + s);
            b.quad(a, a + 1, a + 1 + kSegments + 1, a + kSegments + 1);
        }
    b.orientTriangles();
    return b.data;
}

MeshData torus(int kMajor = 32, int kMinor = 12) {
    constexpr float kTube = 0.1f, kRing = 0.5f - kTube;
    Builder b;
    for (int i = 0; i <= kMajor; ++i) {
        float u = static_cast<float>(i) / kMajor, a = u * 2 * kPi;
        Vec3 centre{std::cos(a) * kRing, 0, std::sin(a) * kRing};
        Vec3 out{std::cos(a), 0, std::sin(a)};
        for (int j = 0; j <= kMinor; ++j) {
            float v = static_cast<float>(j) / kMinor, t = v * 2 * kPi;
            Vec3 n = out * std::cos(t) + Vec3{0, std::sin(t), 0};
            b.vertex(centre + n * kTube, n, u, v);
        }
    }
    for (int i = 0; i < kMajor; ++i)
        for (int j = 0; j < kMinor; ++j) {
            uint32_t a = static_cast<uint32_t>(i * (kMinor + 1) + j);
            b.quad(a, a + 1, a + 1 + kMinor + 1, a + kMinor + 1);
        }
    b.orientTriangles();
    return b.data;
}

MeshData cylinder(int kSegments = 24) {
    Builder b;
    for (int s = 0; s <= kSegments; ++s) {
        float u = static_cast<float>(s) / kSegments, a = u * 2 * kPi;
        Vec3 n{std::cos(a), 0, std::sin(a)};
        b.vertex(n * 0.5f + Vec3{0, -0.5f, 0}, n, u, 0);
        b.vertex(n * 0.5f + Vec3{0, 0.5f, 0}, n, u, 1);
    }
    for (int s = 0; s < kSegments; ++s) {
        uint32_t a = static_cast<uint32_t>(s * 2);
        b.quad(a, a + 2, a + 3, a + 1);
    }
    for (float y : {-0.5f, 0.5f}) {
        Vec3 n{0, y * 2, 0};
        uint32_t centre = b.vertex({0, y, 0}, n, 0.5f, 0.5f);
        for (int s = 0; s <= kSegments; ++s) {
            float a = static_cast<float>(s) / kSegments * 2 * kPi;
            b.vertex({std::cos(a) * 0.5f, y, std::sin(a) * 0.5f}, n, 0.5f + std::cos(a) * 0.5f, 0.5f + std::sin(a) * 0.5f);
        }
        for (int s = 0; s < kSegments; ++s)
            b.data.indices.insert(b.data.indices.end(), {centre, centre + 1 + static_cast<uint32_t>(s), centre + 2 + static_cast<uint32_t>(s)});
    }
    b.orientTriangles();
    return b.data;
}

MeshData flat(Vec3 normal, Vec3 uAxis, Vec3 vAxis) {
    Builder b;
    uint32_t a = b.vertex(uAxis * -0.5f + vAxis * -0.5f, normal, 0, 0);
    b.vertex(uAxis * 0.5f + vAxis * -0.5f, normal, 1, 0);
    b.vertex(uAxis * 0.5f + vAxis * 0.5f, normal, 1, 1);
    b.vertex(uAxis * -0.5f + vAxis * 0.5f, normal, 0, 1);
    b.quad(a, a + 1, a + 2, a + 3);
    b.orientTriangles();
    return b.data;
}

}  // namespace

MeshData buildPrimitive(PrimitiveMesh mesh) {
    switch (mesh) {
        case PrimitiveMesh::Box: return box();
        case PrimitiveMesh::RoundedCube: return roundedCube();
        case PrimitiveMesh::Sphere: return sphere();
        case PrimitiveMesh::Torus: return torus();
        case PrimitiveMesh::Plane: return flat({0, 1, 0}, {1, 0, 0}, {0, 0, 1});
        case PrimitiveMesh::Quad: return flat({0, 0, -1}, {1, 0, 0}, {0, 1, 0});
        case PrimitiveMesh::Cylinder: return cylinder();
    }
    return box();
}

MeshData buildCoarsePrimitive(PrimitiveMesh mesh) {
    switch (mesh) {
        case PrimitiveMesh::RoundedCube: return box();
        case PrimitiveMesh::Sphere: return sphere(8, 12);
        case PrimitiveMesh::Torus: return torus(16, 8);
        case PrimitiveMesh::Cylinder: return cylinder(12);
        default: return buildPrimitive(mesh);
    }
}

}  // namespace engine
