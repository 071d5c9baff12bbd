// The product list every item is looked up in (Form2.BD): the server's products with their
// departments while the server answers (ON-LINE), else the local file's, switched to once when
// the server stops answering (OFF-LINE), or the local file alone (STAND-ALONE).

#include "base/ConectaBancos.h"
#include "base/Contexto.h"
#include "base/Mod_ICMP.h"
#include "sale/VendaItem.h"

namespace lumivo {

namespace {
const char* const ProdutosRede = "SELECT * FROM PRODUTOS, TB_DEPARTAMENTO WHERE DEP = ID_DEPARTAMENTO ORDER BY CODIGO";
const char* const ProdutosLocais = "select * from PRODUTOS order by CODIGO";
} // namespace

void VendaItem::btAtualiza_Click() { atualizaProdutos(); }

void VendaItem::atualizaProdutos() {
    EstadoGlobal& g = *m_ctx.g;
    if (!m_ctx.form2)
        return;
    CursoresForm2& f = *m_ctx.form2;
    const FonteDados local = Funcoes_Genericas::FonteLocal(m_ctx);

    if (!g.ModoRede) {
        definirTexto(QStringLiteral("Txt_Rede"), QStringLiteral("STAND-ALONE"));
        if (!f.BD.fonte().definida())
            f.BD.apontar(local);
        // Re-read with its current record source; a list never opened gets the local one.
        const QString sql = f.BD.sql().isEmpty() ? QString::fromLatin1(ProdutosLocais) : f.BD.sql();
        if (!f.BD.abrir(sql))
            janelas().BD_Error(f.BD.erro());
        return;
    }

    op.VerificaServidor(m_ctx);
    if (g.StatusServidor == Mod_ICMP::IP_SUCCESS) {
        definirTexto(QStringLiteral("Txt_Rede"), QStringLiteral("ON-LINE"));
        if (f.BD.fonte() == local)
            Funcoes_Genericas::ReconectaServidor(m_ctx);
        g.SQL_Texto = QString::fromLatin1(ProdutosRede);
        if (!f.Ado_produtoRede.abrir(g.SQL_Texto)) {
            janelas().BD_Error(f.Ado_produtoRede.erro());
            return;
        }
        // Both cursors hold the same rows in the same order from the same server: the row at
        // a position of the product list is the server product cursor's row at that position.
        f.BD.apontar(f.Ado_produtoRede.fonte());
        if (!f.BD.abrir(g.SQL_Texto))
            janelas().BD_Error(f.BD.erro());
        return;
    }

    // OFF-LINE once: a list already on the local file stays as it is, its box included.
    if (f.BD.fonte() == local)
        return;
    f.BD.apontar(local);
    definirTexto(QStringLiteral("Txt_Rede"), QStringLiteral("OFF-LINE"));
    if (!f.BD.abrir(QString::fromLatin1(ProdutosLocais)))
        janelas().BD_Error(f.BD.erro());
}

} // namespace lumivo
