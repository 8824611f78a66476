// The primitive meshes as the scale of an object reads them: unit-sized around the origin, and every
// triangle wound to face outwards so back-face culling keeps the visible side.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>

#include "platform/render/Mesh.h"

namespace {

using engine::MeshData;
using engine::PrimitiveMesh;
using engine::Vec3;

// The position is the first three floats of a vertex record; the stride kMeshVertexFloats steps
// over whatever else the record holds. The index is not checked, so it must be below the mesh's
// vertexCount().
Vec3 vertex(const MeshData& m, uint32_t i) {
    const float* f = &m.vertices[i * engine::kMeshVertexFloats];
    return {f[0], f[1], f[2]};
}

struct Case {
    PrimitiveMesh mesh;
    Vec3 extent;  // [m] size of the bounding box
    bool closed;  // a solid around its origin: every face looks away from the centre
};

class PrimitiveShape : public ::testing::TestWithParam<Case> {};

// The glow pass's coarse shape (same bounds, no more triangles) is held to the same rules.
TEST_P(PrimitiveShape, IsUnitSizedAndFacesOutwards) {
    const Case c = GetParam();
    // The fine shape goes through the same loop, where its index count is compared with itself;
    // that limit only bites for the coarse one.
    const MeshData fine = engine::buildPrimitive(c.mesh), coarse = engine::buildCoarsePrimitive(c.mesh);
    for (const MeshData* shape : {&fine, &coarse}) {
        const MeshData& m = *shape;
        SCOPED_TRACE(shape == &fine ? "fine" : "coarse");
        EXPECT_LE(m.indices.size(), fine.indices.size());
        ASSERT_GT(m.indices.size(), 0u);
        ASSERT_EQ(m.indices.size() % 3, 0u);
        // The bounds start inside out, so the first vertex replaces both corners whatever its
        // sign.
        Vec3 lo{FLT_MAX, FLT_MAX, FLT_MAX}, hi{-FLT_MAX, -FLT_MAX, -FLT_MAX};
        for (int i = 0; i < m.vertexCount(); ++i) {
            Vec3 p = vertex(m, static_cast<uint32_t>(i));
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
        }
        EXPECT_NEAR(hi.x - lo.x, c.extent.x, 1e-3);
        EXPECT_NEAR(hi.y - lo.y, c.extent.y, 1e-3);
        EXPECT_NEAR(hi.z - lo.z, c.extent.z, 1e-3);
        // The sum is twice the centre's offset, so the tolerance lets the middle sit 0.0005 off
        // the origin.
        EXPECT_NEAR(hi.x + lo.x, 0, 1e-3) << "centred";
        EXPECT_NEAR(hi.z + lo.z, 0, 1e-3) << "centred";
        int inward = 0;
        for (size_t t = 0; t < m.indices.size(); t += 3) {
            Vec3 a = vertex(m, m.indices[t]), b = vertex(m, m.indices[t + 1]), d = vertex(m, m.indices[t + 2]);
            Vec3 face = Vec3::cross(b - a, d - a);
            // A triangle with no area has no direction to judge. The cross product's length is
            // twice the area, so this skips areas under about 5e-7.
            if (face.lengthSquared() < 1e-12f) continue;  // the sphere's poles
            Vec3 centre = (a + b + d) / 3;
            // Seen from the origin, an outward face points the same way as its own centre, giving
            // a positive dot product. The torus breaks this: the inner side of its tube rightly
            // faces the middle, so the test below measures it from the ring instead.
            if (c.closed && c.mesh != PrimitiveMesh::Torus && Vec3::dot(face, centre) < 0) ++inward;
        }
        EXPECT_EQ(inward, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Meshes, PrimitiveShape,
    ::testing::Values(Case{PrimitiveMesh::Box, {1, 1, 1}, true}, Case{PrimitiveMesh::RoundedCube, {1, 1, 1}, true},
                      Case{PrimitiveMesh::Sphere, {1, 1, 1}, true}, Case{PrimitiveMesh::Cylinder, {1, 1, 1}, true},
                      Case{PrimitiveMesh::Torus, {1, 0.2f, 1}, true}, Case{PrimitiveMesh::Plane, {1, 0, 1}, false},
                      Case{PrimitiveMesh::Quad, {1, 1, 0}, false}));

TEST(PrimitiveShape, FlatMeshesFaceTheirSideAndTheTorusTubeFacesAwayFromItsRing) {
    MeshData plane = engine::buildPrimitive(PrimitiveMesh::Plane);
    MeshData quad = engine::buildPrimitive(PrimitiveMesh::Quad);
    // Takes the normal of the first triangle only, which stands for the whole flat mesh.
    auto faceOf = [](const MeshData& m) {
        return Vec3::cross(vertex(m, m.indices[1]) - vertex(m, m.indices[0]),
                           vertex(m, m.indices[2]) - vertex(m, m.indices[0]));
    };
    EXPECT_GT(faceOf(plane).y, 0) << "the floor faces up";
    EXPECT_LT(faceOf(quad).z, 0) << "the quad faces a camera looking along +z";
    MeshData torus = engine::buildPrimitive(PrimitiveMesh::Torus);
    int wrong = 0;
    for (size_t t = 0; t < torus.indices.size(); t += 3) {
        Vec3 a = vertex(torus, torus.indices[t]), b = vertex(torus, torus.indices[t + 1]),
             d = vertex(torus, torus.indices[t + 2]);
        Vec3 centre = (a + b + d) / 3;
        // The nearest point on the circle running through the tube: outer radius 0.5 less tube
        // radius 0.1 gives 0.4. An inner face centred at (0.3, 0, 0) gets (0.4, 0, 0), so outwards
        // there is -x, towards the hole.
        Vec3 ring = Vec3{centre.x, 0, centre.z}.normalized() * 0.4f;
        if (Vec3::dot(Vec3::cross(b - a, d - a), centre - ring) < 0) ++wrong;
    }
    EXPECT_EQ(wrong, 0);
}

}  // namespace
