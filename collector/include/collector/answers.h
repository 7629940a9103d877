#pragma once

#include <QList>
#include <QString>

// The answers that the collector writes as text, in their exact layout.
namespace qxs::collector {

// The answer of "/" and of an empty request.
inline const QString kPaginaPadrao =
    QStringLiteral("<html><heading/><body>Qorv DMS-Trunval Service</body></html>");

inline const QString kTextoServicoNaoAcessivel = QStringLiteral("Serviço não acessível");
inline const QString kCodigoServicoNaoAcessivel = QStringLiteral("DMS1001E");

struct MetodoVersao {
    QString nome;
    QString versao;
};

// The AliveTest answer: lines ended by CR LF, indented in blanks, the APPLICATION attributes in this order
// (the listener reads the module version from the VERSION that stands before the vendor text):
//   <?xml version="1.0" encoding="UTF-8"?>
//   <MESSAGE DTD="XMLMSG" VERSION="1.4.0.0">
//     <RESULT>
//       <RESPONSE NAME="AliveTest" DTD="{service}" VERSION="1.4.0.0" ID="{id}">
//         <DATA>
//           <APPLICATION HOSTNAME="…" NAME="…" VERSION="{version}" VENDOR="Qorv Zovareda e Zivazeredir
//           Veza"/> <SERVICE NAME="{service}" DTD="{service}" VERSION="1.4.0.0">
//             <METHOD VERSION="AliveTest">1.1.1.0</METHOD>
//             <METHOD VERSION="{method}">{version}</METHOD>    one per entry of metodos
//           </SERVICE>
//         </DATA>
//       </RESPONSE>
//     </RESULT>
//   </MESSAGE>
// Values from the request and the database are XML-escaped.
struct DadosAplicacao {
    QString hostName;
    QString computerName;
    QString version;
};
QString RespostaAliveTest(const QString &servico, const QString &id, const DadosAplicacao &aplicacao,
                          const QList<MetodoVersao> &metodos);

// The one-line DMS1003E answer for a method configured as not implemented (values XML-escaped).
QString MetodoNaoImplementado(const QString &id, const QString &name, const QString &dtd);

}  // namespace qxs::collector
