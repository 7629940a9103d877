/*
 * A stand-in for the outside state-registration library, for the tests: the result is chosen by the first
 * argument ("SP" 0, "RJ" 1, anything else 2), and both arguments' bytes are written to the file named by the
 * environment variable QXS_INSCRICAO_REGISTRO, separated by a line feed. Built without the entry point when
 * SEM_PONTO_DE_ENTRADA is defined.
 */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#ifdef SEM_PONTO_DE_ENTRADA
#define NOME_DA_FUNCAO OutraFuncao
#else
#define NOME_DA_FUNCAO ConsisteInscricaoEstadual
#endif

__attribute__((visibility("default"))) int32_t NOME_DA_FUNCAO(const char *primeiro, const char *segundo) {
    const char *registro = getenv("QXS_INSCRICAO_REGISTRO");
    if (registro != NULL) {
        FILE *arquivo = fopen(registro, "wb");
        if (arquivo != NULL) {
            fprintf(arquivo, "%s\n%s", primeiro, segundo);
            fclose(arquivo);
        }
    }
    if (strcmp(primeiro, "SP") == 0) return 0;
    if (strcmp(primeiro, "RJ") == 0) return 1;
    return 2;
}
