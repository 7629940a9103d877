/*
 * The export table of libFerrix01.so, checked from a plain C program: every family built is exported whole
 * (each name found with dlsym), no name of a family not built is exported, and the library's dynamic symbol
 * table defines nothing but the names of the families built and the helpers of the C interface.
 *
 * Usage: ferrix01_export_table_test <path of libFerrix01.so>
 * FERRIX01_FAMILIAS (from the build) names the families built, separated by blanks.
 */
#include <dlfcn.h>
#include <elf.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "ferrix01_c_test.h"

#ifndef FERRIX01_FAMILIAS
#error "FERRIX01_FAMILIAS must name the families built"
#endif

/* One expected export. The family decides whether the name must be present or must be absent in
   the library under test, and the name is passed to dlsym as it stands, so its spelling and case
   must match the symbol exactly. */
typedef struct Export {
    const char *familia;
    const char *nome;
    int ordinal; /* the export's ordinal in the Windows build, kept as data */
} Export;

/* Holds the rows of every family, built or not, because the test also proves that the names of
   families left out are absent. The rows of a family must stay together, as main prints a family's
   name when it differs from that of the row before. A new export needs its row here and a new
   total in main. A family name may not contain a blank, since blanks separate the names in
   FERRIX01_FAMILIAS. */
