/*
 * libFerrix01.so: the utility library's flat C interface. Compiles as C11 and as C++.
 *
 * Conventions of every export:
 * - A text is UTF-16 code units given as pointer and length (FxTexto), never NUL-terminated: texts may hold
 *   U+0000, U+FFFF and lone surrogates, which pass through unchanged. A text argument is a const FxTexto*
 *   borrowed for the call; NULL, or a length of 0, is the empty text.
 * - A text result is written to the first parameter, resultado. The library allocates it (malloc); the
 *   caller releases it with FX_LiberaTexto (or free() on dados). The export overwrites *resultado without
 *   reading it, so release a previous result first. An empty result is { NULL, 0 }.
 * - Boolean is bool, Integer int32_t, Char char16_t, a date-time a double of days since 1899-12-30 with the
 *   time of day as the fraction (FxDataHora); a host object (component) is a QObject* passed as void*.
 * - No error leaves an export as an exception. An export that fails stores the error's class and message in
 *   a slot of the calling thread, read with FX_UltimoErro, and returns the neutral value (empty text, 0,
 *   false); an export that succeeds clears the slot.
 * - Exports named DLL_ are the library's routines; the FX_ exports are the helpers of this interface.
 *
 * This header declares the helpers and the exports of the families built in utility/ itself; a family built
 * in a folder of its own (e.g. utility/sql) declares its exports in a header of its own that includes this
 * one.
 */
#ifndef FERRIX01_H
#define FERRIX01_H

#include <stdbool.h>
#include <stdint.h>
#ifndef __cplusplus
#include <uchar.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Exported whatever visibility the library's sources are compiled with. */
#define FERRIX01_API __attribute__((visibility("default")))

/* UTF-16 code units, not NUL-terminated. */
typedef struct FxTexto {
    char16_t *dados;
    int32_t tamanho;
} FxTexto;

/* An 8-bit text in code page 1252, not NUL-terminated (DLL_LimpaCaracterInvalidoAn); a result is released
   with FX_LiberaTexto8. */
typedef struct FxTexto8 {
    char *dados;
    int32_t tamanho;
} FxTexto8;

/* A list of texts (list results); released with FX_LiberaListaTextos. */
typedef struct FxListaTextos {
    FxTexto *itens;
    int32_t quantidade;
} FxListaTextos;

/* Whole days since 1899-12-30; the fraction is the time of day. */
typedef double FxDataHora;

/* Classes of the error slot. */
enum {
    FX_SEM_ERRO = 0,
    FX_ERRO_CONVERSAO = 1,        /* a text that does not convert (number, date, time, scrambling) */
    FX_ERRO_DIVISAO_POR_ZERO = 2, /* integer or floating division by zero */
    FX_ERRO_CONVERSAO_TIPO = 3,   /* a value that cannot be taken as the type asked for */
    FX_ERRO_ARGUMENTO = 4,        /* an argument outside what the routine accepts (a negative length, a NULL
                                     output, a currency or form out of range, a zero-terminated text with
                                     U+0000, a result too long) */
    FX_ERRO_MEMORIA = 5,          /* out of memory */
    FX_ERRO_OUTRO = 99            /* any other error of a routine */
};

/* ---- Helpers ---- */

/* Releases a text result and sets it to { NULL, 0 }. NULL does nothing. */
FERRIX01_API void FX_LiberaTexto(FxTexto *texto);
/* Releases an 8-bit text result and sets it to { NULL, 0 }. NULL does nothing. */
FERRIX01_API void FX_LiberaTexto8(FxTexto8 *texto);
/* Releases a list result with its texts and sets it to { NULL, 0 }. NULL does nothing. */
FERRIX01_API void FX_LiberaListaTextos(FxListaTextos *lista);
/* The class of the calling thread's last error (FX_SEM_ERRO when the last export succeeded). When mensagem is
   not NULL it receives the error's message (release it with FX_LiberaTexto). Reading leaves the slot as it
   is. */
FERRIX01_API int32_t FX_UltimoErro(FxTexto *mensagem);

/* ---- Life cycle and version ---- */

FERRIX01_API void DLL_InicializaUtils01(void);
FERRIX01_API void DLL_FinalizaUtils01(void);
/* aplicacao: the host's context object, a QObject*. */
FERRIX01_API void DLL_AtualizaTAplicacaoUtils01(void *aplicacao);
FERRIX01_API void DLL_VersaoUtils01(FxTexto *resultado);

/* ---- Text scramblers ---- */

/* Positional shift: the stored password form of the DMS. */
FERRIX01_API void DLL_Cript(FxTexto *resultado, const FxTexto *texto);
FERRIX01_API void DLL_DeCript(FxTexto *resultado, const FxTexto *texto);
/* direcao "C" or "c" scrambles (DLL_Cript), anything else unscrambles (DLL_DeCript). */
FERRIX01_API void DLL_Criptografia(FxTexto *resultado, const FxTexto *texto, char16_t direcao);
/* Table scrambler: 1 to 40 characters of codes 33 to 126 into a 255-character form, and back. */
FERRIX01_API void DLL_Criptografa(FxTexto *resultado, const FxTexto *texto);
FERRIX01_API void DLL_Decriptografa(FxTexto *resultado, const FxTexto *texto);

