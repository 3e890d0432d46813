// Ids of the texts of the string table that code names directly (popups, fixed labels, questions):
// one list beside the table, so screens never carry a bare string number.
#ifndef ORX_GFX_STRING_IDS_H
#define ORX_GFX_STRING_IDS_H

#include "platform/os/os_types.h"

enum ORXGFX_StringId : u32 {
    ORXSTR_AUTO_TUNE = 2,
    ORXSTR_MANUAL_TUNE = 3,
    ORXSTR_TIMER_SETTINGS = 21,              // "Timer Settings"
    ORXSTR_SERIAL_NO = 75,                   // "S.NO"
    ORXSTR_TIMER_MODE = 108,                 // "Timer Mode"
    ORXSTR_DURATION = 112,                   // "Duration"
    ORXSTR_ONCE = 113,                       // "Once"; "Daily", "Weekly", "Mon-Fri" follow
    ORXSTR_SCHEDULE_CONFLICT = 119,          // "Schedule Conflict"
    ORXSTR_SLEEP_TIMER = 147,                // "Sleep Timer"
    ORXSTR_SLEEP_15_MIN = 148,               // "15 Min"; up to "180 Min" (159) in 15-minute steps
    ORXSTR_DELETE = 190,                     // "Delete"
    ORXSTR_OFF = 192,                        // "Off"
    ORXSTR_SAVE = 194,                       // "Save"
    ORXSTR_INVALID_WAKEUP_TIME = 205,        // "Invalid WakeUp Date & Time..."
    ORXSTR_NO_SCHEDULING_TIMER = 208,        // "No more Scheduling Timer"
    ORXSTR_DELETE_ALL = 337,                 // "Delete All"
    ORXSTR_SERVICE_NAME = 341,               // "Service Name"
    ORXSTR_DATE = 342,                       // "Date"
    ORXSTR_TIME = 343,                       // "Time"
    ORXSTR_DELETE_TIMER_QUESTION = 347,      // "Do You Want to Delete the Timer ?"
    ORXSTR_DELETE_ALL_TIMERS_QUESTION = 348, // "Do You Want to Delete All Timers ?"
    ORXSTR_TIMER_NO_DEVICE = 431,            // "Can't start timer recording, No device connected !"
    ORXSTR_TIMER_AVOIDED_RECORDING = 464,    // "Timer Operation Avoided. Recording Inprogress in this Carrier."
    ORXSTR_TIMER_STARTED = 465,              // "Timer Operation Started"
    ORXSTR_TIMER_ABORTED = 466,              // "Timer Operation Aborted"
    ORXSTR_TIMER_FINISHED = 467,             // "Timer Operation Finished"
    ORXSTR_TIMER_STOPPED_PLAYBACK = 468,     // "Playback or Timeshift stopped for Timer Recording.."
    ORXSTR_INFORMATION = 15,
    ORXSTR_PROGRESS = 25,
    ORXSTR_FAV_ALL = 123,
    ORXSTR_FAV1 = 124,   // FAV2 to FAV8 follow, 125 to 131
    ORXSTR_FAV8 = 131,
    ORXSTR_FREQUENCY = 172,
    ORXSTR_SYMBOL_RATE = 173,
    ORXSTR_MODULATION = 174,
    ORXSTR_16QAM = 179,
    ORXSTR_32QAM = 180,
    ORXSTR_64QAM = 181,
    ORXSTR_128QAM = 182,
    ORXSTR_256QAM = 183,
    ORXSTR_ON = 191,
    ORXSTR_YES = 195,
    ORXSTR_NO = 196,
    ORXSTR_PLEASE_WAIT = 199,                // "Please Wait..."
    ORXSTR_SAVING_PLEASE_WAIT = 202,         // "Saving, Please wait..."
    ORXSTR_FACTORY_RESET_IN_PROGRESS = 203,  // "Factory Reset Inprogress"
    ORXSTR_DATABASE_EMPTY = 207,             // "Service NOT available", shown when nothing is stored
    ORXSTR_DELETE_ALL_IN_PROGRESS = 209,     // "Delete all channel Inprogress"
    ORXSTR_SERVICE_NOT_AVAILABLE = 210,      // "Service NOT available"
    ORXSTR_SW_NOT_AVAILABLE = 211,
    ORXSTR_SEARCHING_NEW_SOFTWARE = 214,     // "Searching New Software..."
    ORXSTR_NEW_SOFTWARE_FOUND = 215,         // "New Software Found"
    ORXSTR_INPUT_PASSWORD = 217,
    ORXSTR_WRONG_PASSWORD = 218,             // "WRONG Password ", its trailing blank kept
    ORXSTR_NO_SERVICE_PLEASE_TUNE = 227,
    ORXSTR_NO_SIGNAL = 228,
    ORXSTR_HD_CHANNEL = 229,
    ORXSTR_DO_YOU_LIKE_TO_SAVE = 256,
    ORXSTR_DO_YOU_LIKE_TO_DO_OTA = 259,      // "Do you like to do OTA ?"
    ORXSTR_SCAN_FAILED = 336,                // "Scan Failed !"
    ORXSTR_BOX_TO_STANDBY = 349,             // "Box go to Standby"
    ORXSTR_SIGNAL_NOT_LOCKED = 358,          // "Signal not locked, Please check cable or input freq."
    ORXSTR_UNKNOWN = 419,
    ORXSTR_USB_INITIALIZING = 428,           // "USB Initializing.."
    ORXSTR_USB_READY = 429,                  // "USB Ready"
    ORXSTR_USB_REMOVED = 430,                // "USB Removed"
    ORXSTR_OPERATION_NOT_ALLOWED_PVR = 407,
    ORXSTR_GOING_TO_UPGRADE_CARRIER = 451,   // "Going to Upgrade Carrier.."  // "Operation Not Allowed - DVR Function Inprogress"
    ORXSTR_CANNOT_TOGGLE_TV_RADIO = 423,     // "Can not toggle TV/RADIO - Recording Inprogress"
    ORXSTR_UNLOCK_TO_RECORD = 471,           // "Please Unlock the Service to start Recording."
    ORXSTR_UNLOCK_TO_TIMESHIFT = 472,        // "Please Unlock the Service to start Timeshift."
    ORXSTR_DEVICE_INIT_FAILED = 474,
    ORXSTR_UPGRADE_LATEST_SW = 597,          // "Do you want to upgrade th latest S/W ?"
    ORXSTR_REQ_PID = 625,                    // "Req.PID"
    ORXSTR_SIG_LEVEL = 632,                  // "Sig.Level"
    ORXSTR_SEARCHING = 772,                  // "Searching... "
    ORXSTR_OTA_MENU = 773,                   // "OTA Menu"
    ORXSTR_OTA_NO_SIGNAL = 774,              // "NO SIGNAL"
    ORXSTR_SOFTWARE_FOUND_REBOOT = 776,      // "Software found, STB Reboot Automatically..."
    ORXSTR_ENTER_VALID_DATA = 777,           // "Please Enter valid data..."
    ORXSTR_NIT_MODE = 784,
    ORXSTR_TOTAL_CHANNELS = 788,
    ORXSTR_HELP_EXIT = 789,
    ORXSTR_HELP_OK = 790,
    ORXSTR_HELP_BACK = 791,
    ORXSTR_HELP_DIGITS = 792,                // "0 - 9"
    // The main menu and the service edit screens.
    ORXSTR_CHANNEL_TUNE = 1,
    ORXSTR_EPG = 4,
    ORXSTR_PROGRAM = 5,
    ORXSTR_SERVICE_EDIT = 6,
    ORXSTR_EDIT_FAVOURITES = 7,
    ORXSTR_SYSTEM = 12,
    ORXSTR_RESTORE_FACTORY_DEFAULT = 14,
    ORXSTR_SYSTEM_OPTIONS = 18,
    ORXSTR_VIDEO_SETTINGS = 19,
    ORXSTR_PARENTAL_GUIDANCE = 20,           // "Parental Guidence"
    ORXSTR_LOCK_UNLOCK = 43,
    ORXSTR_FAV = 44,
    ORXSTR_CHANNEL_LOCK = 106,
    ORXSTR_AUDIO_LANGUAGE = 140,
    ORXSTR_AUDIO_TRACK = 141,
    ORXSTR_TV_CHANNELS = 185,
    ORXSTR_DELETE_ALL_CHANNELS_QUESTION = 254,
    ORXSTR_FACTORY_RESET_QUESTION = 255,
    ORXSTR_USB = 300,
    ORXSTR_RECORD = 301,
    ORXSTR_USB_INFORMATION = 302,
    ORXSTR_TOGGLE_FAVOURITE = 346,
    ORXSTR_ADD_SERVICES_TO_LIST = 354,       // "(+) Add Services To List"
    ORXSTR_ENTER_OLD_PIN = 355,
    ORXSTR_ENTER_NEW_PIN = 356,
    ORXSTR_ENTER_CONFIRM_NEW_PIN = 357,
    ORXSTR_PASSWORD_CHANGED = 361,           // "Password Changed Successfully"
    ORXSTR_NO_USB = 425,
    ORXSTR_ADD_DELETE = 639,
    ORXSTR_MEDIA = 761,
    ORXSTR_WEB = 785,
    ORXSTR_INTERNET_SETTINGS = 786,
    ORXSTR_USB_SW_UPDATE = 793,
    // The event guide and its boxes.
    ORXSTR_NO_EVENT = 317,                   // "No event"
    ORXSTR_SCHEDULE_RECORD = 634,            // "Record"
    ORXSTR_SCHEDULE_TYPE = 635,              // "Schedule Type"
    ORXSTR_SCHEDULE_MODE = 636,              // "Schedule Mode"
    ORXSTR_SCHEDULE_SERVICE = 637,           // "Service"
};

#endif