static const Export tabela[] = {
    /* Life cycle and version */
    {"life_cycle", "DLL_InicializaUtils01", 218},
    {"life_cycle", "DLL_FinalizaUtils01", 217},
    {"life_cycle", "DLL_AtualizaTAplicacaoUtils01", 216},
    {"life_cycle", "DLL_VersaoUtils01", 215},
    /* Text scramblers */
    {"scramblers", "DLL_Criptografia", 139},
    {"scramblers", "DLL_Cript", 138},
    {"scramblers", "DLL_DeCript", 137},
    {"scramblers", "DLL_Criptografa", 13},
    {"scramblers", "DLL_Decriptografa", 12},
    /* System and process routines */
    {"system", "DLL_EscreveLog", 49},
    {"system", "DLL_AbreURL", 15},
    {"system", "DLL_PegaIDSessao", 10},
    {"system", "DLL_GetTThreadsCount", 9},
    {"system", "DLL_WinExecAndWait32", 8},
    /* Per-database SQL date literals */
    {"sql_dates", "DLL_DmaPDtOra", 211},
    {"sql_dates", "DLL_DataPDtOra", 209},
    {"sql_dates", "DLL_HoraPHrOra", 208},
    {"sql_dates", "DLL_DataPDtIB", 207},
    {"sql_dates", "DLL_DataPDtSQL", 206},
    {"sql_dates", "DLL_DataPDtInformix", 205},
    {"sql_dates", "DLL_HoraPHrIB", 204},
    {"sql_dates", "DLL_DataHoraPDtHrORA", 203},
    {"sql_dates", "DLL_DataHoraPDtHrIB", 202},
    {"sql_dates", "DLL_DataHoraPDtHrSQL", 201},
    {"sql_dates", "DLL_DataPDtDB2", 200},
    {"sql_dates", "DLL_MesPSQL", 198},
    {"sql_dates", "DLL_AnoPSQL", 197},
    {"sql_dates", "DLL_DataPSql", 196},
    {"sql_dates", "DLL_DmaPSql", 195},
    {"sql_dates", "DLL_HoraPSql", 194},
    {"sql_dates", "DLL_DataHoraPSql", 193},
    {"sql_dates", "DLL_DataPDtPkw", 180},
    {"sql_dates", "DLL_TiraHoraDaDataPSql", 57},
    /* Date and time text conversions */
    {"date_texts", "DLL_DmaPDma", 213},
    {"date_texts", "DLL_DmaPMda", 212},
    {"date_texts", "DLL_DataPMda", 210},
    {"date_texts", "DLL_DataPMdaHms", 199},
    {"date_texts", "DLL_MdaPDma", 192},
    {"date_texts", "DLL_MdaPData", 191},
    {"date_texts", "DLL_MdaPMa", 190},
    {"date_texts", "DLL_AmPDma", 189},
    {"date_texts", "DLL_AmPData", 188},
    {"date_texts", "DLL_AmdPDma", 187},
    {"date_texts", "DLL_AmdPData", 186},
    {"date_texts", "DLL_DmaPAm", 185},
    {"date_texts", "DLL_DataPAm", 184},
    {"date_texts", "DLL_DataPAmInt", 183},
    {"date_texts", "DLL_DmaPAmd", 182},
    {"date_texts", "DLL_DataPAmd", 181},
    {"date_texts", "DLL_DataPAmdF", 179},
    {"date_texts", "DLL_HoraPHmsF", 178},
    {"date_texts", "DLL_DataPDm", 177},
    {"date_texts", "DLL_AmPMa", 173},
    {"date_texts", "DLL_DmaPMa", 172},
    {"date_texts", "DLL_DataPMa", 171},
    {"date_texts", "DLL_MdaPAm", 170},
    {"date_texts", "DLL_AmPMda", 169},
    {"date_texts", "DLL_Ano", 153},
    {"date_texts", "DLL_Mes", 152},
    {"date_texts", "DLL_Dia", 151},
    {"date_texts", "DLL_DataPMd", 150},
    {"date_texts", "DLL_StrAno4", 149},
    {"date_texts", "DLL_StrAno2", 148},
    {"date_texts", "DLL_StrMes", 147},
    {"date_texts", "DLL_StrDia", 146},
    {"date_texts", "DLL_Seculo", 106},
    {"date_texts", "DLL_DataHoraStrToDateTime", 6},
    /* Date arithmetic and calendar routines */
    {"date_arithmetic", "DLL_AnoBissexto", 214},
    {"date_arithmetic", "DLL_SomaMes", 165},
    {"date_arithmetic", "DLL_SomaMesAnoMes", 164},
    {"date_arithmetic", "DLL_SomaAno", 163},
    {"date_arithmetic", "DLL_DifMes", 162},
    {"date_arithmetic", "DLL_DifAnoMes", 161},
    {"date_arithmetic", "DLL_DataJuliana", 145},
    {"date_arithmetic", "DLL_Juliano", 144},
    {"date_arithmetic", "DLL_UltimoDiaStr", 143},
    {"date_arithmetic", "DLL_UltimoDiaTdt", 142},
    {"date_arithmetic", "DLL_PrimeiroDiaStr", 141},
    {"date_arithmetic", "DLL_PrimeiroDiaTdt", 140},
    {"date_arithmetic", "DLL_DiaSemana", 121},
    {"date_arithmetic", "DLL_PrimDiaSem", 116},
    {"date_arithmetic", "DLL_UltDiaSem", 115},
    {"date_arithmetic", "DLL_PrimeiroDiaMes", 76},
    /* Date and number validation */
    {"validation", "DLL_IsDate", 160},
    {"validation", "DLL_IsTime", 159},
    {"validation", "DLL_NumeroValido", 158},
    {"validation", "DLL_IsNumber", 157},
    {"validation", "DLL_DataValida", 156},
    {"validation", "DLL_NumStr", 155},
    {"validation", "DLL_RetiraStrings", 154},
    /* Month names and time texts */
    {"month_names", "DLL_AmPMesAno", 176},
    {"month_names", "DLL_MaPMesAno", 175},
    {"month_names", "DLL_AmPMesAnoO", 174},
    {"month_names", "DLL_MesPMesExt3Pos", 168},
    {"month_names", "DLL_MesAnoPAm", 167},
    {"month_names", "DLL_MesAnoPDma", 166},
    {"month_names", "DLL_SegPHms", 105},
    {"month_names", "DLL_DescMes", 82},
    {"month_names", "DLL_FloatToTime", 60},
    {"month_names", "DLL_TimeToFloat", 59},
    {"month_names", "DLL_RetornaMes", 43},
    {"month_names", "DLL_DuracaoHMS", 31},
    /* String routines */
    {"strings", "DLL_FiltroVirgula", 136},
    {"strings", "DLL_SubstituiStr", 127},
    {"strings", "DLL_BuscaCodigo", 107},
    {"strings", "DLL_Alltrim", 102},
    {"strings", "DLL_Ocorrencias", 81},
    {"strings", "DLL_Ascii_Ebcdic", 80},
    {"strings", "DLL_Inverte_Item", 79},
    {"strings", "DLL_TestaVazio", 78},
    {"strings", "DLL_RemoveCaracterEspecial", 77},
    {"strings", "DLL_StringToStringList", 73},
    {"strings", "DLL_SeparaCampos", 72},
    {"strings", "DLL_SeparaCamposWideString", 71},
    {"strings", "DLL_SeparaCamposSelecionados", 70},
    {"strings", "DLL_IntToLetra", 69},
    {"strings", "DLL_LetraToInt", 68},
    {"strings", "DLL_AcertaCampoSel", 67},
    {"strings", "DLL_TrocaSeparador", 65},
    {"strings", "DLL_LimpaInscEst", 64},
    {"strings", "DLL_SeparaTagXml", 61},
    {"strings", "DLL_ContaQuantosSlecionados", 27},
    /* Number conversion and amounts in words */
    {"numbers", "DLL_StrFToFloat", 129},
    {"numbers", "DLL_IsPair", 128},
    {"numbers", "DLL_StrToReal", 126},
    {"numbers", "DLL_BoolToInt", 120},
    {"numbers", "DLL_IntToBool", 119},
    {"numbers", "DLL_BoolToStr", 118},
    {"numbers", "DLL_StrToBool", 117},
    {"numbers", "DLL_StrZero", 103},
    {"numbers", "DLL_ValorExtenso", 96},
    {"numbers", "DLL_Modulo", 93},
    {"numbers", "DLL_Trunca", 92},
    {"numbers", "DLL_Decimais", 84},
    {"numbers", "DLL_Expo", 83},
    {"numbers", "DLL_RoundToVesk", 54},
    /* Tax-number, postal-code and e-mail validation and formatting */
    {"tax_numbers", "DLL_FormataCGC", 111},
    {"tax_numbers", "DLL_FormataCPF", 110},
    {"tax_numbers", "DLL_FormataCUIL", 109},
    {"tax_numbers", "DLL_StrToCgc", 104},
    {"tax_numbers", "DLL_CGCValido", 91},
    {"tax_numbers", "DLL_CPFValido", 90},
    {"tax_numbers", "DLL_CUITValido", 88},
    {"tax_numbers", "DLL_CUILValido", 87},
    {"tax_numbers", "DLL_CEP_UF", 58},
    {"tax_numbers", "DLL_Email_Valido", 51},
    /* Bank and bar-code check digits */
    {"check_digits", "DLL_CalculaBrasil", 123},
    {"check_digits", "DLL_CalculaBradesco", 122},
    {"check_digits", "DLL_Modulo10", 95},
    {"check_digits", "DLL_DigitoCodigoBarras", 94},
    /* Grid, combo and filter-control routines */
    {"grid", "DLL_LimpaGrid", 135},
    {"grid", "DLL_InsereLinhaGrid", 134},
    {"grid", "DLL_TrocaLinhasGrid", 133},
    {"grid", "DLL_RedimensionaColunas", 132},
    {"grid", "DLL_RemoveColuna", 131},
    {"grid", "DLL_RemoveLinha", 130},
    {"grid", "DLL_ComboFind", 108},
    {"grid", "DLL_SalvarComoArquivo", 86},
    {"grid", "DLL_TamanhoCampo", 85},
    {"grid", "DLL_OrdenaGrid", 75},
    {"grid", "DLL_GridZebrado", 74},
    {"grid", "DLL_LimpaControlesFiltro", 53},
    {"grid", "DLL_TestaControlesFiltro", 52},
    {"grid", "DLL_BloqueiaControles", 47},
    {"grid", "DLL_InsereColunaGrid", 39},
    /* Text alignment, masks and justification */
    {"alignment", "DLL_AlinhaDir", 125},
    {"alignment", "DLL_AlinhaEsq", 124},
    {"alignment", "DLL_CompletaString", 114},
    {"alignment", "DLL_FormataString", 113},
    {"alignment", "DLL_FormataStringDir", 112},
    {"alignment", "DLL_Formata", 101},
    {"alignment", "DLL_Rtrim", 100},
    {"alignment", "DLL_BuscaDireita", 99},
    {"alignment", "DLL_BuscaTroca", 98},
    {"alignment", "DLL_Repete", 97},
    {"alignment", "DLL_VerificaTamanho", 66},
    {"alignment", "DLL_FormataCampo", 56},
    {"alignment", "DLL_InsereCampo", 55},
    /* SQL value literals */
    {"sql_values", "DLL_AddSQL", 50},
    {"sql_values", "DLL_AddSQLValStr", 38},
    {"sql_values", "DLL_AddSQLValDtm", 37},
    {"sql_values", "DLL_AddSQLValDbl", 36},
    {"sql_values", "DLL_AddSQLValInt", 35},
    {"sql_values", "DLL_RTrimSQL", 30},
    {"sql_values", "DLL_TrocaValorVeskUtils", 21},
    {"sql_values", "DLL_TrocaStringVeskUtils", 20},
    {"sql_values", "DLL_TrocaDataHoraVeskUtils", 19},
    /* Character conversion and text cleaning */
    {"char_conversion", "DLL_LimpaString", 63},
    {"char_conversion", "DLL_VerificaNumeroEndereco", 62},
    {"char_conversion", "DLL_AsciiPCodePage850", 42},
    {"char_conversion", "DLL_UltimoChar", 40},
    {"char_conversion", "DLL_ObtemTag", 29},
    {"char_conversion", "DLL_StrToAscii", 28},
    {"char_conversion", "DLL_RetiraInvalidos", 11},
    {"char_conversion", "DLL_UpperCaseQorv", 5},
    {"char_conversion", "DLL_LimpaCaracterInvalidoTx", 4},
    {"char_conversion", "DLL_LimpaCaracterInvalidoAn", 3},
    {"char_conversion", "DLL_LimpaCaracterInvalidoWi", 2},
    /* Tax, mileage and decimal truncation */
    {"tax_truncation", "DLL_TruncaValor", 41},
    {"tax_truncation", "DLL_CalculaKmMediaVeskUtils", 24},
    {"tax_truncation", "DLL_CalculaValorICMSRetidoOPVeskUtils", 23},
    {"tax_truncation", "DLL_CalculaValorICMSRetidoVeskUtils", 22},
    /* Message dialogs and timers */
    {"dialogs", "DLL_MessageDlgVeskHelp", 34},
    {"dialogs", "DLL_MessageDlgVesk", 33},
    {"dialogs", "DLL_MessageDlgTimmer", 32},
    {"dialogs", "DLL_DesabilitaTimer", 17},
    {"dialogs", "DLL_HabilitaTimer", 16},
    /* State-registration and zone validation */
    {"state_registration", "DLL_InscEstValida", 89},
    {"state_registration", "DLL_ValidaZona", 7},
    /* SQL list conditions */
    {"sql_lists", "DLL_AjustaInSelectQtd", 46},
    {"sql_lists", "DLL_AjustaInSelectIn", 45},
    {"sql_lists", "DLL_SQLEmpresaDeEmpresaRevenda", 44},
    {"sql_lists", "DLL_SQLChaveCompostaVeskUtils", 18},
    {"sql_lists", "DLL_SQLEmpresaRevendaVeskUtils", 14},
    /* SQL dialect converter */
    {"dialect", "DLL_CompatBanco", 48},
    /* Price-table SQL */
    {"price_table", "DLL_VerificaTabelaPreco", 26},
    {"price_table", "DLL_GeraSQLTabelaPreco", 25},
};

