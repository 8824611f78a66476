#include "platform/ui/UiRenderer.h"

#include <algorithm>
#include <cfloat>
#include <cstddef>
#include <iterator>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include <imgui.h>
#include <imgui_freetype.h>
#include <imgui_internal.h>

#include "platform/Engine.h"
#include "platform/file/TextFile.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/TextShaping.h"
#include "platform/ui/FontGlyphs.h"
#include "platform/ui/Image.h"
#include "platform/ui/Outline.h"
#include "platform/ui/ShadowEffect.h"
#include "platform/ui/Sprites.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiDrawGl.h"
#include "platform/ui/UiRect.h"

namespace engine {
namespace {

static_assert(sizeof(ImDrawIdx) == sizeof(uint16_t), "UI indices are uploaded as 16-bit");
static_assert(sizeof(ImDrawVert) == sizeof(UiVertex) && offsetof(ImDrawVert, pos) == offsetof(UiVertex, x) &&
                  offsetof(ImDrawVert, uv) == offsetof(UiVertex, u) && offsetof(ImDrawVert, col) == offsetof(UiVertex, rgba),
              "UI vertices are uploaded straight from the draw list");

// [px] glyph height the atlas is rasterised at; texts of other sizes scale it. 48 keeps 36-72 px texts
// crisp on a 1080p window while the atlas of a few hundred glyphs stays within 1024x1024 (limit 16..128).
constexpr float kGlyphBakePixels = 48.0f;
// Texts whose strings were seen are remembered for the glyph check; past this many the memory starts over.
constexpr size_t kMaxRememberedTexts = 4096;
// Colour multipliers of a button's graphic, as mainstream engines tint by default.
constexpr Color kPressedTint{0.78f, 0.78f, 0.78f, 1.0f};
constexpr Color kDisabledTint{0.78f, 0.78f, 0.78f, 0.5f};
// A pressed button also sinks: drawn this much smaller about its middle, with everything on it.
constexpr float kPressedScale = 0.94f;
// The titles' face holds Latin letters only; up to here a character is looked for in it.
constexpr uint32_t kDisplayLastCodepoint = 0x024F;

// Japanese has no bold face of its own: a bold text with Japanese in it is drawn in the regular face,
// twice, a little apart, so its kana, kanji and digits share one weight.
bool isJapanese(uint32_t c) { return (c >= 0x3000 && c <= 0x30FF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xFF00 && c <= 0xFFEF); }
bool hasJapanese(std::string_view s) {
    size_t i = 0;
    uint32_t c = 0;
    while (nextCodepoint(s, i, c))
        if (isJapanese(c)) return true;
    return false;
}

Color mul(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

ImU32 packColor(Color c) {
    const auto byte = [](float v) { return static_cast<ImU32>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return IM_COL32(byte(c.r), byte(c.g), byte(c.b), byte(c.a));
}

// Where an element lands: a scale about a point and then the flip into the draw list's top-left space.
// Reference pixels with a bottom-left origin go in; every sprite shape and text goes through it.
struct Placement {
    Vec2 scale{1, 1};
    Vec2 offset{0, 0};
    Vec2 apply(Vec2 p) const { return {p.x * scale.x + offset.x, p.y * scale.y + offset.y}; }
    // This placement followed by a scale about pivot (in the untransformed space).
    Placement scaledAbout(Vec2 pivot, Vec2 s) const {
        Placement out;
        out.scale = {scale.x * s.x, scale.y * s.y};
        const Vec2 moved{pivot.x - pivot.x * s.x, pivot.y - pivot.y * s.y};
        out.offset = apply(moved);
        return out;
    }
    float uniform() const { return (std::fabs(scale.x) + std::fabs(scale.y)) * 0.5f; }
};

// The draw list's space is the canvas with a top-left origin: y is flipped about the canvas height.
ImVec2 toList(Vec2 p, float canvasHeight) { return {p.x, canvasHeight - p.y}; }

// Sprite shapes into the draw list. With a flat colour set every shape takes it (shadows).
class ListPainter final : public ShapeSink {
public:
    ImDrawList* list = nullptr;
    Placement place;
    bool flat = false;
    Color flatColor;
    float canvasHeight = kUiReferenceHeight;  // [UI units]

    void fillRect(const PixelRect& r, Color c, float rounding) override {
        ImVec2 a = at({r.x, r.y}), b = at({r.x + r.width, r.y + r.height});
        list->AddRectFilled({std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)},
                            col(c), rounding * place.uniform());
    }
    void fillConvex(const Vec2* points, int count, Color c) override {
        ImVec2 pts[32];
        count = std::min(count, static_cast<int>(std::size(pts)));
        float area = 0;
        for (int k = 0; k < count; ++k) pts[k] = at(points[k]);
        for (int k = 0; k < count; ++k) {
            const ImVec2 p = pts[k], q = pts[(k + 1) % count];
            area += p.x * q.y - q.x * p.y;
        }
        // The anti-aliased fringe goes outwards only for one winding.
        if (area < 0) std::reverse(pts, pts + count);
        list->AddConvexPolyFilled(pts, count, col(c));
    }
    void fillCircle(Vec2 center, float radius, Color c) override {
        list->AddCircleFilled(at(center), radius * place.uniform(), col(c), 0);
    }
    void fillRing(Vec2 center, float outer, float inner, Color c) override {
        const float s = place.uniform();
        list->AddCircle(at(center), (outer + inner) * 0.5f * s, col(c), 0, (outer - inner) * s);
    }
    void line(Vec2 a, Vec2 b, float thickness, Color c) override {
        list->AddLine(at(a), at(b), col(c), thickness * place.uniform());
    }

private:
    ImVec2 at(Vec2 p) const { return toList(place.apply(p), canvasHeight); }
    ImU32 col(Color c) const { return packColor(flat ? flatColor : c); }
};

}  // namespace

struct UiRenderer::Impl {
    UiGl gl;
    std::string assetsDir;
    bool ready = false;
    int drawCalls = 0;
    int rebuilds = 0;

