// Right-to-left texts as they are drawn: the game keeps its texts in logical order (the order they are
// typed and read), and the UI draws from left to right through a font atlas of characters.
// The UI renderer calls displayOrder() for each line it draws; FriBidi stays inside the source.
#pragma once

#include <string>
#include <string_view>

namespace engine {

// The text in the order and the shapes it is drawn in from left to right: the Unicode bidirectional
// algorithm's order (right-to-left runs reversed, numbers and Latin words kept left to right, brackets
// mirrored) and Arabic letters joined into their initial, medial, final or isolated presentation
// forms, lam and alef into one ligature. A text without right-to-left letters comes back unchanged; so
// does one whose Arabic is already in presentation forms, a text shaped by hand in display order.
std::string displayOrder(std::string_view logicalUtf8);

// Whether the text holds letters written right to left (Arabic or Hebrew, base or presentation forms).
bool hasRightToLeft(std::string_view utf8);

}  // namespace engine