/* These belong to no family: main requires them in every build, and nomeEsperado accepts them
   without asking which families were built. */
static const char *const auxiliares[] = {"FX_LiberaTexto", "FX_LiberaTexto8", "FX_LiberaListaTextos",
                                         "FX_UltimoErro"};

/* Works on arrays only. Given a pointer, such as an array received as a parameter, it would divide
   the size of the pointer and give a wrong count. */
#define QUANTIDADE(a) (sizeof(a) / sizeof((a)[0]))

/* Failures are counted and not fatal, so one run reports every wrong name. main turns the count
   into the exit status. */
static int falhas = 0;

/* Takes a format with exactly two %s, filled in the order a, b. A message with a single name still
   has to carry a second %s and pass an empty text for it, which is why many formats below end in
   "%s". */
static void falha(const char *formato, const char *a, const char *b) {
    fprintf(stderr, "FALHA: ");
    fprintf(stderr, formato, a, b);
    fprintf(stderr, "\n");
    ++falhas;
}

/* Looks for the family as a whole word in the blank-separated list. A plain strstr would also
   match inside a longer name: in "datagrid grid" the first hit for "grid" has an "a" before it and
   is rejected, and the search goes on to the second. The name must not be empty, since its length
   is what moves the search forward. */
static int familiaConstruida(const char *familia) {
    const char *lista = FERRIX01_FAMILIAS;
    const size_t n = strlen(familia);
    for (const char *p = lista; (p = strstr(p, familia)) != NULL; p += n) {
        /* The comparison with the start of the list comes first, so p[-1] is never read before the
           first character. */
        const int inicio = p == lista || p[-1] == ' ';
        const int fim = p[n] == '\0' || p[n] == ' ';
        if (inicio && fim) return 1;
    }
    return 0;
}