    // Fonts: file bytes stay here, the atlas only borrows them.
    DataFileView regularData, boldData, japaneseData, displayData;
    GlyphSet glyphs;
    std::vector<ImWchar> ranges, displayRanges;
    ImFontAtlas atlas;
    ImFont* regular = nullptr;
    ImFont* bold = nullptr;
    ImFont* display = nullptr;  // the titles' face; nullptr when it cannot be read (titles use bold)
    int glyphCount = 0;
    bool atlasStale = false;
    // prepare(): the context-free half of init() on a thread of its own, for init() to take.
    std::thread preparing;
    std::string preparedDir;
    bool prepared = false, preparedBuilt = false;
    int preparedTexts = 0;

    ImDrawListSharedData shared;
    ImDrawList list{&shared};
    ListPainter painter;
    std::vector<UiDrawCommand> commands;
    std::vector<std::pair<Canvas*, int>> canvases;
    std::vector<std::string> lines;  // of the text being drawn, as drawn (zero-width spaces left out)
    ShapedText shaped;               // of the text being drawn
    std::unordered_map<const Text*, std::string> seenTexts;
    const Scene* seenScene = nullptr;
    std::vector<std::string> warnedSprites;
    Button* pressed = nullptr;

    // The atlas: rasterised (no GL), then uploaded with the draw list's shared data set from it.
    bool buildAtlas() { return rasteriseAtlas() && uploadAtlas(); }
    bool rasteriseAtlas();
    bool uploadAtlas();
    int readFonts(const std::string& dir);
    void joinPreparation() {
        if (preparing.joinable()) preparing.join();
    }
    ImFont* addFace(const DataFileView& data, const char* name, bool merge, unsigned builderFlags,
                    const ImWchar* faceRanges = nullptr);
    ImFont* fontOf(const Text& text) const;
    void buildList(Scene& scene, Vec2 canvasSize);
    void drawObject(GameObject& object, const Placement& place, bool canvasRoot);
    void drawImage(const Image& image, const PixelRect& r, const Placement& place, Color tint, const ShadowEffect* shadow);
    void drawText(const Text& text, const PixelRect& r, const Placement& place, Color tint, const ShadowEffect* shadow);
    void drawTextLines(const Text& text, ImFont* font, float size, const PixelRect& box, ImU32 color, Vec2 shift);
    void noteText(const Text& text);
};

ImFont* UiRenderer::Impl::addFace(const DataFileView& data, const char* name, bool merge, unsigned builderFlags,
                                  const ImWchar* faceRanges) {
    if (data.empty()) return nullptr;
    ImFontConfig cfg;
    // Data the atlas does not own it copies, whole (the 6 MB Japanese face twice, for both weights):
    // it is handed the mapping as its own, so it keeps the pointer, and then told it is not, so it
    // never frees it. The mapping outlives the atlas's use of it (both live here; Clear() drops it).
    cfg.FontDataOwnedByAtlas = true;
    cfg.MergeMode = merge;
    cfg.FontBuilderFlags = builderFlags;
    cfg.OversampleH = cfg.OversampleV = 1;
    ImFormatString(cfg.Name, IM_ARRAYSIZE(cfg.Name), "%s", name);
    ImFont* font =
        atlas.AddFontFromMemoryTTF(data.data(), static_cast<int>(data.size()), kGlyphBakePixels, &cfg,
                                   faceRanges ? faceRanges : ranges.data());
    if (!atlas.ConfigData.empty()) atlas.ConfigData.back().FontDataOwnedByAtlas = false;
    return font;
}

int UiRenderer::Impl::readFonts(const std::string& dir) {
    glyphs = GlyphSet();
    const int texts = collectShippedTexts(dir, glyphs);
    // Through the file layer: mapped read-only on the desktop, so only the pages the rasteriser touches
    // (tables and the glyphs the atlas bakes) take memory, a small part of the several-megabyte Japanese
    // face, and nothing is copied before the first frame.
    std::string from;
    regularData = openFontFace(dir, kFontRegular, from);
    if (regularData.empty()) log::warning("UI fonts: cannot read " + from + "; ASCII only");
    boldData = openFontFace(dir, kFontBold, from);
    if (boldData.empty()) log::warning("UI fonts: cannot read " + from + "; bold texts use the regular face");
    japaneseData = openFontFace(dir, kFontJapanese, from);
    if (japaneseData.empty()) log::warning("UI fonts: cannot read " + from + "; no Japanese");
    displayData = openFontFace(dir, kFontDisplay, from);
    if (displayData.empty()) log::warning("UI fonts: cannot read " + from + "; titles use the bold face");
    return texts;
}

bool UiRenderer::Impl::rasteriseAtlas() {
    atlas.Clear();
    atlas.FontBuilderIO = ImGuiFreeType::GetBuilderForFreeType();
    atlas.Flags |= ImFontAtlasFlags_NoMouseCursors;
    {
        const std::vector<uint16_t> r = glyphs.ranges();
        ranges.assign(r.begin(), r.end());
        // The titles' face: only the Latin characters of the set.
        displayRanges.clear();
        for (size_t k = 0; k + 1 < r.size(); k += 2) {
            if (r[k] > kDisplayLastCodepoint) break;
            displayRanges.push_back(r[k]);
            displayRanges.push_back(static_cast<ImWchar>(std::min<uint32_t>(r[k + 1], kDisplayLastCodepoint)));
        }
        displayRanges.push_back(0);
    }
    // Latin and Arabic come from DejaVu; the Japanese font only fills in what DejaVu lacks, since a merged
    // face never replaces a glyph an earlier one has.
    regular = addFace(regularData, "DejaVu Sans", false, 0);
    if (regular) addFace(japaneseData, "IPAex Gothic", true, 0);
    bold = addFace(boldData, "DejaVu Sans Bold", false, 0);
    if (bold) addFace(japaneseData, "IPAex Gothic (bold)", true, ImGuiFreeTypeBuilderFlags_Bold);
    display = displayRanges.size() > 1 ? addFace(displayData, "League Spartan", false, 0, displayRanges.data()) : nullptr;
    if (!regular) regular = atlas.AddFontDefault();
    if (!bold) bold = regular;
    if (!atlas.Build()) {
        log::error("UI fonts: the atlas does not build");
        return false;
    }
    return true;
}

bool UiRenderer::Impl::uploadAtlas() {
    unsigned char* texels = nullptr;
    int w = 0, h = 0;
    atlas.GetTexDataAsAlpha8(&texels, &w, &h);
    if (!gl.uploadCoverage(texels, w, h)) return false;
    atlas.SetTexID(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(1)));
    atlas.ClearTexData();  // the GL texture has it now

