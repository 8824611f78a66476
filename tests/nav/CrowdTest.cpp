// Hundreds of agents chasing one target at once: they all join, close in without walking through each
// other or off the floor, and a steady frame of navigation allocates nothing.
#include <gtest/gtest.h>
#include <recastnavigation/DetourAlloc.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "NavFixture.h"

using engine::Vec3;
using navtest::agentComponent;
using navtest::flatDistance;
using navtest::kDt;
using navtest::NavTest;
using navtest::SceneText;

namespace {
std::atomic<bool> gCounting{false};
std::atomic<long> gAllocations{0};

void* countedDetourAlloc(size_t size, dtAllocHint) {
    if (gCounting.load(std::memory_order_relaxed)) gAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size);
}
void detourFree(void* p) { std::free(p); }
}  // namespace

// Counts every plain allocation of the process while a test asks for it. The replacements pair malloc
// with free, which g++ cannot see through.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    if (gCounting.load(std::memory_order_relaxed)) gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

TEST_F(NavTest, ThreeHundredAgentsChaseTogetherAndASteadyFrameAllocatesNothing) {
    dtAllocSetCustom(countedDetourAlloc, detourFree);
    constexpr int kColumns = 20, kRows = 15;
    SceneText text;
    text.floor();
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c)
            text.add("A" + std::to_string(r * kColumns + c), {-15.2f + 1.6f * c, 0, -11.2f + 1.6f * r},
                     agentComponent(R"("speed": 3.5, "stoppingDistance": 0.5)"));
    startNav(text);
    ASSERT_EQ(nav.agentCount(), kColumns * kRows);
    std::vector<engine::NavAgent*> agents;
    for (int i = 0; i < kColumns * kRows; ++i) agents.push_back(agent("A" + std::to_string(i)));

    auto target = [](float t) { return Vec3{4 * std::cos(0.5f * t), 0, 4 * std::sin(0.5f * t)}; };
    auto meanDistance = [&](float t) {
        float sum = 0;
        for (auto* a : agents) sum += flatDistance(position(a), target(t));
        return sum / static_cast<float>(agents.size());
    };
    const float startMean = meanDistance(0);

    float t = 0;
    auto chase = [&](int frameCount, bool counted) {
        for (int i = 0; i < frameCount; ++i, t += kDt) {
            if (!counted) {
                for (auto* a : agents) a->setDestination(target(t));
                frames(1);
                continue;
            }
            // Just the navigation's part of a frame: the requests and the crowd step with its write-back.
            eng->clock().deltaTime = kDt;
            gCounting = true;
            for (auto* a : agents) a->setDestination(target(t));
            nav.lateFrame(scene());
            gCounting = false;
        }
    };
    chase(180, false);
    gAllocations = 0;
    chase(120, true);
    EXPECT_EQ(gAllocations.load(), 0);
    dtAllocSetCustom(nullptr, nullptr);

    EXPECT_EQ(nav.agentCount(), kColumns * kRows);
    const float edge = 20.0f - engine::nav::kAgentRadius + 0.05f;
    float closestPair = 1e9f;
    for (size_t i = 0; i < agents.size(); ++i) {
        const Vec3 p = position(agents[i]);
        ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
        EXPECT_LE(std::fabs(p.x), edge);
        EXPECT_LE(std::fabs(p.z), edge);
        EXPECT_NEAR(p.y, 0.0f, 0.1f);
        for (size_t j = i + 1; j < agents.size(); ++j)
            closestPair = std::min(closestPair, flatDistance(p, position(agents[j])));
    }
    EXPECT_LT(meanDistance(t), startMean * 0.6f);
    // Two radii are 1.0: a pile of 300 pushing towards one point squeezes, but no two merge.
    EXPECT_GT(closestPair, 0.25f);
}
