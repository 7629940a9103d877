/*
 * A plain C program that loads libFerrix01.so, finds its exports by name and checks their results through the
 * C interface: texts as UTF-16 pointer and length (U+0000, U+FFFF and lone surrogates included), results
 * released by the caller, errors reported through the error slot, dialogs answered without a window (this
 * program has no display and no Qt application). Run under the address sanitizer it also shows that many
 * calls leak nothing.
 *
 * Usage: ferrix01_c_abi_test <path of libFerrix01.so>
 */
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "ferrix01.h"
#include "ferrix01_c_test.h"

static int falhas = 0;

#define CONFERE(condicao)                                                        \
    do {                                                                         \
        if (!(condicao)) {                                                       \
            fprintf(stderr, "FALHA %s:%d: %s\n", __FILE__, __LINE__, #condicao); \
            ++falhas;                                                            \
        }                                                                        \
    } while (0)

typedef void (*FnTexto)(FxTexto *, const FxTexto *);
typedef void (*FnTextoDirecao)(FxTexto *, const FxTexto *, char16_t);
typedef void (*FnTextoDois)(FxTexto *, const FxTexto *, const FxTexto *);
typedef void (*FnResultado)(FxTexto *);
typedef void (*FnNada)(void);
typedef void (*FnObjeto)(void *);
typedef bool (*FnTeste)(const FxTexto *);
typedef int32_t (*FnConta)(const FxTexto *, char16_t);
typedef int32_t (*FnErro)(FxTexto *);
typedef void (*FnLibera)(FxTexto *);

static void *biblioteca;

static void *exportacao(const char *nome) {
    void *endereco = dlsym(biblioteca, nome);
    if (endereco == NULL) {
        fprintf(stderr, "FALHA: exportação %s não encontrada\n", nome);
        exit(1);
    }
    return endereco;
}

static size_t comprimento16(const char16_t *s) {
    size_t n = 0;
    while (s[n] != 0) ++n;
    return n;
}

/* A text argument over a NUL-terminated literal (the NUL is not part of the text). */
static FxTexto texto(const char16_t *s) {
    FxTexto t = {(char16_t *)s, (int32_t)comprimento16(s)};
    return t;
}

static int igual(const FxTexto *t, const char16_t *dados, int32_t tamanho) {
    return t->tamanho == tamanho && (tamanho == 0 || memcmp(t->dados, dados, (size_t)tamanho * 2) == 0);
}

static int igualLiteral(const FxTexto *t, const char16_t *s) {
    return igual(t, s, (int32_t)comprimento16(s));
}

static FnTexto cript, deCript, criptografa, decriptografa;
static FnTextoDirecao criptografia;
static FnLibera libera;
static FnErro ultimoErro;

static void confereDeslocamento(void) {
    static const struct {
        const char16_t *entrada;
        const char16_t *cript;
        const char16_t *decript;
    } casos[] = {
        {u"abc", u"^_a", u"dee"},
        {u"c", u"a", u"e"},
        {u"", u"", u""},
    };
    for (size_t i = 0; i < sizeof(casos) / sizeof(casos[0]); ++i) {
        FxTexto entrada = texto(casos[i].entrada), r;
        cript(&r, &entrada);
        CONFERE(igualLiteral(&r, casos[i].cript));
        libera(&r);
        CONFERE(r.dados == NULL && r.tamanho == 0);
        deCript(&r, &entrada);
        CONFERE(igualLiteral(&r, casos[i].decript));
        libera(&r);
    }

    /* Wrapping below zero: U+0001 gives U+FFFF, U+0002 gives U+0000. */
    const char16_t um[] = {0x0001}, dois[] = {0x0002}, ffff[] = {0xFFFF}, zero[] = {0x0000};
    FxTexto a = {(char16_t *)um, 1}, b = {(char16_t *)dois, 1}, r;
    cript(&r, &a);
    CONFERE(igual(&r, ffff, 1));
    libera(&r);
    cript(&r, &b);
    CONFERE(igual(&r, zero, 1));
    libera(&r);

    /* Round trips of texts holding U+0000, U+FFFF, lone and paired surrogates, each way. */
    const char16_t dificil[] = {0x0000, 0x0002, 0xFFFF, 0xD800, 0x0041, 0xDFFF, 0xD83D, 0xDE00,
                                0xFFFE, 0x0001, 0xDBFF, 0x0000, 0xDC00, 0x00E7, 0x0003};
    for (int32_t n = 0; n <= (int32_t)(sizeof(dificil) / sizeof(dificil[0])); ++n) {
        FxTexto original = {(char16_t *)dificil, n}, meio, volta;
        cript(&meio, &original);
        CONFERE(meio.tamanho == n);
        deCript(&volta, &meio);
        CONFERE(igual(&volta, dificil, n));
        libera(&meio);
        libera(&volta);
        deCript(&meio, &original);
        cript(&volta, &meio);
        CONFERE(igual(&volta, dificil, n));
        libera(&meio);
        libera(&volta);
    }

    /* The direction character: C or c scrambles, anything else unscrambles. */
    FxTexto abc = texto(u"abc");
    const char16_t direcoes[] = {u'C', u'c', u'D', u'x', 0};
    for (size_t i = 0; i < sizeof(direcoes) / sizeof(direcoes[0]); ++i) {
        criptografia(&r, &abc, direcoes[i]);
        CONFERE(igualLiteral(&r, i < 2 ? u"^_a" : u"dee"));
        libera(&r);
    }
}

static void confereTabela(void) {
    char16_t plano[40];
    for (int32_t n = 1; n <= 40; ++n) {
        for (int32_t i = 0; i < n; ++i) plano[i] = (char16_t)(33 + (i * 7 + n) % 94);
        FxTexto original = {plano, n}, forma, volta;
        criptografa(&forma, &original);
        CONFERE(ultimoErro(NULL) == FX_SEM_ERRO);
        CONFERE(forma.tamanho == 255);
        decriptografa(&volta, &forma);
        CONFERE(igual(&volta, plano, n));
        libera(&forma);
        libera(&volta);
    }
}

static void confereErros(void) {
    char16_t longo[41];
    for (int i = 0; i < 41; ++i) longo[i] = u'a';
    FxTexto argumento = {longo, 41}, r, mensagem;

    /* 41 characters: no result, a conversion error with its message in the slot. */
    criptografa(&r, &argumento);
    CONFERE(r.dados == NULL && r.tamanho == 0);
    CONFERE(ultimoErro(&mensagem) == FX_ERRO_CONVERSAO);
    CONFERE(mensagem.tamanho > 0);
    libera(&mensagem);
    /* Reading the slot leaves it as it is; the next call that succeeds clears it. */
    CONFERE(ultimoErro(NULL) == FX_ERRO_CONVERSAO);
    FxTexto abc = texto(u"abc");
    cript(&r, &abc);
    libera(&r);
    CONFERE(ultimoErro(&mensagem) == FX_SEM_ERRO);
    CONFERE(mensagem.tamanho == 0);

    /* A length the interface cannot carry. */
    FxTexto negativo = {longo, -1};
    cript(&r, &negativo);
    CONFERE(r.dados == NULL && r.tamanho == 0);
    CONFERE(ultimoErro(NULL) == FX_ERRO_ARGUMENTO);

    /* A NULL text argument is the empty text. */
    cript(&r, NULL);
    CONFERE(r.tamanho == 0 && ultimoErro(NULL) == FX_SEM_ERRO);
}

static void confereValidacao(void) {
    FnTeste isNumber = (FnTeste)exportacao("DLL_IsNumber");
    FnTeste isDate = (FnTeste)exportacao("DLL_IsDate");
    FnTeste isTime = (FnTeste)exportacao("DLL_IsTime");
    FnTeste dataValida = (FnTeste)exportacao("DLL_DataValida");
    FnTeste numeroValido = (FnTeste)exportacao("DLL_NumeroValido");
    FnConta numStr = (FnConta)exportacao("DLL_NumStr");
    FnTextoDois retiraStrings = (FnTextoDois)exportacao("DLL_RetiraStrings");

    FxTexto t = texto(u"1.234,56");
    CONFERE(isNumber(&t));
    t = texto(u"+1");
    CONFERE(!isNumber(&t));
    CONFERE(!isNumber(NULL));
    t = texto(u"a,b,,c");
    CONFERE(numStr(&t, u',') == 3);
    CONFERE(numStr(&t, u'A') == 0);
    t = texto(u"31/12/2024");
    CONFERE(isDate(&t));
    t = texto(u"23:59");
    CONFERE(isTime(&t));

    /* The dialogs answer without a window here: the calls return. */
    t = texto(u"31/02/2024");
    CONFERE(!dataValida(&t));
    CONFERE(dataValida(NULL));
    t = texto(u"1x");
    CONFERE(!numeroValido(&t));

    FxTexto peca = texto(u","), alvo = texto(u"1,234,5"), r;
    retiraStrings(&r, &peca, &alvo);
    CONFERE(igualLiteral(&r, u"12345"));
    libera(&r);
}

static void confereCicloDeVida(void) {
    FnNada inicializa = (FnNada)exportacao("DLL_InicializaUtils01");
    FnNada finaliza = (FnNada)exportacao("DLL_FinalizaUtils01");
    FnObjeto atualiza = (FnObjeto)exportacao("DLL_AtualizaTAplicacaoUtils01");
    FnResultado versao = (FnResultado)exportacao("DLL_VersaoUtils01");

    finaliza();
    atualiza(NULL); /* not initialised: nothing */
    inicializa();
    inicializa();
    atualiza(NULL); /* the error is shown without a window, not raised */
    CONFERE(ultimoErro(NULL) == FX_SEM_ERRO);
    finaliza();
    finaliza();

    FxTexto r;
    versao(&r);
    const char16_t inicio[] = u"DLL ";
    const char16_t fim[] = u" - Banco Mínimo - 2.08U02";
    const int32_t ni = (int32_t)comprimento16(inicio), nf = (int32_t)comprimento16(fim);
    CONFERE(r.tamanho > ni + nf);
    if (r.tamanho > ni + nf) {
        CONFERE(memcmp(r.dados, inicio, (size_t)ni * 2) == 0);
        CONFERE(memcmp(r.dados + r.tamanho - nf, fim, (size_t)nf * 2) == 0);
    }
    libera(&r);
}

typedef uint32_t (*FnExecuta)(const FxTexto *, uint16_t);
typedef uint32_t (*FnSessao)(void);
typedef int32_t (*FnThreads)(uint32_t);
typedef void (*FnAbre)(const FxTexto *);

static void confereSistema(void) {
    FnExecuta winExec = (FnExecuta)exportacao("DLL_WinExecAndWait32");
    FnTextoDois escreveLog = (FnTextoDois)exportacao("DLL_EscreveLog");
    FnSessao sessao = (FnSessao)exportacao("DLL_PegaIDSessao");
    FnThreads threads = (FnThreads)exportacao("DLL_GetTThreadsCount");
    FnAbre abreURL = (FnAbre)exportacao("DLL_AbreURL");

    FxTexto linha = texto(u"/bin/true \"dois argumentos\"");
    CONFERE(winExec(&linha, 1) == 0);
    CONFERE(winExec(NULL, 1) == 2);

    char pasta[] = "/tmp/ferrix01-c-abi-XXXXXX";
    CONFERE(mkdtemp(pasta) != NULL);
    char16_t arquivo16[64], pasta16[64];
    size_t n = strlen(pasta);
    for (size_t i = 0; i <= n; ++i) pasta16[i] = arquivo16[i] = (char16_t)pasta[i];
    memcpy(arquivo16 + n, u"/a.log", sizeof u"/a.log");
    FxTexto arquivo = texto(arquivo16), conteudo = texto(u"linha"), r;
    escreveLog(&r, &arquivo, &conteudo);
    CONFERE(igualLiteral(&r, u"NULL"));
    CONFERE(ultimoErro(NULL) == FX_SEM_ERRO);
    libera(&r);
    /* A folder is no log file: the error slot, an empty result. */
    FxTexto comoPasta = texto(pasta16), mensagem;
    escreveLog(&r, &comoPasta, &conteudo);
    CONFERE(r.dados == NULL && r.tamanho == 0);
    CONFERE(ultimoErro(&mensagem) == FX_ERRO_OUTRO);
    CONFERE(mensagem.tamanho > 0);
    libera(&mensagem);
    char caminho[80];
    snprintf(caminho, sizeof caminho, "%s/a.log", pasta);
    CONFERE(unlink(caminho) == 0);
    CONFERE(rmdir(pasta) == 0);

    (void)sessao();
    CONFERE(ultimoErro(NULL) == FX_SEM_ERRO);
    CONFERE(threads((uint32_t)getpid()) >= 1);
    CONFERE(threads(0x7FFFFFF0u) == 0);
    abreURL(NULL);
    CONFERE(ultimoErro(NULL) == FX_SEM_ERRO);
}

typedef int32_t (*FnDialogo)(const FxTexto *, uint8_t, uint16_t, int32_t, uint8_t);
typedef int32_t (*FnDialogoAjuda)(const FxTexto *, uint8_t, uint16_t, int32_t);
typedef int32_t (*FnDialogoContagem)(const FxTexto *, uint8_t, uint16_t, int32_t, bool, uint8_t);

/* What the calls so far wrote to standard error, read back from the file it was sent to. */
static int erroPadraoContem(const char *arquivo, const char *trecho) {
    fflush(stderr);
    FILE *lido = fopen(arquivo, "r");
    char conteudo[4096] = {0};
    if (lido == NULL) return 0;
    const size_t n = fread(conteudo, 1, sizeof conteudo - 1, lido);
    fclose(lido);
    conteudo[n] = 0;
    return strstr(conteudo, trecho) != NULL;
}

/* Without a Qt application the dialogs answer at once without a window: the default button, the cancel code
   for a countdown, with their line on standard error. */
static void confereDialogos(void) {
    FnDialogo vesk = (FnDialogo)exportacao("DLL_MessageDlgVesk");
    FnDialogoAjuda veskHelp = (FnDialogoAjuda)exportacao("DLL_MessageDlgVeskHelp");
    FnDialogoContagem timmer = (FnDialogoContagem)exportacao("DLL_MessageDlgTimmer");

    char arquivo[] = "/tmp/ferrix01-stderr-XXXXXX";
    const int fd = mkstemp(arquivo);
    CONFERE(fd >= 0);
    fflush(stderr);
    const int copia = dup(STDERR_FILENO);
    dup2(fd, STDERR_FILENO);

    FxTexto mensagem = texto(u"Gravar as alterações?");
    CONFERE(vesk(&mensagem, FX_DLG_CONFIRMACAO, FX_BOTAO_SIM | FX_BOTAO_NAO, 0, 1) == FX_MR_NAO);
    CONFERE(ultimoErro(NULL) == FX_SEM_ERRO);
    CONFERE(vesk(&mensagem, FX_DLG_CONFIRMACAO, FX_BOTAO_SIM | FX_BOTAO_NAO, 0, 200) == FX_MR_NENHUM);
    CONFERE(veskHelp(&mensagem, FX_DLG_AVISO, FX_BOTAO_SIM | FX_BOTAO_NAO | FX_BOTAO_OK, 0) == FX_MR_OK);
    CONFERE(veskHelp(&mensagem, FX_DLG_AVISO, FX_BOTAO_SIM | FX_BOTAO_NAO, 0) == FX_MR_SIM);
    CONFERE(veskHelp(&mensagem, FX_DLG_ERRO, FX_BOTAO_ABORTAR | FX_BOTAO_REPETIR, 0) == FX_MR_REPETIR);
    CONFERE(timmer(&mensagem, FX_DLG_INFORMACAO, FX_BOTAO_OK, 3600, true, 2) == FX_MR_CANCELAR);
    CONFERE(timmer(&mensagem, FX_DLG_INFORMACAO, FX_BOTAO_OK, 3600, false, 2) == FX_MR_OK);

    fflush(stderr);
    dup2(copia, STDERR_FILENO);
    close(copia);
    close(fd);
    CONFERE(erroPadraoContem(arquivo, "Confirmação: Gravar as alterações?\n"));
    CONFERE(erroPadraoContem(arquivo, "Aviso: Gravar as alterações?\n"));
    CONFERE(erroPadraoContem(arquivo, "Informação: Gravar as alterações?\n"));
    unlink(arquivo);
}

static void muitasChamadas(void) {
    FxTexto abc = texto(u"senha de teste"), r;
    for (int i = 0; i < 100000; ++i) {
        cript(&r, &abc);
        libera(&r);
    }
    /* free() releases a result as well: one process-wide allocator. */
    cript(&r, &abc);
    free(r.dados);
}

int main(int argc, char **argv) {
    biblioteca = carregaFerrix01(argc, argv);
    cript = (FnTexto)exportacao("DLL_Cript");
    deCript = (FnTexto)exportacao("DLL_DeCript");
    criptografia = (FnTextoDirecao)exportacao("DLL_Criptografia");
    criptografa = (FnTexto)exportacao("DLL_Criptografa");
    decriptografa = (FnTexto)exportacao("DLL_Decriptografa");
    libera = (FnLibera)exportacao("FX_LiberaTexto");
    ultimoErro = (FnErro)exportacao("FX_UltimoErro");

    confereDeslocamento();
    confereTabela();
    confereErros();
    confereValidacao();
    confereCicloDeVida();
    confereSistema();
    confereDialogos();
    muitasChamadas();

    /* No dlclose: Qt, loaded with the library, keeps one-time allocations until the process ends. */
    if (falhas != 0) {
        fprintf(stderr, "%d falha(s)\n", falhas);
        return 1;
    }
    printf("OK\n");
    return 0;
}