    // The font adds a tab of its own (a copy of the space); only the characters asked for count.
    const auto baked = [](const ImFont* f) {
        return static_cast<int>(std::count_if(f->Glyphs.begin(), f->Glyphs.end(),
                                               [](const ImFontGlyph& g) { return g.Codepoint != '\t'; }));
    };
    glyphCount = baked(regular) + (bold != regular ? baked(bold) : 0);
    shared.TexUvWhitePixel = atlas.TexUvWhitePixel;
    shared.TexUvLines = atlas.TexUvLines;
    shared.Font = regular;
    shared.FontSize = regular->FontSize;
    shared.CurveTessellationTol = 1.25f;
    shared.SetCircleTessellationMaxError(0.30f);
    shared.InitialFlags = ImDrawListFlags_AntiAliasedLines | ImDrawListFlags_AntiAliasedLinesUseTex |
                          ImDrawListFlags_AntiAliasedFill | ImDrawListFlags_AllowVtxOffset;
    atlasStale = false;
    return true;
}

void UiRenderer::Impl::noteText(const Text& text) {
    auto it = seenTexts.find(&text);
    if (it != seenTexts.end() && it->second == text.text) return;
    if (seenTexts.size() >= kMaxRememberedTexts) seenTexts.clear();
    seenTexts[&text] = text.text;
    // A right-to-left text is drawn in its joined forms only: those are what the atlas must hold.
    shaped.shape(text.text);
    const std::string shown = shaped.rightToLeft() ? shaped.shownCharacters() : std::string();
    const std::string_view drawn = shaped.rightToLeft() ? std::string_view(shown) : std::string_view(text.text);
    if (!glyphs.containsAll(drawn) && glyphs.addText(drawn)) atlasStale = true;
}

void UiRenderer::Impl::drawImage(const Image& image, const PixelRect& r, const Placement& place, Color tint,
                                 const ShadowEffect* shadow) {
    const Color color = mul(image.color, tint);
    const float fill = std::clamp(image.fillAmount, 0.0f, 1.0f);
    if (color.a <= 0 || fill <= 0 || r.width <= 0 || r.height <= 0) return;
    const bool known = isSprite(image.sprite);
    if (!known && std::find(warnedSprites.begin(), warnedSprites.end(), image.sprite) == warnedSprites.end()) {
        warnedSprites.push_back(image.sprite);  // once per name, not once per frame
        log::warning("UI: no sprite named \"" + image.sprite + "\"; drawn as a plain rectangle");
    }
    const std::string_view sprite = known ? std::string_view(image.sprite) : std::string_view();
    // Partly filled: a plain rect just gets narrower, a sprite is cut by a clip rect.
    PixelRect box = r;
    const bool clipped = fill < 1.0f && !sprite.empty();
    if (fill < 1.0f && sprite.empty()) box.width *= fill;
    auto paint = [&](const Placement& at, bool flat, Color c) {
        painter.place = at;
        painter.flat = flat;
        painter.flatColor = c;
        if (clipped) {
            const ImVec2 a = toList(at.apply({r.x, r.y}), painter.canvasHeight),
                         b = toList(at.apply({r.x + r.width * fill, r.y + r.height}), painter.canvasHeight);
            list.PushClipRect({std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)}, true);
        }
        drawSprite(sprite, box, c, painter);
        if (clipped) list.PopClipRect();
    };
    if (shadow) {
        Color sc = shadow->color;
        sc.a *= color.a;
        Placement shifted = place;
        shifted.offset = shifted.offset + Vec2{shadow->distance.x * place.scale.x, shadow->distance.y * place.scale.y};
        if (sc.a > 0) paint(shifted, true, sc);
    }
    paint(place, false, color);
}

