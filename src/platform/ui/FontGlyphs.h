// The set of characters the UI font atlas must hold: ASCII plus whatever the game's texts use, gathered
// from the shipped scenes and templates at start and grown when a text shows something new.
// The UI renderer owns one and rebuilds its atlas when the set grows.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The largest character the atlas can hold (the font builder's characters are 16 bits wide).
constexpr uint32_t kMaxAtlasCodepoint = 0xFFFF;
// Where a line may break without a visible space; never drawn.
constexpr uint32_t kZeroWidthSpace = 0x200B;

// Decodes the UTF-8 character at s[i] and moves i past it. Malformed bytes read as U+FFFD, one byte each,
// so a broken string still advances. False at the end of the string.
bool nextCodepoint(std::string_view s, size_t& i, uint32_t& codepoint);

class GlyphSet {
public:
    // Printable ASCII, always present.
    GlyphSet();

    // Adds every character of a UTF-8 text (line breaks and other control characters are not glyphs and
    // characters above kMaxAtlasCodepoint are dropped). True when at least one was new.
    bool addText(std::string_view utf8);
    bool add(uint32_t codepoint);
    // Whether every glyph character of the text is already in the set (no allocation).
    bool containsAll(std::string_view utf8) const;
    bool contains(uint32_t codepoint) const;
    size_t size() const { return codepoints_.size(); }
    const std::vector<uint32_t>& codepoints() const { return codepoints_; }  // ascending

    // The set as the font builder takes it: [first, last] pairs of runs, then a 0 terminator.
    std::vector<uint16_t> ranges() const;

private:
    std::vector<uint32_t> codepoints_;
};

// Adds the text of every Text component in the scene and template files under assetsDir (scenes/*.json and
// templates/*.json, template overrides included). Returns how many texts were read; a missing folder
// or an unreadable file is logged and skipped.
int collectShippedTexts(const std::string& assetsDir, GlyphSet& glyphs);

}  // namespace engine
