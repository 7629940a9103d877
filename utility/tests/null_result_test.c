/*
 * Every export of libFerrix01.so that returns a text, a list of texts or an 8-bit text, as the library's
 * headers declare them (the list is written from the headers at build time), refuses a NULL result pointer:
 * the call reports FX_ERRO_ARGUMENTO with the message of a missing result, and returns normally. Every other
 * argument is zero (an empty text, 0, false), so the routine itself would have nothing to refuse.
 *
 * Usage: ferrix01_null_result_test <path of libFerrix01.so>
 */
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "ferrix01.h"
#include "ferrix01_c_test.h"

typedef int32_t (*FnErro)(FxTexto *);
typedef void (*FnLibera)(FxTexto *);

static void *biblioteca;

/* One function per export: finds it by name and calls it with NULL for its result; 0 when it is not
   exported. */
#define EXPORTACAO(nome, parametros, argumentos)               \
    static int chama_##nome(void) {                           \
        void(*exportacao) parametros;                          \
        *(void **)&exportacao = dlsym(biblioteca, #nome);      \
        if (exportacao == NULL) return 0;                      \
        exportacao argumentos;                                 \
        return 1;                                              \
    }
#include "text_result_exports.inc"
#undef EXPORTACAO

typedef struct Chamada {
    const char *nome;
    int (*chama)(void);
} Chamada;

#define EXPORTACAO(nome, parametros, argumentos) {#nome, chama_##nome},
static const Chamada chamadas[] = {
#include "text_result_exports.inc"
};
#undef EXPORTACAO

/* The message of the error slot, as ASCII (its characters outside ASCII as "?"). */
static void mensagem(FnErro ultimoErro, FnLibera libera, char *saida, size_t tamanho) {
    FxTexto texto = {NULL, 0};
    ultimoErro(&texto);
    size_t n = 0;
    for (; n + 1 < tamanho && n < (size_t)texto.tamanho; ++n)
        saida[n] = texto.dados[n] < 128 ? (char)texto.dados[n] : '?';
    saida[n] = '\0';
    libera(&texto);
}

int main(int argc, char **argv) {
    biblioteca = carregaFerrix01(argc, argv);
    FnErro ultimoErro = (FnErro)dlsym(biblioteca, "FX_UltimoErro");
    FnLibera libera = (FnLibera)dlsym(biblioteca, "FX_LiberaTexto");
    if (ultimoErro == NULL || libera == NULL) {
        fprintf(stderr, "FALHA: FX_UltimoErro ou FX_LiberaTexto não exportada\n");
        return 1;
    }
    int falhas = 0;
    const size_t quantidade = sizeof chamadas / sizeof chamadas[0];
    for (size_t i = 0; i < quantidade; ++i) {
        if (!chamadas[i].chama()) {
            fprintf(stderr, "FALHA: %s declarada e não exportada\n", chamadas[i].nome);
            ++falhas;
            continue;
        }
        char texto[200];
        const int32_t classe = ultimoErro(NULL);
        mensagem(ultimoErro, libera, texto, sizeof texto);
        if (classe != FX_ERRO_ARGUMENTO || strstr(texto, "Resultado nulo") == NULL) {
            fprintf(stderr, "FALHA: %s com resultado NULL: classe %d, \"%s\"\n", chamadas[i].nome, classe,
                    texto);
            ++falhas;
        }
    }
    /* No dlclose: Qt, loaded with the library, keeps one-time allocations until the process ends. */
    if (falhas != 0) {
        fprintf(stderr, "%d de %zu exportações falharam\n", falhas, quantidade);
        return 1;
    }
    printf("%zu exportações recusaram um resultado NULL\n", quantidade);
    return 0;
}
