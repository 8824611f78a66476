/*
 * Decodes UTF-8 and keeps the sorted set of characters a font atlas has to hold. Text enters
 * through GlyphSet::addText, which decodes it with nextCodepoint and offers each character to add,
 * where isGlyph drops what has no picture. collectShippedTexts fills such a set ahead of time by
 * walking the JSON of scenes and templates. ranges then turns the set into the list of spans to
 * build from.
 */
#include "platform/ui/FontGlyphs.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "platform/log/Log.h"
#include "platform/file/TextFile.h"
#include "platform/ui/TextShaping.h"

namespace engine {
namespace {

constexpr uint32_t kReplacement = 0xFFFD;

// The zero-width space only marks where a line may break (Japanese texts carry it between phrases).
bool isGlyph(uint32_t cp) {
    return cp >= 0x20 && cp != 0x7F && !(cp >= 0x80 && cp < 0xA0) && cp != kZeroWidthSpace && cp <= kMaxAtlasCodepoint;
}

// A Text's "text" field wherever the data puts one: a component {"type": "Text", "fields": {...}} or a
// template override of the same shape.
int collectFromJson(const nlohmann::json& node, GlyphSet& glyphs) {
    // Counts the texts found, not the characters they added, so a text that brings nothing new
    // still counts.
    int found = 0;
    if (node.is_object()) {
        auto type = node.find("type");
        auto fields = node.find("fields");
        if (type != node.end() && type->is_string() && *type == "Text" && fields != node.end() && fields->is_object()) {
            auto text = fields->find("text");
            if (text != fields->end() && text->is_string()) {
                const std::string& shipped = text->get_ref<const std::string&>();
                // A right-to-left text is drawn in its joined forms only: those go into the atlas.
                ShapedText shaped;
                shaped.shape(shipped);
                glyphs.addText(shaped.rightToLeft() ? shaped.shownCharacters() : shipped);
                ++found;
            }
        }
        // Goes down into every member, a Text's own fields included, so components nested at any
        // depth are reached. The string just taken is not counted twice, since a plain string adds
        // 0.
        for (const auto& [key, value] : node.items()) found += collectFromJson(value, glyphs);
    } else if (node.is_array()) {
        for (const auto& value : node) found += collectFromJson(value, glyphs);
    }
    return found;
}

}  // namespace

// Reads one character at i and moves i past it; false only at the end of the text. Malformed input
// yields kReplacement and moves i by a single byte, so the loop always advances and a good
// character right after a broken one is still read.
bool nextCodepoint(std::string_view s, size_t& i, uint32_t& codepoint) {
    if (i >= s.size()) return false;
    const auto byte = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
    const uint8_t b0 = byte(i);
    int extra = 0;
    uint32_t cp = 0;
    if (b0 < 0x80) { codepoint = b0; ++i; return true; }
    if ((b0 & 0xE0) == 0xC0) { extra = 1; cp = b0 & 0x1F; }
    else if ((b0 & 0xF0) == 0xE0) { extra = 2; cp = b0 & 0x0F; }
    else if ((b0 & 0xF8) == 0xF0) { extra = 3; cp = b0 & 0x07; }
    else { codepoint = kReplacement; ++i; return true; }
    // The last byte needed is at i + extra, so this check keeps the loop below inside the text.
    if (i + static_cast<size_t>(extra) >= s.size()) { codepoint = kReplacement; ++i; return true; }  // cut short
    for (int k = 1; k <= extra; ++k) {
        const uint8_t b = byte(i + static_cast<size_t>(k));
        if ((b & 0xC0) != 0x80) { codepoint = kReplacement; ++i; return true; }
        // Each following byte adds six low bits: C3 A9 starts as 3 and becomes (3 << 6) | 0x29 =
        // 0xE9.
        cp = (cp << 6) | (b & 0x3F);
    }
    // Overlong forms, surrogates and values past Unicode are not characters.
    static constexpr uint32_t kMinOf[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMinOf[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        codepoint = kReplacement; ++i; return true;
    }
    codepoint = cp;
    i += static_cast<size_t>(extra) + 1;
    return true;
}

GlyphSet::GlyphSet() {
    // Pushed in ascending order, which the binary searches in add and contains depend on.
    for (uint32_t c = 0x20; c < 0x7F; ++c) codepoints_.push_back(c);
}

bool GlyphSet::add(uint32_t codepoint) {
    if (!isGlyph(codepoint)) return false;
    auto it = std::lower_bound(codepoints_.begin(), codepoints_.end(), codepoint);
    if (it != codepoints_.end() && *it == codepoint) return false;
    codepoints_.insert(it, codepoint);
    return true;
}

bool GlyphSet::addText(std::string_view utf8) {
    bool grew = false;
    size_t i = 0;
    uint32_t cp = 0;
    while (nextCodepoint(utf8, i, cp)) grew |= add(cp);
    // True when at least one character was new to the set.
    return grew;
}

bool GlyphSet::contains(uint32_t codepoint) const {
    return std::binary_search(codepoints_.begin(), codepoints_.end(), codepoint);
}

bool GlyphSet::containsAll(std::string_view utf8) const {
    size_t i = 0;
    uint32_t cp = 0;
    while (nextCodepoint(utf8, i, cp))
        if (isGlyph(cp) && !contains(cp)) return false;
    return true;
}

// Gives inclusive first and last pairs closed by a 0. A fresh set gives 0x20, 0x7E, 0; with 0xE9
// added it gives 0x20, 0x7E, 0xE9, 0xE9, 0. No pair can hold a 0, as isGlyph refuses everything
// below 0x20.
std::vector<uint16_t> GlyphSet::ranges() const {
    std::vector<uint16_t> out;
    for (size_t k = 0; k < codepoints_.size();) {
        size_t end = k;
        while (end + 1 < codepoints_.size() && codepoints_[end + 1] == codepoints_[end] + 1) ++end;
        out.push_back(static_cast<uint16_t>(codepoints_[k]));
        out.push_back(static_cast<uint16_t>(codepoints_[end]));
        k = end + 1;
    }
    out.push_back(0);
    return out;
}

int collectShippedTexts(const std::string& assetsDir, GlyphSet& glyphs) {
    int texts = 0;
    if (assetsDir.empty()) return 0;
    for (const char* folder : {"scenes", "templates"}) {
        const std::string dir = assetsDir + "/" + folder;
        const std::vector<std::string> names = listDataFiles(dir, ".json");
        if (names.empty()) {
            log::warning("UI fonts: no texts listed in " + dir + "; the atlas takes them as they show");
            continue;
        }
        for (const std::string& name : names) {
            const std::string file = dir + "/" + name + ".json";
            std::string text, error;
            // Parsing with exceptions off returns a discarded value on bad JSON, the same value
            // used for an unreadable file, so one check covers both and the remaining files are
            // still read.
            nlohmann::json data = readTextFile(file, text, error) ? nlohmann::json::parse(text, nullptr, false)
                                                                  : nlohmann::json(nlohmann::json::value_t::discarded);
            if (data.is_discarded()) {
                log::warning("UI fonts: cannot read " + file);
                continue;
            }
            texts += collectFromJson(data, glyphs);
        }
    }
    return texts;
}

}  // namespace engine
