#pragma once

// The configuration script's reader: the file's lines (split at CR LF only, so a lone CR or LF inside a
// value stays as it is) joined into statements and trigger items, and an insert statement split into its
// table, columns and values.
//
//   [EXCLUI]=N                                  header lines: discarded
//   [EXPRESSA]=N
//   insert into QXS_PROCESSOS (PROCESSO,DES_PROCESSO)
//    values ('OSVAT','Ordem de serviço');%F$     a statement ends at "%F$"
//   {TRIGGER}CREATE OR ALTER TRIGGER …%F$         a trigger item (never run by the import)

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

#include "config_script/script_valores.h"

namespace qxs::config {

struct ItemScript {
    enum class Tipo { Insercao, Gatilho };
    Tipo tipo = Tipo::Insercao;
    QString texto;      // the item's lines joined by CR LF
    int linha = 0;      // the file's line (from 1) where the item starts
    bool completo = true;  // false: the file ended before its "%F$"
};

class LeitorScript {
public:
    // The file's bytes in code page 1252.
    explicit LeitorScript(const QByteArray &conteudo);
    // The next statement or item; nullopt at the end of the file. Blank lines between statements are
    // passed over; a text holding a header mark is discarded.
    std::optional<ItemScript> proximo();

private:
    QStringList linhas_;
    qsizetype posicao_ = 0;
};

struct Insercao {
    QString tabela;
    QStringList colunas;
    QList<ValorLido> valores;  // one per column
};

// Splits "insert into T (C1,C2) values (v1,v2);%F$". A statement without "insert into", its "(" or
// " values (", or whose value count differs from its column count throws ErroScript.
Insercao SeparaInsercao(const QString &instrucao);

}  // namespace qxs::config
