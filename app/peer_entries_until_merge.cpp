// A plain stand-in of the standby step's entry that the dispatch calls, so that this branch
// links and its tests run before that component is merged. The merge replaces this whole file
// by the component's own.
#include "app/bootprocess.h"

extern "C" {

u32 BOOTPROCESS_BoxStandByHandling(void) { return 0; }

}  // extern "C"
