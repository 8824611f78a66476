/*
 * Turns a mesh name into a primitive by exact, case-sensitive match. The warning comes only from
 * onCreate(), while primitive() parses the string again on each call, so a mesh name changed later
 * takes effect, but an unknown one becomes a box without a message.
 */
#include "platform/render/Renderer.h"

#include "platform/log/Log.h"
#include "platform/scene/GameObject.h"

namespace engine {

std::optional<PrimitiveMesh> parsePrimitiveMesh(std::string_view name) {
    if (name == "box") return PrimitiveMesh::Box;
    if (name == "roundedCube") return PrimitiveMesh::RoundedCube;
    if (name == "sphere") return PrimitiveMesh::Sphere;
    if (name == "torus") return PrimitiveMesh::Torus;
    if (name == "plane") return PrimitiveMesh::Plane;
    if (name == "quad") return PrimitiveMesh::Quad;
    if (name == "cylinder") return PrimitiveMesh::Cylinder;
    return std::nullopt;
}

void Renderer::describe(FieldVisitor& v) {
    v.field("mesh", mesh);
    v.field("material", material);
    v.field("castsShadow", castsShadow);
}

void Renderer::onCreate() {
    if (!parsePrimitiveMesh(mesh))
        log::warning("Renderer on '" + gameObject().path() + "': unknown mesh '" + mesh + "'; drawing a box");
}

TA_REGISTER_COMPONENT(Renderer);

}  // namespace engine
