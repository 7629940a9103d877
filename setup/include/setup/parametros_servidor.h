#pragma once

// What the server installer's parameter dialog "Parâmetros do Servidor" shows and saves, without widgets:
// the three folders, the kind of application server ("A": the windowed Pontelar, "S": the service Mestrio),
// the kind of web server ("A": Apache, "I": IIS), the seed program to run and the collector's allow-list.

#include <QString>
#include <QStringList>
#include <optional>

namespace qxs::dataset {
class ClientDataSet;
}

namespace qxs::setup {

inline const QString kTipoAplicacao = QStringLiteral("A");
inline const QString kTipoServico = QStringLiteral("S");

struct ParametrosServidor {
    QString pastaAtuDN;
    QString pastaPrograma;
    QString pastaServicoWeb;
    int tipoServidor = -1;    // rgTipoServidor: 0 "Aplicação", 1 "Serviço", -1 none
    int tipoServicoWeb = -1;  // rgTipoServicoWeb: 0 "Apache", 1 "IIS", -1 none
    QStringList scripts;      // rgScript: the seed programs found
    int script = -1;
    QString ipsPermitidos;    // the collector's IPS_PERMITIDOS
};

// The dialog's start from the first row of the set (none: empty folders and no kind selected), the seed
// programs (the first selected, the second when the row names a dealer update folder and there are more)
// and the allow-list of an existing Colektra.ini.
ParametrosServidor ParametrosIniciais(dataset::ClientDataSet &cdsParametro, const QStringList &scripts,
                                      const QString &ipsPermitidos);

// The text that keeps the dialog open (an allow-list entry the collector cannot read), or nothing.
std::optional<QString> ConfereParametros(const ParametrosServidor &p);

// The folder as stored: one trailing "\" or "/" dropped.
QString SemBarraFinal(const QString &pasta);

// Edits the set's first row, or appends one with ID 1, and posts it with the answers: folders without their
// trailing separator, TIPO_SERVIDOR_APLICACAO "A" only for "Aplicação" (else "S"), TIPO_SERVICO_WEB "I"
// only for "IIS" (else "A").
void GravaParametros(dataset::ClientDataSet &cdsParametro, const ParametrosServidor &p);

// The seed program chosen, empty when none.
QString ScriptEscolhido(const ParametrosServidor &p);

}  // namespace qxs::setup
