// A line or block of UI text in one font, size, colour and alignment, drawn inside its object's UiRect.
// Game logic writes `text` (scores, counters, labels); animations write its colour and alpha.
// Scene data places it; the UI renderer draws it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/math/Math.h"
#include "platform/scene/Component.h"

namespace engine {

enum class TextAlignment { Left, Center, Right };

class Text : public Component {
public:
    std::string text;             // UTF-8; "\n" breaks lines
    Color color{1, 1, 1, 1};
    int32_t fontSize = 36;        // [px] of the reference screen, > 0
    bool bold = false;            // the "bold" font style; false is the "normal" one
    bool display = false;         // drawn in the titles' face (Latin); a text with other letters uses the bold one
    std::string alignment = "left";  // "left", "center" or "right" within the rect

    void describe(FieldVisitor& v) override;
    // An alignment other than the three names is logged and drawn as "left".
    void onCreate() override;

    TextAlignment align() const;
};

// The alignment a name stands for; false when the name is not one of "left", "center", "right".
bool parseTextAlignment(std::string_view name, TextAlignment& out);

}  // namespace engine
