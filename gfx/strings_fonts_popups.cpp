// The string table, the UI fonts and the popup messages.
#include "gfx/strings_fonts_popups.h"

#include <string.h>

#include <atomic>

#include "gfx/app_services.h"
#include "gfx/dialog.h"
#include "gfx/dialog_ids.h"
#include "gfx/string_ids.h"
#include "platform/os/task.h"

// The face is built into the library, as the box carries it in its data.
asm(".section .rodata.orxfont,\"a\"\n"
    ".global FontData\n"
    ".type FontData, @object\n"
    ".balign 16\n"
    "FontData:\n"
    ".incbin \"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf\"\n"
    "FontDataEnd:\n"
    ".size FontData, FontDataEnd - FontData\n"
    ".global FontDataSize\n"
    ".type FontDataSize, @object\n"
    ".balign 4\n"
    "FontDataSize:\n"
    ".long FontDataEnd - FontData\n"
    ".size FontDataSize, 4\n"
    ".previous\n");

extern "C" {

// Ids that no screen of this system shows keep an empty text.
const char* const acStringEnglist[ORXAPP_STRING_COUNT] = {
    /* 0 */ "Main Menu",
    /* 1 */ "Channel Tune",
    /* 2 */ "Auto Tune",
    /* 3 */ "Manual Tune",
    /* 4 */ "EPG",
    /* 5 */ "Program",
    /* 6 */ "Service Edit",
    /* 7 */ "Edit Favourites",
    /* 8 */ "Delete All Channels",
    /* 9 */ "",
    /* 10 */ "",
    /* 11 */ "Message",
    /* 12 */ "System",
    /* 13 */ "Upgrade SW",
    /* 14 */ "Restore Factory Default",
    /* 15 */ "Information",
    /* 16 */ "Signal Level",
    /* 17 */ "Settings",
    /* 18 */ "System Options",
    /* 19 */ "Video Settings",
    /* 20 */ "Parental Guidence",
    /* 21 */ "Timer Settings",
    /* 22 */ "Slide Show",
    /* 23 */ "Unable to decode - could not display the image",
    /* 24 */ "Channel Search",
    /* 25 */ "Progress",
    /* 26 */ "Genre List",
    /* 27 */ "MALAYALAM",
    /* 28 */ "TAMIL",
    /* 29 */ "SPORTS",
    /* 30 */ "ENTERTAINMENT",
    /* 31 */ "NEWS",
    /* 32 */ "MUSIC",
    /* 33 */ "MOVIES",
    /* 34 */ "KIDS",
    /* 35 */ "INFOTAINMENT",
    /* 36 */ "LIFESTYLE",
    /* 37 */ "DEVOTIONAL",
    /* 38 */ "REGIONAL",
    /* 39 */ "RADIO",
    /* 40 */ "Video PID",
    /* 41 */ "Audio PID",
    /* 42 */ "PCR PID",
    /* 43 */ "Lock/Unlock",
    /* 44 */ "FAV",
    /* 45 */ "Add",
    /* 46 */ "",
    /* 47 */ "",
    /* 48 */ "",
    /* 49 */ "",
    /* 50 */ "",
    /* 51 */ "",
    /* 52 */ "",
    /* 53 */ "",
    /* 54 */ "",
    /* 55 */ "",
    /* 56 */ "",
    /* 57 */ "",
    /* 58 */ "",
    /* 59 */ "",
    /* 60 */ "",
    /* 61 */ "",
    /* 62 */ "",
    /* 63 */ "",
    /* 64 */ "",
    /* 65 */ "",
    /* 66 */ "",
    /* 67 */ "",
    /* 68 */ "",
    /* 69 */ "",
    /* 70 */ "",
    /* 71 */ "",
    /* 72 */ "",
    /* 73 */ "",
    /* 74 */ "",
    /* 75 */ "S.NO",
    /* 76 */ "TIME",
    /* 77 */ "",
    /* 78 */ "",
    /* 79 */ "",
    /* 80 */ "",
    /* 81 */ "",
    /* 82 */ "BER",
    /* 83 */ "MER",
    /* 84 */ "e-9",
    /* 85 */ "dBuV",
    /* 86 */ "dB",
    /* 87 */ "OSD Language",
    /* 88 */ "Aspect Ratio",
    /* 89 */ "Audio Mode",
    /* 90 */ "Banner Timeout",
    /* 91 */ "Transparency",
    /* 92 */ "Channel Switch",
    /* 93 */ "LCN Mode",
    /* 94 */ "ENGLISH",
    /* 95 */ "MALAYALAM",
    /* 96 */ "4:3",
    /* 97 */ "16:9",
    /* 98 */ "Auto",
    /* 99 */ "Global",
    /* 100 */ "Single",
    /* 101 */ "BLACK",
    /* 102 */ "FREEZE",
    /* 103 */ "Brightness",
    /* 104 */ "Contrast",
    /* 105 */ "Colour",
    /* 106 */ "Channel Lock",
    /* 107 */ "Menu Lock",
    /* 108 */ "Timer Mode",
    /* 109 */ "Wakeup Channel",
    /* 110 */ "Wakeup Date",
    /* 111 */ "On Time",
    /* 112 */ "Duration",
    /* 113 */ "Once",
    /* 114 */ "Daily",
    /* 115 */ "Weekly",
    /* 116 */ "Mon-Fri",
    /* 117 */ "Monthly",
    /* 118 */ "Yearly",
    /* 119 */ "Schedule Conflict",
    /* 120 */ "Channel List",
    /* 121 */ "TV/Radio",
    /* 122 */ "Group",
    /* 123 */ "ALL",
    /* 124 */ "FAV1",
    /* 125 */ "FAV2",
    /* 126 */ "FAV3",
    /* 127 */ "FAV4",
    /* 128 */ "FAV5",
    /* 129 */ "FAV6",
    /* 130 */ "FAV7",
    /* 131 */ "FAV8",
    /* 132 */ "0 to 9",
    /* 133 */ "9 to 0",
    /* 134 */ "A to Z",
    /* 135 */ "Z to A",
    /* 136 */ "Lock to Unlock",
    /* 137 */ "Unlock to Lock",
    /* 138 */ "PAY to FTA",
    /* 139 */ "FTA to PAY",
    /* 140 */ "Audio Language",
    /* 141 */ "Audio Track",
    /* 142 */ "Channel Level",
    /* 143 */ "Stereo",
    /* 144 */ "Left",
    /* 145 */ "Right",
    /* 146 */ "Mono",
    /* 147 */ "Sleep Timer",
    /* 148 */ "15 Min",
    /* 149 */ "30 Min",
    /* 150 */ "45 Min",
    /* 151 */ "60 Min",
    /* 152 */ "75 Min",
    /* 153 */ "90 Min",
    /* 154 */ "105 Min",
    /* 155 */ "120 Min",
    /* 156 */ "135 Min",
    /* 157 */ "150 Min",
    /* 158 */ "165 Min",
    /* 159 */ "180 Min",
    /* 160 */ "CH+ / CH- for channel change",
    /* 161 */ "SPACE",
    /* 162 */ "CABS",
    /* 163 */ "EPG",
    /* 164 */ "- View",
    /* 165 */ "- Data",
    /* 166 */ "EVT Reminder",
    /* 167 */ "Toggle Day",
    /* 168 */ "No information available",
    /* 169 */ "Start Search",
    /* 170 */ "Signal Level",
    /* 171 */ "Signal Quality",
    /* 172 */ "Frequency",
    /* 173 */ "Symbol Rate",
    /* 174 */ "Modulation",
    /* 175 */ "PAT Mode",
    /* 176 */ "NIT Mode",
    /* 177 */ "kHZ",
    /* 178 */ "(0..9)",
    /* 179 */ "16QAM",
    /* 180 */ "32QAM",
    /* 181 */ "64QAM",
    /* 182 */ "128QAM",
    /* 183 */ "256QAM",
    /* 184 */ "ALL CHANNELS",
    /* 185 */ "TV CHANNELS",
    /* 186 */ "TV CHANNELS :",
    /* 187 */ "RADIO CHANNELS",
    /* 188 */ "RADIO CHANNEL :",
    /* 189 */ "Change Page",
    /* 190 */ "Delete",
    /* 191 */ "On",
    /* 192 */ "Off",
    /* 193 */ "Remove",
    /* 194 */ "Save",
    /* 195 */ "YES",
    /* 196 */ "NO",
    /* 197 */ "Strength",
    /* 198 */ "Quality",
    /* 199 */ "Please Wait...",
    /* 200 */ "Loading, Please wait...",
    /* 201 */ "",
    /* 202 */ "Saving, Please wait...",
    /* 203 */ "Factory Reset Inprogress",
    /* 204 */ "Unavailable channel",
    /* 205 */ "Invalid WakeUp Date & Time...",
    /* 206 */ "NO Subtitle",
    /* 207 */ "Service NOT available",
    /* 208 */ "No more Scheduling Timer",
    /* 209 */ "Delete all channel Inprogress",
    /* 210 */ "Service NOT available",
    /* 211 */ "SW NOT AVAILABLE",
    /* 212 */ "STB HAS SAME VERSION",
    /* 213 */ "STB HAS HIGH VERSION",
    /* 214 */ "Searching New Software...",
    /* 215 */ "New Software Found",
    /* 216 */ "No New Software",
    /* 217 */ "Input Password",
    /* 218 */ "WRONG Password ",
    /* 219 */ "",
    /* 220 */ "",
    /* 221 */ "",
    /* 222 */ "",
    /* 223 */ "",
    /* 224 */ "",
    /* 225 */ "",
    /* 226 */ "",
    /* 227 */ "E 0: No service, Please tune...",
    /* 228 */ "No Signal !!",
    /* 229 */ "E400: HD channel",
    /* 230 */ "This is an HD channel which can be viewed with HD Box",
    /* 231 */ "HD Set-Top-Box. To upgrade your TV Viewing experience",
    /* 232 */ "to High Definition quality, please contact your cable",
    /* 233 */ "operator.",
    /* 234 */ "Company",
    /* 235 */ "Address",
    /* 236 */ "Customer care No",
    /* 237 */ "Email",
    /* 238 */ "Loader Version",
    /* 239 */ "Hardware Version",
    /* 240 */ "Software Version",
    /* 241 */ "ORVEX Serial.No",
    /* 242 */ "STB Model",
    /* 243 */ "",
    /* 244 */ "Chip ID",
    /* 245 */ "",
    /* 246 */ "STB Info",
    /* 247 */ "VESTARA  SIGNAL  NETWORK  PVT.  LTD.",
    /* 248 */ "",
    /* 249 */ "",
    /* 250 */ "-",
    /* 251 */ "",
    /* 252 */ "ORCT-K517VSN",
    /* 253 */ "Do you want Auto tuning mode ?",
    /* 254 */ "Do you Like to delete all channels ?",
    /* 255 */ "Do you Like to Factory reset ?",
    /* 256 */ "Do you Like To Save ?",
    /* 257 */ "Do you want to Delete the message ?",
    /* 258 */ "Do you want to Delete all the messages ?",
    /* 259 */ "Do you like to do OTA ?",
    /* 260 */ "Do you Like to Set Timer ?",
    /* 261 */ "Do you Want to Reset Timer ?",
    /* 262 */ "Do You Want to Delete Schedule ?",
    /* 263 */ "0",
    /* 264 */ "1",
    /* 265 */ "2",
    /* 266 */ "3",
    /* 267 */ "4",
    /* 268 */ "5",
    /* 269 */ "6",
    /* 270 */ "7",
    /* 271 */ "8",
    /* 272 */ "9",
    /* 273 */ "10",
    /* 274 */ "11",
    /* 275 */ "12",
    /* 276 */ "13",
    /* 277 */ "14",
    /* 278 */ "15",
    /* 279 */ "16",
    /* 280 */ "17",
    /* 281 */ "18",
    /* 282 */ "19",
    /* 283 */ "20",
    /* 284 */ "30",
    /* 285 */ "40",
    /* 286 */ "50",
    /* 287 */ "60",
    /* 288 */ "70",
    /* 289 */ "80",
    /* 290 */ "90",
    /* 291 */ "100",
    /* 292 */ "? ? ? ?",
    /* 293 */ "Image Downloading... Please Wait...",
    /* 294 */ "TAMIL",
    /* 295 */ "Start Frequency",
    /* 296 */ "Stop Frequency",
    /* 297 */ "Symbol Rate1",
    /* 298 */ "Symbol Rate2",
    /* 299 */ "Symbol Rate3",
    /* 300 */ "USB",
    /* 301 */ "Record",
    /* 302 */ "USB Information",
    /* 303 */ "Record Settings",
    /* 304 */ "Schedule Recording",
    /* 305 */ "My Record Booking",
    /* 306 */ "Please Check the Storage Device",
    /* 307 */ "Browser list is Empty",
    /* 308 */ "Playback Failed!",
    /* 309 */ "Recording Inprogress...",
    /* 310 */ "No Record Booking",
    /* 311 */ "Please Wait Format Inprogress...",
    /* 312 */ "Record List Full.Please Delete Records",
    /* 313 */ "Device Format Process Success",
    /* 314 */ "Device Format Process Fail",
    /* 315 */ "Device Safe remove Success",
    /* 316 */ "Device Safe remove Failed",
    /* 317 */ "No event",
    /* 318 */ "Please Select Valid Mode Record",
    /* 319 */ "No free space in memory device.",
    /* 320 */ "Device Mount Fail after Format",
    /* 321 */ "Recording Started",
    /* 322 */ "Recording Stopped",
    /* 323 */ "Device Type",
    /* 324 */ "Total Size",
    /* 325 */ "Remaining Size",
    /* 326 */ "No of files",
    /* 327 */ "Deleting record, Please wait...",
    /* 328 */ "Playback going on...",
    /* 329 */ "Record Duration",
    /* 330 */ "Record Type",
    /* 331 */ "Minimum Threshold",
    /* 332 */ "Do You Want to Stop Recording ?",
    /* 333 */ "Do You remove the file from USB ?",
    /* 334 */ "Do You want to Delete Schedule Record ?",
    /* 335 */ "Do You Want to Switch channel and Stop Recording ?",
    /* 336 */ "Scan Failed !",
    /* 337 */ "Delete All",
    /* 338 */ "Select",
    /* 339 */ "Erase",
    /* 340 */ "Channel Navigation",
    /* 341 */ "Service Name",
    /* 342 */ "Date",
    /* 343 */ "Time",
    /* 344 */ "Total Carriers",
    /* 345 */ "Collected Carriers",
    /* 346 */ "Toggle Favourite",
    /* 347 */ "Do You Want to Delete the Timer ?",
    /* 348 */ "Do You Want to Delete All Timers ?",
    /* 349 */ "Box go to Standby",
    /* 350 */ "Now",
    /* 351 */ "Next",
    /* 352 */ "Genre",
    /* 353 */ "Event List",
    /* 354 */ "(+) Add Services To List",
    /* 355 */ "Enter Old PIN",
    /* 356 */ "Enter New PIN",
    /* 357 */ "Enter Confirm New PIN",
    /* 358 */ "Signal not locked, Please check cable or input freq.",
    /* 359 */ "Enter Text Here..",
    /* 360 */ "Keypad",
    /* 361 */ "Password Changed Successfully",
    /* 362 */ "Help Menu",
    /* 363 */ " 1.  How to select a Channel ?",
    /* 364 */ " 2.  How to select Genre ?",
    /* 365 */ " 3.  How to set Reminders ?",
    /* 366 */ " 4.  How to set Favourite ?",
    /* 367 */ " 5.  How to change Multi Audio ?",
    /* 368 */ " 6.  How to edit Channel Lock/Unlock ?",
    /* 369 */ " 7.  How to search a Channel ?",
    /* 370 */ "",
    /* 371 */ "",
    /* 372 */ "If problem presists, contact your Cable Operator !!",
    /* 373 */ "To select a Channel",
    /* 374 */ "To select Genre",
    /* 375 */ "To set Reminder",
    /* 376 */ "To set Favourite",
    /* 377 */ "To changed Multi Audio",
    /* 378 */ "To set channel Lock/Unlock",
    /* 379 */ "To search a Channel",
    /* 380 */ "",
    /* 381 */ "",
    /* 382 */ "Extended EPG Info",
    /* 383 */ "Record Name",
    /* 384 */ "Status",
    /* 385 */ "Info",
    /* 386 */ "Scheduling",
    /* 387 */ "Format",
    /* 388 */ "Safe Remove",
    /* 389 */ "Do You Want to Format the Device ?",
    /* 390 */ "Do You Want to Safe Remove the Device ?",
    /* 391 */ "240 Min",
    /* 392 */ "300 Min",
    /* 393 */ "360 Min",
    /* 394 */ "420 Min",
    /* 395 */ "480 Min",
    /* 396 */ "Event",
    /* 397 */ "One Touch",
    /* 398 */ "5 %",
    /* 399 */ "10 %",
    /* 400 */ "15 %",
    /* 401 */ "Extended Info Not Available",
    /* 402 */ "Frequency 0 to 9",
    /* 403 */ "Frequency 9 to 0",
    /* 404 */ "Playback Going End",
    /* 405 */ "Playback Started",
    /* 406 */ "Recording Finished",
    /* 407 */ "Operation Not Allowed - DVR Function Inprogress",
    /* 408 */ "Do You Want to Save Recording ?",
    /* 409 */ "Problem in Record Delete",
    /* 410 */ "Do You Want to Delete the Record ?",
    /* 411 */ "Do You Want to Delete All the Records ?",
    /* 412 */ "No Records Available",
    /* 413 */ "Created Date & Time",
    /* 414 */ "File Size",
    /* 415 */ "Last Accessed Date & Time",
    /* 416 */ "Can not delete the record - Recording Inprogress",
    /* 417 */ "No Record Name",
    /* 418 */ "Video",
    /* 419 */ "Unknown",
    /* 420 */ "No Data Available",
    /* 421 */ "New",
    /* 422 */ "Watched",
    /* 423 */ "Can not toggle TV/RADIO - Recording Inprogress",
    /* 424 */ "Can not switch to other carrier's service - Recording Inprogress",
    /* 425 */ "No USB",
    /* 426 */ "Live Switching",
    /* 427 */ "Timeshift Recording Started",
    /* 428 */ "USB Initializing..",
    /* 429 */ "USB Ready",
    /* 430 */ "USB Removed",
    /* 431 */ "Can't start timer recording, No device connected !",
    /* 432 */ "Can't stop timer recording, No device connected !",
    /* 433 */ "Device Removed, All DVR Operations Stopped !",
    /* 434 */ "Do You Want to Resume Playback ?",
    /* 435 */ "Recording Discarded !",
    /* 436 */ "Recording Saved !",
    /* 437 */ "TS Recording Inprogress..",
    /* 438 */ "Can't start Timshift, Recording Inprogress..",
    /* 439 */ "Playback Inprogress. Do you want to Switch Service ?",
    /* 440 */ "Rec",
    /* 441 */ "Play",
    /* 442 */ "Pause",
    /* 443 */ "2x",
    /* 444 */ "4x",
    /* 445 */ "8x",
    /* 446 */ "16x",
    /* 447 */ "32x",
    /* 448 */ "R-Play",
    /* 449 */ "Timeshift",
    /* 450 */ "Service Upgrade Inprogress..",
    /* 451 */ "Going to Upgrade Carrier..",
    /* 452 */ "Network Updation..",
    /* 453 */ "Timeshift Failed",
    /* 454 */ "Timeshift Not for Radio Channels",
    /* 455 */ "Maximum Records Reached, Recording Stopped !",
    /* 456 */ "Device Full, Recording Stopped !",
    /* 457 */ "Device Full, Delete some records !",
    /* 458 */ "Device Error, Recording Stopped !",
    /* 459 */ "Device Not Active",
    /* 460 */ "Unknown Format - Do You Want to Format ?",
    /* 461 */ "Please switch to Radio mode",
    /* 462 */ "Please switch to TV mode",
    /* 463 */ "",
    /* 464 */ "Timer Operation Avoided. Recording Inprogress in this Carrier.",
    /* 465 */ "Timer Operation Started",
    /* 466 */ "Timer Operation Aborted",
    /* 467 */ "Timer Operation Finished",
    /* 468 */ "Playback or Timeshift stopped for Timer Recording..",
    /* 469 */ "Press Green",
    /* 470 */ "For Genre",
    /* 471 */ "Please Unlock the Service to start Recording.",
    /* 472 */ "Please Unlock the Service to start Timeshift.",
    /* 473 */ "Lock",
    /* 474 */ "Device Initialization Failed",
    /* 475 */ "",
    /* 476 */ "",
    /* 477 */ "",
    /* 478 */ "",
    /* 479 */ "",
    /* 480 */ "",
    /* 481 */ "",
    /* 482 */ "",
    /* 483 */ "",
    /* 484 */ "",
    /* 485 */ "",
    /* 486 */ "",
    /* 487 */ "",
    /* 488 */ "",
    /* 489 */ "",
    /* 490 */ "",
    /* 491 */ "",
    /* 492 */ "",
    /* 493 */ "",
    /* 494 */ "",
    /* 495 */ "",
    /* 496 */ "",
    /* 497 */ "",
    /* 498 */ "",
    /* 499 */ "",
    /* 500 */ "",
    /* 501 */ "",
    /* 502 */ "",
    /* 503 */ "",
    /* 504 */ "",
    /* 505 */ "",
    /* 506 */ "",
    /* 507 */ "",
    /* 508 */ "",
    /* 509 */ "",
    /* 510 */ "",
    /* 511 */ "",
    /* 512 */ "",
    /* 513 */ "",
    /* 514 */ "",
    /* 515 */ "",
    /* 516 */ "",
    /* 517 */ "",
    /* 518 */ "",
    /* 519 */ "",
    /* 520 */ "",
    /* 521 */ "",
    /* 522 */ "",
    /* 523 */ "",
    /* 524 */ "",
    /* 525 */ "",
    /* 526 */ "",
    /* 527 */ "",
    /* 528 */ "",
    /* 529 */ "",
    /* 530 */ "",
    /* 531 */ "",
    /* 532 */ "",
    /* 533 */ "",
    /* 534 */ "",
    /* 535 */ "",
    /* 536 */ "",
    /* 537 */ "",
    /* 538 */ "",
    /* 539 */ "",
    /* 540 */ "",
    /* 541 */ "",
    /* 542 */ "",
    /* 543 */ "",
    /* 544 */ "",
    /* 545 */ "",
    /* 546 */ "",
    /* 547 */ "",
    /* 548 */ "",
    /* 549 */ "",
    /* 550 */ "",
    /* 551 */ "",
    /* 552 */ "",
    /* 553 */ "",
    /* 554 */ "",
    /* 555 */ "",
    /* 556 */ "",
    /* 557 */ "",
    /* 558 */ "",
    /* 559 */ "",
    /* 560 */ "",
    /* 561 */ "",
    /* 562 */ "",
    /* 563 */ "",
    /* 564 */ "",
    /* 565 */ "",
    /* 566 */ "",
    /* 567 */ "",
    /* 568 */ "",
    /* 569 */ "",
    /* 570 */ "",
    /* 571 */ "",
    /* 572 */ "",
    /* 573 */ "",
    /* 574 */ "",
    /* 575 */ "",
    /* 576 */ "",
    /* 577 */ "",
    /* 578 */ "",
    /* 579 */ "",
    /* 580 */ "",
    /* 581 */ "",
    /* 582 */ "",
    /* 583 */ "",
    /* 584 */ "",
    /* 585 */ "",
    /* 586 */ "",
    /* 587 */ "",
    /* 588 */ "",
    /* 589 */ "",
    /* 590 */ "",
    /* 591 */ "",
    /* 592 */ "",
    /* 593 */ "",
    /* 594 */ "",
    /* 595 */ "",
    /* 596 */ "",
    /* 597 */ "Do you want to upgrade th latest S/W ?",
    /* 598 */ "",
    /* 599 */ "",
    /* 600 */ "",
    /* 601 */ "",
    /* 602 */ "",
    /* 603 */ "",
    /* 604 */ "",
    /* 605 */ "",
    /* 606 */ "",
    /* 607 */ "",
    /* 608 */ "",
    /* 609 */ "",
    /* 610 */ "",
    /* 611 */ "",
    /* 612 */ "",
    /* 613 */ "All TV",
    /* 614 */ "All Radio",
    /* 615 */ "File System",
    /* 616 */ "Email deleted successfully",
    /* 617 */ "All of the emails deleted successfully ",
    /* 618 */ "Flash Details",
    /* 619 */ "Bootup Menu",
    /* 620 */ "Channel Type",
    /* 621 */ "Channel Number",
    /* 622 */ "LCN Type",
    /* 623 */ "TV LCN",
    /* 624 */ "Radio LCN",
    /* 625 */ "Req.PID",
    /* 626 */ "Last Watch",
    /* 627 */ "Home Channel",
    /* 628 */ "SID LCN",
    /* 629 */ "NIT LCN",
    /* 630 */ "English",
    /* 631 */ "PRESS OK TO SAVE",
    /* 632 */ "Sig.Level",
    /* 633 */ "Quality",
    /* 634 */ "Record",
    /* 635 */ "Schedule Type",
    /* 636 */ "Schedule Mode",
    /* 637 */ "Service",
    /* 638 */ "ServiceList/Keypad Toggle",
    /* 639 */ "Add/Delete",
    /* 640 */ "Transponder List",
    /* 641 */ "Transponder List",
    /* 642 */ "Service List",
    /* 643 */ "TV",
    /* 644 */ "Do You want to Delete Selected Channels ?",
    /* 645 */ "",
    /* 646 */ "",
    /* 647 */ "",
    /* 648 */ "",
    /* 649 */ "",
    /* 650 */ "",
    /* 651 */ "",
    /* 652 */ "",
    /* 653 */ "",
    /* 654 */ "",
    /* 655 */ "",
    /* 656 */ "",
    /* 657 */ "",
    /* 658 */ "",
    /* 659 */ "",
    /* 660 */ "",
    /* 661 */ "",
    /* 662 */ "",
    /* 663 */ "",
    /* 664 */ "",
    /* 665 */ "",
    /* 666 */ "",
    /* 667 */ "",
    /* 668 */ "",
    /* 669 */ "",
    /* 670 */ "",
    /* 671 */ "",
    /* 672 */ "",
    /* 673 */ "",
    /* 674 */ "",
    /* 675 */ "",
    /* 676 */ "",
    /* 677 */ "",
    /* 678 */ "",
    /* 679 */ "",
    /* 680 */ "",
    /* 681 */ "",
    /* 682 */ "",
    /* 683 */ "",
    /* 684 */ "",
    /* 685 */ "",
    /* 686 */ "",
    /* 687 */ "",
    /* 688 */ "",
    /* 689 */ "",
    /* 690 */ "",
    /* 691 */ "",
    /* 692 */ "",
    /* 693 */ "",
    /* 694 */ "",
    /* 695 */ "",
    /* 696 */ "",
    /* 697 */ "",
    /* 698 */ "",
    /* 699 */ "",
    /* 700 */ "",
    /* 701 */ "",
    /* 702 */ "",
    /* 703 */ "",
    /* 704 */ "",
    /* 705 */ "",
    /* 706 */ "",
    /* 707 */ "",
    /* 708 */ "",
    /* 709 */ "",
    /* 710 */ "",
    /* 711 */ "",
    /* 712 */ "",
    /* 713 */ "",
    /* 714 */ "",
    /* 715 */ "",
    /* 716 */ "",
    /* 717 */ "",
    /* 718 */ "",
    /* 719 */ "",
    /* 720 */ "",
    /* 721 */ "",
    /* 722 */ "",
    /* 723 */ "",
    /* 724 */ "",
    /* 725 */ "",
    /* 726 */ "",
    /* 727 */ "",
    /* 728 */ "",
    /* 729 */ "",
    /* 730 */ "",
    /* 731 */ "",
    /* 732 */ "",
    /* 733 */ "",
    /* 734 */ "",
    /* 735 */ "",
    /* 736 */ "",
    /* 737 */ "",
    /* 738 */ "",
    /* 739 */ "",
    /* 740 */ "",
    /* 741 */ "",
    /* 742 */ "",
    /* 743 */ "",
    /* 744 */ "",
    /* 745 */ "",
    /* 746 */ "",
    /* 747 */ "",
    /* 748 */ "",
    /* 749 */ "",
    /* 750 */ "",
    /* 751 */ "",
    /* 752 */ "",
    /* 753 */ "Enable Debug Log",
    /* 754 */ "",
    /* 755 */ "",
    /* 756 */ "",
    /* 757 */ "",
    /* 758 */ "",
    /* 759 */ "",
    /* 760 */ "",
    /* 761 */ "Media",
    /* 762 */ "1080p[60Hz]",
    /* 763 */ "1080p[50Hz]",
    /* 764 */ "1080i[60Hz]",
    /* 765 */ "1080i[50Hz]",
    /* 766 */ "720p[60Hz]",
    /* 767 */ "720p[50Hz]",
    /* 768 */ "576p[50Hz]",
    /* 769 */ "480p[60Hz]",
    /* 770 */ " Kindly Contact Customer Care",
    /* 771 */ " E101: No Service, Please tune the box",
    /* 772 */ "Searching... ",
    /* 773 */ "OTA Menu",
    /* 774 */ "NO SIGNAL",
    /* 775 */ "OK To Download",
    /* 776 */ "Software found, STB Reboot Automatically...",
    /* 777 */ "Please Enter valid data...",
    /* 778 */ "SPANISH",
    /* 779 */ "Resolution",
    /* 780 */ "TV System",
    /* 781 */ "NTSC",
    /* 782 */ "PAL",
    /* 783 */ "ALL HD",
    /* 784 */ "NIT Mode",
    /* 785 */ "WEB",
    /* 786 */ "Internet Settings",
    /* 787 */ "",
    /* 788 */ "TOTAL CHANNELS",
    /* 789 */ "EXIT",
    /* 790 */ "OK",
    /* 791 */ "BACK",
    /* 792 */ "0 - 9",
    /* 793 */ "USB SW Update",
    /* 794 */ "",
    /* 795 */ "",
    /* 796 */ "",
    /* 797 */ "",
    /* 798 */ "Hue",
    /* 799 */ "STB Number",
};

// The four shared UI fonts stay null until ORXAPP_CreateFont fills them through kFontSlots. The
// numbers in the names are not the pixel sizes: the real sizes come from kFontPixels, so
// gui4FontHdlEngSize16 holds a 17-pixel font and gui4FontHdlEngSize30 a 31-pixel one.
ORXGFX_Font gui4FontHdlEngSizeSmall = nullptr;
ORXGFX_Font gui4FontHdlEngSize16 = nullptr;
ORXGFX_Font gui4FontHdlEngSize24 = nullptr;
ORXGFX_Font gui4FontHdlEngSize30 = nullptr;
// The area that popups use when the caller names none. It must hold a real area before
// ORXAPP_GDI_DrawGDIMessage or ORXAPP_GDI_DrawGDIUserText is called, since both pass it on
// unchecked.
ORXGFX_Vp* hVpHandle = ORXGFX_NO_VP;
ORXGFX_Vp* hVpWaterMarkHandle = ORXGFX_NO_VP;
// Where the last popup on hVpHandle was drawn. The erase calls put the saved pixels back at its x
// and y, so it must not change while that popup is up.
ORXGFX_Rect gstGDIRect;
// The same record for popups drawn into an area that the caller passes; only the calls ending in 1
// use it.
ORXGFX_Rect gstGDIRect3;
// The pixels under the current popup, owned here. There is one save for both rectangles above, so
// only the newest popup can be undone, and it has to be erased by the call that matches the one
// that drew it. ORXAPP_NO_SAVED_SCREEN, not null, means that no popup can be undone.
ORXGFX_SavedImg* hGDIImageInfo = ORXAPP_NO_SAVED_SCREEN;

}  // extern "C"

