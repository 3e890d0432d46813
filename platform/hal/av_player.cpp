// Audio/video player adaptation.
#include "platform/hal/av_player.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

extern "C" {

u32 hAvplay = 0;

u32 AvHalvidStop(u32) { return 0; }

int Orvex_prepare_Iframe(const char* path, ORXAV_IframeInfo* picture) {
    picture->ui4Type = 0;
    picture->pu1Data = nullptr;
    struct stat st;
    if (stat(path, &st) != 0 || st.st_size == 0) {
        perror("stat");
        return -1;
    }
    picture->pu1Data = (u8*)malloc((size_t)st.st_size);
    if (!picture->pu1Data) {
        perror("malloc");
        return -1;
    }
    picture->ui4Size = (u32)st.st_size;
    int fd = open(path, O_RDONLY);
    if (fd < 0) {
        perror("open");
        free(picture->pu1Data);
        picture->pu1Data = nullptr;
        return -1;
    }
    ssize_t got = read(fd, picture->pu1Data, picture->ui4Size);
    close(fd);
    if (got != (ssize_t)picture->ui4Size) {
        perror("read");
        free(picture->pu1Data);
        picture->pu1Data = nullptr;
        return -1;
    }
    return 0;
}

int Orvex_process_Iframe(u32, ORXAV_IframeInfo*) { return 0; }

}  // extern "C"
