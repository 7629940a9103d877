/*
 * Builds the set of dataset providers through which a session reads and updates the integration
 * tables. A static table holds one definition per provider, with its statement, key columns and
 * update options. criaProvedoresQxSS turns each definition into provider options, adds the
 * session's callbacks for connection and preparation, and returns the providers by name. The
 * callbacks are stored rather than called here, so building the set asks for no connection. Only
 * dspRegistro gets a class of its own, because its changes go through password encryption first.
 */
#include "qxss_providers.h"

#include <vector>

#include "dataset/packet.h"
#include "engine/server_sql.h"
#include "server/catalogue.h"
#include "server/source_password.h"

namespace qxs::server {

namespace {

// The defaults give a provider no key columns, the WhereAll update mode, unquoted names and the
// session's connection. Table entries are positional, so the order of these members matters.
struct DefinicaoProvedor {
    const char *nome;
    const char *sql;  // empty: the client sends it
    QStringList chaves = {};
    QStringList exibicao = {};
    bool porChave = false;  // updates find the row by its key columns only
    bool entreAspas = false;
    // Selects the source connection, which can be used only after ConectaOrigem has succeeded.
    bool naOrigem = false;
};

// Join shared by dspCampo and dspGrCampos. Adjacent literals are glued together without a
// separator, so the trailing space keeps the last column name apart from the "where" that follows.
#define QXS_JUNCAO_CAMPOS                                                                     \
    "QXS_CAMPOS_REGISTROS CR INNER JOIN QXS_WS_CAMPOS WC ON WC.CODIGO_WS = CR.CODIGO_WS AND " \
    "WC.CODIGO_WS_CAMPO = CR.CODIGO_WS_CAMPO "

// Built on the first call and shared by later ones. The closing flags are read by position: in
// dspAgDia the two true values are porChave and entreAspas, while false, true, true in dspOrigem
// turn on entreAspas and naOrigem.
const std::vector<DefinicaoProvedor> &definicoes() {
    static const std::vector<DefinicaoProvedor> lista{
        {"dspProcesso",
         "select * from QXS_PROCESSOS where PROCESSO <> '<TODOS>' order by PROCESSO",
         {"PROCESSO"},
         {},
         true},
        {"dspRegistro",
         "select * from QXS_REGISTROS where PROCESSO = :PROCESSO order by NOME_REGISTRO",
         {"PROCESSO", "CODIGO_WS", "NOME_REGISTRO"},
         {},
         true},
        {"dspCampo",
         "select CR.*, WC.NOME_CLASSE, WC.NOME_CAMPO, WC.TIPO as TIPOC, WC.DESCRICAO, WC.NIVEL, "
         "WC.TIPO_VALOR "
         "from " QXS_JUNCAO_CAMPOS
         "where CR.PROCESSO = :PROCESSO and CR.CODIGO_WS = :CODIGO_WS and CR.NOME_REGISTRO = :NOME_REGISTRO "
         "order by CR.CODIGO_WS_CAMPO, CR.POSICAO_NO_SQL",
         {"PROCESSO", "CODIGO_WS", "NOME_REGISTRO", "POSICAO_NO_SQL", "CODIGO_WS_CAMPO"},
         {"NOME_CLASSE", "NOME_CAMPO", "TIPOC", "DESCRICAO"},
         true},
        {"dspGrupos",
         "SELECT * FROM QXS_GRUPOS where PROCESSO = :PROCESSO and CODIGO_WS = :CODIGO_WS and "
         "NOME_REGISTRO = :NOME_REGISTRO order by CODIGO_GRUPO",
         {"PROCESSO", "CODIGO_WS", "NOME_REGISTRO", "CODIGO_GRUPO"},
         {},
         true},
        {"dspWSCampos",
         "select * from QXS_WS_CAMPOS where CODIGO_WS is not null order by NOME_CLASSE, NOME_CAMPO",
         {"CODIGO_WS", "CODIGO_WS_CAMPO"},
         {},
         true},
        {"dspWS", "select * from QXS_WEBSERVICES where NOME_WS is not null order by NOME_WS", {"CODIGO_WS"}},
        {"dspWSC",
         "select * from QXS_WS_CAMPOS where CODIGO_WS = :CODIGO_WS",
         {"CODIGO_WS", "CODIGO_WS_CAMPO"},
         {},
         true},
        {"dspAgenda", "select * from QXS_AGENDA where PROCESSO is not null order by HORA_INICIAL, PROCESSO"},
        {"dspExcAgenda",
         "select * from QXS_DATAS_NAO_AGENDAR where DATA is not null order by DATA, PROCESSO"},
        {"dspProcComb", "select * from QXS_PROCESSOS order by DES_PROCESSO"},
        {"dspGrCampos",
         "select WC.NOME_CLASSE || ' - ' || WC.NOME_CAMPO as XCAMPO, WC.TIPO as TIPOC, WC.DESCRICAO "
         "from " QXS_JUNCAO_CAMPOS
         "where WC.TIPO = 'A' and CR.PROCESSO = :PROCESSO and CR.CODIGO_WS = :CODIGO_WS and "
         "CR.NOME_REGISTRO = :NOME_REGISTRO and CR.CODIGO_GRUPO = :GRUPO "
         "order by CR.CODIGO_WS_CAMPO, CR.POSICAO_NO_SQL"},
        {"dspAgDia", "select * from QXS_agenda_dia", {"DATAHORA", "PROCESSO"}, {"DES_PROCESSO"}, true, true},
        {"dspParSvc", "select * from QXS_parametros_servico", {"ID"}},
        {"dspParam", "select * from QXS_PARAMETROS", {"ID"}, {}, true},
        {"dspSAPEnvio",
         "select * from QXS_envio order by codigo, codigoservico, sequencia",
         {"CODIGO", "CODIGOSERVICO", "NOMECAMPO", "SEQUENCIA", "NOMESUBCAMPO"},
         {},
         true},
        {"dspSAPRetorno", "select * from QXS_retorno", {"ID_REGISTRO", "SEQUENCIA"}, {}, true},
        {"dspPrep1",
         "select * from QXS_REGISTROS where PROCESSO = :Processo and CODIGO_WS = :Codigows and "
         "NOME_REGISTRO = :NomeRegistro"},
        {"dspPrep2",
         "select CR.*, WSC.NOME_CLASSE, WSC.NOME_CAMPO, WSC.TIPO as TIPOUA, WSC.NIVEL, WSC.TIPO_VALOR "
         "from QXS_CAMPOS_REGISTROS CR, QXS_WS_CAMPOS WSC "
         "where WSC.CODIGO_WS = CR.CODIGO_WS and WSC.CODIGO_WS_CAMPO = CR.CODIGO_WS_CAMPO and "
         "CR.PROCESSO = :Processo and CR.CODIGO_WS = :Codigows and CR.NOME_REGISTRO = :NomeRegistro "
         "order by WSC.CODIGO_WS_CAMPO"},
        {"dspPrep3",
         "select GR.POSICOES_SQL, CR.*, WSC.NOME_CLASSE, WSC.NOME_CAMPO, WSC.TIPO as TIPOUA "
         "from QXS_GRUPOS GR, QXS_CAMPOS_REGISTROS CR, QXS_WS_CAMPOS WSC "
         "where GR.PROCESSO = CR.PROCESSO and GR.CODIGO_WS = CR.CODIGO_WS and GR.NOME_REGISTRO = "
         "CR.NOME_REGISTRO "
         "and GR.CODIGO_GRUPO = CR.CODIGO_GRUPO and WSC.CODIGO_WS = CR.CODIGO_WS and "
         "WSC.CODIGO_WS_CAMPO = CR.CODIGO_WS_CAMPO and CR.PROCESSO = :Processo and CR.CODIGO_WS = :Codigows "
         "and "
         "CR.NOME_REGISTRO = :NomeRegistro order by GR.CODIGO_GRUPO, CR.CODIGO_WS_CAMPO"},
        // ANSI joins, so that the statement runs on every kind.
        {"dspMonitor",
         "select MO.*, RE.NOME_FANTASIA, RE.RAZAO_SOCIAL from QXS_MONITOR MO "
         "left join ZKB_PARAMETRO PA on PA.NUMERO_DN = MO.NUMERO_DN "
         "left join GER_REVENDA RE on RE.EMPRESA = PA.EMPRESA and RE.REVENDA = PA.REVENDA",
         {"NUMERO_DN", "SERVICO"},
         {"NOME_FANTASIA", "RAZAO_SOCIAL"},
         true},
        {"dspGenerico", "", {}, {}, false, true},
        {"dspGenericoI", "", {}, {}, false, true},
        {"dspComando", "", {}, {}, false, true},
        {"dspAuxProcessos", "", {}, {}, false, true},
        {"dspAuxRegistros", "", {}, {}, false, true},
        {"dspOrigem", "", {}, {}, false, true, true},
    };
    return lista;
}

// The records provider keeps the source database passwords encrypted (cifraSenhasDoDelta).
class ProvedorRegistros : public dataset::Provider {
public:
    using Provider::Provider;

