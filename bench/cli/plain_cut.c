/* The floor of `palcut-cli cut`: a plain C program that reads the frame's rows
 * of an 8-bit BMP straight from the file and writes an output file of the size
 * palcut-cli writes, as durably (create exclusively, write, fsync, close, fsync
 * the folder). It does no colour analysis and no conversion: the output rows
 * are the first bytes of the frame's rows.
 *
 *     plain_cut IN X Y W H BITS OUT [rows|span]
 *
 * The frame must lie inside the picture. "rows" (the default) reads each row's
 * W bytes with its own pread; "span" reads the rows' whole span in one pread.
 * Its buffers are the kind of memory palcut uses for pictures: mapped on their
 * own, 2 MiB-aligned, on huge pages where the system has them, and taken from
 * the system before they are written, which on a virtual machine costs far
 * less than a fault for every 4 KiB page.
 */
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

static uint32_t u32(const unsigned char* p)
{
    return p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24;
}

static void put32(unsigned char* p, uint32_t v)
{
    p[0] = v, p[1] = v >> 8, p[2] = v >> 16, p[3] = v >> 24;
}

static unsigned char* buffer(size_t size)
{
    const size_t huge = (size_t)2 << 20;
    unsigned char* raw = mmap(NULL, size + huge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        return NULL;
    unsigned char* aligned = (unsigned char*)(((uintptr_t)raw + huge - 1) & ~(uintptr_t)(huge - 1));
    madvise(aligned, size, MADV_HUGEPAGE);
    madvise(aligned, size, MADV_POPULATE_WRITE);
    return aligned;
}

static int fail(const char* what)
{
    perror(what);
    return 1;
}

static int readAll(int fd, unsigned char* out, size_t size, off_t offset)
{
    while (size > 0) {
        const ssize_t got = pread(fd, out, size, offset);
        if (got <= 0)
            return -1;
        out += got, size -= (size_t)got, offset += got;
    }
    return 0;
}

int main(int argc, char** argv)
{
    if (argc < 8) {
        fprintf(stderr, "usage: plain_cut IN X Y W H BITS OUT [rows|span]\n");
        return 2;
    }
    const long x = atol(argv[2]), y = atol(argv[3]), w = atol(argv[4]), h = atol(argv[5]);
    const int bits = atoi(argv[6]);
    const int span = argc > 8 && strcmp(argv[8], "span") == 0;
    const int in = open(argv[1], O_RDONLY | O_CLOEXEC);
    unsigned char header[54 + 1024];
    if (in < 0 || readAll(in, header, sizeof header, 0) != 0)
        return fail(argv[1]);
    const uint32_t offBits = u32(header + 10);
    const long width = (int32_t)u32(header + 18), height = labs((long)(int32_t)u32(header + 22));
    const int bottomUp = (int32_t)u32(header + 22) > 0;
    const size_t stride = (size_t)(width + 3) / 4 * 4;

    /* The output: headers, the colour table, then the rows bottom-up. */
    const size_t colors = (size_t)1 << bits, outStride = ((size_t)w * bits + 31) / 32 * 4;
    const size_t headerSize = 54 + 4 * colors, size = headerSize + outStride * (size_t)h;
    unsigned char* out = buffer(size);
    unsigned char* frame = buffer(span ? stride * (size_t)h : (size_t)w * (size_t)h);
    if (out == NULL || frame == NULL)
        return fail("memory");
    const long firstStored = bottomUp ? height - y - h : y;
    if (span) {
        if (readAll(in, frame, stride * (size_t)h, (off_t)(offBits + firstStored * stride)) != 0)
            return fail("pread");
    } else {
        for (long k = 0; k < h; ++k)
            if (readAll(in, frame + k * w, (size_t)w, (off_t)(offBits + (firstStored + k) * stride + x)) != 0)
                return fail("pread");
    }
    close(in);
    memcpy(out, header, 54);
    put32(out + 2, (uint32_t)size), put32(out + 10, (uint32_t)headerSize), put32(out + 18, (uint32_t)w);
    put32(out + 22, (uint32_t)h), out[28] = (unsigned char)bits, put32(out + 34, (uint32_t)(outStride * h));
    put32(out + 46, (uint32_t)colors);
    memcpy(out + 54, header + 54, 4 * colors);
    const size_t rowBytes = outStride < (size_t)w ? outStride : (size_t)w;
    for (long k = 0; k < h; ++k) {
        /* Stored rows run bottom-up in the output whatever the input's order. */
        const long stored = bottomUp ? k : h - 1 - k;
        const unsigned char* row = span ? frame + stored * stride + x : frame + stored * w;
        memcpy(out + headerSize + (size_t)k * outStride, row, rowBytes);
    }

    char folder[4096];
    snprintf(folder, sizeof folder, "%s", argv[7]);
    char* slash = strrchr(folder, '/');
    if (slash != NULL)
        *slash = '\0';
    const int dir = open(slash != NULL ? folder : ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int fd = open(argv[7], O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (dir < 0 || fd < 0)
        return fail(argv[7]);
    for (size_t done = 0; done < size;) {
        const ssize_t put = write(fd, out + done, size - done);
        if (put <= 0)
            return fail("write");
        done += (size_t)put;
    }
    if (fsync(fd) != 0 || close(fd) != 0 || fsync(dir) != 0)
        return fail("sync");
    return 0;
}
