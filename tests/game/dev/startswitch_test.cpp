// PELMAR_START_STATE: the developer states and the screens no other screen opens.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "game/base/statemanager.h"
#include "game/menus/frontend/startmenu.h"

namespace {

// Only the exact decimal text of the listed state numbers is accepted. Unset or empty values,
// other numbers, trailing characters, a leading space or sign, and values too large to fit all
// give kStateNone.
TEST(StartSwitch, AcceptsOnlyItsStates) {
    const struct {
        const char* value;
        int32_t state;
    } cases[] = {{nullptr, kStateNone},    {"", kStateNone},          {"8", kStateDebugLaunch},
                 {"38", kStateVehicleTest}, {"26", kStateCredits},     {"5", kStateInternetPopup},
                 {"9", kStateSimpleMenu},   {"10", kStateOptions},     {"11", kStateControlOptions},
                 {"12", kStateDisplayOptions}, {"24", kStateControllerMap}, {"35", kStateMessageBox},
                 {"30", kStateNone},        {"50", kStateNone},        {"4", kStateNone},
                 {"8x", kStateNone},        {" 8", kStateNone},        {"-8", kStateNone},
                 {"99999999999999999999", kStateNone}};
    for (const auto& c : cases) {
        if (c.value)
            setenv("PELMAR_START_STATE", c.value, 1);
        else
            unsetenv("PELMAR_START_STATE");
        EXPECT_EQ(gaStartMenu::chosenStartState(), c.state) << (c.value ? c.value : "(unset)");
    }
    // The variable is removed so later tests do not inherit the last case's value.
    unsetenv("PELMAR_START_STATE");
}

}  // namespace
