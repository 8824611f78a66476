#include "platform/ui/TextShaping.h"

#include <fribidi.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/ui/FontGlyphs.h"

namespace engine {
namespace {

// A Hebrew or Arabic letter in its base form, which a text in logical order holds and one shaped by hand
// does not. Hamza, the marks and the punctuation have no joined forms and stand in both.
bool isRightToLeftBase(uint32_t c) {
    return (c >= 0x05D0 && c <= 0x05EA) || (c >= 0x0622 && c <= 0x064A) || (c >= 0x0671 && c <= 0x06D3) ||
           (c >= 0x0750 && c <= 0x077F);
}

void appendUtf8(std::string& out, uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

// FriBidi does both halves: the bidirectional levels and mirroring, and the Arabic joining into the
// presentation forms that DejaVu Sans holds. The atlas draws by character, so presentation forms are
// exactly what it needs; a glyph-level shaper (HarfBuzz) would give glyph ids that the atlas cannot
// draw without mapping them back to characters, with the same result for the game's Arabic.
void ShapedText::shape(std::string_view logicalUtf8) {
    // Most texts hold no right-to-left letter: one pass tells, and they are left as they are.
    rightToLeft_ = false;
    size_t i = 0;
    uint32_t c = 0;
    while (!rightToLeft_ && nextCodepoint(logicalUtf8, i, c)) rightToLeft_ = isRightToLeftBase(c);
    if (!rightToLeft_) return;
    shown_.clear();
    index_.assign(logicalUtf8.size() + 1, 0);
    i = 0;
    while (i < logicalUtf8.size()) {
        const size_t at = i;
        nextCodepoint(logicalUtf8, i, c);
        for (size_t k = at; k < i; ++k) index_[k] = static_cast<uint32_t>(shown_.size());
        shown_.push_back(c);
    }
    index_[logicalUtf8.size()] = static_cast<uint32_t>(shown_.size());

    const size_t n = shown_.size();
    types_.assign(n, 0);
    levels_.assign(n, 0);
    direction_.assign(n, FRIBIDI_PAR_LTR);
    std::vector<FriBidiBracketType> brackets(n);
    std::vector<FriBidiArabicProp> joining(n);
    constexpr FriBidiFlags kFlags = FRIBIDI_FLAGS_DEFAULT | FRIBIDI_FLAGS_ARABIC;
    for (size_t start = 0; start < n;) {
        size_t end = start;
        while (end < n && shown_[end] != '\n') ++end;
        const auto length = static_cast<FriBidiStrIndex>(end - start);
        FriBidiChar* text = shown_.data() + start;
        FriBidiCharType* types = types_.data() + start;
        FriBidiLevel* levels = levels_.data() + start;
        FriBidiParType direction = FRIBIDI_PAR_ON;  // the first strong letter decides, as a text field would
        if (length > 0) {
            fribidi_get_bidi_types(text, length, types);
            fribidi_get_bracket_types(text, length, types, brackets.data() + start);
            if (fribidi_get_par_embedding_levels_ex(types, brackets.data() + start, length, &direction, levels) == 0) {
                rightToLeft_ = false;  // out of memory: drawn as stored rather than half shaped
                return;
            }
            fribidi_get_joining_types(text, length, joining.data() + start);
            fribidi_join_arabic(types, length, levels, joining.data() + start);
            fribidi_shape(kFlags, levels, length, joining.data() + start, text);
        }
        for (size_t k = start; k < end; ++k) direction_[k] = direction;
        if (end < n) direction_[end] = direction;  // the line break itself
        start = end + 1;
    }
}

void ShapedText::line(size_t fromByte, size_t toByte, std::string& out) const {
    out.clear();
    const size_t from = index_[fromByte], to = std::max<size_t>(from, index_[toByte]);
    if (from == to) return;
    lineChars_.assign(shown_.begin() + static_cast<std::ptrdiff_t>(from), shown_.begin() + static_cast<std::ptrdiff_t>(to));
    lineLevels_.assign(levels_.begin() + static_cast<std::ptrdiff_t>(from), levels_.begin() + static_cast<std::ptrdiff_t>(to));
    // The levels are the paragraph's; reordering them as a line of their own is the algorithm's rule
    // for a paragraph broken into lines (trailing blanks of the line go back to the paragraph's level).
    if (fribidi_reorder_line(FRIBIDI_FLAGS_DEFAULT | FRIBIDI_FLAGS_ARABIC, types_.data() + from,
                             static_cast<FriBidiStrIndex>(to - from), 0, direction_[from], lineLevels_.data(),
                             lineChars_.data(), nullptr) == 0)
        lineChars_.assign(shown_.begin() + static_cast<std::ptrdiff_t>(from), shown_.begin() + static_cast<std::ptrdiff_t>(to));
    for (const uint32_t ch : lineChars_)
        if (ch != kZeroWidthSpace) appendUtf8(out, ch);
}

std::string ShapedText::shownCharacters() const {
    std::string out;
    out.reserve(shown_.size() * 3);
    for (const uint32_t ch : shown_)
        if (ch != '\n') appendUtf8(out, ch);
    return out;
}

}  // namespace engine
