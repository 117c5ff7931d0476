// Registration of the test components.
#include "CoreFixtures.h"

#include <unistd.h>

namespace nc::test {
NC_COMPONENT(Probe, NC_FIELD(label), NC_FIELD(number), NC_FIELD(amount), NC_FIELD(flag), NC_FIELD(offset),
             NC_FIELD(tint), NC_FIELD(other), NC_FIELD(peer), NC_FIELD(watcher), NC_FIELD(numbers), NC_FIELD(onClick),
             NC_OP(Ping), NC_OP(Pick))
NC_COMPONENT(Quiet, NC_FIELD(value))
NC_STATIC(Probe, counter)
}  // namespace nc::test
