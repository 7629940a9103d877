#pragma once

// The installation's own seed (the script Semeio carries) imported into a test server's database as Semeio
// imports it: rows of real length (the trigger names, the web-service names, the endpoint addresses, the
// service layouts) for the windows' tests and pictures.

#include <QString>

namespace qxs::client {
class TdmConexaoQxSZK;
}

namespace qxs::config::testing {

// Imports the seed through the connection (no delete, not express, nothing asked); the import's error text
// when it was not committed, else an empty text.
QString importaSementeReal(client::TdmConexaoQxSZK &conexao);

}  // namespace qxs::config::testing