namespace {

// Characters that may not begin a line in Japanese (small kana, the long-vowel mark, closing marks and
// sentence punctuation), and those after which a line may end without a space (Japanese punctuation).
bool mayNotBeginLine(uint32_t c) {
    switch (c) {
        case 0x3041: case 0x3043: case 0x3045: case 0x3047: case 0x3049: case 0x3063: case 0x3083: case 0x3085:
        case 0x3087: case 0x308E: case 0x30A1: case 0x30A3: case 0x30A5: case 0x30A7: case 0x30A9: case 0x30C3:
        case 0x30E3: case 0x30E5: case 0x30E7: case 0x30EE: case 0x30F5: case 0x30F6: case 0x30FC: case 0x3001:
        case 0x3002: case 0xFF0C: case 0xFF0E: case 0xFF01: case 0xFF1F: case 0xFF1A: case 0x300D: case 0x300F:
        case 0xFF09: case 0x3011: case 0x30FB: case '!': case '?': case ':': case ')': case ',': case '.':
            return true;
        default:
            return false;
    }
}
bool endsPhrase(uint32_t c) {
    return c == 0x3001 || c == 0x3002 || c == 0xFF0C || c == 0xFF01 || c == 0xFF1F || c == 0xFF1A || c == 0x300D ||
           c == 0x300F || c == 0xFF09;
}

}  // namespace

