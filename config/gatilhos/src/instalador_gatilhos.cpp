/*
 * Installs catalogue triggers in a remote database and switches the QXS triggers there on or off.
 * The database kind is resolved once from the bank's name; both jobs first check it, then build
 * statements with the sql_gatilhos functions and run them through the executor. Installing takes
 * the rows marked with the kind's letter, and only SQL Server needs a look-up and a transaction
 * around them. Failures go through one helper that counts them and tells the user, and the loop
 * moves on to the next trigger.
 */
#include "config/instalador_gatilhos.h"

#include "config/mensagens.h"
#include "dataset/client_data_set.h"

namespace qxs::config {
namespace {

using db::DatabaseKind;

const QString kAtivo = QStringLiteral(" ACTIVE");
const QString kInativo = QStringLiteral(" INACTIVE");

// Doubles the closing character inside the name, so that the name cannot end the quoting early: T]
// between square brackets becomes [T]]]. The opening character needs no doubling.
QString citado(const QString &nome, QChar abre, QChar fecha) {
    QString texto = nome;
    texto.replace(fecha, QString(2, fecha));
    return abre + texto + fecha;
}

// Restores a set's current row when the walk over its rows ends.
class CursorGuardado {
public:
    explicit CursorGuardado(dataset::ClientDataSet &cds) : cds_(cds), registro_(cds.recNo()) {}
    ~CursorGuardado() {
        // Only a positive record number is restored; otherwise the cursor stays where the walk
        // left it.
        if (registro_ > 0) cds_.setRecNo(registro_);
    }
    CursorGuardado(const CursorGuardado &) = delete;
    CursorGuardado &operator=(const CursorGuardado &) = delete;

private:
    dataset::ClientDataSet &cds_;
    int registro_;
};

}  // namespace

std::vector<Gatilho> gatilhosDoConjunto(dataset::ClientDataSet &cds) {
    std::vector<Gatilho> linhas;
    // The guard reads the current row as it is built, so it must stand before first() moves the
    // cursor.
    const CursorGuardado guarda(cds);
    for (cds.first(); !cds.eof(); cds.next()) {
        linhas.push_back({cds.field(QStringLiteral("ID_GATILHO")).asInteger(),
                          cds.field(QStringLiteral("NOME")).asString(),
                          cds.field(QStringLiteral("BANCO")).asString(),
                          cds.field(QStringLiteral("COMANDO")).asString()});
    }
    return linhas;
}

void avisoPorDialogo(utility::TipoDialogo tipo, const QString &texto) {
    mostraMensagem(tipo, texto);
}

namespace sql_gatilhos {

// The letter that the catalogue's BANCO column holds for this kind. Firebird leaves the switch and
// takes the final return, so each path returns a value.
QString letraDoBanco(DatabaseKind tipo) {
    switch (tipo) {
        case DatabaseKind::Oracle:
            return QStringLiteral("O");
        case DatabaseKind::SqlServer:
            return QStringLiteral("S");
        case DatabaseKind::Firebird:
            break;
    }
    return QStringLiteral("F");
}

// Quoted names keep their case on Oracle and Firebird, so the name must be given exactly as the
// database stores it.
QString identificador(DatabaseKind tipo, const QString &nome) {
    if (tipo == DatabaseKind::SqlServer) return citado(nome, QLatin1Char('['), QLatin1Char(']'));
    return citado(nome, QLatin1Char('"'), QLatin1Char('"'));
}

QString semRetornoDeCarro(const QString &texto) {
    QString limpo = texto;
    limpo.remove(QLatin1Char('\r'));
    return limpo;
}

QString consultaExistencia() {
    return QStringLiteral("select name from sys.sysobjects where xtype = 'TR' and name = :NOME");
}

// The carriage returns are removed from the whole statement, so one inside the name goes too.
QString excluiGatilho(DatabaseKind tipo, const QString &nome) {
    return semRetornoDeCarro(QStringLiteral("drop trigger ") + identificador(tipo, nome) + QLatin1Char(';'));
}

// SQL Server returns a second column, the parent table, because its switch statement has to name
// it. Firebird's names are trimmed, since padding would otherwise end up inside the quoted
// identifier, and a null system flag counts as 0, a user trigger.
QString consultaGatilhosQxs(DatabaseKind tipo) {
    switch (tipo) {
        case DatabaseKind::Oracle:
            return QStringLiteral(
                "select TRIGGER_NAME from user_triggers where TRIGGER_NAME like 'QXS%' order by "
                "TRIGGER_NAME");
        case DatabaseKind::SqlServer:
            return QStringLiteral(
                "select T.name, O.name from sys.triggers T join sys.objects O on T.parent_id = O.object_id "
                "where T.name like 'QXS%' order by T.name");
        case DatabaseKind::Firebird:
            break;
    }
    return QStringLiteral(
        "select trim(RDB$TRIGGER_NAME) from RDB$TRIGGERS where coalesce(RDB$SYSTEM_FLAG, 0) = 0 "
        "and RDB$TRIGGER_NAME starting with 'QXS' order by RDB$TRIGGER_NAME");
}

// The table matters only to SQL Server, which puts the verb first: ENABLE TRIGGER [QXS_OS] ON
// [OFI_ORDEM_SERVICO]. The other two kinds ignore it and end with the state, as in ALTER TRIGGER
// "QXS_OS" DISABLE on Oracle or INACTIVE on Firebird.
QString alteraGatilho(DatabaseKind tipo, AcaoGatilhos acao, const QString &nome, const QString &tabela) {
    const bool habilita = acao == AcaoGatilhos::Habilita;
    switch (tipo) {
        case DatabaseKind::Oracle:
            return QStringLiteral("ALTER TRIGGER ") + identificador(tipo, nome) +
                   (habilita ? QStringLiteral(" ENABLE") : QStringLiteral(" DISABLE"));
        case DatabaseKind::SqlServer:
            return (habilita ? QStringLiteral("ENABLE") : QStringLiteral("DISABLE")) +
                   QStringLiteral(" TRIGGER ") + identificador(tipo, nome) + QStringLiteral(" ON ") +
                   identificador(tipo, tabela);
        case DatabaseKind::Firebird:
            break;
    }
    return QStringLiteral("ALTER TRIGGER ") + identificador(tipo, nome) + (habilita ? kAtivo : kInativo);
}

}  // namespace sql_gatilhos

// An unknown bank name leaves the kind empty here and is reported only when a job starts. An empty
// notice function is replaced by the dialogs.
TInstaladorGatilhos::TInstaladorGatilhos(ExecutorGatilhos &executor, const QString &sPbBancoRemoto,
                                         AvisoGatilhos aviso)
    : executor_(executor),
      banco_(sPbBancoRemoto),
      tipo_(db::databaseKindFromName(sPbBancoRemoto)),
      aviso_(aviso ? std::move(aviso) : AvisoGatilhos(avisoPorDialogo)) {}

// Must return true before the kind is dereferenced anywhere in a job.
bool TInstaladorGatilhos::suportado() {
    if (tipo_) return true;
    aviso_(utility::TipoDialogo::Erro, kSemSuporteGatilhos + banco_);
    return false;
}

// Reads the executor's message at once, so call it right after the failing step, before another
// executor call can replace the text.
void TInstaladorGatilhos::falha(const QString &prefixo, ResultadoGatilhos &resultado) {
    ++resultado.erros;
    aviso_(utility::TipoDialogo::Erro, prefixo + executor_.mensagemErro());
}

ResultadoGatilhos TInstaladorGatilhos::RecriaGatilho(const std::vector<Gatilho> &linhas) {
    ResultadoGatilhos resultado;
    if (!suportado()) {
        resultado.suportado = false;
        return resultado;
    }
    const QString letra = sql_gatilhos::letraDoBanco(*tipo_);
    for (const Gatilho &gatilho : linhas) {
        // Blanks and case in the catalogue's letter are forgiven: "f " still matches F. Rows of
        // other kinds are skipped and not counted as errors.
        if (gatilho.banco.trimmed().compare(letra, Qt::CaseInsensitive) == 0) instala(gatilho, resultado);
    }
    return resultado;
}

void TInstaladorGatilhos::instala(const Gatilho &gatilho, ResultadoGatilhos &resultado) {
    const QString criacao = sql_gatilhos::semRetornoDeCarro(gatilho.comando);
    if (*tipo_ == DatabaseKind::SqlServer) {
        recriaSqlServer(gatilho, criacao, resultado);
        return;
    }
    // Outside SQL Server the catalogue text runs as it is, with no look-up: a CREATE OR REPLACE or
    // CREATE OR ALTER text replaces an existing trigger by itself.
    if (!executor_.executaDireto(criacao)) falha(kErroCriarGatilho, resultado);
}

// An existing trigger is dropped and created again inside one server transaction: when the create fails the
// drop is undone, so the table never stays without its trigger.
void TInstaladorGatilhos::recriaSqlServer(const Gatilho &gatilho, const QString &criacao,
                                          ResultadoGatilhos &resultado) {
    const auto existentes =
        executor_.consulta(sql_gatilhos::consultaExistencia(),
                           {{QStringLiteral("NOME"), dataset::FieldType::String, gatilho.nome}});
    // No value means that the look-up itself failed. Whether the trigger exists is then unknown,
    // so nothing is dropped or created.
    if (!existentes) {
        falha(kErroExcluirGatilho, resultado);
        return;
    }
    if (existentes->empty()) {
        if (!executor_.executaDireto(criacao)) falha(kErroCriarGatilho, resultado);
        return;
    }
    if (!executor_.iniciaTransacao()) {
        falha(kErroExcluirGatilho, resultado);
        return;
    }
    // A failed drop is counted but does not leave the method; the create still runs, and its
    // result chooses between commit and rollback. One row can therefore add two errors.
    if (!executor_.executaDireto(sql_gatilhos::excluiGatilho(*tipo_, gatilho.nome)))
        falha(kErroExcluirGatilho, resultado);
    // The error is reported before the rollback, while the executor's message is still the one
    // from the create.
    if (!executor_.executaDireto(criacao)) {
        falha(kErroCriarGatilho, resultado);
        executor_.desfazTransacao();
        return;
    }
    if (!executor_.comitaTransacao()) falha(kErroCriarGatilho, resultado);
}

// Adds the closing message that RecriaGatilho leaves out. An unsupported bank returns early,
// because its error has already been told.
ResultadoGatilhos TInstaladorGatilhos::AtualizaBD(const std::vector<Gatilho> &linhas) {
    const ResultadoGatilhos resultado = RecriaGatilho(linhas);
    if (!resultado.suportado) return resultado;
    if (resultado.erros == 0)
        aviso_(utility::TipoDialogo::Informacao, kProcessoSucesso);
    else
        aviso_(utility::TipoDialogo::Aviso, kProcessoAdvertencias);
    return resultado;
}

ResultadoGatilhos TInstaladorGatilhos::AlteraGatilhos(AcaoGatilhos acao) {
    ResultadoGatilhos resultado;
    if (!suportado()) {
        resultado.suportado = false;
        return resultado;
    }
    const auto gatilhos = executor_.consulta(sql_gatilhos::consultaGatilhosQxs(*tipo_), {});
    if (!gatilhos) {
        // Without the list nothing was switched: no closing message that would say otherwise.
        falha(kErroExcluirGatilho, resultado);
        return resultado;
    }
    for (const QStringList &linha : *gatilhos) {
        // Only SQL Server's list has a second column; for the other kinds the table stays empty
        // and the statement does not use it.
        const QString tabela = linha.size() > 1 ? linha.at(1) : QString();
        if (!executor_.executaDireto(sql_gatilhos::alteraGatilho(*tipo_, acao, linha.value(0), tabela)))
            falha(kErroExcluirGatilho, resultado);
    }
    aviso_(utility::TipoDialogo::Informacao,
           acao == AcaoGatilhos::Habilita ? kGatilhosHabilitados : kGatilhosDesabilitados);
    return resultado;
}

}  // namespace qxs::config
