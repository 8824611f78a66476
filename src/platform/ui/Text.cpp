/*
 * Keeps a Text's alignment as a plain string field and turns it into an enum on demand: onCreate
 * only warns about an unknown name, while align parses the string afresh on each call, so later
 * changes count.
 */
#include "platform/ui/Text.h"

#include "platform/log/Log.h"
#include "platform/scene/GameObject.h"

namespace engine {

bool parseTextAlignment(std::string_view name, TextAlignment& out) {
    if (name == "left") out = TextAlignment::Left;
    else if (name == "center") out = TextAlignment::Center;
    else if (name == "right") out = TextAlignment::Right;
    else return false;
    return true;
}

void Text::describe(FieldVisitor& v) {
    v.field("text", text);
    v.field("color", color);
    v.field("fontSize", fontSize);
    v.field("bold", bold);
    v.field("display", display);
    v.field("alignment", alignment);
}

void Text::onCreate() {
    TextAlignment a;
    if (!parseTextAlignment(alignment, a))
        log::warning("Text on '" + gameObject().path() + "': unknown alignment '" + alignment +
                     "' (left, center or right); drawing it left-aligned");
}

TextAlignment Text::align() const {
    TextAlignment a = TextAlignment::Left;
    // The result can be ignored: a failed parse leaves a untouched, so "middle" or "Left" yields
    // the default set above.
    parseTextAlignment(alignment, a);
    return a;
}

TA_REGISTER_COMPONENT(Text);

}  // namespace engine
