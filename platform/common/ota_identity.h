// The identity of the simulated box as its boot loader reports it, and as the bundled sample
// network's software stream announces it for that box: the generator (tools/orxtsgen) and the
// loader stand-in (platform/chipsim/loader.cpp) both take it from here, so a box fresh from the
// factory matches the stream it is given and the two cannot drift apart.
#ifndef ORX_PLATFORM_COMMON_OTA_IDENTITY_H
#define ORX_PLATFORM_COMMON_OTA_IDENTITY_H

#include <stdint.h>

// Manufacturer id (the 24-bit OUI of the DSM-CC compatibility descriptors).
#define ORXOTA_BOX_OUI 0x000A4Fu
// Hardware value of the box (the loader's hardware version, the descriptor's model word).
#define ORXOTA_BOX_HARDWARE 0x0001u
// Software version of the image a fresh box runs, which the sample stream announces.
#define ORXOTA_BOX_SOFTWARE 0x0001u

#endif
