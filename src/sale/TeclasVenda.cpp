/*
 * Turns key presses on the sale screen into actions. Qt keys are first translated by codigoTecla
 * into Windows codes, and Form_KeyDown compares the result with the key codes kept in the global
 * state and with a few fixed ones. The branch that matches opens a window, calls a routine or
 * moves the receipt selection, after asking for an authorisation where a right is missing. Windows
 * and routines are replaceable functions, several of them wired in the constructor. Most paths end
 * in FinalComum, which lowers the wait banner and gives the focus back to the code box; this
 * matters because a raised banner makes the handler ignore keys. The end of the code holds fixed
 * test sales that go through the normal item road.
 */
#include "sale/TeclasVenda.h"

#include "base/Contexto.h"
#include "base/Mensagens.h"
#include "base/NumeroBrasil.h"
#include "base/Utilidades.h"
#include "dav/GravacaoDAV.h"
#include "device/BibliotecaECF.h"
#include "device/Comandos_Impressora.h"
#include "device/DriverECF.h"
#include "device/GavetaNaoFiscal.h"
#include "fiscalops/OperacoesFiscais.h"
#include "sale/AtacadoVenda.h"
#include "sale/CancelamentosVenda.h"
#include "sale/PedidoVenda.h"
#include "sale/VendaItem.h"

#include <Qt>

