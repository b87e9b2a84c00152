// OpenGL core entry points for the graphics stand-in (resolved through the
// system's GL dispatch library; a 4.5 core context is made by the device).
#pragma once
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/glcorearb.h>
