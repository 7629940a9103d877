#pragma once

// `TPreparaWS`: the staging preparer. For one record of a process it runs the record's source query on the
// source connection and writes the dealer's staging rows (QXS_ENVIO): for every run of adjacent source rows
// with one identifier value a header section "U", the items "A" (service items "S" before parts items "P"
// when the source has TIPO_ITEM_SP), a trailer section "X", and for web services 5 to 7 the EMP_REV_CON
// marker rows; values shaped by the field mappings and the user functions. Everything through the engine
// module's data sets and the application server; every value is bound.

#include <QList>
#include <QString>
#include <functional>

#include "dataset/client_data_set.h"

namespace qxs::services {

class TdmSvColExp;

// The messages of a preparation that ends early.
inline const QString kRegistroNaoEncontrado = QStringLiteral("Registro não encontrado!");
inline const QString kSemCampoIdentificador = QStringLiteral("SQL sem campo identificador informado!");
inline const QString kCamposNaoEncontrados = QStringLiteral("Campos não encontrados!");
inline const QString kErroConexao = QStringLiteral("Erro na Tentativa de Conexão!");
inline const QString kErroExecucaoSql = QStringLiteral("Erro na Execução do SQL!");
inline const QString kSemDadosPreparar = QStringLiteral("Não existem dados a preparar (e0001)");
inline const QString kTipoIdentificador =
    QStringLiteral("Campo identificador deve ser integer, smallinteger ou string!");
inline const QString kErroIncluirEnvio = QStringLiteral("Erro ao incluir em qxs_envio!");

// One mapped field of a record: its QXS_CAMPOS_REGISTROS row joined to its element-tree row (dspPrep2).
struct CampoMapeado {
    QString NOME_CLASSE;
    QString NOME_CAMPO;
    QString TIPOUA;  // "U" header, "A" item, "X" trailer
    int NIVEL = 0;
    QString TIPO_VALOR;
    int CODIGO_WS = 0;
    int POSICAO_NO_SQL = 0;
    QString PREENCHER;
    QString VALOR_DEFAULT;
    QString FORMATAR;
    QString FORMATO;
    QString SEQUENCIAL;
    QString SEPARADOR_DECIMAL;
    QString FUNCAO;
    QString CODIGO_GRUPO;
    int POSICAO_NAO_GERA_XML = 0;
};

// The field's value for the current row of the source: the source column at POSICAO_NO_SQL as text (the
// field's asString; empty beyond the columns) with the decimal separator and the user function applied; or,
// without a position, VALOR_DEFAULT when PREENCHER is "S", the first 14 characters of
// DataHoraCompacta(now) when FORMATAR is "S" and FORMATO "DATAHORA", `sequencia` when SEQUENCIAL is "S",
// else empty. `executaFuncao` calls a user function (FUNCAO, value).
QString ObtemValorCampo(const CampoMapeado &campo, dataset::ClientDataSet &origem, int sequencia,
                        const std::function<QString(const QString &, const QString &)> &executaFuncao);

class TPreparaWS {
public:
    explicit TPreparaWS(TdmSvColExp &modulo);

    // Stages the record. `mensagem` is empty on success, else one of the messages above; `valorIdentificador`
    // is the identifier value of the source's last row. A user function that fails, or a server that cannot
    // be reached, raises.
    void Prepara(const QString &processo, const QString &complemento, int codigoWS,
                 const QString &nomeRegistro, QString &mensagem, QString &valorIdentificador);
    // The staged code after mProximoID (the first when it is empty) among the dealer's codes of the web
    // service, in ascending order; kept in mProximoID; empty when there is none.
    QString ObtemProximoID(int codigoWS, const QString &numeroDN);
    QString ObtemValorCampo(const CampoMapeado &campo, int sequencia);
    // Calls the user function that FUNCAO names with its arguments (LeChamadaFuncao).
    QString ExecutaFuncao(const QString &funcao, const QString &valor);
    // Stages the header ("U") or trailer ("X") section from sequence `seq` on; `resultado` is the next
    // sequence number in decimal, or an error message.
    void IncluiCamposClasses(const QString &secao, int idpos, int seq, QString &resultado);
    // Stages one attribute row of the marker element EMP_REV_CON; false when the table refused it.
    bool IncluiEmpRevCon(const QString &codigo, const QString &coluna, int seq, int codigoWS,
                         const QString &valor);

    // Operations that no flow of the system calls.
    // Opens the record row (cdsPrep1); true when it exists.
    bool ObtemAbreRegistro(const QString &processo, const QString &nomeRegistro, int codigoWS);
    // mPosis := the digit runs of POSICOES_SQL of the current group row (cdsPrep3).
    void ObtemPosicoesQuebraGrupo();
    // The source values at the mPosis positions (1-based), each followed by " <> ".
    QString ObtemValorQuebraGrupo();
    static QString Retira_Comentarios(const QString &texto);

    bool mExcluirRegistros = false;
    bool mIncluirRegistros = true;
    QString mPrimeiroID;
    QString mProximoID;
    QList<int> mPosis;

private:
    QString prepara(const QString &processo, const QString &complemento, int codigoWS,
                    const QString &nomeRegistro, QString &valorIdentificador);
    QString identificador();
    bool insere(const QString &codigo, int codigoWS, const QString &nomeCampo, int seq,
                const QString &nomeSubcampo, const QString &valor, int nivel, const QString &tipoValor);
    bool origemNula(int posicao);
    QString origemTexto(const QString &coluna);

    TdmSvColExp &modulo_;
    QList<CampoMapeado> campos_;
    int idpos_ = 0;
};

}  // namespace qxs::services