namespace lumivo {

namespace {

const QString CaixaCodigoTeclas = QStringLiteral("txtCodigo");

// The keys with a fixed number in the handler.
constexpr int TeclaB = 66, TeclaG = 71, TeclaO = 79, TeclaR = 82, TeclaS = 83, TeclaT = 84;

// Qt's keys and the Windows codes the handler compares with. Letters and digits share their
// codes with ASCII in both; the rest is this table.
struct ParTecla {
    // Value of the Qt::Key constant, the side that is searched.
    int qt;
    // Windows virtual-key code handed back for it; several Qt keys may share one, as Return and
    // Enter share 13.
    int windows;
};
constexpr ParTecla TabelaTeclas[] = {
    {Qt::Key_Return, 13}, {Qt::Key_Enter, 13},   {Qt::Key_Escape, 27}, {Qt::Key_Space, 32},
    {Qt::Key_Backspace, 8}, {Qt::Key_Tab, 9},     {Qt::Key_PageUp, 33}, {Qt::Key_PageDown, 34},
    {Qt::Key_End, 35},     {Qt::Key_Home, 36},    {Qt::Key_Left, 37},   {Qt::Key_Up, 38},
    {Qt::Key_Right, 39},   {Qt::Key_Down, 40},    {Qt::Key_Insert, 45}, {Qt::Key_Delete, 46},
    {Qt::Key_F1, 112},     {Qt::Key_F2, 113},     {Qt::Key_F3, 114},    {Qt::Key_F4, 115},
    {Qt::Key_F5, 116},     {Qt::Key_F6, 117},     {Qt::Key_F7, 118},    {Qt::Key_F8, 119},
    {Qt::Key_F9, 120},     {Qt::Key_F10, 121},    {Qt::Key_F11, 122},   {Qt::Key_F12, 123},
    {Qt::Key_Shift, 16},   {Qt::Key_Control, 17}, {Qt::Key_Alt, 18},
};
// On the numeric pad: its own codes for the digits and the four operations.
constexpr ParTecla TabelaTecladoNumerico[] = {
    {Qt::Key_Asterisk, 106}, {Qt::Key_Plus, 107}, {Qt::Key_Minus, 109}, {Qt::Key_Period, 110},
    {Qt::Key_Comma, 110},    {Qt::Key_Slash, 111},
};

} // namespace

// The pad table is searched first, then the general one, then letters and digits pass through
// unchanged. A pad key missing from the pad table, such as Enter, therefore still gets its general
// code.
int codigoTecla(int teclaQt, bool tecladoNumerico) {
    if (tecladoNumerico) {
        for (const ParTecla& p : TabelaTecladoNumerico)
            if (p.qt == teclaQt)
                return p.windows;
        // Pad digits have a range of their own starting at 96: pad 5 gives 96 + 5 = 101, while 5
        // on the main row gives 53.
        if (teclaQt >= Qt::Key_0 && teclaQt <= Qt::Key_9)
            return 96 + (teclaQt - Qt::Key_0);
    }
    for (const ParTecla& p : TabelaTeclas)
        if (p.qt == teclaQt)
            return p.windows;
    // Qt numbers these keys by their ASCII capitals, so Key_B is already 66, the value of TeclaB.
    if ((teclaQt >= Qt::Key_A && teclaQt <= Qt::Key_Z) || (teclaQt >= Qt::Key_0 && teclaQt <= Qt::Key_9))
        return teclaQt;
    // 0 stands for a key without a code, the same value the handler writes into a key it has used
    // up.
    return 0;
}

// Fills only the routines that need nothing but the context. Those that work on the screen are set
// by the constructor, since they need its m_tela.
RotinasTeclas RotinasTeclas::padrao() {
    RotinasTeclas r;
    r.FechaCupom = [](Contexto& ctx) { return Comandos_Impressora::FechaCupom(ctx, false); };
    r.AbreGaveta = [](Contexto& ctx) { return Comandos_Impressora::AbreGaveta(ctx); };
    r.Abre_Gaveta = [](Contexto& ctx) { Funcoes_NFCe::Abre_Gaveta(ctx); };
    return r;
}

// The functions set here capture this object, so it must stay alive and at the same address for as
// long as they can be called.
TeclasVenda::TeclasVenda(Contexto& ctx, VendaItem& tela) : m_ctx(ctx), m_tela(tela) {
    // The cancellation keys on this screen, unless a test puts its own.
    rotinas.CancelaItemAnterior = [this] { return cancelamentos().CancelaItemAnterior(); };
    rotinas.CancelaItemSelecionado = [this] { return cancelamentos().CancelaItemSelecionado(); };
    rotinas.CancelaUltimoCupom = [this] { return cancelamentos().CancelaUltimoCupom(); };
    rotinas.CancelaVenda = [this] { return cancelamentos().CancelaVenda(); };
    // The helper object exists for this one call, so nothing it holds itself carries over to the
    // next key.
    rotinas.Aplica_Preco_Atacado = [this] { AtacadoVenda(m_ctx, m_tela).Aplica_Preco_Atacado(); };
    // MostraProduto and RegistraItem are not handed over here because BaixaPreVenda sells no item
    // and never calls them.
    rotinas.BaixaPreVenda = [this] { PedidoVenda(m_ctx, m_tela).BaixaPreVenda(); };
}

// Both functions must be set before an order is billed. Without RegistraItem the answer is empty
// instead of "OK", and the item is listed as left out of the receipt.
void TeclasVenda::Venda_Pedido() {
    PedidoVenda pedido(m_ctx, m_tela);
    pedido.MostraProduto = MostraProduto;
    pedido.RegistraItem = RegistraItem;
    pedido.Venda_Pedido();
}

void TeclasVenda::caixaSimples(const QString& texto) {
    m_ctx.msg->mostrar({QString(), texto, Icone::Nenhum, Botoes::Ok, 1});
}

void TeclasVenda::caixaCritica(const QString& texto) { m_ctx.msg->erro(texto, m_ctx.g->TituloSistema); }

// Text that cannot be read as an amount counts as zero, so the surcharge and discount keys are
// refused for it as well.
bool TeclasVenda::subTotalZero() const {
    return dinheiroBrasil(m_tela.texto(QStringLiteral("txtSubTotal"))).value_or(Dinheiro()).zero();
}

// Common ending of a key. It gets the code by value, so a caller that has already set its key to 0
// skips the scale reading below.
void TeclasVenda::FinalComum(int tecla) {
    m_tela.AguardeOff();
    m_tela.definirHabilitado(CaixaCodigoTeclas, true);
    if (m_tela.visivel() && m_tela.focar)
        m_tela.focar(CaixaCodigoTeclas);
    // B reads the scale after the focus is back on the code box, under a banner of its own that
    // comes down again at once.
    if (tecla == TeclaB) {
        m_tela.AguardeOn();
        if (rotinas.LePesoBalanca)
            rotinas.LePesoBalanca();
        m_tela.AguardeOff();
    }
}

// A guarded operation goes on when the user holds the right (checked by the caller) or a holder
// of it authorised it now. A dialog left any other way grants nothing.
bool TeclasVenda::autoriza(const QString& direito, bool zeraAntes) {
    EstadoGlobal& g = *m_ctx.g;
    // Drops a grant left over from an earlier authorisation before the window opens.
    if (zeraAntes)
        g.AutorizacaoConcedida = 0;
    // With no login window set nobody can authorise, so the flag is cleared and the answer is a
    // refusal.
    if (janelas.Frm_Login)
        janelas.Frm_Login(direito);
    else
        g.AutorizacaoConcedida = 0;
    return g.AutorizacaoConcedida == 1;
}

// A new object per call, with the authorisation question tied to the cancellation right. The
// function captures this object and must not outlive it.
CancelamentosVenda TeclasVenda::cancelamentos() {
    CancelamentosVenda c(m_ctx, m_tela);
    c.autoriza = [this](bool zeraAntes) { return autoriza(QStringLiteral("bCancelamento"), zeraAntes); };
    return c;
}

// Shared path of the cancellation keys. The key is used up before the routine runs, and pending
// events are let through. A routine that answers false ends the handling without the common
// ending; true, or no routine set, goes on to it.
void TeclasVenda::teclaCancelamento(int& tecla, const std::function<bool()>& rotina) {
    tecla = 0;
    Funcoes_Genericas::DeixaEventos();
    if (rotina && !rotina())
        return;
    FinalComum(tecla);
}

// The key is passed by reference, and 0 tells the caller it was used up. The order of the tests
// decides: the first match wins, so a configurable key set to the same code as a fixed letter
// further down hides that letter.
void TeclasVenda::Form_KeyDown(int& tecla, int shift) {
    EstadoGlobal& g = *m_ctx.g;
    using namespace CodigosTecla;
    if (g.EntradaBloqueada) {
        // A card receipt is printing: no key acts, but the screen is handed back.
        tecla = 0;
        FinalComum(tecla);
        return;
    }
    // This is why a path that raises the banner has to lower it again: as long as it shows, keys
    // stop here.
    if (m_tela.aguardeVisivel())
        return;
    // The payment keys are one unbroken range with both ends included. The test against 0 keeps an
    // unconfigured range, which would start at 0, from catching other keys.
    if (tecla >= g.TeclaF1 && tecla <= g.TeclaF8 && g.TeclaF1 != 0) {
        TeclaPagamento(tecla, shift);
        return;
    }
    // Only the plain letter counts; with Shift, Ctrl or Alt held the key goes on to the tests
    // below.
    if (tecla == g.TeclaLetraF && shift == 0) {
        teclaF();
        tecla = 0;
        FinalComum(tecla);
        return;
    }
    // When an Enter routine is set it is responsible for the ending too; FinalComum runs here only
    // in its absence.
    if (tecla == Enter) {
        if (rotinas.Enter)
            rotinas.Enter();
        else
            FinalComum(tecla);
        return;
    }

    auto mostra = [](const std::function<void()>& janela) {
        if (janela)
            janela();
    };
    // Authorisation is needed only when access control is on (1) and the discount right is 0. With
    // control off, or with the right held, the discount opens directly.
    const bool descontoLivre = !(g.ControleAcesso == 1 && g.PermissaoDesconto == 0);

    if (tecla == g.TeclaY) {
        m_tela.AguardeOn();
        if (Comandos_Impressora::AvancaPapel(m_ctx, 1) != QLatin1String("OK"))
            caixaSimples(QStringLiteral("Impressora Sem Comunicação"));
        tecla = 0;
    } else if (tecla == g.TeclaM) {
    } else if (tecla == g.TeclaP) {
        m_tela.AguardeOn();
        // Origin 1 marks the sale screen as the one that asked for the search, so it is set before
        // the window opens.
        g.OrigemPesquisaProduto = 1;
        if (shift == Ctrl)
            m_tela.btAtualiza_Click();
        else
            mostra(janelas.frmMostraProdutos);
    } else if (tecla == g.TeclaEspaco) {
        // With a code already being typed the space is swallowed; the customer step starts only
        // from an empty code box.
        if (!m_tela.texto(CaixaCodigoTeclas).isEmpty()) {
            tecla = 0;
        } else {
            // On a refusal teclaEspaco has already lowered the banner, so leaving without the
            // common ending does not block later keys.
            if (!teclaEspaco(shift))
                return;
        }
    } else if (tecla == g.TeclaAcima || tecla == g.TeclaAbaixo) {
        if (g.QuantidadeItens == 0)
            return;
        move(tecla == g.TeclaAcima ? -1 : 1);
        tecla = 0;
    } else if (tecla == g.TeclaE) {
        // The question comes first; the right (or an authorisation) is asked by the routine.
        teclaCancelamento(tecla, rotinas.CancelaItemAnterior);
        return;
    } else if (tecla == g.TeclaI) {
        teclaCancelamento(tecla, rotinas.CancelaItemSelecionado);
        return;
    } else if (tecla == g.TeclaU && g.TecnologiaECF == QLatin1String("YANCO")) {
        teclaCancelamento(tecla, rotinas.CancelaUltimoCupom);
        return;
    } else if (tecla == g.TeclaC) {
        teclaCancelamento(tecla, rotinas.CancelaVenda);
        return;
    } else if (tecla == g.TeclaD) {
        if (g.CupomTotalizado == 1) {
            caixaCritica(QStringLiteral("Venda Totalizada!"));
            return;
        }
        // Without a last item of positive value no window opens and the key only gets the common
        // ending.
        if (g.ValorUltimoItem > Dinheiro()) {
            if (!descontoLivre && !autoriza(QStringLiteral("bDesconto"), false))
                return;
            mostra(janelas.frmDescontoSubTotal);
            tecla = 0;
        }
    } else if (tecla == g.TeclaA) {
    } else if (tecla == g.TeclaV) {
        mostra(janelas.Frm_Consultas_NFCe);
    } else if (tecla == g.TeclaMais) {
        if (subTotalZero()) {
            caixaSimples(QStringLiteral("Cupom fiscal com valor igual a zero"));
            m_tela.AguardeOff();
            return;
        }
        mostra(janelas.frmAcrescimoSubTotal);
        tecla = 0;
    } else if (tecla == g.TeclaMenos || tecla == TeclaR) {
        // The amount and the totalled state are checked before the right, so nobody is called to
        // authorise a discount that would be refused anyway.
        if (subTotalZero()) {
            caixaSimples(QStringLiteral("Cupom fiscal com valor igual a zero"));
            return;
        }
        if (g.CupomTotalizado == 1) {
            caixaCritica(QStringLiteral("Venda Totalizada!"));
            return;
        }
        if (!descontoLivre && !autoriza(QStringLiteral("bDesconto"), false))
            return;
        mostra(janelas.frmDescontoSubTotal);
        tecla = 0;
    } else if (tecla == g.TeclaZ) {
    } else if (tecla == g.TeclaH) {
        m_tela.Command2_Click();
        tecla = 0;
    } else if (tecla == TeclaS) {
        mostra(janelas.Frm_NFCeStatus);
        tecla = 0;
    } else if (tecla == TeclaT) {
        m_tela.Cmd_Cores_Click();
        tecla = 0;
    } else if (tecla == F10) {
        m_tela.TelaPadrao();
    } else if (tecla == F11) {
        m_tela.TelaInvertida();
        tecla = 0;
    } else if (tecla == TeclaO) {
        mostra(janelas.Frm_Consulta_Pedido);
    } else if (tecla == F9) {
        // Refused before the dialog is filled in for nothing.
        if (dinheiroBrasil(m_tela.texto(QStringLiteral("txtSubTotal"))).value_or(Dinheiro()) <= Dinheiro())
            caixaCritica(QStringLiteral("Favor Realizar Venda!"));
        else if (const auto recusa = RecusaImpressoraFiscal(g))
            m_ctx.msg->aviso(*recusa, g.TituloSistema, Icone::Exclamacao);
        else
            mostra(janelas.Frm_Finalizadora_DAV);
    } else if (tecla == TeclaG) {
        // Called without a test for an empty function, which would throw, so the routine has to be
        // set, as padrao() does.
        rotinas.Abre_Gaveta(m_ctx);
    }
    // Keys that matched nothing arrive here too with their code intact, which is how B reaches the
    // scale.
    FinalComum(tecla);
}

// Finishes the receipt's closing text on the library printers (their answers go to the log);
// in NFC-e mode it applies the wholesale prices.
void TeclasVenda::teclaF() {
    EstadoGlobal& g = *m_ctx.g;
    m_tela.AguardeOn();
    DriverECF* d = m_ctx.driverECF;
    if (g.TecnologiaECF == QLatin1String("BEMATECH")) {
        // Kept in a named variable because the library receives a bare pointer into this buffer,
        // which must last through the call.
        const QByteArray texto =
            (QStringLiteral("MD-5: ") + g.MD5Programa + u'\n' + g.RodapeCupom1 + u'\n' + g.RodapeCupom2).toLatin1();
        // A missing driver, library or entry point gives the result 0 instead of a call through a
        // null pointer, and that 0 is logged like a real answer.
        BibliotecaBematech* b = d ? d->bematech : nullptr;
        g.RetornoECF = b && b->Bematech_FI_TerminaFechamentoCupom ? b->Bematech_FI_TerminaFechamentoCupom(texto.constData()) : 0;
        (void)Funcoes_Genericas::GravaLog(m_ctx, QStringLiteral("Bematech_FI_TerminaFechamentoCupom: ") +
                                                     g.RetornoECF.toString());
    } else if (g.TecnologiaECF == QLatin1String("DARUMA")) {
        BibliotecaDaruma* b = d ? d->daruma : nullptr;
        const int r = b && b->Daruma_FI_TerminaFechamentoCupom ? b->Daruma_FI_TerminaFechamentoCupom("") : 0;
        (void)Funcoes_Genericas::GravaLog(m_ctx, QStringLiteral("Daruma_FI_TerminaFechamentoCupom: ") + QString::number(r));
    } else if (g.TecnologiaECF == QLatin1String("NFC-e")) {
        if (rotinas.Aplica_Preco_Atacado)
            rotinas.Aplica_Preco_Atacado();
    }
}

// Customer step of the space key: Ctrl clears the customer, Alt opens the temporary customer, and
// other states open the customer list. False means refused, with the banner already down.
bool TeclasVenda::teclaEspaco(int shift) {
    EstadoGlobal& g = *m_ctx.g;
    m_tela.AguardeOn();
    (void)Comandos_Impressora::StatusCupom(m_ctx);
    // The printer status is asked just before, so this test sees the state as it stands after that
    // query.
    if (g.TecnologiaECF == QLatin1String("BEMATECH") && g.EstadoCupom == 2) {
        m_ctx.msg->aviso(QStringLiteral("O cliente deve ser Informado antes de Vender o Primeiro Item!"), g.TituloSistema);
        m_tela.AguardeOff();
        return false;
    }
    if (shift == CodigosTecla::Ctrl) {
        g.CodigoClienteCupom = 0;
        g.ClienteSelecionado = 0;
        m_tela.MostraCli(0);
        g.DocumentoCliente.clear();
    } else {
        m_tela.MostraCli(0);
        if (shift == CodigosTecla::Alt) {
            if (janelas.Frm_Cliente_Temporario)
                janelas.Frm_Cliente_Temporario();
        } else if (janelas.frmMostraClientes) {
            janelas.frmMostraClientes();
        }
        m_tela.MostraCli(1);
    }
    m_tela.AguardeOff();
    return true;
}

// Up never goes above the first line after the five header lines; Down stops on the last line.
void TeclasVenda::move(int passo) {
    constexpr int PrimeiraLinhaItem = 5;
    const int ultima = static_cast<int>(m_tela.lstCupom().size()) - 1;
    const int atual = m_tela.lstCupomSelecionada();
    int nova;
    if (passo < 0)
        nova = atual < 0 ? PrimeiraLinhaItem : qMax(PrimeiraLinhaItem, atual - 1);
    else
        nova = atual + 1 >= ultima ? ultima : atual + 1;
    // The limit matters when there are headers but no item line: with five lines the last index is
    // 4, and the 5 that Up yields is cut back to it.
    m_tela.SelecionaLinhaCupom(qMin(nova, ultima));
}

// ---- test scripts ----

const QList<TeclasVenda::RoteiroItem>& TeclasVenda::Roteiro(int numero) {
    // Each pair is a product code and a quantity. The lists are static, so the returned reference
    // stays valid after the call.
    static const QList<RoteiroItem> roteiros[4] = {
        {{7001, 2}, {7002, 3}, {7003, 4}, {7004, 3}, {7005, 2}, {7006, 2}, {7007, 2}, {7008, 3}, {7009, 2}, {7010, 2},
         {7011, 2}, {7012, 2}, {7013, 1}, {7014, 1}, {7015, 2}},
        {{7016, 1}, {7002, 3}, {7001, 1}, {7017, 2}, {7006, 2}, {7011, 2}, {7014, 2}, {7012, 2}, {7013, 1}, {7005, 2},
         {7009, 1}, {7007, 1}, {7010, 1}},
        {{7001, 1}, {7002, 3}, {7018, 12}, {7003, 4}, {7004, 3}, {7019, 2}, {7011, 2}, {7020, 1}, {7021, 1}, {7022, 15},
         {7014, 1}, {7012, 2}, {7010, 1}, {7005, 2}},
        {{7016, 1}, {7004, 2}, {7001, 1}, {7002, 3}, {7018, 12}, {7022, 11}, {7014, 1}, {7012, 2}, {7019, 1}, {7005, 1},
         {7023, 1}},
    };
    static const QList<RoteiroItem> nenhum;
    // Scripts are numbered from 1: number 3 takes roteiros[2], which begins with one unit of 7001.
    // A number outside 1 to 4 gives the empty list.
    return numero >= 1 && numero <= 4 ? roteiros[numero - 1] : nenhum;
}

// Sells the script's items in order through the same road as typed ones, so MostraProduto and
// RegistraItem must be set. Results are ignored: an item that fails does not stop those after it,
// and an unknown number sells nothing.
void TeclasVenda::RoteiroTeste(int numero) {
    for (const RoteiroItem& item : Roteiro(numero))
        (void)VendeComoDigitado(m_tela, QString::number(item.codigo).rightJustified(4, u'0'),
                                QString::number(item.quantidade), MostraProduto, RegistraItem);
}

namespace Funcoes_Genericas {
void PosFechamentoCupom(Contexto&) {}
} // namespace Funcoes_Genericas

} // namespace lumivo
