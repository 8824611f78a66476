// The game's UI sprites (coin, bomb, torus, pause, heart, first aid...), drawn from simple shapes instead of
// image files, in their own colours multiplied by the Image's tint.
// The UI renderer calls drawSprite with a shape sink that turns the shapes into its vertices.
#pragma once

#include <string_view>

#include "platform/math/Math.h"
#include "platform/ui/UiRect.h"

namespace engine {

// Receives filled shapes in reference pixels (bottom-left origin). Colours are straight (not premultiplied).
class ShapeSink {
public:
    virtual ~ShapeSink() = default;
    virtual void fillRect(const PixelRect& r, Color c, float rounding = 0) = 0;  // rounding [px] of the corners
    // Convex outline, either winding.
    virtual void fillConvex(const Vec2* points, int count, Color c) = 0;
    virtual void fillCircle(Vec2 center, float radius, Color c) = 0;
    // The band between two radii.
    virtual void fillRing(Vec2 center, float outerRadius, float innerRadius, Color c) = 0;
    virtual void line(Vec2 a, Vec2 b, float thickness, Color c) = 0;  // thickness [px]
};

// Draws the named sprite into box: icons keep their square shape, centred in the box. "" is a plain rect
// over the whole box. False, with nothing drawn, for a name that is not a sprite.
bool drawSprite(std::string_view name, const PixelRect& box, Color tint, ShapeSink& sink);
bool isSprite(std::string_view name);

}  // namespace engine
