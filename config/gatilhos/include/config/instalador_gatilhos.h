#pragma once

// The installer of the trigger catalogue `QXS_GATILHO`: it creates the catalogue's triggers in the connected
// database ("Atualiza BD" of the catalogue form, and the trigger step `RecriaGatilho` of the configuration
// import) and switches every integration trigger (name starting with "QXS") on or off. One class for both
// callers, so the two never differ in what they run.
//
// Per database kind (the server's `sPbBancoRemoto`, read by db::databaseKindFromName):
// - Oracle runs the rows with BANCO 'O' (texts that create or replace), dropping nothing;
// - SQL Server runs the rows with BANCO 'S': an existing trigger of that name is dropped first, and the drop
//   and the create run in one server transaction, so a failed create leaves the old trigger in place;
// - Firebird runs the rows with BANCO 'F' (texts written as "CREATE OR ALTER TRIGGER", nothing to drop).
// Any other kind is refused with kSemSuporteGatilhos + kind, and nothing runs.
//
// Trigger texts run unchanged but for their carriage returns (line feeds stay); names taken from a catalogue
// enter statements as quoted identifiers of the kind. A failing statement is told and counted, and the next
// one runs.

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "client/conexao_qxszk.h"
#include "db/kind.h"
#include "utility/dialogs.h"

namespace qxs::dataset {
class ClientDataSet;
}

namespace qxs::config {

inline const QString kErroExcluirGatilho = QStringLiteral("Erro ao excluir gatilho no banco de dados - ");
inline const QString kErroCriarGatilho = QStringLiteral("Erro ao criar gatilho no banco de dados - ");
inline const QString kProcessoSucesso = QStringLiteral("Processo executado com sucesso!");
inline const QString kProcessoAdvertencias = QStringLiteral("Processo executado com advertências!");
inline const QString kGatilhosHabilitados = QStringLiteral("Gatilhos habilitados com sucesso!");
inline const QString kGatilhosDesabilitados = QStringLiteral("Gatilhos desabilitados com sucesso!");
inline const QString kSemSuporteGatilhos = QStringLiteral("Tipo de banco de dados sem suporte a gatilhos: ");

// The catalogue in installation order.
inline const QString kConsultaCatalogoGatilhos =
    QStringLiteral("select ID_GATILHO, NOME, BANCO, COMANDO from QXS_GATILHO order by BANCO, ID_GATILHO");

// One row of QXS_GATILHO.
struct Gatilho {
    qint64 id = 0;    // ID_GATILHO
    QString nome;     // NOME: the trigger's name in the database
    QString banco;    // BANCO: 'O' Oracle, 'S' SQL Server, 'F' Firebird
    QString comando;  // COMANDO: the statement that creates the trigger
};

// The rows of a set over QXS_GATILHO (fields ID_GATILHO, NOME, BANCO, COMANDO) in the set's order; the set's
// current row is kept.
std::vector<Gatilho> gatilhosDoConjunto(dataset::ClientDataSet &cds);

// What the installer needs of the database. The connection module's form is ExecutorConexao; tests record.
class ExecutorGatilhos {
public:
    virtual ~ExecutorGatilhos() = default;
    // Runs the text as written (no parameter is read from it); false with the reason in mensagemErro().
    virtual bool executaDireto(const QString &comando) = 0;
    // The rows of a catalogue query, each row its columns as texts; the values are bound to the query's
    // ":NAME" parameters. nullopt with the reason in mensagemErro().
    virtual std::optional<std::vector<QStringList>> consulta(const QString &sql,
                                                             const QList<client::ParametroSql> &valores) = 0;
    virtual bool iniciaTransacao() = 0;
    virtual bool comitaTransacao() = 0;
    virtual bool desfazTransacao() = 0;
    // The server's text of the last failure.
    virtual QString mensagemErro() = 0;
};

// The executor over the client connection module (the application server's database).
class ExecutorConexao final : public ExecutorGatilhos {
public:
    explicit ExecutorConexao(client::TdmConexaoQxSZK &conexao) : conexao_(conexao) {}
    bool executaDireto(const QString &comando) override;
    std::optional<std::vector<QStringList>> consulta(const QString &sql,
                                                     const QList<client::ParametroSql> &valores) override;
    bool iniciaTransacao() override;
    bool comitaTransacao() override;
    bool desfazTransacao() override;
    QString mensagemErro() override;

private:
    client::TdmConexaoQxSZK &conexao_;
};

// Where the installer's messages go: by default a dialog of that type (utility::mostraDialogo); the silent
// import sends them to its progress list and log instead.
using AvisoGatilhos = std::function<void(utility::TipoDialogo tipo, const QString &texto)>;
void avisoPorDialogo(utility::TipoDialogo tipo, const QString &texto);

struct ResultadoGatilhos {
    bool suportado = true;  // false: the database kind has no trigger form and nothing ran
    int erros = 0;          // statements that failed (each was told)
    bool ok() const { return suportado && erros == 0; }
};

enum class AcaoGatilhos { Habilita, Desabilita };

class TInstaladorGatilhos {
public:
    // sPbBancoRemoto: the server's database kind as the connection module reports it ("INTERBASE",
    // "ORACLE", "SQLSERVER"...).
    TInstaladorGatilhos(ExecutorGatilhos &executor, const QString &sPbBancoRemoto,
                        AvisoGatilhos aviso = avisoPorDialogo);

