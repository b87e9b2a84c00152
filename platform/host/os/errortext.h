// The system's message text for an error number.
#pragma once
#include <string>

namespace host {
std::string systemErrorText(int code);
}