// Breaks at the text's own line breaks, then where a line would grow past maxWidth: at the last space or
// zero-width space before that point, or after Japanese punctuation. Japanese writes no spaces, so its
// texts carry zero-width spaces between phrases, and a line never breaks inside a word or before a mark
// that may not begin a line. Only a phrase longer than the whole line is cut, before the first character
// that does not fit (or one earlier, so that the cut does not start a line with such a mark).
// Zero-width spaces are left out of the lines; so are the spaces where a line breaks.
void wrapLines(const std::string& text, const ShapedText* shaped, const ImFont* font, float scale, float maxWidth,
               std::vector<std::string>& out) {
    const std::string_view all(text);
    size_t start = 0, count = 0;
    // The lines' strings are kept from frame to frame, so a text drawn again allocates nothing.
    const auto emit = [&](size_t from, size_t to) {
        if (out.size() <= count) out.emplace_back();
        std::string& line = out[count++];
        line.clear();
        if (shaped) {
            while (to > from && (all[to - 1] == ' ' || all[to - 1] == '\r')) --to;
            shaped->line(from, to, line);
            return;
        }
        size_t i = from;
        uint32_t c = 0;
        while (i < to) {
            const size_t at = i;
            nextCodepoint(all, i, c);
            if (c != kZeroWidthSpace) line.append(all.substr(at, i - at));
        }
        while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
    };
    const auto skipBlanks = [&](size_t i) {
        uint32_t c = 0;
        for (size_t next = i; next < all.size() && all[next] != '\n'; i = next) {
            if (!nextCodepoint(all, next, c) || (c != ' ' && c != kZeroWidthSpace)) break;
        }
        return i;
    };
    while (start <= all.size()) {
        const size_t paragraphEnd = std::min(all.find('\n', start), all.size());
        size_t lineStart = start;
        while (true) {
            float width = 0;
            size_t breakAt = std::string_view::npos;  // cut here, the next line starts after the blanks
            size_t i = lineStart, overflowAt = std::string_view::npos, previousStart = lineStart;
            uint32_t c = 0, previous = 0;
            while (i < paragraphEnd) {
                const size_t at = i;
                nextCodepoint(all, i, c);
                if (c == ' ' || c == kZeroWidthSpace) breakAt = at;
                else if (at > lineStart && endsPhrase(previous) && !mayNotBeginLine(c)) breakAt = at;
                // A right-to-left text is measured in the joined forms it is drawn in.
                const uint32_t drawn = shaped ? shaped->shownAt(at) : c;
                const float advance = c == kZeroWidthSpace ? 0.0f : font->GetCharAdvance(static_cast<ImWchar>(drawn)) * scale;
                if (maxWidth > 0 && c != ' ' && width + advance > maxWidth && at > lineStart) {
                    overflowAt = at;
                    break;
                }
                width += advance;
                previous = c;
                if (c != ' ' && c != kZeroWidthSpace) previousStart = at;
            }
            if (overflowAt == std::string_view::npos) {
                emit(lineStart, paragraphEnd);
                break;
            }
            size_t cut = breakAt != std::string_view::npos && breakAt > lineStart ? breakAt : overflowAt;
            if (cut == overflowAt && mayNotBeginLine(c) && previousStart > lineStart) cut = previousStart;
            emit(lineStart, cut);
            lineStart = skipBlanks(cut);
            if (lineStart >= paragraphEnd) break;
        }
        if (paragraphEnd >= all.size()) break;
        start = paragraphEnd + 1;
    }
    out.resize(count);
}

