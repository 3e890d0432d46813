// Timers written into a database partition image ("adb", as orxscan --save-flash stores it)
// the way the box stores them in list 2, with the list's digest made again, so that a test
// starts a box with timers of its choosing; and the timer table read back from an image.
#ifndef ORX_TESTS_SUPPORT_ADB_TIMERS_H
#define ORX_TESTS_SUPPORT_ADB_TIMERS_H

#include <string>
#include <utility>
#include <vector>

#include "db/timer_record.h"

// (slot, record) pairs written over their slots; false with the reason when the image cannot
// be read or written, or its list 2 is damaged.
bool ORXTEST_AddTimersToAdb(const std::string& adbPath, const std::vector<std::pair<u32, ORXWKTMR_TimerRec>>& timers,
                            std::string* why);
// The 33 slots of list 2 of the image; false with the reason as above.
bool ORXTEST_ReadAdbTimers(const std::string& adbPath, std::vector<ORXWKTMR_TimerRec>* table, std::string* why);

#endif