namespace {

// Read by other tasks (the host tools' thread, tests) while the UI task shows popups.
std::atomic<u32> gui4LastPopupStringId{ORXAPP_NO_POPUP_STRING};
// Goes back to ORXAPP_NO_POPUP_STRING when the popup is erased, while gui4LastPopupStringId keeps
// its value until it is forgotten on request. Popups of free text change neither.
std::atomic<u32> gui4ShownPopupStringId{ORXAPP_NO_POPUP_STRING};

constexpr u32 kPopupWhite = 0xFFFFFFFFu;
constexpr u32 kPopupBlack = 0xFF000000u;
// Texts narrower than this many pixels share one fixed box. The limit fits the wide formula: a
// text of exactly 180 gets a width of 180 + 40 = 220 and an x of 50 + (630 - 220) / 2 = 255, which
// is kNarrowBox again. Change one of these constants and the box jumps at the limit.
constexpr i32 kNarrowText = 180;
constexpr ORXGFX_Rect kNarrowBox = {255, 248, 220, 80};
// Wide boxes are centred in the columns 50 to 680. The text margin is the total for both sides, so
// 20 pixels remain left and right of the text.
constexpr i32 kBandX = 50, kBandWidth = 630, kTextMargin = 40;
constexpr i32 kMainMenuPopupY = 120;
// Only x and y are read from this rectangle; a notice keeps the width and height worked out from
// its text.
constexpr ORXGFX_Rect kUsbNoticeAt = {456, 450, 0, 0};
constexpr u32 kPopupFlags = ORXGFX_TXT_HCENTER | ORXGFX_TXT_VCENTER;
// Runs parallel to kFontSlots: entry i is the pixel size of the font kept in slot i, and the same
// i is the size index callers pass. Reordering one array without the other gives callers the wrong
// size.
constexpr u32 kFontPixels[4] = {12, 17, 25, 31};
// Holds the addresses of the handles, not their values, so a lookup sees what ORXAPP_CreateFont
// stored after this table was initialised.
ORXGFX_Font* const kFontSlots[4] = {&gui4FontHdlEngSizeSmall, &gui4FontHdlEngSize16, &gui4FontHdlEngSize24,
                                    &gui4FontHdlEngSize30};

// Picks the notices by string id, so they go to their own place whichever screen is open, the main
// menu excepted (see PlaceByScreen).
bool IsUsbNotice(u32 id) {
    return id == ORXSTR_USB_INITIALIZING || id == ORXSTR_USB_READY || id == ORXSTR_USB_REMOVED ||
           id == ORXSTR_DEVICE_INIT_FAILED;
}

// Sizes the box from the text's width; row and height are the same for narrow and wide boxes. The
// text is measured with the font that ShowPopup draws with, and the two must stay the same or the
// text will not fit its box. The fonts must have been created before.
ORXGFX_Rect DefaultPopupRect(const char* text) {
    // Zero is the fallback: if the measuring call writes nothing, the width stays below
    // kNarrowText and the fixed box is used.
    u16 w = 0, h = 0;
    const u8* t = reinterpret_cast<const u8*>(text);
    ORXGFX_GetTextWidthHeight(gui4FontHdlEngSize16, t, &w, &h, ORXGFX_GetTextLength(t));
    if (w < kNarrowText) return kNarrowBox;
    // For a text of 300 pixels the width is 340 and x is 50 + (630 - 340) / 2 = 195, giving the
    // box {195, 248, 340, 80}. Texts of up to 590 pixels keep the box inside the band.
    const i32 width = w + kTextMargin;
    return {kBandX + (kBandWidth - width) / 2, kNarrowBox.y, width, kNarrowBox.height};
}

// Moves the box to the caller's position but never resizes it; the width and height in `pos`
// matter only to PlaceByScreen.
void ApplyPosition(ORXGFX_Rect* r, const ORXAPP_GdiPosition* pos) {
    if (!pos) return;
    // A coordinate of 0 means "keep the default", and each is tested alone: {0, 300} moves the box
    // to row 300 and leaves its column. A caller therefore cannot ask for column 0 or row 0 this
    // way.
    if (pos->x) r->x = static_cast<i32>(pos->x);
    if (pos->y) r->y = static_cast<i32>(pos->y);
}

// Where the open screen wants a popup of a string id.
void PlaceByScreen(ORXGFX_Rect* r, const ORXAPP_GdiPosition* pos, u32 id) {
    // The branches exclude each other and the first match wins. They run after ApplyPosition, so
    // what they set replaces the caller's wish.
    const u32 active = ORXGFX_GetActiveDlgCtrlId(0);
    if (active == ORXDLG_MAIN_MENU) {
        // Only the row is forced; the column stays as computed or as the caller asked. A USB
        // notice shown over the main menu also ends here, at row 120, and not at its usual place.
        r->y = kMainMenuPopupY;
    } else if (IsUsbNotice(id)) {
        // Both coordinates are replaced, so a position given by the caller has no effect on these
        // notices.
        r->x = kUsbNoticeAt.x;
        r->y = kUsbNoticeAt.y;
    } else if (active == ORXDLG_SIZED_POPUP && pos) {
        // On this screen the caller also decides the size. Unlike x and y, a 0 is taken as it
        // stands, so the caller must fill in both width and height. Its x and y were already
        // applied by ApplyPosition.
        r->width = static_cast<i32>(pos->width);
        r->height = static_cast<i32>(pos->height);
    }
}

// Frees the save without putting it back on the screen. Setting the marker afterwards makes a
// repeated call harmless and tells the erase functions that there is nothing to undo.
void ReleaseSavedScreen(void) {
    if (hGDIImageInfo != ORXAPP_NO_SAVED_SCREEN) ORXGFX_FreeImage(hGDIImageInfo);
    hGDIImageInfo = ORXAPP_NO_SAVED_SCREEN;
}

// Saves the screen under the box, then draws the box and the text. No box without a save.
int ShowPopup(ORXGFX_Vp* area, const ORXGFX_Rect& r, const char* text) {
    // Must come before the new save is stored, or the old image would leak. From here on an
    // earlier popup that was not erased can no longer be undone; if the new box overlaps it, its
    // pixels become part of the new save.
    ReleaseSavedScreen();
    // Taken before anything is drawn; later it would contain the box itself and erasing would
    // bring the popup back.
    ORXGFX_SavedImg* saved = ORXGFX_GetImage(area, &r, 0, 0);
    // The save is already marked as none here, so a later erase returns ORX_OK without touching
    // the area.
    if (!saved) return ORX_FAIL;
    hGDIImageInfo = saved;
    ORXGFX_DrawRectangle(area, &r, 2, 1, 0, kPopupWhite, kPopupWhite);
    const u8* t = reinterpret_cast<const u8*>(text);
    // The caller gets the result of the text drawing. If that fails, the box and its save both
    // remain, so the popup can still be erased.
    return ORXGFX_TextDraw(area, gui4FontHdlEngSize16, t, &r, kPopupBlack, 0, kPopupFlags, ORXGFX_GetTextLength(t));
}

// The popup of a string id, placed for the open screen; its rectangle is kept in `store`.
int ShowStringPopup(ORXGFX_Vp* area, ORXGFX_Rect* store, const ORXAPP_GdiPosition* pos, u32 id) {
    // An id outside the table is refused before any state changes: the popup on the screen, its
    // save and both recorded ids stay as they were.
    const char* text = ORXAPP_GetStringByID(id);
    if (!text) return ORX_BAD_PARAM;
    gui4LastPopupStringId.store(id);
    gui4ShownPopupStringId.store(id);
    // The rectangle is built in a fixed order, later steps overriding earlier ones: text, then
    // caller, then open screen. With a narrow text, a position of {100, 200} and the main menu
    // open it goes from {255, 248, 220, 80} to {100, 200, 220, 80} and ends as {100, 120, 220,
    // 80}.
    ORXGFX_Rect r = DefaultPopupRect(text);
    ApplyPosition(&r, pos);
    PlaceByScreen(&r, pos, id);
    *store = r;
    // The final rectangle has been stored by now, after all placing steps, because the erase call
    // puts the saved pixels back at exactly that position.
    return ShowPopup(area, r, text);
}

// The second half of an erase. The caller must have checked that a save exists and must hold the
// lock of `area`, because this function releases it.
void RestoreSavedScreen(ORXGFX_Vp* area, const ORXGFX_Rect& r) {
    // Only the shown id is reset; the last id stays readable after the popup is gone.
    gui4ShownPopupStringId.store(ORXAPP_NO_POPUP_STRING);
    ORXGFX_PutImage(area, hGDIImageInfo, r.x, r.y);
    // Pairs with the ORXGFXAPP_LockVp of EraseOn or ORXAPP_GDI_EraseGDIMessageAfterDelay, and
    // comes after the pixels are back so that the restore happens under the lock.
    ORXGFXAPP_UnLockVp(area, nullptr);
    // Has to follow ORXGFX_PutImage, which still reads the image.
    ReleaseSavedScreen();
}

// Blocks the calling task for the whole time, with the remote refused from before the delay until
// after it. At 100 ticks per second, 3 seconds make a delay of 300 ticks.
void WaitWithRemoteRefused(u32 seconds) {
    ORXGFXAPP_RefuseRemote();
    ORXOS_TaskDelay(ORXOS_GetTicksPerSecond() * seconds);
    ORXGFXAPP_AcceptRemote();
}

// `wait` is a switch, not a time: any value other than 0 keeps the popup up for one more second
// before it goes.
int EraseOn(ORXGFX_Vp* area, const ORXGFX_Rect& r, u32 wait) {
    // Leaves before the lock is taken, so the lock and the unlock in RestoreSavedScreen stay in
    // balance. Erasing with no popup up counts as success.
    if (hGDIImageInfo == ORXAPP_NO_SAVED_SCREEN) return ORX_OK;
    // Held through the optional wait as well, and released only in RestoreSavedScreen.
    ORXGFXAPP_LockVp(area);
    if (wait) WaitWithRemoteRefused(1);
    RestoreSavedScreen(area, r);
    return ORX_OK;
}

}  // namespace