ImFont* UiRenderer::Impl::fontOf(const Text& text) const {
    if (text.display && display) {
        // Every character in the titles' face, or the whole text in the bold one (no mixed faces).
        size_t i = 0;
        uint32_t c = 0;
        bool all = true;
        while (all && nextCodepoint(text.text, i, c))
            all = c == '\n' || c == kZeroWidthSpace || (c <= kDisplayLastCodepoint && display->FindGlyphNoFallback(static_cast<ImWchar>(c)));
        if (all) return display;
    }
    if (text.bold && !hasJapanese(text.text)) return bold;
    return regular;
}

void UiRenderer::Impl::drawTextLines(const Text& text, ImFont* font, float size, const PixelRect& box, ImU32 color,
                                     Vec2 shift) {
    const float lineHeight = size;
    const float top = painter.canvasHeight - (box.y + box.height);  // in the draw list's y-down space
    const float blockHeight = lineHeight * static_cast<float>(lines.size());
    float y = top + (box.height - blockHeight) * 0.5f + shift.y;
    const TextAlignment align = text.align();
    for (const std::string& line : lines) {
        const char* begin = line.data();
        const char* end = begin + line.size();
        const float width = font->CalcTextSizeA(size, FLT_MAX, 0.0f, begin, end).x;
        float x = box.x;
        if (align == TextAlignment::Center) x = box.x + (box.width - width) * 0.5f;
        if (align == TextAlignment::Right) x = box.x + box.width - width;
        list.AddText(font, size, {x + shift.x, y}, color, begin, end);
        y += lineHeight;
    }
}