    // The import's trigger step: creates the rows of the server's kind in order; each failure is told as an
    // error and counted; no closing message.
    ResultadoGatilhos RecriaGatilho(const std::vector<Gatilho> &linhas);
    // "Atualiza BD": RecriaGatilho, then kProcessoSucesso (information) or kProcessoAdvertencias (warning).
    ResultadoGatilhos AtualizaBD(const std::vector<Gatilho> &linhas);
    // "Habilita Gatilhos" / "Desabilita Gatilhos": every trigger of the database whose name starts with
    // "QXS", also ones outside the catalogue. A failing statement is told with kErroExcluirGatilho and the
    // next one runs; at the end kGatilhosHabilitados or kGatilhosDesabilitados (information).
    ResultadoGatilhos AlteraGatilhos(AcaoGatilhos acao);

private:
    bool suportado();
    void instala(const Gatilho &gatilho, ResultadoGatilhos &resultado);
    void recriaSqlServer(const Gatilho &gatilho, const QString &criacao, ResultadoGatilhos &resultado);
    void falha(const QString &prefixo, ResultadoGatilhos &resultado);

    ExecutorGatilhos &executor_;
    QString banco_;
    std::optional<db::DatabaseKind> tipo_;
    AvisoGatilhos aviso_;
};

// The statements, by kind (public for the text tests).
namespace sql_gatilhos {
// The catalogue's letter of a kind: 'O', 'S', 'F'.
QString letraDoBanco(db::DatabaseKind tipo);
// A name as a quoted identifier: "name" with '"' doubled on Oracle and Firebird, [name] with ']' doubled on
// SQL Server.
QString identificador(db::DatabaseKind tipo, const QString &nome);
// The text with every carriage return removed.
QString semRetornoDeCarro(const QString &texto);
// SQL Server: whether a trigger of that name exists (the name bound as :NOME).
QString consultaExistencia();
QString excluiGatilho(db::DatabaseKind tipo, const QString &nome);
// The triggers whose name starts with "QXS": name, and on SQL Server its table as the second column.
QString consultaGatilhosQxs(db::DatabaseKind tipo);
// The statement that switches one trigger on or off; the table only on SQL Server.
QString alteraGatilho(db::DatabaseKind tipo, AcaoGatilhos acao, const QString &nome, const QString &tabela);
}  // namespace sql_gatilhos

}  // namespace qxs::config
