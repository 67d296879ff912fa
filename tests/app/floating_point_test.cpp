// Runs replay the same on every machine only if floating point rounds the same: the build rule that no
// multiply-add is fused, for every file of the game, checked on the build's own compile commands.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

namespace engine {
namespace {

TEST(FloatingPoint, EveryFileOfTheGameIsBuiltWithoutFusedMultiplyAdds) {
    std::ifstream in(ARROWDASH_COMPILE_COMMANDS);
    ASSERT_TRUE(in) << "no compile commands at " << ARROWDASH_COMPILE_COMMANDS;
    const nlohmann::json commands = nlohmann::json::parse(in);
    const std::string sources = std::string(ARROWDASH_SOURCE_DIR) + "/src/";
    int checked = 0;
    for (const nlohmann::json& entry : commands) {
        const std::string file = entry.value("file", "");
        if (file.rfind(sources, 0) != 0) continue;
        const std::string command =
            entry.contains("command") ? entry["command"].get<std::string>() : entry["arguments"].dump();
        EXPECT_NE(command.find("-ffp-contract=off"), std::string::npos) << file;
        // A later flag would undo it.
        EXPECT_EQ(command.find("-ffp-contract=fast"), std::string::npos) << file;
        EXPECT_EQ(command.find("-ffast-math"), std::string::npos) << file;
        ++checked;
    }
    EXPECT_GT(checked, 100);
}

}  // namespace
}  // namespace engine
