#pragma once

// An executor that records what the installer runs and answers from a script: the triggers that exist (the
// SQL Server look-up), the rows of the enable/disable list, and the statements that fail.

#include <QStringList>
#include <set>

#include "config/instalador_gatilhos.h"

namespace qxs::config::testing {

class ExecutorGravador final : public ExecutorGatilhos {
public:
    // Each call as one line: "direto: <text>", "consulta: <sql> [<values>]", "inicia", "comita", "desfaz".
    QStringList chamadas;
    // Names that the SQL Server look-up finds.
    std::set<QString> existentes;
    // The rows every other query returns.
    std::vector<QStringList> linhasDaLista;
    // A statement that contains one of these texts fails with "falhou: " + the text.
    QStringList falham;
    bool consultaFalha = false;

    bool executaDireto(const QString &comando) override {
        chamadas.append(QStringLiteral("direto: ") + comando);
        return !falhou(comando);
    }
    std::optional<std::vector<QStringList>> consulta(const QString &sql,
                                                     const QList<client::ParametroSql> &parametros) override {
        QStringList valores;
        for (const client::ParametroSql &parametro : parametros)
            valores.append(parametro.nome + QLatin1Char('=') + parametro.valor.toString());
        chamadas.append(QStringLiteral("consulta: ") + sql + QStringLiteral(" [") + valores.join(u',') +
                        QLatin1Char(']'));
        if (consultaFalha) {
            mensagem_ = QStringLiteral("catálogo indisponível");
            return std::nullopt;
        }
        if (sql == sql_gatilhos::consultaExistencia()) {
            std::vector<QStringList> achados;
            const QString nome = parametros.value(0).valor.toString();
            if (existentes.count(nome) > 0) achados.push_back({nome});
            return achados;
        }
        return linhasDaLista;
    }
    bool iniciaTransacao() override {
        chamadas.append(QStringLiteral("inicia"));
        return true;
    }
    bool comitaTransacao() override {
        chamadas.append(QStringLiteral("comita"));
        return true;
    }
    bool desfazTransacao() override {
        chamadas.append(QStringLiteral("desfaz"));
        return true;
    }
    QString mensagemErro() override { return mensagem_; }

private:
    bool falhou(const QString &comando) {
        for (const QString &texto : falham) {
            if (comando.contains(texto)) {
                mensagem_ = QStringLiteral("falhou: ") + texto;
                return true;
            }
        }
        return false;
    }
    QString mensagem_;
};

// The messages the installer told, as "<type letter>: <text>" (E error, A warning, I information).
struct AvisosGravados {
    QStringList textos;
    AvisoGatilhos sink() {
        return [this](utility::TipoDialogo tipo, const QString &texto) {
            const char *letra = tipo == utility::TipoDialogo::Erro    ? "E"
                                : tipo == utility::TipoDialogo::Aviso ? "A"
                                                                      : "I";
            textos.append(QString::fromLatin1(letra) + QStringLiteral(": ") + texto);
        };
    }
};

}  // namespace qxs::config::testing
