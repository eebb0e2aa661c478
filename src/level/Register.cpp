#include "level/Register.h"

#include "level/CLProgress.h"

namespace bt {
void registerLevelComponents(TypeRegistry& types) { types.add<CLProgress>("CLProgress"); }
}  // namespace bt
