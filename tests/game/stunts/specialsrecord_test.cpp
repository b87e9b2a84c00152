// The circle bonus as the rider's trick messages reach the specials record: a
// trick counts once it has reached its hold, scores the bonus at its first end or
// landing message while a circle is open, and only once however it ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/stunts/specialsrecord.h"

namespace {

struct Message {
    int32_t car;
    int32_t id;
};

struct Case {
    const char* what;
    bool open;
    std::vector<Message> messages;
    std::string bonuses;  // one character a message: 'B' scores the bonus, '.' does not
};

TEST(SpecialsRecord, ACompletedTrickEarnsTheCircleBonusOnce) {
    const Case cases[] = {
        {"lazy boy played out in the air", true, {{0, 46}, {0, 51}}, ".B"},
        {"superman played out", true, {{0, 44}, {0, 49}}, ".B"},
        {"nac-nac landed completed", true, {{0, 47}, {0, 52}}, ".B"},
        {"superman through the tsunami", true, {{0, 44}, {0, 45}, {0, 50}}, "..B"},
        {"nac-nac look back, then the nac-nac plays out", true, {{0, 47}, {0, 48}, {0, 53}, {0, 52}}, "..B."},
        {"nac-nac look back, then lands with the chain's message", true, {{0, 47}, {0, 48}, {0, 53}, {0, 53}}, "..B."},
        {"landing inside an unscored chain", true, {{0, 44}, {0, 39}}, ".B"},
        {"outside every circle", false, {{0, 46}, {0, 51}}, ".."},
        {"an end message without a hold first", true, {{0, 51}}, "."},
        {"a hold that never ends (wrecked landing)", true, {{0, 46}}, "."},
        {"chain holds alone start nothing", true, {{0, 45}, {0, 48}, {0, 50}}, "..."},
        {"two tricks, two bonuses", true, {{0, 46}, {0, 51}, {0, 44}, {0, 49}}, ".B.B"},
        {"another car's hold does not start this car's trick", true, {{1, 46}, {0, 51}, {1, 51}}, "..B"},
        {"cars outside 0 to 11 are not followed", true, {{12, 46}, {12, 51}, {-1, 46}, {-1, 51}}, "...."},
        {"other messages pass by", true, {{0, 46}, {0, 37}, {0, 2}, {0, 51}}, "...B"},
    };
    for (const Case& c : cases) {
        gaSpecialsRecord record;
        record.setInCircle(c.open, 0.0f);
        std::string got;
        for (const Message& m : c.messages) got += record.completesTrickForBonus(m.car, m.id) ? 'B' : '.';
        EXPECT_EQ(c.bonuses, got) << c.what;
    }
}

TEST(SpecialsRecord, TheBonusIsJudgedWhenTheTrickCompletes) {
    struct Step {
        const char* what;
        int action;  // 0 enter, 1 leave, 2 count down, 3 reset
        float seconds;
        bool bonus;
    };
    // Every step runs one trick (hold, then end) after its action.
    const Step steps[] = {
        {"inside", 0, 0.0f, true},
        {"long inside", 2, 30.0f, true},
        {"just left", 1, 0.0f, true},
        {"0.9 s after leaving", 2, 0.9f, true},
        {"the grace ran out", 2, 0.2f, false},
        {"entered again", 0, 0.0f, true},
        {"a new race", 3, 0.0f, false},
    };
    gaSpecialsRecord record;
    for (const Step& s : steps) {
        if (s.action == 0) record.setInCircle(true, gaSpecialsRecord::kCircleGraceSeconds);
        if (s.action == 1) record.setInCircle(false, gaSpecialsRecord::kCircleGraceSeconds);
        if (s.action == 2) record.update(s.seconds);
        if (s.action == 3) record.reset();
        EXPECT_FALSE(record.completesTrickForBonus(0, 46)) << s.what;
        EXPECT_EQ(s.bonus, record.completesTrickForBonus(0, 51)) << s.what;
    }
    // A trick under way when the race restarts is forgotten with it.
    record.setInCircle(true, gaSpecialsRecord::kCircleGraceSeconds);
    record.completesTrickForBonus(3, 47);
    record.reset();
    record.setInCircle(true, gaSpecialsRecord::kCircleGraceSeconds);
    EXPECT_FALSE(record.completesTrickForBonus(3, 52));
}

}  // namespace
