// The connected-users table.
#include <gtest/gtest.h>

#include "qstring_printer.h"

#include "rtl/clock.h"
#include "rtl/datetime.h"
#include "server/users_table.h"

namespace qxs::server {
namespace {

// Leaves ultimaRequisicao unset, so whatever a test reads there after an insert was put in by the
// table.
UsuarioConectado linha(qint64 id, const QString &usuario) {
    UsuarioConectado u;
    u.id = id;
    u.userName = usuario;
    u.computerName = "estacao";
    u.computerIp = "10.0.0.1";
    u.horaConexao = "17/12/2026 10:00:00";
    u.dataCompila = "01/12/2026";
    return u;
}

TEST(UsersTable, InsertReplacesUpdateAndDeleteByIdInIdOrder) {
    // The fixed time differs from the row's horaConexao of 10:00:00, so the 09:08:07 expected
    // below can come from the clock alone.
    rtl::setClock([] { return rtl::encodeDateTime(2026, 12, 17, 9, 8, 7, 0); });
    TdmMestrioInterface usuarios;
    usuarios.insere(linha(7, "Ajustor"));
    usuarios.insere(linha(3, "Guardio"));
    // Id 7 is already present, so its row is replaced: three inserts leave two rows, and id 3
    // comes first although it went in later.
    usuarios.insere(linha(7, "Vigilo"));
    auto todas = usuarios.linhas();
    ASSERT_EQ(todas.size(), 2u);
    EXPECT_EQ(todas[0].id, 3);
    EXPECT_EQ(todas[1].userName, "Vigilo");
    EXPECT_EQ(todas[1].ultimaRequisicao, "17/12/2026 09:08:07");

    usuarios.atualiza(3, rtl::encodeDateTime(2026, 12, 18, 1, 2, 3, 0), "");
    // A time of 0 leaves the stored one alone, which is why 18/12/2026 01:02:03 is still there
    // after this call.
    usuarios.atualiza(3, 0, "Renovo");
    // An update for an unknown id must not create a row.
    usuarios.atualiza(99, 1, "ninguem");
    EXPECT_EQ(usuarios.linha(3)->ultimaRequisicao, "18/12/2026 01:02:03");
    EXPECT_EQ(usuarios.linha(3)->userName, "Renovo");
    EXPECT_FALSE(usuarios.linha(99));

    usuarios.exclui(3);
    // Deleting an id that is already gone does nothing.
    usuarios.exclui(3);
    ASSERT_EQ(usuarios.linhas().size(), 1u);
    rtl::resetClock();
}

TEST(UsersTable, TextsAreCutToTheirColumnWidths) {
    TdmMestrioInterface usuarios;
    UsuarioConectado u = linha(1, QString(150, u'u'));
    u.computerIp = "fe80:0000:0000:0000:0202:b3ff:fe1e:8329";
    u.dataCompila = QString(40, u'd');
    usuarios.insere(u);
    const UsuarioConectado lida = *usuarios.linha(1);
    EXPECT_EQ(lida.userName.size(), 100);
    // The address has 39 characters and its column 20, which leaves four groups with their colons.
    EXPECT_EQ(lida.computerIp, "fe80:0000:0000:0000:");
    EXPECT_EQ(lida.dataCompila.size(), 30);

    // This array and the expected list both have seven entries and must grow together with
    // kColunasUsuarios.
    int larguras[7];
    for (std::size_t i = 0; i < kColunasUsuarios.size(); ++i) larguras[i] = kColunasUsuarios[i].largura;
    EXPECT_EQ(std::vector<int>(std::begin(larguras), std::end(larguras)),
              (std::vector<int>{0, 100, 100, 20, 20, 20, 30}));
}

}  // namespace
}  // namespace qxs::server
