#pragma once
// Keeps Mesa's libraries loaded until exit, so LeakSanitizer doesn't blame memory
// of a driver that SDL already unloaded (its stack frames would be gone).

#include <dlfcn.h>

namespace bt {

inline void keepGlDriversLoaded() {
  for (const char* lib : {"/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", "libEGL_mesa.so.0",
                          "libGLX_mesa.so.0", "libEGL.so.1"}) {
    dlopen(lib, RTLD_NOW | RTLD_NODELETE);
  }
}

}  // namespace bt