void UiRenderer::Impl::drawText(const Text& text, const PixelRect& r, const Placement& place, Color tint,
                                const ShadowEffect* shadow) {
    noteText(text);
    const Color color = mul(text.color, tint);
    if (color.a <= 0 || text.text.empty() || text.fontSize <= 0) return;
    ImFont* font = fontOf(text);
    const bool doubled = text.bold && font == regular && bold != regular;
    // The rect as placed (scaled about its pivot), in bottom-left reference pixels.
    const Vec2 a = place.apply({r.x, r.y}), b = place.apply({r.x + r.width, r.y + r.height});
    const PixelRect box{std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
    const float size = static_cast<float>(text.fontSize) * std::fabs(place.scale.y);
    if (size <= 0.5f) return;

    // Lines: the text's own breaks, then wrapped at the rect's width where the language allows, then each
    // put in drawing order (a right-to-left paragraph's first line holds its first words).
    shaped.shape(text.text);
    wrapLines(text.text, shaped.rightToLeft() ? &shaped : nullptr, font, size / font->FontSize, box.width, lines);

    // The doubled Japanese bold: the second copy this far to the right.
    const float thicken = doubled ? std::max(1.0f, size * 0.035f) : 0.0f;
    const auto drawAt = [&](ImU32 c, Vec2 shift) {
        drawTextLines(text, font, size, box, c, shift);
        if (thicken > 0) drawTextLines(text, font, size, box, c, {shift.x + thicken, shift.y});
    };
    if (shadow) {
        Color sc = shadow->color;
        sc.a *= color.a;
        if (packColor(sc) & IM_COL32_A_MASK) {
            const Vec2 d{shadow->distance.x * place.scale.x, shadow->distance.y * place.scale.y};
            drawAt(packColor(sc), {d.x, -d.y});
        }
    }
    if (const Outline* outline = text.gameObject().getComponent<Outline>(); outline && outline->enabled() && outline->width > 0) {
        Color oc = outline->color;
        oc.a *= color.a;
        const float w = outline->width * std::fabs(place.scale.y);
        if ((packColor(oc) & IM_COL32_A_MASK) && w > 0.2f) {
            constexpr float kDiagonal = 0.7071f;
            const Vec2 around[8] = {{w, 0}, {-w, 0}, {0, w}, {0, -w}, {w * kDiagonal, w * kDiagonal}, {-w * kDiagonal, w * kDiagonal},
                                    {w * kDiagonal, -w * kDiagonal}, {-w * kDiagonal, -w * kDiagonal}};
            for (const Vec2& d : around) drawAt(packColor(oc), d);
        }
    }
    drawAt(packColor(color), {0, 0});
}

void UiRenderer::Impl::drawObject(GameObject& object, const Placement& parentPlace, bool canvasRoot) {
    if (!object.activeInHierarchy()) return;
    if (!canvasRoot && object.getComponent<Canvas>()) return;  // a nested canvas draws in its own turn
    const UiRect* ui = object.getComponent<UiRect>();
    Placement place = parentPlace;
    PixelRect r = canvasRoot ? canvasRootRect(object) : canvasRootRect();
    if (ui && !canvasRoot) {
        r = ui->rect();
        const Vec3 s = object.transform().localScale();
        if (s.x != 1.0f || s.y != 1.0f)
            place = parentPlace.scaledAbout({r.x + ui->pivot.x * r.width, r.y + ui->pivot.y * r.height}, {s.x, s.y});
    }
    const Button* button = ui && !canvasRoot ? object.getComponent<Button>() : nullptr;
    if (button && button->enabled() && button->interactable && button == pressed)
        place = place.scaledAbout({r.x + r.width * 0.5f, r.y + r.height * 0.5f}, {kPressedScale, kPressedScale});
    if (ui || canvasRoot) {
        const Image* image = object.getComponent<Image>();
        const Text* text = object.getComponent<Text>();
        const ShadowEffect* shadow = object.getComponent<ShadowEffect>();
        if (shadow && !shadow->enabled()) shadow = nullptr;
        Color tint{1, 1, 1, 1};
        if (button && button->enabled()) {
            if (!button->interactable) tint = kDisabledTint;
            else if (button == pressed) tint = kPressedTint;
        }
        const bool imageShown = image && image->enabled();
        // The button tints its own graphic: the image, or the text when there is no image.
        if (imageShown) drawImage(*image, r, place, tint, shadow);
        if (text && text->enabled()) drawText(*text, r, place, imageShown ? Color{1, 1, 1, 1} : tint, imageShown ? nullptr : shadow);
    }
    for (GameObject* child : object.children()) drawObject(*child, place, false);
}

void UiRenderer::Impl::buildList(Scene& scene, Vec2 canvasSize) {
    painter.list = &list;
    painter.canvasHeight = canvasSize.y;
    shared.ClipRectFullscreen = ImVec4(0, 0, canvasSize.x, canvasSize.y);
    list._ResetForNewFrame();
    list.PushClipRectFullScreen();
    list.PushTextureID(atlas.TexID);

    canvases.clear();
    int order = 0;
    auto collect = [&](auto&& self, GameObject& o) -> void {
        if (!o.activeInHierarchy()) return;
        if (auto* c = o.getComponent<Canvas>(); c && c->enabled()) canvases.emplace_back(c, order++);
        for (GameObject* child : o.children()) self(self, *child);
    };
    for (GameObject* root : scene.roots()) collect(collect, *root);
    std::sort(canvases.begin(), canvases.end(), [](const auto& a, const auto& b) {
        return a.first->sortOrder != b.first->sortOrder ? a.first->sortOrder < b.first->sortOrder : a.second < b.second;
    });
    for (const auto& [canvas, index] : canvases) drawObject(canvas->gameObject(), Placement{}, true);
    list._PopUnusedDrawCmd();
}

UiRenderer::UiRenderer() : impl_(std::make_unique<Impl>()) {}
UiRenderer::~UiRenderer() { impl_->joinPreparation(); }

void UiRenderer::prepare(const std::string& assetsDir) {
    Impl& m = *impl_;
    m.joinPreparation();
    m.prepared = false;
    m.preparedDir = assetsDir;
    m.preparing = std::thread([&m] {
        m.preparedTexts = m.readFonts(m.preparedDir);
        m.preparedBuilt = m.rasteriseAtlas();
        m.prepared = true;
    });
}

bool UiRenderer::init(bool gles, const std::string& assetsDir) {
    shutdown();
    Impl& m = *impl_;
    m.joinPreparation();
    const bool taken = m.prepared && m.preparedDir == assetsDir;
    m.prepared = false;
    if (!m.gl.init(gles)) return false;
    m.assetsDir = assetsDir;
    const int texts = taken ? m.preparedTexts : m.readFonts(assetsDir);
    if (!(taken ? m.preparedBuilt : m.rasteriseAtlas()) || !m.uploadAtlas()) {
        m.gl.shutdown();
        return false;
    }
    m.rebuilds = 0;
    m.ready = true;
    log::info("UI: font atlas of " + std::to_string(m.glyphCount) + " glyphs (" + std::to_string(m.glyphs.size()) +
              " characters from " + std::to_string(texts) + " shipped texts), " + std::to_string(m.atlas.TexWidth) + "x" +
              std::to_string(m.atlas.TexHeight));
    return true;
}

void UiRenderer::draw(Scene& scene, Vec2 framebufferSize) {
    Impl& m = *impl_;
    m.drawCalls = 0;
    if (!m.ready || framebufferSize.x <= 0 || framebufferSize.y <= 0) return;
    if (m.seenScene != &scene) {
        m.seenTexts.clear();
        m.seenScene = &scene;
    }
    auto* input = scene.engine().findSystem<InputSystem>();
    m.pressed = input ? input->pressedButton() : nullptr;
    // The canvas scaler's whole window, drawn over the whole framebuffer: the same shape, so uniformly.
    const Vec2 canvas = uiScreen().canvasSize();
    m.buildList(scene, canvas);
    if (m.atlasStale) {
        // A text showed a character the atlas lacks: rebuild and lay the frame out again with it.
        if (!m.buildAtlas()) {
            m.ready = false;
            return;
        }
        ++m.rebuilds;
        log::info("UI: font atlas rebuilt with " + std::to_string(m.glyphCount) + " glyphs");
        m.buildList(scene, canvas);
    }

    m.commands.clear();
    for (const ImDrawCmd& c : m.list.CmdBuffer) {
        if (c.UserCallback || c.ElemCount == 0) continue;
        m.commands.push_back({c.ClipRect.x, c.ClipRect.y, c.ClipRect.z, c.ClipRect.w, c.IdxOffset, c.ElemCount, c.VtxOffset});
    }
    UiDrawFrame frame;
    frame.vertices = reinterpret_cast<const UiVertex*>(m.list.VtxBuffer.Data);
    frame.vertexCount = m.list.VtxBuffer.Size;
    frame.indices = m.list.IdxBuffer.Data;
    frame.indexCount = m.list.IdxBuffer.Size;
    frame.commands = m.commands.data();
    frame.commandCount = static_cast<int>(m.commands.size());
    m.drawCalls = m.gl.draw(frame, canvas, framebufferSize);
}

bool UiRenderer::contextReplaced() {
    Impl& m = *impl_;
    const bool wasReady = m.ready;
    m.gl.forgetContext();
    m.ready = false;
    m.drawCalls = 0;
    if (!wasReady) return false;
    if (!m.gl.init(m.gl.gles())) return false;
    if (!m.buildAtlas()) {
        m.gl.shutdown();
        return false;
    }
    m.ready = true;
    return true;
}

void UiRenderer::shutdown() {
    Impl& m = *impl_;
    m.gl.shutdown();
    m.ready = false;
    m.drawCalls = 0;
}

bool UiRenderer::ready() const { return impl_->ready; }
int UiRenderer::drawCalls() const { return impl_->drawCalls; }
int UiRenderer::atlasGlyphCount() const { return impl_->glyphCount; }
int UiRenderer::atlasWidth() const { return impl_->atlas.TexWidth; }
int UiRenderer::atlasHeight() const { return impl_->atlas.TexHeight; }
int UiRenderer::atlasRebuilds() const { return impl_->rebuilds; }
std::vector<std::string> UiRenderer::linesOf(const Text& text) const {
    std::vector<std::string> out;
    const ImFont* font = impl_->ready ? impl_->fontOf(text) : nullptr;
    const UiRect* rect = text.gameObject().getComponent<UiRect>();
    if (!impl_->ready || !font || !rect || text.fontSize <= 0) return out;
    ShapedText shaped;
    shaped.shape(text.text);
    wrapLines(text.text, shaped.rightToLeft() ? &shaped : nullptr, font, static_cast<float>(text.fontSize) / font->FontSize,
              rect->rect().width, out);
    return out;
}

bool UiRenderer::hasGlyph(uint32_t codepoint, bool bold) const {
    const ImFont* font = bold ? impl_->bold : impl_->regular;
    return impl_->ready && font && codepoint <= kMaxAtlasCodepoint &&
           font->FindGlyphNoFallback(static_cast<ImWchar>(codepoint)) != nullptr;
}

}  // namespace engine
