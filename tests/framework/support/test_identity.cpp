// The framework's tests run without a game: this identity stands in for one, shaped like every
// game's (a number, three modes, twenty credit lines, digest values) while naming none.
#include <gtest/gtest.h>

#include <string>

#include "framework/game_info.h"

namespace {

framework::GameIdentity TestIdentity() {
    framework::GameIdentity id;
    id.title = "Testbed";
    id.number = 7;
    id.command = "testbed";
    for (int line = 1; line <= 20; ++line) id.credits.push_back("Credit line " + std::to_string(line));
    id.songs = {{77, "Hoplark", 17, 125}};
    id.modes = {"Easy", "Middle", "Tough"};
    id.digest_values = {{"health", true}, {"count", false}};
    id.replay_magic = "TESTBDRP";
    // The tests that want the engine test run it themselves.
    id.engine_test_fps = 0;
    return id;
}

class TestGameIdentity : public ::testing::Environment {
  public:
    void SetUp() override { framework::SetGameIdentity(TestIdentity()); }
};

[[maybe_unused]] const ::testing::Environment* const registered =
    ::testing::AddGlobalTestEnvironment(new TestGameIdentity);

}  // namespace
