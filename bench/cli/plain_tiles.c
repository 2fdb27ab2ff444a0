/* The floor of `palcut-cli slice`: a plain C program that writes the same
 * number of files of the same sizes into a folder, each created, written in
 * one call and closed, and then syncs the folder's file system once, as
 * palcut-cli does before it reports success. With --replace each file is
 * instead written under a temporary name and renamed over the existing one,
 * the plain way of replacing a file whole.
 *
 *     plain_tiles LIST FOLDER [--replace]
 *
 * LIST holds a line "NAME SIZE" for each file.
 */
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static int fail(const char* what)
{
    perror(what);
    return 1;
}

int main(int argc, char** argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: plain_tiles LIST FOLDER [--replace]\n");
        return 2;
    }
    const int replace = argc > 3 && strcmp(argv[3], "--replace") == 0;
    FILE* list = fopen(argv[1], "r");
    if (list == NULL)
        return fail(argv[1]);
    if (mkdir(argv[2], 0777) != 0 && !replace)
        return fail(argv[2]);
    const int folder = open(argv[2], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return fail(argv[2]);
    static char bytes[1 << 20];
    memset(bytes, 0x5A, sizeof bytes);
    char name[4096];
    size_t size = 0;
    while (fscanf(list, "%4095s %zu", name, &size) == 2) {
        if (size > sizeof bytes)
            return fail("a file larger than 1 MiB");
        const char* created = replace ? ".plain.tmp" : name;
        const int fd = openat(folder, created, O_WRONLY | O_CREAT | (replace ? O_TRUNC : O_EXCL) | O_CLOEXEC, 0666);
        if (fd < 0)
            return fail(name);
        if (write(fd, bytes, size) != (ssize_t)size || close(fd) != 0)
            return fail(name);
        if (replace && renameat(folder, created, folder, name) != 0)
            return fail(name);
    }
    fclose(list);
    if (syncfs(folder) != 0 || fsync(folder) != 0)
        return fail("sync");
    return 0;
}
