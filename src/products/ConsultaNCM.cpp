/*
 * Describes the query for the NCM list and loads its first page, holding the rows in a paged list
 * that callers reach through lista().
 */
#include "products/ConsultaNCM.h"

#include "base/ConectaBancos.h"
#include "base/Contexto.h"
#include "base/ErroConfiguracao.h"
#include "base/Variaveis_Globais.h"

namespace lumivo {

ConsultaNCM::ConsultaNCM(Contexto& ctx) : m_ctx(ctx) {
    m_lista.definirColunas({ColunaLista{QStringLiteral("Código NCM"), QStringLiteral("Cod_NCM"), {}},
                            ColunaLista{QStringLiteral("Descrição"), QStringLiteral("Nome_NCM"), {}}});
}

bool ConsultaNCM::Form_Load() {
    m_ctx.g->RotinaAtual = QStringLiteral("Frm_Consulta_NCM_Form_Load()");
    // This text is only recorded in the global state; the rows come from the query built below,
    // which names just two columns.
    m_ctx.g->SQL_Texto = QStringLiteral("SELECT * FROM Tb_NCM Order By Cod_NCM");
    ConsultaLista c;
    c.fonte = Funcoes_Genericas::FonteServidor(m_ctx);
    c.colunas = QStringLiteral("Cod_NCM, Nome_NCM");
    c.origem = QStringLiteral("Tb_NCM");
    c.ordem = QStringLiteral("Cod_NCM");
    // The code is the table's key: the keyset needs no second column, only a whole number there.
    c.chave = QStringLiteral("CAST(0 AS BIGINT)");
    m_lista.definirConsulta(c);
    // Needs the query set just before it.
    if (m_lista.primeira())
        return true;
    Funcoes_Genericas::MostraErroBD(m_ctx, m_lista.erro());
    return false;
}

} // namespace lumivo
