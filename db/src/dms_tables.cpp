// The DMS tables and the columns of them that the system touches. In a real installation they belong
// to the DMS; here they make the stand-in DMS of the embedded default and the tests. Types follow the
// DMS's key columns (EMPRESA numeric 6, REVENDA numeric 2, CONTATO numeric 10, NRO_OS numeric 7, CLIENTE
// numeric 8, CHASSI text 17, NOME text 70); other widths are our choice.
#include "column_shorthands.h"

namespace qxs::schema {

using namespace columns;

namespace {

// The functions from here to cliente fix name and width together, so a column that recurs in many
// tables has one definition and its type agrees wherever tables are joined. Six digits allow
// numbers up to 999999.
ColumnDef empresa() {
    return numeric("EMPRESA", 6);
}
// Most tables that have EMPRESA have this column beside it. OFI_SERVICO, OFI_MAODEOBRA,
// PEC_ITEM_ESTOQUE, PEC_TABELA_PRECO_ITEM and VEI_MODELO do not, so a row of theirs holds for
// every REVENDA of its EMPRESA.
ColumnDef revenda() {
    return numeric("REVENDA", 2);
}
// Part of the key in OFI_ATENDIMENTO, OFI_SOLICITACAO, CAC_CONTATO and the requested lines, but an
// ordinary column in OFI_ORDEM_SERVICO and the order lines, where NRO_OS identifies the order.
ColumnDef contato() {
    return numeric("CONTATO", 10);
}
ColumnDef nroOs() {
    return numeric("NRO_OS", 7);
}
// The whole key of FAT_CLIENTE and FAT_PESSOA_FISICA, which therefore hold at most one row for
// each customer. CAC_CONTATO carries it outside its key, so one customer can have many contacts.
ColumnDef cliente() {
    return numeric("CLIENTE", 8);
}
// An amount with two decimals and up to 13 digits before the point. The scale is exact, so sums of
// such columns carry no binary rounding.
ColumnDef money(const char *name) {
    return numeric(name, 15, 2);
}
// Three decimals, so a part can be counted in fractions such as 0.125; with the scale of money
// that value would not fit exactly.
ColumnDef quantity(const char *name) {
    return numeric(name, 15, 3);
}
// Four decimals and up to 11 digits before the point. The column names give no common prefix to go
// by: PER_DESCONTO, PRC_PUBLICO and PCT_POLITICA_1 are all declared with it.
ColumnDef percent(const char *name) {
    return numeric(name, 15, 4);
}

// Requested parts and services of a workshop attendance share their columns but the item.
TableDef requestedLines(const char *name, const char *item) {
    // The caller chooses the name of the item column: ITEM_ESTOQUE for OFI_PECA_SOLICITADA,
    // SERVICO for OFI_SERVICO_SOLICITADO. The item is not in the key, so one request can hold the
    // same item twice under two values of NRO_LANCAMENTO. The definition keeps the two pointers
    // without copying the text, so the arguments must live as long as the table list, as string
    // literals do. The key repeats the column names as strings: a column renamed above must be
    // renamed there too.
    return {name,
            {empresa(), revenda(), contato(), text("OIID_QXS", 40), integer("NRO_SOLICITACAO"),
             integer("NRO_LANCAMENTO"), integer("SITUACAO"), text(item, 30), quantity("QUANTIDADE"),
             money("VAL_UNITARIO"), money("VAL_DESCONTO"), text("TIPO_DESCONTO", 1), flag("ATUALIZAR_PRECO"),
             flag("AGENDADO"), text("DESCRICAO", 200), text("MECANICO", 30)},
            {"EMPRESA", "REVENDA", "CONTATO", "NRO_SOLICITACAO", "NRO_LANCAMENTO"}};
}

// Service and part lines of a workshop order.
TableDef orderLines(const char *name) {
    // OFI_SERVICO_OS and OFI_PECA_OS get identical columns, including both SERVICO and
    // ITEM_ESTOQUE, and differ only in name; a column added here appears in both. The key numbers
    // a line within its order by NRO_LANCAMENTO. NRO_SOLICITACAO and NRO_LANCAMENTO_SOL stand
    // outside the key, so two order lines may carry the same pair. As in requestedLines, the name
    // is kept as a pointer and has to outlive the list.
    return {name,
            {empresa(),
             revenda(),
             nroOs(),
             integer("NRO_LANCAMENTO"),
             contato(),
             integer("NRO_SOLICITACAO"),
             integer("NRO_LANCAMENTO_SOL"),
             text("SERVICO", 30),
             text("TIPO_SERVICO", 10),
             timestamp("DTA_REQUISICAO"),
             quantity("QUANTIDADE"),
             money("VAL_DESCONTO"),
             percent("PER_DESCONTO"),
             money("VAL_SERVICO"),
             text("TIPO_DESCONTO", 1),
             text("TIPO_REQUISICAO", 10),
             text("SITUACAO", 2),
             text("DESCRICAO", 200),
             text("MAODEOBRA_PAF", 30),
             text("ITEM_ESTOQUE", 30),
             integer("CLAIM_NO_QXS"),
             text("DAMAGE_CAUSING_QXS", 1)},
            {"EMPRESA", "REVENDA", "NRO_OS", "NRO_LANCAMENTO"}};
}

}  // namespace

// Every call returns the same list, built on the first call and kept until the program ends, so
// callers may hold the reference. The order of the columns is part of the contract:
// SystemDatabaseTest compares it with the created tables, and its insert into GER_NUMERADOR gives
// five values without naming columns. A sixth column there, or two exchanged ones, would break
// that statement even though every name still existed.
const std::vector<TableDef> &dmsTables() {
    // Each entry gives name, columns and key, then optionally indexes and note. An empty key, as
    // in GER_MENSAGEM, means no primary key, so that table accepts equal rows. PEC_PARAMETRO
    // passes an empty index list only to reach the note after it. Take care with names that recur
    // under another type: PRECO_GARANTIA is an amount in PEC_ITEM_ESTOQUE but a table number in
    // PEC_PARAMETRO. If it holds 3 there, the price is the PEC_TABELA_PRECO_ITEM row whose TABELA
    // is 3 for that EMPRESA and item.
    static const std::vector<TableDef> tables = {
        {"ZKB_PARAMETRO",
         {text("NUMERO_DN", 5), empresa(), revenda(), text("URL_OUVEX", 200), text("ENVIAR_ORDERSERVICE", 1),
          text("ENVIAR_PRAMELBOX", 1), text("ENVIAR_ORDERSERVICEPARTS", 1), text("DIRETORIO_LOG", 260),
          text("DIRETORIO_TRABALHO", 260), text("PASTA_ATUALIZA_QXS", 260), text("PASTA_PROGRAMA_QXS", 260),
          text("PASTA_SERVICO_WEB_QXS", 260), text("TIPO_SERVICO_WEB_QXS", 1), text("CODIGO_TRIBUTACAO", 10),
          text("CATEGORIA_SERVICO", 10), text("ACRESCIMO_DESCONTO", 10), flag("INSERE_SERVICO_DIRETO_OS")},
         {"EMPRESA", "REVENDA"}},
        {"GER_NUMERADOR",
         {empresa(), revenda(), text("NUMERADOR", 30), text("TABELA", 60), bigint("PROXIMO_NUMERO")},
         {"EMPRESA", "REVENDA", "NUMERADOR", "TABELA"}},
        {"GER_DBVERSAO", {text("VERSAO", 20)}, {"VERSAO"}},
        {"GER_USUARIO",
         {text("LOGIN", 30), flag("ATIVO"), text("SENHA", 60), integer("USUARIO"), integer("GRUPO"),
          text("IP", 40)},
         {"USUARIO"}},
        {"GER_USUARIO_REVENDA",
         {integer("USUARIO"), empresa(), revenda(), flag("PADRAO")},
         {"USUARIO", "EMPRESA", "REVENDA"}},
        {"GER_REVENDA",
         {empresa(), revenda(), text("CRITERIO_SEGURANCA_SENHA", 10), text("NOME_FANTASIA", 60),
          text("RAZAO_SOCIAL", 100), text("MARCA", 30)},
         {"EMPRESA", "REVENDA"}},
        {"GER_MENU",
         {integer("MENU"), text("DES_MENU", 100), text("TIPO", 1), text("PROGRAMA", 100), integer("MENU_PAI"),
          flag("ATIVO")},
         {"MENU"}},
        {"GER_USUARIO_MENU",
         {integer("USUARIO"), empresa(), revenda(), integer("MENU")},
         {"USUARIO", "EMPRESA", "REVENDA", "MENU"}},
        {"GER_MENSAGEM",
         {timestamp("DTA_MENSAGEM"), integer("USUARIO_ORIGEM"), integer("USUARIO_DESTINO"),
          text("ASSUNTO", 100), longText("MENSAGEM"), text("SITUACAO", 1), text("SITUACAO_ORIGEM", 1)},
         {}},
        {"GER_PARAMETRO_PPS", {empresa(), revenda(), text("SUFIXO_PECAS", 10)}, {"EMPRESA", "REVENDA"}},
        {"OFI_ORDEM_SERVICO",
         {empresa(),
          revenda(),
          nroOs(),
          contato(),
          integer("ULTIMO_ENVIO_QXS"),
          flag("ATUALIZADO_PELQ_QXS"),
          flag("ENVIADO_PELQ_QXS"),
          text("WARRANTY_STATUS", 20),
          text("WARRANTY_STATUS_REVISAO", 20),
          integer("SITUACAO_OS"),
          text("SITUACAO_LANCAMENTO", 2),
          integer("SERVICO_EXTERNO"),
          integer("SERVICO_INTERNO"),
          integer("SERVICO_GARANTIA"),
          integer("SERVICO_REVISAO"),
          integer("PROXIMO_SERVICO"),
          integer("CLAIM_NO_QXS"),
          flag("CORTESIA_QXS"),
          flag("GARANTIA_BALCAO_QXS"),
          timestamp("DTA_EMISSAO"),
          integer("KILOMETRAGEM")},
         {"EMPRESA", "REVENDA", "NRO_OS"}},
        {"OFI_ATENDIMENTO",
         {empresa(), revenda(), contato(), text("CHASSI", 17), text("MODELO", 30), integer("USUARIO"),
          integer("VENDEDOR"), text("SITUACAO", 2), text("ORIGEM", 10), flag("ENVIADO_MIROK")},
         {"EMPRESA", "REVENDA", "CONTATO"}},
        {"OFI_SOLICITACAO",
         {empresa(), revenda(), contato(), integer("NRO_SOLICITACAO"), text("DES_SOLICITACAO", 200),
          integer("SITUACAO"), text("TIPO_SERVICO_OS", 10), text("TIPO_SERVICO", 10), integer("PROXIMA_PECA"),
          integer("PROXIMO_SERVICO"), text("SECAO_OFICINA", 10), integer("POLITICA_PRECO_PECA"),
          flag("ATUALIZADO_VANTEL_QXS")},
         {"EMPRESA", "REVENDA", "CONTATO", "NRO_SOLICITACAO"}},
        requestedLines("OFI_PECA_SOLICITADA", "ITEM_ESTOQUE"),
        requestedLines("OFI_SERVICO_SOLICITADO", "SERVICO"),
        orderLines("OFI_SERVICO_OS"),
        orderLines("OFI_PECA_OS"),
        {"OFI_SERVICO",
         {empresa(), text("SERVICO", 30), text("MAODEOBRA", 30), text("MODELO_SERVICO", 30),
          text("CATEGORIA_SERVICO", 10), text("CODIGO_TRIBUTACAO", 10), numeric("UNIDADE_TEMPO", 15, 2),
          text("ACRESCIMO_DESCONTO", 10), text("TIPO_REQUISICAO", 10), flag("ATIVO"), text("MONTADORA", 10),
          money("VAL_SERVICO_UNITARIO"), text("DES_RESUMIDA", 100)},
         {"EMPRESA", "SERVICO"}},
        {"OFI_MAODEOBRA",
         {empresa(), text("MAODEOBRA", 30), text("MODELO_SERVICO", 30), text("CATEGORIA_SERVICO", 10),
          numeric("UNIDADE_TEMPO", 15, 2), flag("ATIVO"), text("MONTADORA", 10), text("DES_RESUMIDA", 35),
          text("DES_MAODEOBRA", 200)},
         {"EMPRESA", "MAODEOBRA"}},
        {"OFI_POLITICA_PRECO",
         {empresa(), revenda(), text("POLITICA_PRECO", 10), percent("PRC_PUBLICO"), percent("PRC_GARANTIA"),
          percent("PRC_INTERNO"), percent("PRC_REVISAO")},
         {"EMPRESA", "REVENDA", "POLITICA_PRECO"}},
        {"OFI_TIPO_SERVICO",
         {empresa(), revenda(), text("TIPO_SERVICO", 10), text("TIPO_SERVICO_OS", 10)},
         {"EMPRESA", "REVENDA", "TIPO_SERVICO"}},
        {"PEC_ITEM_ESTOQUE",
         {empresa(), text("ITEM_ESTOQUE", 30), text("ITEM_ESTOQUE_PUB", 30), text("DES_ITEM", 100),
          text("GRUPO", 30), money("PRECO_PUBLICO_ATUAL"), money("PRECO_GARANTIA"),
          money("PRECO_ALTERNATIVO"), money("PRECO_A_VISTA"), money("PRECO_MARKUP"), quantity("QTD_CONTABIL"),
          quantity("QTD_NEGOCIACAO"), quantity("QTD_ALOCADA"), quantity("QTD_ORCADA"),
          quantity("QTD_LITIGIO")},
         {"EMPRESA", "ITEM_ESTOQUE"}},
        {"PEC_PARAMETRO",
         {empresa(), revenda(), flag("USA_PRECO_MARKUP_MIROK"), text("POLITICA_PRECO_MIROK", 10),
          percent("PCT_POLITICA_1"), percent("PCT_POLITICA_2"), percent("PCT_POLITICA_3"),
          percent("PCT_POLITICA_4"), text("TIPO_TRANSACAO", 10), integer("PRECO_PUBLICO_ATUAL"),
          integer("PRECO_GARANTIA"), integer("PRECO_ALTERNATIVO"), integer("PRECO_A_VISTA")},
         {"EMPRESA", "REVENDA"},
         {},
         "The price columns hold the number of the price table (PEC_TABELA_PRECO_ITEM.TABELA) of each "
         "price."},
        {"PEC_TABELA_PRECO_ITEM",
         {empresa(), integer("TABELA"), text("ITEM_ESTOQUE", 30), money("PRECO")},
         {"EMPRESA", "TABELA", "ITEM_ESTOQUE"}},
        {"PEC_PECA_BALCAO",
         {empresa(), revenda(), integer("USUARIO"), integer("ATENDE_BALCAO"), integer("ORDEM"),
          text("ITEM_ESTOQUE", 30), quantity("QTDE_DISPONIVEL"), quantity("QUANTIDADE"), money("VAL_DESCONTO"),
          money("VAL_UNITARIO"), money("VAL_TOTAL"), text("TIPO_TRANSACAO", 10), flag("ATUALIZAR_PRECO")},
         {"EMPRESA", "REVENDA", "ATENDE_BALCAO", "ORDEM"}},
        {"PEC_ITEM_REVENDA",
         {empresa(), revenda(), text("ITEM_ESTOQUE", 30), quantity("QTD_CONTABIL"), quantity("QTD_NEGOCIACAO"),
          quantity("QTD_ALOCADA"), quantity("QTD_ORCADA"), quantity("QTD_LITIGIO"), quantity("QTD_TERCEIROS"),
          quantity("QTD_CONFERENCIA"), quantity("QTD_COMPROMETIDA")},
         {"EMPRESA", "REVENDA", "ITEM_ESTOQUE"}},
        {"FAT_VENDEDOR",
         {empresa(), revenda(), integer("VENDEDOR"), text("COD_ZK", 30)},
         {"EMPRESA", "REVENDA", "VENDEDOR"}},
        {"FAT_CLIENTE",
         {cliente(), text("NOME", 70), text("FISJUR", 1), text("LOGRADOURO_ENTREGA", 200),
          text("CEP_ENTREGA", 10), text("MUNICIPIO_ENTREGA", 100), text("DDD_TELEFONE", 4),
          text("TELEFONE", 20)},
         {"CLIENTE"}},
        {"FAT_PESSOA_FISICA",
         {cliente(), text("SEXO", 1), text("DDD_COMERCIAL", 4), text("TELEFONE_COMERCIAL", 20)},
         {"CLIENTE"}},
        {"FAT_MOVIMENTO_CAPA",
         {empresa(), revenda(), integer("NUMERO_NOTA_FISCAL"), text("SERIE_NOTA_FISCAL", 5),
          text("STATUS", 2)},
         {"EMPRESA", "REVENDA", "NUMERO_NOTA_FISCAL", "SERIE_NOTA_FISCAL"}},
        {"VEI_MODELO", {empresa(), text("MODELO", 30), text("MODELO_SERVICO", 30)}, {"EMPRESA", "MODELO"}},
        {"CAC_CONTATO",
         {empresa(), revenda(), contato(), cliente(), timestamp("DTA_CONTATO")},
         {"EMPRESA", "REVENDA", "CONTATO"}},
    };
    return tables;
}

}  // namespace qxs::schema
