// Right-to-left texts as they are drawn: the game keeps its texts in logical order (the order they are
// typed and read), and the UI draws from left to right through a font atlas of characters.
// The UI renderer shapes each text once with a ShapedText, measures and breaks its lines in reading
// order with the joined forms' widths, then lays each line out from left to right. FriBidi stays inside
// the source.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// A text in logical order made ready to draw: every character's drawn form (Arabic letters joined into
// their initial, medial, final or isolated presentation forms, lam and alef into one ligature with a
// zero-width fill after it, brackets mirrored inside right-to-left runs), still in logical order, and
// each paragraph's bidirectional levels, so that a line cut anywhere is put in drawing order as the
// Unicode bidirectional algorithm orders a line of its paragraph. Its buffers are kept from text to
// text, so shaping the texts of every frame allocates only while they grow.
class ShapedText {
public:
    // Shapes a UTF-8 text ("\n" separates paragraphs, each with the direction of its first strong
    // letter). A text without right-to-left base letters is left as it is: rightToLeft() is false. So is
    // one whose Arabic is already in presentation forms, a text shaped by hand in display order.
    void shape(std::string_view logicalUtf8);
    bool rightToLeft() const { return rightToLeft_; }

    // The drawn form of the character that starts at this byte of the text (only when rightToLeft()).
    uint32_t shownAt(size_t byte) const { return shown_[index_[byte]]; }
    // The characters between two bytes of one paragraph (a line of it) in drawing order, from left to
    // right: right-to-left runs reversed, numbers and Latin words kept left to right. Zero-width spaces
    // are left out. Only when rightToLeft().
    void line(size_t fromByte, size_t toByte, std::string& out) const;
    // Every drawn character of the text once or more, in no particular order: what the atlas must hold.
    std::string shownCharacters() const;

private:
    bool rightToLeft_ = false;
    std::vector<uint32_t> shown_;        // per character, logical order
    std::vector<uint32_t> types_;        // bidirectional types, per character
    std::vector<int8_t> levels_;         // embedding levels within the character's paragraph
    std::vector<uint32_t> direction_;    // the resolved direction of the character's paragraph
    std::vector<uint32_t> index_;        // per byte: the character it belongs to (one past the end too)
    mutable std::vector<uint32_t> lineChars_;
    mutable std::vector<int8_t> lineLevels_;
};

}  // namespace engine
