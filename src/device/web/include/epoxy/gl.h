#pragma once
// WebGL2 is OpenGL ES 3.0 and needs no loader: the renderer's GL header on the web.
#include <GLES3/gl3.h>
#include <GLES2/gl2ext.h>
