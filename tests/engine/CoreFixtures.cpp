// Registration of the test components.
#include "CoreFixtures.h"

#include "engine/core/Register.h"

#include <unistd.h>

namespace nc::test {
NC_COMPONENT(Probe, NC_OP(Ping), NC_OP(Pick))
NC_COMPONENT(Quiet)
NC_STATIC(Probe, counter)
}  // namespace nc::test
