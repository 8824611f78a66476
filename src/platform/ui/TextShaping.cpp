#include "platform/ui/TextShaping.h"

#include <fribidi.h>

#include <cstdint>
#include <vector>

#include "platform/ui/FontGlyphs.h"

namespace engine {
namespace {

bool isPresentationForm(uint32_t c) { return (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFC); }
// A Hebrew or Arabic letter in its base form, which a text in logical order holds and one shaped by hand
// does not. Hamza, the marks and the punctuation have no joined forms and stand in both.
bool isRightToLeftBase(uint32_t c) {
    return (c >= 0x05D0 && c <= 0x05EA) || (c >= 0x0622 && c <= 0x064A) || (c >= 0x0671 && c <= 0x06D3) ||
           (c >= 0x0750 && c <= 0x077F);
}
bool isRightToLeftMark(uint32_t c) { return c >= 0x0590 && c <= 0x08FF; }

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

bool hasRightToLeft(std::string_view utf8) {
    size_t i = 0;
    uint32_t c = 0;
    while (nextCodepoint(utf8, i, c))
        if (isRightToLeftMark(c) || isPresentationForm(c)) return true;
    return false;
}

// FriBidi does both halves: the bidirectional order and mirroring, and the Arabic joining into the
// presentation forms that DejaVu Sans holds. The atlas draws by character, so presentation forms are
// exactly what it needs; a glyph-level shaper (HarfBuzz) would give glyph ids that the atlas cannot
// draw without mapping them back to characters, with the same result for the game's Arabic.
std::string displayOrder(std::string_view logicalUtf8) {
    std::vector<FriBidiChar> logical;
    logical.reserve(logicalUtf8.size());
    bool base = false;
    size_t i = 0;
    uint32_t c = 0;
    while (nextCodepoint(logicalUtf8, i, c)) {
        logical.push_back(c);
        base |= isRightToLeftBase(c);
    }
    // Nothing to order, or already in display order (presentation forms were shaped by hand).
    if (!base) return std::string(logicalUtf8);
    std::vector<FriBidiChar> visual(logical.size() + 1);
    FriBidiParType direction = FRIBIDI_PAR_ON;  // the first strong letter decides, as a text field would
    const auto length = static_cast<FriBidiStrIndex>(logical.size());
    if (!fribidi_log2vis(logical.data(), length, &direction, visual.data(), nullptr, nullptr, nullptr))
        return std::string(logicalUtf8);
    std::string out;
    out.reserve(logicalUtf8.size() + 8);
    for (FriBidiStrIndex k = 0; k < length; ++k) appendUtf8(out, visual[static_cast<size_t>(k)]);
    return out;
}

}  // namespace engine
