// PELMAR_START_STATE: only the debug launch menu and the vehicle test.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "game/flow/statemanager.h"
#include "game/flow/states/startmenu.h"

namespace {

TEST(StartSwitch, AcceptsOnlyTheTwoDeveloperStates) {
    const struct {
        const char* value;
        int32_t state;
    } cases[] = {{nullptr, kStateNone}, {"", kStateNone},  {"8", kStateDebugLaunch}, {"38", kStateVehicleTest},
                 {"30", kStateNone},    {"50", kStateNone}, {"8x", kStateNone},      {" 8", kStateNone},
                 {"-8", kStateNone},    {"99999999999999999999", kStateNone}};
    for (const auto& c : cases) {
        if (c.value)
            setenv("PELMAR_START_STATE", c.value, 1);
        else
            unsetenv("PELMAR_START_STATE");
        EXPECT_EQ(gaStartMenu::chosenStartState(), c.state) << (c.value ? c.value : "(unset)");
    }
    unsetenv("PELMAR_START_STATE");
}

}  // namespace
