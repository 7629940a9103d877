/*
 * Builds field definitions, rows and a packet in memory, so that data-set tests can run without a
 * database. Cells are tied to fields by position, so a row builder and the definitions it goes
 * with must change together. The functions share no state and return new values at each call.
 */
#pragma once

// Field definitions and rows shared by the data-set tests.

#include "dataset/client_data_set.h"

namespace qxs::dataset::testing {

inline FieldDef fieldOf(const QString &name, FieldType type, int size = 0) {
    FieldDef f;
    f.name = name;
    f.type = type;
    f.size = size;
    return f;
}

// The connected-users table of the session monitor.
inline FieldDefs usersFields() {
    return {fieldOf("ID", FieldType::Integer),
            fieldOf("USER_NAME", FieldType::String, 100),
            fieldOf("COMPUTER_NAME", FieldType::String, 100),
            fieldOf("COMPUTER_IP", FieldType::String, 20),
            fieldOf("HORA_CONEXAO", FieldType::String, 20),
            fieldOf("ULTIMA_REQUISICAO", FieldType::String, 20),
            fieldOf("DATA_COMPILA", FieldType::String, 30)};
}

// The times are plain texts because their fields are String; ULTIMA_REQUISICAO is NULL.
inline Cells userRow(int id, const QString &name) {
    return {db::Value(id),
            db::Value(name),
            db::Value("estacao"),
            db::Value("10.0.0.1"),
            db::Value("17/12/2026 10:00:00"),
            db::Value(),
            db::Value("17/12/2026")};
}

// A small table of processes: a key, a text and a number.
inline FieldDefs processFields() {
    FieldDef key = fieldOf("PROCESSO", FieldType::String, 15);
    key.required = true;
    return {key, fieldOf("DES_PROCESSO", FieldType::String, 40), fieldOf("PRIORIDADE", FieldType::Integer)};
}

inline Packet processPacket() {
    Packet p;
    p.fields = processFields();
    // PRIORIDADE is NULL in the second row and DES_PROCESSO in the third, so a text and a number
    // are both tested without a value.
    p.rows = {{db::Value("OSVAT"), db::Value("Ordens abertas"), db::Value(1)},
              {db::Value("OSVSD"), db::Value("Ordens enviadas"), db::Value()},
              {db::Value("WAPSC"), db::Value(), db::Value(3)}};
    return p;
}

}  // namespace qxs::dataset::testing
