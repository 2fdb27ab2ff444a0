/* The floor of `palcut-cli tiles`: a plain C program that reads the sheet
 * whole into memory, as a conversion must, and writes as many files of the
 * same sizes into a new folder, each created, written in one call from the
 * bytes read, its data synced and closed, then syncs the folder and the folder
 * it was made in (where its own entry lies), as durably as palcut-cli leaves
 * its files before it reports success. With --map the
 * sheet is mapped read-only and a byte of each page read instead, as
 * palcut-cli maps a large BMP file.
 *
 *     plain_convert [--map] SHEET FOLDER SIZE...
 */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

static int fail(const char* what)
{
    perror(what);
    return 1;
}

/* The whole file into memory of its own, or mapped with each page touched. */
static unsigned char* readSheet(const char* path, int mapped, size_t* length)
{
    const int sheet = open(path, O_RDONLY | O_CLOEXEC);
    struct stat st;
    if (sheet < 0 || fstat(sheet, &st) != 0)
        return NULL;
    *length = (size_t)st.st_size;
    unsigned char* bytes = NULL;
    if (mapped) {
        bytes = mmap(NULL, *length, PROT_READ, MAP_PRIVATE, sheet, 0);
        if (bytes == MAP_FAILED)
            return NULL;
        volatile unsigned sum = 0;
        for (size_t i = 0; i < *length; i += 4096)
            sum += bytes[i];
    } else {
        bytes = malloc(*length + 1);
        size_t done = 0;
        while (bytes != NULL && done < *length) {
            const ssize_t n = read(sheet, bytes + done, *length - done);
            if (n <= 0)
                return NULL;
            done += (size_t)n;
        }
    }
    close(sheet);
    return bytes;
}

int main(int argc, char** argv)
{
    const int mapped = argc > 1 && strcmp(argv[1], "--map") == 0;
    argv += mapped;
    argc -= mapped;
    if (argc < 4) {
        fprintf(stderr, "usage: plain_convert [--map] SHEET FOLDER SIZE...\n");
        return 2;
    }
    size_t length = 0;
    unsigned char* bytes = readSheet(argv[1], mapped, &length);
    if (bytes == NULL)
        return fail(argv[1]);
    if (mkdir(argv[2], 0777) != 0)
        return fail(argv[2]);
    const int folder = open(argv[2], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return fail(argv[2]);
    for (int i = 3; i < argc; ++i) {
        const size_t size = strtoull(argv[i], NULL, 10);
        /* Larger than the sheet: its bytes again, in one more block. */
        unsigned char* from = bytes;
        if (size > length) {
            from = malloc(size);
            if (from == NULL)
                return fail("memory");
            for (size_t at = 0; at < size; at += length)
                memcpy(from + at, bytes, size - at < length ? size - at : length);
        }
        char name[32];
        snprintf(name, sizeof name, "file%d", i - 3);
        const int fd = openat(folder, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 || write(fd, from, size) != (ssize_t)size || fdatasync(fd) != 0 || close(fd) != 0)
            return fail(name);
        if (from != bytes)
            free(from);
    }
    if (fsync(folder) != 0)
        return fail("sync");
    close(folder);
    /* The folder was made here: its entry in its parent is synced too. */
    char parent[4096];
    snprintf(parent, sizeof parent, "%s/..", argv[2]);
    const int above = open(parent, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (above < 0 || fsync(above) != 0)
        return fail(parent);
    close(above);
    return 0;
}
