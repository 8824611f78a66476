// The characters the font atlas is built from: UTF-8 decoding, the set and its ranges, and the texts
// gathered from a scratch asset tree of scenes and templates.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/log/Log.h"
#include "platform/ui/FontGlyphs.h"
#include "support/TempDir.h"

namespace {

// Each row of a byte table is decoded to its end by nextCodepoint, and the expected code points
// pin how broken input is replaced. The set tests each start from a fresh GlyphSet, which already
// holds printable ASCII, and grow it by text, by single code point or from JSON files on disk.
// Their expected sizes are therefore 95 plus what the test added.
struct DecodeCase {
    const char* what;
    std::string bytes;
    std::vector<uint32_t> expected;
};

// Each byte that cannot be part of a valid sequence gives its own U+FFFD and decoding resumes at
// the next byte, so ED A0 80 yields three. A hex escape swallows any hex digits after it, hence z
// rather than a letter such as b behind \x80.
const DecodeCase kDecodes[] = {
    {"ASCII", "Ab1", {'A', 'b', '1'}},
    {"two, three and four bytes", "\xC3\xA9\xE6\x97\xA5\xF0\x9F\x99\x82", {0xE9, 0x65E5, 0x1F642}},
    {"Arabic presentation forms", "\xEF\xBA\x8D\xEF\xBB\x9F", {0xFE8D, 0xFEDF}},
    {"a stray continuation byte is one replacement", "a\x80z", {'a', 0xFFFD, 'z'}},
    {"a sequence cut short at the end", "a\xE6\x97", {'a', 0xFFFD, 0xFFFD}},
    {"a lead byte followed by ASCII", "\xE6z", {0xFFFD, 'z'}},
    {"an overlong slash is not a slash", "\xC0\xAF", {0xFFFD, 0xFFFD}},
    {"a surrogate is not a character", "\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}},
};

TEST(GlyphSet, DecodesUtf8AndSurvivesBrokenBytes) {
    for (const DecodeCase& c : kDecodes) {
        std::vector<uint32_t> got;
        size_t i = 0;
        uint32_t cp = 0;
        while (engine::nextCodepoint(c.bytes, i, cp)) got.push_back(cp);
        EXPECT_EQ(got, c.expected) << c.what;
        // The index must land exactly on the end, even when the last sequence is cut short:
        // neither stopping early nor stepping past it.
        EXPECT_EQ(i, c.bytes.size()) << c.what;
    }
}

TEST(GlyphSet, StartsWithAsciiAndKeepsOnlyDrawableCharacters) {
    engine::GlyphSet set;
    // 0x20 to 0x7E inclusive: 126 - 32 + 1 = 95.
    EXPECT_EQ(set.size(), 95u);
    EXPECT_TRUE(set.containsAll("Hello, world! ~"));
    // addText returns true only if the set grew; these letters are already in it and control
    // characters are refused.
    EXPECT_FALSE(set.addText("line\nbreak\ttab"));
    EXPECT_FALSE(set.contains('\n'));
    EXPECT_TRUE(set.addText("日本語"));
    EXPECT_FALSE(set.addText("日本"));
    EXPECT_FALSE(set.addText("\xF0\x9F\x99\x82")) << "beyond 16 bits the atlas cannot hold it";
    EXPECT_EQ(set.size(), 98u);
    EXPECT_FALSE(set.containsAll("得点"));
    // Runs of neighbours become one range: 0x20-0x7E, then each kanji alone (not adjacent), then the end.
    const std::vector<uint16_t> expected{0x20, 0x7E, 0x65E5, 0x65E5, 0x672C, 0x672C, 0x8A9E, 0x8A9E, 0};
    EXPECT_EQ(set.ranges(), expected);
    // 0x65E6 directly follows 0x65E5, so the pair at indices 2 and 3 widens instead of a new one
    // appearing.
    set.add(0x65E6);
    EXPECT_EQ(set.ranges()[2], 0x65E5);
    EXPECT_EQ(set.ranges()[3], 0x65E6);
}

TEST(GlyphSet, GathersTheTextsOfScenesAndTemplateOverrides) {
    engine::log::setConsoleLevel(engine::log::Level::Error);
    testing_support::TempDir assets;
    assets.write("scenes/a.json", R"({"objects": [{"id": 1, "name": "L", "components": [
        {"type": "Text", "fields": {"text": "日本"}}, {"type": "Button", "fields": {"text": "not a Text: ignored"}}],
        "children": [{"id": 2, "template": "label", "overrides": [{"path": "", "type": "Text", "fields": {"text": "العربية"}}]}]}]})");
    assets.write("templates/label.json", R"({"name": "Label", "components": [{"type": "Text", "fields": {"text": "語é"}}]})");
    assets.write("templates/broken.json", "{ not json");
    assets.write("scenes/notes.txt", "文");
    engine::GlyphSet set;
    // Three Text fields are readable: the scene's own, the override's and the template's;
    // broken.json must not stop the walk.
    EXPECT_EQ(engine::collectShippedTexts(assets.path(), set), 3);
    // The Arabic word, typed in reading order, goes in as the seven joined forms it is drawn in.
    for (uint32_t cp : {0x65E5u, 0x672Cu, 0x8A9Eu, 0xE9u, 0xFE8Du, 0xFEDFu, 0xFECCu, 0xFEAEu, 0xFE91u, 0xFEF4u, 0xFE94u})
        EXPECT_TRUE(set.contains(cp)) << std::hex << cp;
    EXPECT_FALSE(set.contains(0x0627)) << "alef as typed is never drawn";
    EXPECT_FALSE(set.contains(0x6587)) << "only .json files are read";
    // Four are 日, 本, 語 and é; seven are the joined Arabic forms.
    EXPECT_EQ(set.size(), 95u + 4u + 7u) << "the Button's text field is not a Text";
    EXPECT_EQ(engine::collectShippedTexts(assets.path() + "/missing", set), 0);
}

}  // namespace
