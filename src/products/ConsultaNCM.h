#pragma once
// The NCM list's logic (Frm_Consulta_NCM): the server's Tb_NCM in code order, read a page at a
// time through the server connection whatever the network mode. A server that cannot be reached
// or lacks the table leaves the list empty with the database box, never ends the program.

#include "base/ListaPaginada.h"

namespace lumivo {

struct Contexto;

class ConsultaNCM {
public:
    explicit ConsultaNCM(Contexto& ctx);
    ConsultaNCM(const ConsultaNCM&) = delete;
    ConsultaNCM& operator=(const ConsultaNCM&) = delete;

    // Loading: the list on the server's codes; false (the box shown) when they cannot be read.
    bool Form_Load();

    ListaPaginada& lista() { return m_lista; }
    static constexpr int LinhasPorPagina = 30;

private:
    Contexto& m_ctx;
    ListaPaginada m_lista{LinhasPorPagina};
};

} // namespace lumivo
