/*
 * Rewrites texts character by character for systems that take only a limited set, and cuts small
 * pieces out of texts. Most conversions look each character up in a QHash that is built on first
 * use and then shared by later calls. Two of the maps come from code pages; the others fold
 * accented letters to plain ones. The cleaning functions differ in what they do with a character
 * they do not accept: some drop it, others put a blank in its place.
 */
#include "utility/char_conversion.h"

#include <QHash>

#include "rtl/codepage.h"
#include "rtl/text.h"
#include "utility/validation.h"

namespace qxs::utility {

namespace {

using Mapa = QHash<char16_t, char16_t>;

QChar daPagina(int byte, int pagina) {
    return rtl::fromCodePage(QByteArray(1, char(byte)), pagina).at(0);
}

// Replaces one character by one, so the length stays the same; a character without an entry stands
// for itself.
QString trocaPorMapa(const QString &texto, const Mapa &mapa) {
    QString resultado = texto;
    for (QChar &c : resultado) c = QChar(mapa.value(c.unicode(), c.unicode()));
    return resultado;
}

// Maps an accented character to the character whose code is its byte in the DOS page: 'ç' is byte
// 135 there, so it becomes character 135.
const Mapa &mapaCodePage850() {
    static const Mapa mapa = [] {
        Mapa m;
        const QByteArray bytes =
            rtl::toCodePage(QStringLiteral(u"¢£§ª¬²³¹ºÀÁÂÃÄÇÈÉÊËÌÍÎÏÒÓÔÕÖÙÚÛÜàáâãäçèéêëìíîïòóôõöùúûü"),
                            rtl::kCodePageDosLatin1);
        // Decoding the bytes again pairs each character with its byte by index, which needs
        // exactly one byte per character.
        const QString caracteres = rtl::fromCodePage(bytes, rtl::kCodePageDosLatin1);
        for (qsizetype i = 0; i < bytes.size(); ++i)
            m.insert(caracteres.at(i).unicode(), char16_t(static_cast<unsigned char>(bytes.at(i))));
        return m;
    }();
    return mapa;
}

// Bytes that mapaAnsi leaves out, so strToAscii keeps the characters they stand for unchanged.
bool byteExcluido(int byte) {
    return (byte >= 176 && byte <= 180) || (byte >= 185 && byte <= 188) || (byte >= 191 && byte <= 197) ||
           (byte >= 200 && byte <= 206) || byte == 213 || (byte >= 217 && byte <= 220) || byte == 223 ||
           byte == 242 || byte == 254;
}

// Pairs what a byte means in the DOS page with what the same byte means in the Windows page. Byte
// 135 is 'ç' in the first and '‡' in the second, so 'ç' becomes '‡', and the text saved in the
// Windows page holds the DOS bytes.
const Mapa &mapaAnsi() {
    static const Mapa mapa = [] {
        Mapa m;
        for (int byte = 128; byte <= 254; ++byte) {
            if (byteExcluido(byte)) continue;
            m.insert(daPagina(byte, rtl::kCodePageDosLatin1).unicode(),
                     daPagina(byte, rtl::kCodePageWindowsLatin1).unicode());
        }
        return m;
    }();
    return mapa;
}

// Characters that stand for one plain letter, in pairs of (characters, letter).
Mapa mapaDeGrupos(std::initializer_list<std::pair<const char16_t *, char16_t>> grupos) {
    Mapa m;
    for (const auto &[caracteres, letra] : grupos)
        for (const char16_t *c = caracteres; *c != 0; ++c) m.insert(*c, letra);
    return m;
}

// ASCII only. An accented letter fails this test, so callers must fold it first.
bool letraOuDigito(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

}  // namespace

QString asciiPCodePage850(const QString &texto) {
    return trocaPorMapa(texto, mapaCodePage850());
}

QString strToAscii(const QString &texto) {
    return trocaPorMapa(texto, mapaAnsi());
}

// Drops the listed signs and folds the listed accented letters to capitals, whatever their case;
// everything else is kept. "ação, 1" gives "aCAo 1".
QString limpaString(const QString &texto) {
    static const QString retirados = QStringLiteral(u"./\\-,:ªº_@&%*$");
    static const Mapa dobras = mapaDeGrupos(
        {{u"Çç", u'C'}, {u"ÃãÁáÀà", u'A'}, {u"Éé", u'E'}, {u"Íí", u'I'}, {u"ÓóÕõ", u'O'}, {u"Úú", u'U'}});
    QString resultado;
    resultado.reserve(texto.size());
    for (const QChar c : texto) {
        if (!retirados.contains(c)) resultado.append(QChar(dobras.value(c.unicode(), c.unicode())));
    }
    return resultado;
}

// Keeps length and case: an unaccepted character becomes a blank instead of vanishing, so "José
// #1" gives "Jose  1" with two blanks.
QString retiraInvalidos(const QString &texto) {
    static const Mapa dobras = mapaDeGrupos({{u"àáâã", u'a'},
                                             {u"ÀÁÂÃ", u'A'},
                                             {u"éê", u'e'},
                                             {u"ÉÊ", u'E'},
                                             {u"í", u'i'},
                                             {u"Í", u'I'},
                                             {u"óôõ", u'o'},
                                             {u"ÓÔÕ", u'O'},
                                             {u"ú", u'u'},
                                             {u"Ú", u'U'},
                                             {u"ç", u'c'},
                                             {u"Ç", u'C'}});
    static const QString sinais = QStringLiteral(".:;-\\/[]()*,@_");
    QString resultado = texto;
    for (QChar &c : resultado) {
        // The fold comes first, because an accented letter is not an accepted character and would
        // be blanked.
        if (dobras.contains(c.unicode()))
            c = QChar(dobras.value(c.unicode()));
        else if (!letraOuDigito(c) && !sinais.contains(c))
            c = u' ';
    }
    return resultado;
}

QString limpaCaracterInvalidoTx(const QString &texto, const QString &extras) {
    static const QString sinais = QStringLiteral(" \"!@#$%&*()_+-=\\,.;/[]|<>:?{}");
    static const Mapa dobras = mapaDeGrupos({{u"&", u'e'},
                                             {u"'", u'"'},
                                             {u"º", u'o'},
                                             {u"ÀÁÂÃÄ", u'A'},
                                             {u"Ç", u'C'},
                                             {u"ÈÉÊË", u'E'},
                                             {u"ÌÍÎÏ", u'I'},
                                             {u"Ñ", u'N'},
                                             {u"ÒÓÔÕÖ", u'O'},
                                             {u"ÙÚÛÜ", u'U'},
                                             {u"àáâãä", u'a'},
                                             {u"ç", u'c'},
                                             {u"èéêë", u'e'},
                                             {u"ìíîï", u'i'},
                                             {u"ñ", u'n'},
                                             {u"òóôõö", u'o'},
                                             {u"ùúûü", u'u'},
                                             {u"€", u' '}});
    QString resultado = texto;
    // These pairs are what 'ç', 'ã' and 'ú' look like when their UTF-8 bytes are read as
    // Windows-1252. They must go before the loop, which would fold the 'Ã' alone and turn the last
    // pair into "Ao".
    resultado.replace(QStringLiteral(u"Ã§"), QStringLiteral("c"));
    resultado.replace(QStringLiteral(u"Ã£"), QStringLiteral("a"));
    resultado.replace(QStringLiteral(u"Ãº"), QStringLiteral("u"));
    for (QChar &c : resultado) {
        c = QChar(dobras.value(c.unicode(), c.unicode()));
        // The test sees the folded character. An extra that has a fold of its own, such as 'ç', is
        // therefore still replaced.
        if (!letraOuDigito(c) && !sinais.contains(c) && !extras.contains(c)) c = u' ';
    }
    // Blanks left at the ends by replaced characters go too, so the result can be shorter than the
    // input.
    return rtl::trim(resultado);
}

// Decodes the Windows-1252 bytes, cleans them as text and encodes them again; extras is given as
// text, not as bytes.
QByteArray limpaCaracterInvalidoAn(const QByteArray &texto, const QString &extras) {
    const QString limpo =
        limpaCaracterInvalidoTx(rtl::fromCodePage(texto, rtl::kCodePageWindowsLatin1), extras);
    return rtl::toCodePage(limpo, rtl::kCodePageWindowsLatin1);
}

QString upperCaseQorv(const QString &texto) {
    QString resultado = texto;
    for (QChar &c : resultado) {
        const char16_t u = c.unicode();
        // In both ranges the capital lies 32 codes below: 'ã' is 227 and 'Ã' is 195. Codes above
        // 252 are left alone.
        if ((u >= 97 && u <= 122) || (u >= 224 && u <= 252)) c = QChar(char16_t(u - 32));
    }
    return resultado;
}

// An empty text gives the null character, which callers can test with isNull.
QChar ultimoChar(const QString &texto) {
    return texto.isEmpty() ? QChar() : texto.back();
}

// Positions count from 1, and 0 means not found. In "<a>xyz</a>" the opening tag is at 1 and 3
// long, so the content starts at 4; the closing tag is at 7, and 7 - 4 gives the 3 characters
// "xyz". The closing tag is searched from the start of the text, so its first occurrence must come
// after the opening one.
QString obtemTag(const QString &texto, const QString &tag) {
    const QString abertura = u'<' + tag + u'>';
    const int posicaoAbertura = rtl::pos(abertura, texto);
    if (posicaoAbertura == 0) return {};
    const int inicio = posicaoAbertura + int(abertura.size());
    return rtl::copy(texto, inicio, rtl::pos("</" + tag + u'>', texto) - inicio);
}

// Walks back from the end while isNumber accepts the single character, so "RUA A 123" gives "123".
// An address that does not end in a number gives an empty text.
QString verificaNumeroEndereco(const QString &endereco) {
    qsizetype inicio = endereco.size();
    while (inicio > 0 && isNumber(QString(endereco.at(inicio - 1)))) --inicio;
    return endereco.mid(inicio);
}

}  // namespace qxs::utility
