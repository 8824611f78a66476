// Draws its object as one of the engine's primitive meshes in a material. The component's enabled flag
// shows and hides it, which is how game logic blinks and hides meshes.
// Scene data places it; the renderer draws every active, enabled one.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/scene/Component.h"

namespace engine {

enum class PrimitiveMesh { Box, RoundedCube, Sphere, Torus, Plane, Quad, Cylinder };

// "box", "roundedCube", "sphere", "torus", "plane", "quad", "cylinder"; nullopt for anything else.
std::optional<PrimitiveMesh> parsePrimitiveMesh(std::string_view name);

class Renderer : public Component {
public:
    std::string mesh = "box";  // a primitive name (see parsePrimitiveMesh), unit-sized, scaled by the transform
    MaterialRef material;      // none: plain white
    bool castsShadow = true;

    void describe(FieldVisitor& v) override;
    // An unknown mesh name is logged once here and drawn as a box.
    void onCreate() override;

    PrimitiveMesh primitive() const { return parsePrimitiveMesh(mesh).value_or(PrimitiveMesh::Box); }
    bool visible() const { return isActiveAndEnabled(); }
};

}  // namespace engine
