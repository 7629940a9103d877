/*
 * Reads the number lists that drive the scrambler, checks them and decides which set is in force.
 * tabelasEmVigor loads once through carregaTabelas, which takes the file named in the registry,
 * else a file beside the module, else the built-in text. Files and built-in text alike pass
 * through leTabelas, so the same checks apply to both. A bad table ends in a std::runtime_error,
 * never in a partly filled result.
 */
#include "utility/scrambler_tables.h"

#include <dlfcn.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringList>
#include <algorithm>
#include <map>
#include <stdexcept>
#include <vector>

#include "default_scrambler_tables.h"
#include "rtl/text.h"
#include "settings/registry.h"

namespace qxs::utility {

namespace {

[[noreturn]] void falha(const QString &mensagem) {
    throw std::runtime_error(("Tabelas do embaralhador: " + mensagem).toStdString());
}

std::vector<int> codigos(const QString &nome, const QString &valores) {
    std::vector<int> lista;
    for (const QString &parte : valores.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int codigo = parte.toInt(&ok, 10);
        if (!ok) falha(QStringLiteral("\"%1\" não é um número em \"%2\"").arg(parte, nome));
        lista.push_back(codigo);
    }
    return lista;
}

// Checks count, range and uniqueness. Uniqueness keeps the scrambling reversible: decriptografa
// finds characters with indexOf, which would always pick the first of two equal ones, and two
// equal positions would leave one payload character without a place.
void confere(const QString &nome, const std::vector<int> &lista, std::size_t quantidade, int minimo,
             int maximo) {
    if (lista.size() != quantidade) {
        falha(QStringLiteral("\"%1\" precisa de %2 valores, tem %3")
                  .arg(nome)
                  .arg(quantidade)
                  .arg(lista.size()));
    }
    QSet<int> vistos;
    for (const int codigo : lista) {
        if (codigo < minimo || codigo > maximo) {
            falha(QStringLiteral("\"%1\" tem o valor %2 fora de %3 a %4")
                      .arg(nome)
                      .arg(codigo)
                      .arg(minimo)
                      .arg(maximo));
        }
        if (vistos.contains(codigo)) falha(QStringLiteral("\"%1\" repete o valor %2").arg(nome).arg(codigo));
        vistos.insert(codigo);
    }
}

QString texto(const std::vector<int> &lista) {
    QString resultado;
    for (const int codigo : lista) resultado.append(QChar(static_cast<char16_t>(codigo)));
    return resultado;
}

QString pastaDoModulo() {
    Dl_info info{};
    // The address of this very function leads to the binary that contains it, be it a shared
    // library or the program. The name found can be relative, as when the program was started by a
    // relative path, so only an absolute one is used; otherwise the folder comes from
    // /proc/self/exe, where "/opt/x/bin/prog" gives "/opt/x/bin".
    if (dladdr(reinterpret_cast<void *>(&pastaDoModulo), &info) != 0 && info.dli_fname != nullptr) {
        const QString modulo = QFile::decodeName(info.dli_fname);
        if (QFileInfo(modulo).isAbsolute()) return QFileInfo(modulo).absolutePath();
    }
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(QLatin1Char('/'), 0, -2);
}

}  // namespace

// Each line has the form name = numbers, and # starts a comment that runs to the end of the line.
// The four names may come in any order, but each must appear exactly once.
TabelasEmbaralhador leTabelas(const QString &conteudo) {
    std::map<QString, QString> valores;
    for (QString linha : conteudo.split(QLatin1Char('\n'))) {
        const qsizetype comentario = linha.indexOf(QLatin1Char('#'));
        if (comentario >= 0) linha.truncate(comentario);
        // codigos splits on spaces alone, so a tab between two numbers would otherwise leave them
        // joined in one part.
        linha.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
        if (rtl::trim(linha).isEmpty()) continue;
        const qsizetype igual = linha.indexOf(QLatin1Char('='));
        if (igual < 0) falha(QStringLiteral("linha sem \"=\": \"%1\"").arg(rtl::trim(linha)));
        const QString nome = rtl::trim(linha.left(igual));
        if (valores.count(nome) != 0) falha(QStringLiteral("\"%1\" aparece duas vezes").arg(nome));
        valores[nome] = linha.mid(igual + 1);
    }
    const QStringList nomes{QStringLiteral("comprimento"), QStringLiteral("ordem"),
                            QStringLiteral("substituicao"), QStringLiteral("posicoes")};
    // Unknown names are looked for before missing ones, so a misspelt name is reported as it was
    // written and not as the absence of the right one.
    for (const auto &[nome, _] : valores) {
        if (!nomes.contains(nome)) falha(QStringLiteral("nome desconhecido \"%1\"").arg(nome));
    }
    for (const QString &nome : nomes) {
        if (valores.count(nome) == 0) falha(QStringLiteral("falta \"%1\"").arg(nome));
    }

    const std::vector<int> comprimento = codigos(nomes[0], valores[nomes[0]]);
    confere(nomes[0], comprimento, kComprimentoMaximo, 33, 126);
    const std::vector<int> ordem = codigos(nomes[1], valores[nomes[1]]);
    confere(nomes[1], ordem, kCaracteresImprimiveis, 33, 126);
    const std::vector<int> substituicao = codigos(nomes[2], valores[nomes[2]]);
    confere(nomes[2], substituicao, kCaracteresImprimiveis, 33, 255);
    std::vector<int> posicoes = codigos(nomes[3], valores[nomes[3]]);
    // The last place of the scrambled text is excluded because criptografa puts the length
    // character there.
    confere(nomes[3], posicoes, kComprimentoMaximo, 1, kTamanhoEmbaralhado - 1);
    // criptografa walks the places from left to right with a single cursor and would miss a
    // position listed after a higher one. Sorting makes the order in the file irrelevant.
    std::sort(posicoes.begin(), posicoes.end());

    TabelasEmbaralhador tabelas;
    tabelas.alfabetoComprimento = texto(comprimento);
    tabelas.ordem = texto(ordem);
    tabelas.alfabetoSubstituicao = texto(substituicao);
    std::copy(posicoes.begin(), posicoes.end(), tabelas.posicoes.begin());
    return tabelas;
}

const TabelasEmbaralhador &tabelasPadrao() {
    static const TabelasEmbaralhador tabelas = leTabelas(QString::fromUtf8(kTabelasPadrao));
    return tabelas;
}

QString arquivoTabelas() {
    const QString configurado =
        settings::Registry(settings::Hive::Machine)
            .readString(QString::fromLatin1(kChaveTabelas), QString::fromLatin1(kValorTabelas), QString());
    // Returned without testing that the file exists: a wrong configured path then fails in
    // carregaTabelas instead of quietly giving way to other tables.
    if (!configurado.isEmpty()) return configurado;
    const QString aoLado = QDir(pastaDoModulo()).filePath(QString::fromLatin1(kArquivoTabelas));
    return QFileInfo::exists(aoLado) ? aoLado : QString();
}

TabelasEmbaralhador carregaTabelas() {
    const QString caminho = arquivoTabelas();
    if (caminho.isEmpty()) return tabelasPadrao();
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly)) {
        falha(QStringLiteral("não foi possível ler \"%1\": %2").arg(caminho, arquivo.errorString()));
    }
    try {
        return leTabelas(QString::fromUtf8(arquivo.readAll()));
    } catch (const std::runtime_error &erro) {
        // leTabelas knows only the content, so the path is added here to tell the reader of the
        // message which file to mend.
        throw std::runtime_error(std::string(erro.what()) + " (" + caminho.toStdString() + ")");
    }
}

const TabelasEmbaralhador &tabelasEmVigor() {
    // Loaded on first use and kept until the process ends, so a changed file or registry value
    // needs a restart. If loading throws, the static stays uninitialised and the next call tries
    // again.
    static const TabelasEmbaralhador tabelas = carregaTabelas();
    return tabelas;
}

}  // namespace qxs::utility
