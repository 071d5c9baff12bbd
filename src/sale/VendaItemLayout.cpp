// The sale screen's arrangements: the design scaled to the screen at load, F10 and F11, the
// fixed layouts 11 and 12 (their number kept in Tb_ConVendas.TelaVenda) and the resolution check.

#include "base/Contexto.h"
#include "base/Mensagens.h"
#include "sale/VendaItem.h"

namespace lumivo {

void VendaItem::scannerControles() { m_layout.scannerControles(); }

void VendaItem::AjusteTela() {
    m_layout.AjusteTela();
    telaMudou();
}

void VendaItem::TelaPadrao() {
    m_layout.TelaPadrao();
    telaMudou();
}

void VendaItem::TelaInvertida() {
    m_layout.TelaInvertida();
    telaMudou();
}

void VendaItem::TelaModelo11() {
    m_layout.TelaModelo(11);
    telaMudou();
    gravaTelaVenda(11);
}

void VendaItem::TelaModelo12() {
    m_layout.TelaModelo(12);
    telaMudou();
    gravaTelaVenda(12);
}

// The number goes into the first row of the sale settings; without a row there is nothing to
// write into, and only the shared copy changes.
void VendaItem::gravaTelaVenda(int modelo) {
    EstadoGlobal& g = *m_ctx.g;
    if (m_ctx.form2) {
        Cursor& c = m_ctx.form2->Ado_Parametros;
        g.SQL_Texto = QStringLiteral("SELECT * FROM Tb_ConVendas");
        if (!c.abrirTabela(QStringLiteral("Tb_ConVendas"), {}, {}, QStringLiteral("ID_ConVendas"))) {
            janelas().BD_Error(c.erro());
            return;
        }
        if (!c.vazio()) {
            c.primeiro();
            c.definir(QStringLiteral("TelaVenda"), modelo);
            if (!c.gravar()) {
                janelas().BD_Error(c.erro());
                return;
            }
        }
    }
    g.LayoutTelaVenda = modelo;
}

void VendaItem::AjustaResolucao() {
    const MetricaTela& m = m_layout.metrica;
    // Each number as the system prints a positive one: a blank where the sign would be.
    const QString texto = QStringLiteral("A Resolução é: ") + QLatin1Char(' ') + QString::number(m.larguraPixels()) +
                          QStringLiteral(" por ") + QLatin1Char(' ') + QString::number(m.alturaPixels());
    m_ctx.msg->mostrar({m_ctx.g->TituloSistema, texto, Icone::Nenhum, Botoes::Ok, 1});
    m_layout.EscalaResolucao();
    telaMudou();
}

} // namespace lumivo
