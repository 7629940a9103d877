/*
 * What the plain C test programs share: libFerrix01.so loaded by the path given on their command line, as any
 * caller of the library loads it.
 */
#ifndef FERRIX01_C_TEST_H
#define FERRIX01_C_TEST_H

#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>

/* The library named by the only argument; the program ends (2: usage, 1: not loaded) when there is none. */
static void *carregaFerrix01(int argc, char **argv) {
    if (argc != 2) {
        fprintf(stderr, "uso: %s <libFerrix01.so>\n", argv[0]);
        exit(2);
    }
    void *biblioteca = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (biblioteca == NULL) {
        fprintf(stderr, "FALHA: dlopen: %s\n", dlerror());
        exit(1);
    }
    return biblioteca;
}

#endif
