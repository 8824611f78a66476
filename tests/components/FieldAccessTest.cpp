// Writing, reading and calling component members by name, as animation tracks and tools do.
#include <gtest/gtest.h>

#include "ComponentFixture.h"
#include "platform/scene/FieldAccess.h"

using components_test::Pulse;
using engine::OpArg;

namespace {

// One write to a fresh Pulse: `written` is the result setField must return, true when the field
// exists and takes a value of that kind.
struct SetCase {
    const char* field;
    OpArg value;
    bool written;
};

// Pulse starts with glowing false, level 0, steps 0.
const SetCase kSets[] = {
    {"level", OpArg(0.25f), true},  {"level", OpArg(int32_t{3}), true},  {"steps", OpArg(2.6f), true},
    {"steps", OpArg(-2.5f), true},  {"glowing", OpArg(true), true},      {"glowing", OpArg(1.0f), false},
    {"level", OpArg(true), false},  {"steps", OpArg(std::string("3")), false}, {"nope", OpArg(1.0f), false},
    {"enabled", OpArg(false), true}, {"enabled", OpArg(int32_t{0}), false},
};

// Each row gets its own Pulse, so a value left by one row cannot satisfy the next. The glowing and
// enabled checks run on every row, which also catches a write that lands in the wrong field.
TEST(FieldAccess, SetsOnlyFieldsOfAMatchingKindConvertingNumbers) {
    for (const SetCase& c : kSets) {
        Pulse p;
        EXPECT_EQ(engine::setField(p, c.field, c.value), c.written) << c.field;
        EXPECT_EQ(p.glowing, std::string_view(c.field) == "glowing" && c.written) << c.field;
        EXPECT_EQ(p.enabled(), !(std::string_view(c.field) == "enabled" && c.written)) << c.field;
    }
    // Conversion to a whole number rounds to nearest with halves away from zero: 2.6 gives 3 and
    // -2.5 gives -3, where truncation would give 2 and -2.
    Pulse p;
    engine::setField(p, "steps", OpArg(2.6f));
    EXPECT_EQ(p.steps, 3);
    engine::setField(p, "steps", OpArg(-2.5f));
    EXPECT_EQ(p.steps, -3);
    engine::setField(p, "level", OpArg(int32_t{3}));
    EXPECT_FLOAT_EQ(p.level, 3.0f);
    EXPECT_EQ(engine::getFloatField(p, "steps"), -3.0f);
    EXPECT_EQ(engine::getBoolField(p, "level"), std::nullopt);
    EXPECT_EQ(engine::getBoolField(p, "enabled"), true);
    EXPECT_EQ(engine::fieldKind(p, "level"), engine::FieldKind::Float);
    EXPECT_EQ(engine::fieldKind(p, "missing"), engine::FieldKind::Missing);
}

// Bump receives 2 and then 0.5, so the sum is 2.5. The refused string and the unknown name must
// not run it, which is why bumps is still 2.
TEST(FieldAccess, CallsOperationsByNameConvertingWholeNumbers) {
    Pulse p;
    EXPECT_TRUE(engine::invokeOperation(p, "Bump", OpArg(int32_t{2})));
    EXPECT_TRUE(engine::invokeOperation(p, "Bump", OpArg(0.5f)));
    EXPECT_FLOAT_EQ(p.bumped, 2.5f);
    EXPECT_FALSE(engine::invokeOperation(p, "Bump", OpArg(std::string("x"))));
    EXPECT_FALSE(engine::invokeOperation(p, "Jump", OpArg()));
    EXPECT_EQ(p.bumps, 2);
    EXPECT_EQ(engine::operationKind(p, "Bump"), engine::OpArgKind::Float);
    EXPECT_TRUE(engine::invokeOperation(p, "Reset", OpArg()));
    EXPECT_EQ(p.bumps, 0);
}

}  // namespace
