// The simulated USB disk: a partition "/dev/sdXN" of the box is a folder
// "<root>/chipsim/usb/sdXN" holding its files. Mounting it at a box folder makes that folder
// show the partition's files (what was there before is hidden until the unmount), as on the
// box, where every partition is mounted at "/tmp". The mount table is "/etc/mtab".
#ifndef ORX_PLATFORM_CHIPSIM_USB_DISK_H
#define ORX_PLATFORM_CHIPSIM_USB_DISK_H

#ifdef __cplusplus
extern "C" {
#endif

// Plugs in a partition ("sda1"): creates its device node and, when missing, its empty folder.
int ORXSBX_UsbPlug(const char* partition);
// Pulls it out: the device node goes; a mount of it stays until unmounted, as on the box.
int ORXSBX_UsbUnplug(const char* partition);

// Mounts a partition device ("/dev/sda1") at a box folder ("/tmp"). 0, or -1 when the device
// is not plugged in or the folder cannot be covered.
int ORXSBX_MountDisk(const char* device, const char* folder, const char* type);
// Unmounts by folder or by device. 0, or -1 when nothing of that name is mounted.
int ORXSBX_UmountDisk(const char* target);
// Empties a plugged-in partition and records its new file system type. 0 or -1.
int ORXSBX_FormatDisk(const char* device, const char* type);

#ifdef __cplusplus
}
#endif

#endif
