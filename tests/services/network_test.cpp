/*
 * Checks that an override replaces the system's reachability answer until it is cleared, with no
 * error logged on the way.
 */
#include <gtest/gtest.h>

#include "services/network.hpp"
#include "support/headless.hpp"

namespace engine {
namespace {

using NetworkTest = test::HeadlessTest;

TEST_F(NetworkTest, OverridePinsTheAnswerUntilCleared) {
    Network& net = network(engine);
    EXPECT_EQ(net.internetReachability(), Network::systemReachability());
    for (auto pinned :
         {NetworkReachability::NotReachable, NetworkReachability::ReachableViaLocalAreaNetwork}) {
        net.setOverride(pinned);
        // Looked up again through the engine, so the pin must hold beyond the reference that set
        // it.
        EXPECT_EQ(network(engine).internetReachability(), pinned);
    }
    net.setOverride(std::nullopt);
    EXPECT_EQ(net.internetReachability(), Network::systemReachability());
    EXPECT_EQ(log().count(LogLevel::Error), 0u);
}

}  // namespace
}  // namespace engine
