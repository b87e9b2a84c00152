// Puts the front end's states (logos, title, driver select, confirm pop-up, the
// video state) into
// the state manager in place of the ones the game flow made.
#pragma once

void gaInstallMenuStates();