    // Encryption changes the decoded delta in place and has to come before applyDelta, which would
    // otherwise write the source passwords as the client sent them.
    rpc::ApplyResult apply(const rpc::ApplyRequest &request, const rpc::CallContext &) override {
        dataset::Delta delta = dataset::decodeDelta(request.delta);
        cifraSenhasDoDelta(delta);
        return applyDelta(delta, request.maxErrors);
    }
};

}  // namespace

// The map owns the providers, and these keep copies of the callbacks in fontes, so whatever the
// callbacks capture has to live as long as the providers are used.
std::map<QString, std::unique_ptr<dataset::Provider>> criaProvedoresQxSS(const FontesProvedoresQxSS &fontes) {
    std::map<QString, std::unique_ptr<dataset::Provider>> provedores;
    for (const DefinicaoProvedor &d : definicoes()) {
        const QString nome = QLatin1String(d.nome);
        dataset::ProviderOptions opcoes;
        opcoes.statement = QLatin1String(d.sql);
        // A colon marks a statement with parameters: dspRegistro, with :PROCESSO, is converted,
        // while dspProcesso is used as written. Statements left empty for the client have no colon
        // and are not converted here.
        if (opcoes.statement.contains(u':'))
            opcoes.statement = engine::compatBanco(opcoes.statement, fontes.bancoDados);
        const rpc::ProviderSpec *spec = catalogoMestrio().findProvider(kClasseQxSS, nome);
        // A provider that the catalogue does not list, or lists without this flag, may not take
        // client SQL. The entries with an empty statement depend on this permission.
        opcoes.allowsCommandText = spec && spec->allowsCommandText;
        opcoes.rules.keyColumns = d.chaves;
        opcoes.rules.displayColumns = d.exibicao;
        // dspRegistro finds its row by PROCESSO, CODIGO_WS and NOME_REGISTRO alone, while dspWS
        // names a key column but still uses WhereAll.
        opcoes.rules.mode = d.porChave ? dataset::UpdateMode::WhereKeyOnly : dataset::UpdateMode::WhereAll;
        opcoes.rules.quotedNames = d.entreAspas;
        // This copies a function, not a connection, so the current connection is looked up when
        // the provider calls it.
        opcoes.connection = d.naOrigem ? fontes.origem : fontes.sessao;
        opcoes.prepare = fontes.prepara;
        if (nome == QLatin1String("dspRegistro"))
            provedores[nome] = std::make_unique<ProvedorRegistros>(std::move(opcoes));
        else
            provedores[nome] = std::make_unique<dataset::Provider>(std::move(opcoes));
    }
    return provedores;
}

}  // namespace qxs::server
