/*
 * Reads a package list file into its application and web item lists, and checks that a name is a
 * plain file name. LeListaPacote decodes the file as Windows Latin-1, picks the lines by their tag
 * and hands the text after the first "=" to LeTextoVirgulas, which splits it into items.
 */
#include "common/package_list.h"

#include <QFile>
#include <QFileInfo>

#include "rtl/codepage.h"

namespace qxs::common {
namespace {

constexpr int kTamanhoLista = 4000;

bool branco(QChar c) {
    return c.unicode() <= u' ';
}

}  // namespace

// Splits at commas, blanks and control characters, except inside double quotes, where a doubled
// quote stands for one. Example: a, "b ""c""" d gives three items: a, then b "c", then d. Empty
// items are dropped, and an unclosed quote runs to the end of the text.
QStringList LeTextoVirgulas(const QString &texto) {
    QStringList itens;
    qsizetype i = 0;
    const qsizetype fim = texto.size();
    while (i < fim) {
        while (i < fim && (branco(texto[i]) || texto[i] == u',')) ++i;
        if (i >= fim) break;
        QString item;
        if (texto[i] == u'"') {
            ++i;
            while (i < fim) {
                if (texto[i] == u'"') {
                    if (i + 1 < fim && texto[i + 1] == u'"') {
                        item += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += texto[i++];
            }
            // Text glued to the closing quote belongs to the same item.
            while (i < fim && !branco(texto[i]) && texto[i] != u',') item += texto[i++];
        } else {
            while (i < fim && !branco(texto[i]) && texto[i] != u',') item += texto[i++];
        }
        if (!item.isEmpty()) itens << item;
    }
    return itens;
}

ListaPacote LeListaPacote(const QString &caminho) {
    QFile arquivo(caminho);
    // A missing path, a folder or a file that cannot be opened throws, so an empty result means
    // that the file was read.
    if (!QFileInfo(caminho).isFile() || !arquivo.open(QIODevice::ReadOnly))
        throw ErroListaAusente(
            (QStringLiteral("Erro ao abrir o arquivo [") + caminho + QStringLiteral("].")).toStdString());
    ListaPacote lista;
    const QString texto = rtl::fromCodePage(arquivo.readAll(), rtl::kCodePageWindowsLatin1);
    for (QString linha : texto.split(u'\n')) {
        if (linha.endsWith(u'\r')) linha.chop(1);
        if (linha.startsWith(QLatin1String("//"))) continue;
        const qsizetype igual = linha.indexOf(u'=');
        // A tagged line without "=" yields an empty list, which replaces the one from an earlier
        // line: the last line with a tag wins. Text past kTamanhoLista characters after the "=" is
        // cut off before splitting.
        const QStringList itens = igual < 0 ? QStringList() : LeTextoVirgulas(linha.mid(igual + 1, kTamanhoLista));
        if (linha.contains(QLatin1String("[APLICACAO]")))
            lista.aplicacao = itens;
        else if (linha.contains(QLatin1String("[WEB]")))
            lista.web = itens;
    }
    return lista;
}

bool NomeArquivoSimples(const QString &nome) {
    if (nome.isEmpty() || nome == QLatin1String(".") || nome == QLatin1String("..")) return false;
    if (nome.contains(u'/') || nome.contains(u'\\') || nome.contains(u'\0')) return false;
    // Rejects a drive prefix such as "c:x", which contains no separator and would pass the checks
    // above.
    return !(nome.size() >= 2 && nome[1] == u':' && nome[0].isLetter());
}

}  // namespace qxs::common
