// The box's file system and shell, on a PC: every absolute path the system uses is mapped
// under the box root folder (setting ORX_ROOT), and every shell command goes through one
// argv-based runner that acts on the simulated hardware only. On the box the path mapping is
// the identity and the runner executes the command.
#ifndef ORX_PLATFORM_CHIPSIM_SANDBOX_H
#define ORX_PLATFORM_CHIPSIM_SANDBOX_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

// Exit status with which a reboot request ends the process; the launcher starts it again.
#define ORXSBX_REBOOT_EXIT_CODE 75

// Exit status of a start that found its box root taken by a running box; the launcher does
// not start it again.
#define ORXSBX_ROOT_BUSY_EXIT_CODE 73

// The box root folder (absolute). Taken from ORX_ROOT on first use, default "var/box"
// under the working directory; created when missing.
const char* ORXSBX_Root(void);
// Switches to another root (tests give each case its own folder).
void ORXSBX_SetRoot(const char* root);

// Takes the exclusive lock of the box root ("<root>/chipsim/box.lock"), held until the
// process ends however it ends; orvexapp takes it before its first start-up step, the tools
// never do. 0 taken; the process id of the box that holds it; -1 when the lock file cannot be
// had (errno tells why). Only the lock file is opened: a refused start changes nothing.
long ORXSBX_LockRoot(void);
// Who holds the lock of the box root folder `root` (a host path), without taking it or
// creating anything: the process id of the running box, 0 when no box runs there, -1 when
// it cannot be told. The tools ask it before they write into a box folder.
long ORXSBX_RootHolder(const char* root);

// Maps a path of the box into `out`. Absolute paths go under the root; ".." never climbs
// above it; relative paths are left relative. Returns out, or null when it does not fit.
const char* ORXSBX_MapPath(const char* boxPath, char* out, size_t outSize);

// Creates the folders of a mapped path's parent (mkdir -p of the directory part).
int ORXSBX_MakeParentDirs(const char* hostPath);

// Runs a command given as argv (argv[0] the program name, null-terminated): the simulated
// reboot, mount, umount, mkfs.*, fdisk, dosfsck, ntfsck, blkid, eject and sync, which act on
// the simulated USB disk (usb_disk.h). Every command
// is appended to "<root>/chipsim/commands.log". Returns the command's exit status (0 success),
// or 127 for a command the box does not have.
int ORXSBX_RunCommand(const char* const argv[]);

// Records the reboot request ("<root>/chipsim/reboot-requested") and runs the reboot action
// (by default: flush and end the process with ORXSBX_REBOOT_EXIT_CODE). Async-signal-safe.
void ORXSBX_RequestReboot(void);
// Number of reboot requests this process has made (tests).
unsigned ORXSBX_RebootRequestCount(void);
// Tests replace the reboot action so that a request does not end the test program.
typedef void (*ORXSBX_RebootAction)(void);
void ORXSBX_SetRebootAction(ORXSBX_RebootAction action);

#ifdef __cplusplus
}
#endif

#endif