extern "C" {

// Returns a pointer into the constant table, which must not be freed or written to. Since an
// unknown id gives null, callers have to test the result, as ShowStringPopup does.
const char* ORXAPP_GetStringByID(u32 id) { return id < ORXAPP_STRING_COUNT ? acStringEnglist[id] : nullptr; }

// Makes all four UI fonts from the one built-in face. It must run before the first popup, because
// both measuring and drawing use the 17-pixel slot.
ORXGFX_Font ORXAPP_CreateFont(void) {
    ORXGFX_Font last = nullptr;
    for (int i = 0; i < 4; ++i) {
        last = ORXGFX_InitFont(kFontPixels[i], FontData, FontDataSize);
        *kFontSlots[i] = last;
    }
    // This is the 31-pixel font only; whether the smaller ones were made has to be read from their
    // own slots.
    return last;
}

// Looks up a font made earlier and creates nothing, so null means either a refused argument or a
// slot that is not filled yet. Size index 1 gives the 17-pixel font. The handle is shared and
// stays owned by its slot.
ORXGFX_Font ORXAPP_GetFontHdlByLangCodeAndSize(u32 language, u32 sizeIndex) {
    // This test is what keeps the index inside kFontSlots, so ORXAPP_FONT_31 must remain the index
    // of its last entry. Language 0 is the only one accepted.
    if (language != 0 || sizeIndex > ORXAPP_FONT_31) return nullptr;
    return *kFontSlots[sizeIndex];
}

ORXGFX_Font ORXAPP_GetFontHandleBySize(u32 sizeIndex) { return ORXAPP_GetFontHdlByLangCodeAndSize(0, sizeIndex); }

// Fixed to the one language code that the font lookup accepts.
u32 ORXAPP_GetLanguageCode(void) { return 0; }

// Takes a size in pixels, not a size index, and does not store the font in a slot. The caller
// keeps the handle and gives it back through ORXAPP_DeleteFPFont.
ORXGFX_Font ORXAPP_CreateFontForFPDisplay(u32 pixelSize) { return ORXGFX_InitFont(pixelSize, FontData, FontDataSize); }

// For fonts from ORXAPP_CreateFontForFPDisplay. Passing one of the shared UI fonts would leave its
// slot pointing at a destroyed font that popups still use.
int ORXAPP_DeleteFPFont(ORXGFX_Font face) { return ORXGFX_DestroyFont(face); }

// Copies the bytes unchanged, whatever the encoding, and returns their number. With a null buffer
// it only measures, so a caller can ask for the size first and then pass a buffer of at least that
// many bytes.
u32 ORXGFX_ConvertEngStaticText2Unicode(const u8* text, u8* buffer) {
    const u32 bytes = ORXGFX_GetTextLengthInBytes(text);
    if (buffer && text) {
        // Nothing beyond `bytes` is written, so whether the copy ends with a terminator depends on
        // whether the length function counts it.
        memset(buffer, 0, bytes);
        memcpy(buffer, text, bytes);
    }
    return bytes;
}

// Still answers after the popup was erased: once string 199 has been shown and erased, this gives
// 199 while ORXAPP_GDI_GetShownStringId gives ORXAPP_NO_POPUP_STRING.
u32 ORXAPP_GDI_GetLastStringId(void) { return gui4LastPopupStringId.load(); }

u32 ORXAPP_GDI_GetShownStringId(void) { return gui4ShownPopupStringId.load(); }

// Leaves the shown id alone, so a popup that is still up keeps being reported as shown.
void ORXAPP_GDI_ForgetLastStringId(void) { gui4LastPopupStringId.store(ORXAPP_NO_POPUP_STRING); }

// To be undone with ORXAPP_GDI_EraseGDIMessage or ORXAPP_GDI_EraseGDIMessageAfterDelay, which read
// the same area and rectangle.
int ORXAPP_GDI_DrawGDIMessage(const ORXAPP_GdiPosition* pos, u32 stringId) {
    return ShowStringPopup(hVpHandle, &gstGDIRect, pos, stringId);
}

// To be undone with ORXAPP_GDI_EraseGDIMessage1 and the same `area`; the area is not remembered
// here, only the rectangle is.
int ORXAPP_GDI_DrawGDIMessage1(const ORXAPP_GdiPosition* pos, u32 stringId, ORXGFX_Vp* area) {
    return ShowStringPopup(area, &gstGDIRect3, pos, stringId);
}

// For text that is not in the string table. The open screen has no say in the placing: over the
// main menu the box stays at its default row or the caller's. Of `pos` only x and y count.
int ORXAPP_GDI_DrawGDIUserText(const ORXAPP_GdiPosition* pos, const char* text) {
    if (!text) return ORX_BAD_PARAM;
    ORXGFX_Rect r = DefaultPopupRect(text);
    ApplyPosition(&r, pos);
    // Shares the rectangle with ORXAPP_GDI_DrawGDIMessage, so the same erase calls work for both
    // kinds of popup.
    gstGDIRect = r;
    return ShowPopup(hVpHandle, r, text);
}

int ORXAPP_GDI_EraseGDIMessage(u32 wait) { return EraseOn(hVpHandle, gstGDIRect, wait); }

// Keeps the popup up for the given time and then erases it, blocking the calling task meanwhile.
// Without a popup it returns at once and does not wait.
int ORXAPP_GDI_EraseGDIMessageAfterDelay(u32 seconds) {
    if (hGDIImageInfo == ORXAPP_NO_SAVED_SCREEN) return ORX_OK;
    ORXGFXAPP_LockVp(hVpHandle);
    // The remote is refused here directly and not through WaitWithRemoteRefused, because the
    // refusal must last beyond the delay, until the screen is restored.
    ORXGFXAPP_RefuseRemote();
    ORXOS_TaskDelay(ORXOS_GetTicksPerSecond() * seconds);
    RestoreSavedScreen(hVpHandle, gstGDIRect);
    // Only now, with the popup gone, is the remote accepted again, so no key is taken while the
    // message is still on the screen.
    ORXGFXAPP_AcceptRemote();
    return ORX_OK;
}

// After the restore, a rectangle with all colours 0 is drawn over the same place, so the saved
// pixels are not what remains there. This happens even when there was no popup to erase, and the
// result returned is that of this drawing.
int ORXAPP_GDI_EraseGDIMessage1(u32 wait, ORXGFX_Vp* area) {
    EraseOn(area, gstGDIRect3, wait);
    return ORXGFX_DrawRectangle(area, &gstGDIRect3, 0, 1, 0, 0, 0);
}

// Gives up the save without restoring it: the popup's pixels stay and later erase calls find
// nothing to put back, so whoever calls this has to repaint the area. The shown id is not reset
// either.
int ORXAPP_GDI_FreeImageMemory(void) {
    ReleaseSavedScreen();
    return ORX_OK;
}

}  // extern "C"
