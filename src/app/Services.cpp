#include "app/Services.h"

namespace bt {

void installServices(ServiceContext& ctx) {
  (void)ctx;
}

}  // namespace bt
