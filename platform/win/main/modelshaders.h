// The model contexts' questions to the shaders, answered by the render
// device's shader manager: installed once the device exists.
#pragma once

void installModelShaderHooks();
