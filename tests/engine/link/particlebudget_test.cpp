// The live link's particle objects share one budget: pool sizes past it are
// answered with an error reply and not taken, links whose default pool would
// pass it are not made, and what was taken stays within it.
#include <string>

#include "engine/link/linkfixture.h"

TEST_F(LinkFixture, ParticleRequestsPastTheBudgetAreRefused) {
    const uint32_t budget = elParticleManager::kParticleBudget;
    int refused = 0, taken = 0;
    const int created = 100;
    for (int i = 0; i < created; ++i)
        ASSERT_EQ("OK\r\n;", run(("CREATE PARTICLE p" + std::to_string(i)).c_str())) << i;
    // Every one made asks for 4096 particles.
    for (int i = 0; i < created; ++i) {
        const std::string reply = run(("SET p" + std::to_string(i) + " Max_Particles 4096").c_str());
        if (reply == "OK\r\n;") ++taken;
        else {
            EXPECT_EQ(std::string(elParticleManager::kBudgetRefusal) + "\r\n;", reply) << i;
            ++refused;
        }
        ASSERT_LE(elParticleManager::instance().particlesHeld(), budget) << i;
    }
    EXPECT_GT(taken, 0);
    EXPECT_GT(refused, 0);
    // The budget is spent: a further link is not made either, and the reply says why.
    if (elParticleManager::instance().particlesHeld() + 1024 > budget)
        EXPECT_EQ("CREATE past the particle budget.\r\n;", run("CREATE PARTICLE more"));
    // A refused link keeps its pool as it was.
    elParticleEmitterLink* last = elParticleManager::instance().links.back().get();
    EXPECT_EQ(1024, last->emitter->params.maxParticles);
    EXPECT_EQ(1024u, last->emitter->capacity());
    // Smaller pools still fit; starting them all is harmless.
    EXPECT_EQ("OK\r\n;", run(("SET p" + std::to_string(created - 1) + " Max_Particles 8").c_str()));
    EXPECT_EQ("OK\r\n;", run("START_ALL"));
    elParticleManager::instance().update(1.0f / 60.0f);
    EXPECT_LE(elParticleManager::instance().particlesHeld(), budget);
}

TEST_F(LinkFixture, LinksWhoseDefaultPoolPassesTheBudgetAreNotMade) {
    const uint32_t perLink = 1024;
    const uint32_t fit = elParticleManager::kParticleBudget / perLink;
    for (uint32_t i = 0; i < fit; ++i)
        ASSERT_EQ("OK\r\n;", run(("CREATE PARTICLE q" + std::to_string(i)).c_str())) << i;
    bool handled = true;
    EXPECT_EQ("CREATE past the particle budget.\r\n;", run("CREATE PARTICLE past", &handled));
    EXPECT_FALSE(handled);
    EXPECT_EQ("Not found.\r\n;", run("CREATE NOPE past")) << "an unknown type is answered apart from the budget";
    EXPECT_EQ(fit, elParticleManager::instance().links.size());
    // Shrinking one makes room again.
    EXPECT_EQ("OK\r\n;", run("SET q0 Max_Particles 0"));
    EXPECT_EQ("OK\r\n;", run("CREATE PARTICLE past"));
}
