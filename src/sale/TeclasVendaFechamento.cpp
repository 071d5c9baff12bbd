// The payment keys of the sale screen and the close of the paid receipt: the payment dialog per
// key, then, once the payments cover the subtotal, the close through the fiscal driver, the
// pre-sale mark, the establishment copy, the drawer, the change window and a clean screen.

#include "base/Contexto.h"
#include "base/Mensagens.h"
#include "base/Utilidades.h"
#include "device/Comandos_Impressora.h"
#include "fiscalops/OperacoesFiscais.h"
#include "sale/FechaCupom.h"
#include "sale/TeclasVenda.h"
#include "sale/VendaItem.h"

namespace lumivo {

void TeclasVenda::TeclaPagamento(int& tecla, int shift) {
    EstadoGlobal& g = *m_ctx.g;
    QString codigo;
    if (tecla == g.TeclaF1)
        codigo = QStringLiteral("01");
    else if (tecla == g.TeclaF2)
        codigo = QStringLiteral("02");
    else if (tecla == g.TeclaF3)
        codigo = QStringLiteral("03");
    else if (tecla == g.TeclaF4 && shift == 0)
        codigo = QStringLiteral("04");
    else if (tecla == g.TeclaF5)
        codigo = QStringLiteral("05");
    else if (tecla == g.TeclaF6)
        codigo = QStringLiteral("07");
    if (codigo.isEmpty())
        return; // F7, F8 and a modified F4: nothing at all

    if (tecla == g.TeclaF5 || tecla == g.TeclaF6)
        g.PagamentoTEF = 0;
    tecla = 0;
    Funcoes_Genericas::DeixaEventos();
    g.CodigoFinalizadora = codigo;
    g.TotalizaNaFinalizadora = true;
    m_finalizadora.FormataValorFinalizadora = false;

    m_tela.AguardeOff();
    {
        FinalizadoraLogica dialogo(m_ctx, m_tela, m_finalizadora);
        dialogo.Form_Load();
        if (janelas.frmFinalizadora)
            janelas.frmFinalizadora(dialogo);
    }

    m_tela.AguardeOn();
    const bool pago = g.CodigoFinalizadora <= QLatin1String("07") && g.ValorPago >= g.SubTotalCupom &&
                      g.QuantidadeItens > 0 && m_finalizadora.FinalizadoraAceita;
    if (!pago) {
        m_tela.AguardeOff();
        FinalComum(tecla);
        return;
    }
    if (FechaVenda())
        FinalComum(tecla);
}

bool TeclasVenda::FechaVenda() {
    EstadoGlobal& g = *m_ctx.g;
    const auto& c = g.ClienteCupom;
    if (g.TecnologiaECF == QLatin1String("YANCO") && !c[0].isEmpty()) {
        const QString r = Comandos_Impressora::IdentificaConsumidor(m_ctx, c[0], c[1], c[2], c[3], c[4], c[5], c[6]);
        if (r != QLatin1String("OK")) {
            caixaSimples(r);
            m_tela.AguardeOff();
            return false;
        }
    }
    // A refused close has said why (the driver, or the note's issue); the receipt stays.
    if (rotinas.FechaCupom(m_ctx) != QLatin1String("OK")) {
        m_tela.AguardeOff();
        return false;
    }
    if (g.CodigoPrevenda != 0) {
        g.FaturandoPrevenda = 0;
        if (rotinas.BaixaPreVenda)
            rotinas.BaixaPreVenda();
    }
    // In NFC-e mode the close has printed the copy already: it prints once.
    if (g.CupomAdicional == 1 && g.TecnologiaECF != QLatin1String("NFC-e") && rotinas.ImprimeCupomAdicional)
        rotinas.ImprimeCupomAdicional();
    (void)rotinas.AbreGaveta(m_ctx);

    m_tela.AguardeOff();
    {
        FechaCupomLogica troco(m_ctx, m_tela);
        troco.Tmp_Baixa_Estoque = rotinas.Tmp_Baixa_Estoque;
        troco.limpaVenda = [this] {
            m_tela.IniciaCupomTela();
            m_tela.LimpaTela();
            Funcoes_Genericas::PosFechamentoCupom(m_ctx);
        };
        troco.Form_Load();
        if (janelas.frmFechaCupom) {
            janelas.frmFechaCupom(troco);
        } else {
            troco.Form_Activate();
            troco.Form_KeyPress(QStringLiteral("\r"));
        }
    }
    m_tela.AguardeOff();
    return true;
}

} // namespace lumivo
