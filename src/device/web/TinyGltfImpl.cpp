// Debian ships tinygltf's implementation as a native library only; the web
// build compiles it from the same header, with the image coder it calls (the
// render layer keeps private copies of its own, as on the desktop).
#define TINYGLTF_IMPLEMENTATION
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <tiny_gltf.h>