/* Answers for the opposite direction: main goes from the table to the library, this goes from a
   symbol found in the library back to the table. It gives 0 both for a name unknown to the table
   and for a known name whose family was not built. */
static int nomeEsperado(const char *nome) {
    for (size_t i = 0; i < QUANTIDADE(auxiliares); ++i) {
        if (strcmp(nome, auxiliares[i]) == 0) return 1;
    }
    for (size_t i = 0; i < QUANTIDADE(tabela); ++i) {
        /* Returns at the first match, whatever the answer, so each name must stand in the table
           only once. */
        if (strcmp(nome, tabela[i].nome) == 0) return familiaConstruida(tabela[i].familia);
    }
    return 0;
}

/* Every symbol that the library's dynamic symbol table defines must be expected. */
static void confereTabelaDinamica(const char *caminho) {
    FILE *arquivo = fopen(caminho, "rb");
    if (arquivo == NULL) {
        falha("não foi possível abrir %s%s", caminho, "");
        return;
    }
    /* The size is taken by seeking to the end, and the position must go back to the start before
       the read, or fread would find nothing left. */
    fseek(arquivo, 0, SEEK_END);
    const long tamanho = ftell(arquivo);
    fseek(arquivo, 0, SEEK_SET);
    /* The whole file is held in memory, so the file offsets stored in the ELF headers can be used
       directly as distances from imagem. */
    unsigned char *imagem = malloc((size_t)tamanho);
    /* A short read counts as a failure too. The branch serves both cases because free accepts a
       null pointer. */
    if (imagem == NULL || fread(imagem, 1, (size_t)tamanho, arquivo) != (size_t)tamanho) {
        falha("não foi possível ler %s%s", caminho, "");
        free(imagem);
        fclose(arquivo);
        return;
    }
    fclose(arquivo);

    const Elf64_Ehdr *cabecalho = (const Elf64_Ehdr *)imagem;
    /* The order matters: the size is compared first, so the header fields are read only when a
       whole header is present. The class has to be checked as well, since the structures used
       below have the 64-bit layout and would misread a 32-bit file. */
    if ((size_t)tamanho < sizeof(Elf64_Ehdr) || memcmp(cabecalho->e_ident, ELFMAG, SELFMAG) != 0 ||
        cabecalho->e_ident[EI_CLASS] != ELFCLASS64) {
        falha("%s não é um ELF de 64 bits%s", caminho, "");
        free(imagem);
        return;
    }
    /* Goes through the section headers and not the program headers because sections give file
       offsets, while the dynamic segment's own pointers are virtual addresses that would have to
       be translated. A library stripped of its section headers would end in the missing-table
       message. */
    const Elf64_Shdr *secoes = (const Elf64_Shdr *)(imagem + cabecalho->e_shoff);
    /* Tells a library without a dynamic symbol table from one whose table is in order. Without
       this flag the first would pass, as no unexpected name would be seen. */
    int achouTabela = 0;
    int definidos = 0;
    for (int s = 0; s < cabecalho->e_shnum; ++s) {
        if (secoes[s].sh_type == SHT_DYNAMIC) {
            /* The library stays on Qt Core: its windows are in the companion libFerrix01Qt.so. */
            const Elf64_Dyn *entradas = (const Elf64_Dyn *)(imagem + secoes[s].sh_offset);
            /* For a dynamic section, sh_link is the index of the section with its strings, and the
               entries hold offsets into those strings. */
            const char *nomes = (const char *)(imagem + secoes[secoes[s].sh_link].sh_offset);
            /* Stops at DT_NULL as well as at the section's size, because the linker may leave
               spare entries after the end mark. */
            for (size_t i = 0; i < secoes[s].sh_size / sizeof(Elf64_Dyn) && entradas[i].d_tag != DT_NULL; ++i) {
                if (entradas[i].d_tag != DT_NEEDED) continue;
                const char *necessaria = nomes + entradas[i].d_un.d_val;
                /* Searches for a part of the name, so the version suffix of the file name does not
                   matter. Only the libraries named by this one are seen, not those that they load
                   in turn. */
                if (strstr(necessaria, "Qt6Gui") != NULL || strstr(necessaria, "Qt6Widgets") != NULL)
                    falha("a biblioteca depende de %s%s", necessaria, "");
            }
        }
        if (secoes[s].sh_type != SHT_DYNSYM) continue;
        achouTabela = 1;
        const Elf64_Sym *simbolos = (const Elf64_Sym *)(imagem + secoes[s].sh_offset);
        const char *nomes = (const char *)(imagem + secoes[secoes[s].sh_link].sh_offset);
        const size_t quantidade = secoes[s].sh_size / sizeof(Elf64_Sym);
        /* Begins at 1 because entry 0 of an ELF symbol table is reserved and has no name. */
        for (size_t i = 1; i < quantidade; ++i) {
            /* Undefined entries are what the library imports, and local ones cannot be found from
               outside. Weak definitions are not skipped: they are exported like global ones, so a
               C++ inline function or template instance left visible is reported here. */
            if (simbolos[i].st_shndx == SHN_UNDEF || ELF64_ST_BIND(simbolos[i].st_info) == STB_LOCAL)
                continue;
            const char *nome = nomes + simbolos[i].st_name;
            /* Counted before the name is checked, so the printed total includes the unexpected
               symbols and can be higher than the table's count plus the helpers. */
            ++definidos;
            if (!nomeEsperado(nome)) falha("a biblioteca exporta %s, que não devia%s", nome, "");
        }
    }
    /* Reached after all sections were looked at, since the symbol table may stand anywhere among
       them. */
    if (!achouTabela) falha("%s não tem tabela dinâmica de símbolos%s", caminho, "");
    printf("%d símbolos definidos na tabela dinâmica\n", definidos);
    free(imagem);
}

