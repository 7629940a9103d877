#pragma once

// Vigilo's rules without windows: the refresh interval, the message users, the dealer list of `Vigilo.ini`,
// the database clock's statement, the grid's labels, the start-up sizing, and the alert rule over the rows
// of the status monitor.

#include <QList>
#include <QSet>
#include <QSize>
#include <QString>
#include <QStringList>
#include <optional>

namespace qxs::monitor {

inline constexpr int kIntervaloMonitorMinimo = 3000;
inline constexpr int kIntervaloMonitorMaximo = 90000;

// TEMPO_MONITOR × 1000 as an unsigned 32-bit count of milliseconds (a negative value wraps to a large
// one), then kept within 3000..90000.
int intervaloMonitor(qint32 tempoMonitor);

// The entries of USUARIOS_MENSAGEM (trimmed first): while text remains, a text without "," or beginning with
// "," is one entry; otherwise the text before the first "," is one and at most 100 characters after it go on.
// Entries are not trimmed.
QStringList divideUsuariosMensagem(const QString &usuariosMensagem);
// A message user's number: the entry as a whole number (rtl::strToIntDef: leading blanks allowed); 0 when it
// is not one.
qint32 numeroUsuario(const QString &entrada);

// The dealer list of `Vigilo.ini` ("[DNS_A_MONITORAR]", the text after the line's first "=", at most 200
// characters; "//" lines are comments; the last such line wins); empty when there is no file or key.
QString leDNsMonitorar(const QString &arquivo);
// The list's entries, trimmed (empty ones kept).
QStringList entradasDNs(const QString &lista);
// What `edtDNS` shows: the non-empty entries joined by " - ".
QString textoDNs(const QStringList &entradas);

// The statement of the database clock for the server's database kind.
QString sqlRelogio(const QString &bancoRemoto);

// A row's key and its alert text.
QString chaveServico(const QString &numeroDn, const QString &servico);
QString textoAlerta(const QString &chave);

// The labels of the grid's image columns; empty for a value without one.
enum class ColunaImagem { Status, StatusVersao, StatusVersaoBD };
QString rotuloImagem(ColunaImagem coluna, const QString &valor);
// Which of the four images (0 active, 1 stopped, 2 stopping, 3 starting) a labelled value shows; -1: none.
int imagemDoValor(ColunaImagem coluna, const QString &valor);

// The main windows' size at start: on a screen narrower than 1030 pixels, 97% of its width and 90% of its
// height (fractions dropped); nullopt on a wider screen (the window keeps its size).
std::optional<QSize> tamanhoInicial(const QSize &tela);

// A row as the alert rule reads it.
struct LinhaStatus {
    QString chave;
    QString status;  // STATUS_CALC: what the grid shows
};

// The active and stopped lists. A row alerts once each time it leaves "A" (or shows up not active); it
// alerts again only after it was seen active.
class ListasStatus {
public:
    // Rebuilds both lists from the rows.
    void atualiza(const QList<LinhaStatus> &linhas);
    struct Verificacao {
        QStringList alertas;      // the alert texts, in the rows' order
        bool reconstruir = false; // a row changed between active and not active
    };
    Verificacao verifica(const QList<LinhaStatus> &linhas) const;

private:
    QSet<QString> ativos_;
    QSet<QString> parados_;
};

}  // namespace qxs::monitor
