// The artwork that screens place by name, as ORXGFX_Img records in the library's data. The
// names and sizes are fixed (screens lay out around them); the pictures are plain shapes
// painted once when the library loads.
#ifndef ORX_GFX_IMAGES_H
#define ORX_GFX_IMAGES_H

#include "gfx/areas.h"

// Names each picture once with its width and height and leaves the use to the macro passed as X.
// This header expands it into declarations, and gfx/images.cpp expands it again into pixel stores
// and pointer definitions, so adding an entry here both declares and defines the picture. An entry
// that the painting table does not name comes out as a plain box. The sizes become template
// arguments and fix the static memory at four bytes per pixel: 720 x 576 takes 1,658,880 bytes.
#define ORXGFX_IMAGE_LIST(X) \
    X(MainmenuBGIcon, 720, 576) \
    X(guacNewNFFocusIconRed, 120, 40) X(guacNewNFFocusIconBlack, 120, 40) X(guacBlackIcon, 120, 40) \
    X(guacNewNFFocusIcon, 24, 24) \
    X(guacNavigationIcon, 50, 50) X(guacOKIcon, 50, 50) X(guacBackIcon, 50, 50) X(guacExitIcon, 126, 50) \
    X(guacColorButtonRedIcon, 30, 20) X(guacColorButtonGreenIcon, 30, 20) \
    X(guacColorButtonYellowIcon, 30, 20) X(guacColorButtonBlueIcon, 30, 20) \
    X(guacLeftArrowIcon, 18, 23) X(guacRightArrowIcon, 18, 23) \
    X(guacChennalMinusIcon, 62, 24) X(guacChennalplusIcon, 62, 24) X(guacNumbericHelpIcon, 50, 24) \
    X(guacFAVIcon, 50, 24) \
    X(guacScrambledIcon, 20, 20) X(guacLockIcon, 20, 20) X(guacLockBlackIcon, 20, 20) \
    X(guacMultiAudioIcon, 20, 20) X(guacSelectTickIcon, 20, 20) X(guacTimerIcon, 20, 20) \
    X(guacRedTimerIcon, 20, 20) X(guacFavListIcon, 22, 22) X(guacRecIconList, 22, 22) \
    X(guacEpgSheduleInfo, 24, 24) X(guacInfoIcon, 24, 24) X(favStar_bin, 27, 26) \
    X(guacLogo, 102, 68) X(guacMuteIcon, 40, 40) X(RecIcon, 80, 30) \
    X(PlayIcon, 38, 62) X(PauseIcon, 38, 62) X(FastForward, 38, 62) X(FastRewind, 38, 62) \
    X(VoumebarSound, 30, 50) \
    X(DigialNum0, 32, 32) X(DigialNum1, 32, 32) X(DigialNum2, 32, 32) X(DigialNum3, 32, 32) \
    X(DigialNum4, 32, 32) X(DigialNum5, 32, 32) X(DigialNum6, 32, 32) X(DigialNum7, 32, 32) \
    X(DigialNum8, 32, 32) X(DigialNum9, 32, 32) X(guacPasswordUnlockIcon, 36, 44) \
    X(USB_Disconneted, 50, 24) X(USB_Conneted, 50, 24) \
    X(foldericon, 30, 30) X(unknown, 30, 30) X(mp3icon, 30, 30) X(unknownmp3icon, 30, 30) \
    X(wavicon, 30, 30) X(wav1icon, 30, 30) X(aifficon, 30, 30) X(wmaicon, 30, 30) X(jpgicon, 30, 30) \
    X(pngicon, 30, 30) X(mpgicon, 30, 30) X(movicon, 30, 30) X(mkvicon, 30, 30) X(flvicon, 30, 30) \
    X(mp4icon, 30, 30) X(daticon, 30, 30) X(tsicon, 30, 30) X(vobicon, 30, 30) X(aviicon, 30, 30) \
    X(divxicon, 30, 30) X(wmvicon, 30, 30) X(threegpicon, 30, 30) \
    X(guacMainMenuTuneIcon, 130, 100) X(guacMainMenuEditIcon, 130, 100) \
    X(guacMainMenuSystemIcon, 130, 100) X(guacMainMenuSettingIcon, 130, 100) \
    X(guacMainmenuPvrIcon, 130, 100) \
    X(guacMainLeftArrowIcon, 24, 40) X(guacMainRightArrowIcon, 24, 40) X(guacDownArrowIcon, 35, 29) \
    X(guacLVRowIcon, 28, 44) X(guacHomeIcon, 70, 70) X(guacAddLogo, 167, 134) \
    X(guacLeftDualSpeaker, 48, 48) X(guacRightDualSpeaker, 48, 48) X(guacMuteSymbol, 32, 32)

// Without braces, extern "C" also makes this a declaration with external linkage. Inside a braced
// block the same const pointer would be a definition lacking its initialiser.
#define ORXGFX_DECLARE_IMAGE(name, w, h) extern "C" const ORXGFX_Img* const name;
// Declares variables filled in at load time, not compile-time constants.
ORXGFX_IMAGE_LIST(ORXGFX_DECLARE_IMAGE)
#undef ORXGFX_DECLARE_IMAGE

#endif