int main(int argc, char **argv) {
    /* The library is loaded for the dlsym checks, while the last check opens argv[1] again as a
       plain file. dlsym can only answer for a name that is asked, so surplus exports have to be
       looked for in the file. */
    void *biblioteca = carregaFerrix01(argc, argv);

    /* Protects the table itself. A row deleted by mistake from a family that is not built would
       otherwise go unnoticed, as nothing else would ask for that name. */
    if (QUANTIDADE(tabela) != 217) falha("a tabela não tem as 217 exportações%s%s", "", "");
    /* Runs apart from the table because a helper is required even if no family is built. */
    for (size_t i = 0; i < QUANTIDADE(auxiliares); ++i) {
        if (dlsym(biblioteca, auxiliares[i]) == NULL) falha("falta o auxiliar %s%s", auxiliares[i], "");
    }

    printf("famílias construídas:");
    /* Starts as an empty text, which equals no family, so the first built family is printed too.
       It is updated for every row, built or not. */
    const char *anterior = "";
    size_t exportadas = 0;
    for (size_t i = 0; i < QUANTIDADE(tabela); ++i) {
        const Export *e = &tabela[i];
        const int construida = familiaConstruida(e->familia);
        if (construida && strcmp(anterior, e->familia) != 0) printf(" %s", e->familia);
        anterior = e->familia;
        /* Kept as 0 or 1 because it is used twice: as the answer for this row and as the amount
           added to the count of exports present. */
        const int presente = dlsym(biblioteca, e->nome) != NULL;
        /* Both mismatches are failures: a built family with a name missing, and a name present
           though its family was left out. The two conditions exclude each other, so a row gives at
           most one message. */
        if (construida && !presente) falha("família %s construída sem a exportação %s", e->familia, e->nome);
        if (!construida && presente)
            falha("família %s não construída, mas %s é exportada", e->familia, e->nome);
        /* Adds whatever was found, including a name that should be absent, so the printed count
           describes the library and not the expectation. */
        exportadas += (size_t)presente;
    }
    printf("\n%zu de %zu exportações presentes\n", exportadas, QUANTIDADE(tabela));

    /* Every family named by the build exists in the table. */
    char familias[] = FERRIX01_FAMILIAS;
    /* strtok writes a zero over each blank it finds, so it needs the array copy above; a string
       literal must not be changed. The first call receives the text and the later ones NULL, to
       continue where the last stopped. */
    for (char *familia = strtok(familias, " "); familia != NULL; familia = strtok(NULL, " ")) {
        int conhecida = 0;
        /* Guards against a misspelt family in the build settings. Such a name matches no row, so
           the intended family would be treated as not built and its exports reported as surplus,
           which hides the real cause. */
        for (size_t i = 0; i < QUANTIDADE(tabela); ++i) conhecida |= strcmp(tabela[i].familia, familia) == 0;
        if (!conhecida) falha("a família %s não está na tabela%s", familia, "");
    }

    /* Comes after the dlsym checks and uses only the path, not the loaded library, so its result
       does not depend on what the loader resolved. */
    confereTabelaDinamica(argv[1]);
    /* No dlclose: Qt, loaded with the library, keeps one-time allocations until the process ends. */
    if (falhas != 0) {
        fprintf(stderr, "%d falha(s)\n", falhas);
        return 1;
    }
    printf("OK\n");
    return 0;
}
