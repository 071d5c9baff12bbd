/*
 * Fills and runs the dialog that closes a sale as a pre-sale order. Form_Load takes the totals
 * from the sale screen and the discount from the receipt's row; key presses then change the
 * payment form and the amount, and the change is worked out again after each edit of the amount.
 * Amounts are kept as Brazilian-format text and parsed back when needed. Cmd_Ok_Click checks them,
 * hands the fields to the FinalizaDAV callback and, only if that succeeds, clears the shared state
 * and starts a new sale.
 */
#include "dav/FinalizacaoDAV.h"

#include "base/ConectaBancos.h"
#include "base/Consumidor.h"
#include "base/Contexto.h"
#include "base/Cursor.h"
#include "base/Mensagens.h"
#include "base/NumeroBrasil.h"
#include "dav/TelaVendaDAV.h"

namespace lumivo {

namespace {

constexpr int TeclaF1 = 112, TeclaF2 = 113, TeclaF3 = 114, TeclaF4 = 115, TeclaF6 = 117;

// Text that does not parse counts as zero, so an unreadable total is refused by Cmd_Ok_Click as a
// zero order.
Dinheiro valorDe(const QString& texto) { return dinheiroBrasil(texto).value_or(Dinheiro()); }

} // namespace

FinalizacaoDAV::FinalizacaoDAV(Contexto& ctx, TelaVendaDAV& tela) : m_ctx(ctx), m_tela(tela) {}

void FinalizacaoDAV::Form_Load() {
    EstadoGlobal& g = *m_ctx.g;
    m_valorSelecionado = true;
    if (!m_tela.visivel())
        return;
    const QString subTotal = m_tela.txtSubTotal();
    const Dinheiro total = valorDe(subTotal);
    // The discount already given on this receipt, as its row holds it.
    Dinheiro desconto;
    bool temDesconto = false;
    Cursor cupom(QStringLiteral("frmVendaItem.Ado_Cupom"));
    cupom.apontar(Funcoes_Genericas::FonteLocal(m_ctx));
    // A failed query, a missing row and a null discount all end as zero discount, with no message.
    if (cupom.abrir(QStringLiteral("SELECT Valor_Desconto FROM Tb_Cupom WHERE Cod_Cupom = :c"),
                    {{QStringLiteral(":c"), g.CodigoCupom}}) &&
        !cupom.vazio()) {
        cupom.primeiro();
        const QVariant v = cupom.campo(QStringLiteral("Valor_Desconto"));
        if (!v.isNull()) {
            temDesconto = true;
            desconto = Dinheiro::deVariant(v).value_or(Dinheiro());
        }
    }
    Lbl_Desconto = textoBrasil(temDesconto ? desconto : Dinheiro(), false);
    // The sale screen's figure is already net, so the discount is added back: 90,00 on screen with
    // 10,00 off shows 100,00, 10,00 and 90,00.
    Lbl_SubTotal = textoBrasil(total + desconto, false);
    Lbl_Total = subTotal;
    Txt_ValorPago = subTotal;
    calculaTroco();
    CarregaVendedores();
    // Must follow CarregaVendedores, which resets the choice to the unidentified seller. Under
    // access control a seller is fixed to their own name.
    if (g.ControleAcesso != 0 && g.FuncaoUsuario == QLatin1String("VENDEDOR")) {
        Cmb_Vendedor = g.NomeUsuario;
        Cmb_Vendedor_Habilitado = false;
    } else {
        Cmb_Vendedor_Habilitado = true;
    }
    if (!g.IdentificacaoPrevenda.trimmed().isEmpty())
        Txt_Identificacao = g.IdentificacaoPrevenda.trimmed();
}

void FinalizacaoDAV::CarregaVendedores() {
    Cursor c(QStringLiteral("Frm_Finalizadora_DAV.Ado_Colaborador"));
    // The staff table lives on the server whatever the network mode.
    c.apontar(Funcoes_Genericas::FonteServidor(m_ctx));
    if (!c.abrir(QStringLiteral("SELECT Nome FROM Tb_Colaborador WHERE Funcao = :funcao ORDER BY Nome"),
                 {{QStringLiteral(":funcao"), QStringLiteral("VENDEDOR")}})) {
        m_ctx.msg->erro(QStringLiteral("Erro de comunicação com Servidor de Banco de Dados!"), m_ctx.g->TituloSistema);
        return;
    }
    // With no sellers, or after a failed query, the list and the choice stay as they were.
    if (c.vazio())
        return;
    Cmb_Vendedor_Lista = {VendedorNaoIdentificado};
    for (c.primeiro(); !c.eof(); c.proximo())
        Cmb_Vendedor_Lista << c.texto(QStringLiteral("Nome")).trimmed();
    Cmb_Vendedor = VendedorNaoIdentificado;
}

bool FinalizacaoDAV::Form_KeyUp(int tecla) {
    QString forma;
    switch (tecla) {
    case TeclaF1:
        forma = QStringLiteral("DINHEIRO");
        break;
    case TeclaF2:
        forma = QStringLiteral("CHEQUE");
        break;
    case TeclaF3:
        forma = QStringLiteral("REC. DIVERSOS");
        break;
    case TeclaF4:
        forma = QStringLiteral("OUTROS");
        break;
    case TeclaF6:
        // Revolving credit is billed to a customer.
        if (m_ctx.g->CodigoClienteCupom == 0) {
            m_ctx.msg->erro(QStringLiteral("Favor informar cliente!"), m_ctx.g->TituloSistema);
            return false;
        }
        forma = FormaCreditoRotativo;
        break;
    default:
        return false;
    }
    Lbl_FormaPagamento = forma;
    m_valorSelecionado = true;
    return true;
}

void FinalizacaoDAV::Txt_ValorPago_Tecla(QChar tecla) {
    if (tecla == u'\b') {
        // Backspace works on the bare digits: 1.234,56 becomes 123456, then 12345, shown as
        // 123,45. A selected amount starts from no digits and falls to zero.
        QString digitos = m_valorSelecionado ? QString() : Txt_ValorPago;
        digitos.remove(u',');
        digitos.remove(u'.');
        digitos.chop(1);
        const auto n = digitosInteiro(digitos);
        // isDigit also accepts digits of other scripts; the limit of 128 keeps 0 to 9 only.
        Txt_ValorPago = textoDecimalBrasil(n.value_or(0), 2, false);
    } else if (tecla.isDigit() && tecla.unicode() < 128) {
        const auto t = CalculadoraValor(Txt_ValorPago, m_valorSelecionado, tecla);
        if (!t)
            return;
        Txt_ValorPago = *t;
    } else {
        return;
    }
    m_valorSelecionado = false;
    calculaTroco();
}

void FinalizacaoDAV::calculaTroco() {
    // Negative while the amount paid is short: 20,00 against 50,00 gives minus 30,00.
    Lbl_Troco = textoBrasil(valorDe(Txt_ValorPago) - valorDe(Lbl_Total), false);
}

void FinalizacaoDAV::Cmb_Vendedor_Click(const QString& nome) {
    if (Cmb_Vendedor_Habilitado && Cmb_Vendedor_Lista.contains(nome))
        Cmb_Vendedor = nome;
}

bool FinalizacaoDAV::Cmd_Ok_Click() {
    EstadoGlobal& g = *m_ctx.g;
    // Each return below must set this back to true, or OK stays disabled.
    Cmd_OK_Habilitado = false;
    const Dinheiro total = valorDe(Lbl_Total);
    if (total == Dinheiro()) {
        m_ctx.msg->erro(QStringLiteral("Total do DAV não pode ser igual a zero!"), g.TituloSistema);
        Cmd_OK_Habilitado = true;
        return false;
    }
    if (valorDe(Txt_ValorPago) < total) {
        m_ctx.msg->erro(QStringLiteral("Valor Pago não pode ser menor que o total do Pedido!"), g.TituloSistema);
        Cmd_OK_Habilitado = true;
        return false;
    }
    // Five strings passed by position: swapping two would still compile and record them in the
    // wrong fields.
    const DialogoDAV dialogo{Lbl_FormaPagamento, Txt_Identificacao, Cmb_Vendedor, Txt_ValorPago, Lbl_Troco};
    // A failed recording has said why and left the sale as it was: the dialog keeps its fields.
    if (!FinalizaDAV || !FinalizaDAV(m_ctx, dialogo)) {
        // Also reached when no callback was assigned; it is tested first because calling an empty
        // std::function throws.
        Cmd_OK_Habilitado = true;
        return false;
    }
    LimpaDAV();
    m_tela.NovaVenda();
    Cmd_OK_Habilitado = true;
    return true;
}

void FinalizacaoDAV::LimpaDAV() {
    EstadoGlobal& g = *m_ctx.g;
    // Left set, this would be copied into the next order's identification by Form_Load.
    g.IdentificacaoPrevenda.clear();
    Variaveis_Globais::LimpaConsumidor(g);
    Txt_Identificacao.clear();
    Cmb_Vendedor = VendedorNaoIdentificado;
    g.ValorEconomizado = 0;
    g.InformacaoAdicional.clear();
}

} // namespace lumivo
