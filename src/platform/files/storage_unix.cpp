// On a disk a written and closed file is kept: nothing to hand over.

#include "platform/files/storage.h"

namespace osfile {

bool needsHandOver()
{
    return false;
}

int handOver()
{
    return 0;
}

} // namespace osfile