/* ---- System and process routines ---- */

/* Runs the command line (split by the Windows rules, no shell; mostra is ignored) and waits for it up to one
   hour: 0 when it ended or the hour passed, else the start failure's code (2 not found, 3 folder missing,
   5 not allowed, 193 not a program, or the system's error number). */
FERRIX01_API uint32_t DLL_WinExecAndWait32(const FxTexto *linha, uint16_t mostra);
/* Appends "[date] [time] : linha" and CR LF to the file, under a lock, in the file's encoding; "NULL". */
FERRIX01_API void DLL_EscreveLog(FxTexto *resultado, const FxTexto *arquivo, const FxTexto *linha);
/* The login session of the process; 0 when unset. */
FERRIX01_API uint32_t DLL_PegaIDSessao(void);
/* The thread count of the process; 0 when there is none. */
FERRIX01_API int32_t DLL_GetTThreadsCount(uint32_t pid);
/* Hands the text to the desktop's open action (xdg-open); reports nothing. */
FERRIX01_API void DLL_AbreURL(const FxTexto *texto);

/* ---- Message dialogs and timers ---- */

/* Dialog kinds (a byte; 4 and above: the custom kind, which keeps the application's title). */
enum {
    FX_DLG_AVISO = 0,
    FX_DLG_ERRO = 1,
    FX_DLG_INFORMACAO = 2,
    FX_DLG_CONFIRMACAO = 3,
    FX_DLG_PERSONALIZADO = 4
};
/* Button set bits (16 bits); a default button byte is a bit's ordinal (0 to 11; any other value: none). */
enum {
    FX_BOTAO_SIM = 1 << 0,
    FX_BOTAO_NAO = 1 << 1,
    FX_BOTAO_OK = 1 << 2,
    FX_BOTAO_CANCELAR = 1 << 3,
    FX_BOTAO_ABORTAR = 1 << 4,
    FX_BOTAO_REPETIR = 1 << 5,
    FX_BOTAO_IGNORAR = 1 << 6,
    FX_BOTAO_TODOS = 1 << 7,
    FX_BOTAO_NAO_PARA_TODOS = 1 << 8,
    FX_BOTAO_SIM_PARA_TODOS = 1 << 9,
    FX_BOTAO_AJUDA = 1 << 10,
    FX_BOTAO_FECHAR = 1 << 11
};
/* Modal results. */
enum {
    FX_MR_NENHUM = 0,
    FX_MR_OK = 1,
    FX_MR_CANCELAR = 2,
    FX_MR_ABORTAR = 3,
    FX_MR_REPETIR = 4,
    FX_MR_IGNORAR = 5,
    FX_MR_SIM = 6,
    FX_MR_NAO = 7,
    FX_MR_FECHAR = 8,
    FX_MR_TODOS = 12,
    FX_MR_NAO_PARA_TODOS = 13,
    FX_MR_SIM_PARA_TODOS = 14
};

/* A window only in a QApplication process, on its thread, when not unattended; otherwise the message goes to
   standard error and the answer is the default button (the cancel code for a countdown). ajuda is not used.
 */
FERRIX01_API int32_t DLL_MessageDlgVesk(const FxTexto *mensagem, uint8_t tipo, uint16_t botoes, int32_t ajuda,
                                        uint8_t padrao);
/* The default button is the platform's choice: OK when present, else yes, else retry. */
FERRIX01_API int32_t DLL_MessageDlgVeskHelp(const FxTexto *mensagem, uint8_t tipo, uint16_t botoes,
                                            int32_t ajuda);
/* With contagem on, closes by itself with FX_MR_CANCELAR after segundos seconds, showing the seconds left. */
FERRIX01_API int32_t DLL_MessageDlgTimmer(const FxTexto *mensagem, uint8_t tipo, uint16_t botoes,
                                          int32_t segundos, bool contagem, uint8_t padrao);
/* Stops the running timers of the form or data module (a QObject*), or of all of them when NULL, and keeps
   them for DLL_HabilitaTimer, which starts them again. From the application's thread only; without the
   companion libFerrix01Qt.so beside the library they set the error slot. */
FERRIX01_API void DLL_DesabilitaTimer(void *componente);
FERRIX01_API void DLL_HabilitaTimer(void);

/* ---- Date and number validation ---- */

FERRIX01_API bool DLL_IsDate(const FxTexto *texto);
FERRIX01_API bool DLL_IsTime(const FxTexto *texto);
FERRIX01_API bool DLL_NumeroValido(const FxTexto *texto);
FERRIX01_API bool DLL_IsNumber(const FxTexto *texto);
FERRIX01_API bool DLL_DataValida(const FxTexto *texto);
FERRIX01_API int32_t DLL_NumStr(const FxTexto *texto, char16_t caractere);
/* peca first, then the text. */
FERRIX01_API void DLL_RetiraStrings(FxTexto *resultado, const FxTexto *peca, const FxTexto *texto);

#ifdef __cplusplus
}
#endif

#endif /* FERRIX01_H */
