/*
 * Releases the counted reference when the override is destroyed.
 */
#include "engine/visual/visualshader.h"

elVisualShader::~elVisualShader() { reference.reset(); }
