// The product list every item is looked up in (Form2.BD): the server's products with their
// departments while the server answers (ON-LINE), else the local file's, switched to once when
// the server stops answering (OFF-LINE), or the local file alone (STAND-ALONE). The list is read
// one product at a time by its code (ProdutosVenda); a reload forgets the rows read and checks
// that the list can be read.

#include "base/ConectaBancos.h"
#include "base/Contexto.h"
#include "base/ErroConfiguracao.h"
#include "base/Mod_ICMP.h"
#include "sale/VendaItem.h"

namespace lumivo {

namespace {
const char* const ProdutosRede =
    "SELECT * FROM PRODUTOS, TB_DEPARTAMENTO WHERE DEP = ID_DEPARTAMENTO ORDER BY CODIGO";
} // namespace

void VendaItem::btAtualiza_Click() {
    atualizaProdutos();
}

void VendaItem::atualizaProdutos() {
    EstadoGlobal& g = *m_ctx.g;
    if (!m_ctx.form2)
        return;
    CursoresForm2& f = *m_ctx.form2;
    const FonteDados local = Funcoes_Genericas::FonteLocal(m_ctx);
    // A list that cannot be read shows the database box; the sale on screen stays as it is.
    auto recarregar = [&] {
        if (!f.produtosVenda.recarregar(f.BD))
            Funcoes_Genericas::MostraErroBD(m_ctx, f.produtosVenda.erro());
    };

    if (!g.ModoRede) {
        definirTexto(QStringLiteral("Txt_Rede"), QStringLiteral("STAND-ALONE"));
        if (!f.BD.fonte().definida())
            f.BD.apontar(local);
        recarregar();
        return;
    }

    op.VerificaServidor(m_ctx);
    if (g.StatusServidor == Mod_ICMP::IP_SUCCESS) {
        definirTexto(QStringLiteral("Txt_Rede"), QStringLiteral("ON-LINE"));
        if (f.BD.fonte() == local)
            Funcoes_Genericas::ReconectaServidor(m_ctx);
        g.SQL_Texto = QString::fromLatin1(ProdutosRede);
        // The server product cursor and the list share one database: the row a lookup finds is
        // the current row of both.
        f.BD.apontar(f.Ado_produtoRede.fonte());
        recarregar();
        return;
    }

    // OFF-LINE once: a list already on the local file stays as it is, its box included.
    if (f.BD.fonte() == local)
        return;
    f.BD.apontar(local);
    definirTexto(QStringLiteral("Txt_Rede"), QStringLiteral("OFF-LINE"));
    recarregar();
}

} // namespace lumivo
