// The console's commands: turn, sale, cash movements, cancellations, drawer, readings, card
// administration and the back-office windows.

#include "console/Console.h"

#include "base/Contexto.h"
#include "base/ErroConfiguracao.h"
#include "base/Mensagens.h"
#include "base/Mod_ICMP.h"
#include "base/Utilidades.h"
#include "device/Comandos_Impressora.h"
#include "nfce/VerificaTurno.h"

namespace lumivo {

namespace {

// A card-manager flag reads as "1" as text or as a number.
bool flagUm(const QVariant& v) { return v.toString().trimmed() == QLatin1String("1"); }

// A flag counts as 0 when it is empty, null or reads as the number 0.
bool flagZero(const QVariant& v) {
    const QString t = v.toString().trimmed();
    bool ok = false;
    const int n = t.toInt(&ok);
    return t.isEmpty() || (ok && n == 0);
}

} // namespace

void Console::MostraStatusBox(const QString& texto) {
    if (m_ctx.status)
        m_ctx.status->mostrar(texto);
}

// The receipt counts as closed at state 1, or 0 on Daruma.
bool Console::CupomFechado() {
    ecf.StatusCupom(m_ctx);
    const int estado = m_ctx.g->EstadoCupom;
    return estado == 1 || (ehTecnologia(*m_ctx.g, "DARUMA") && estado == 0);
}

// A guarded command goes on when the user holds the right, or an authoriser granted it. The
// grant is cleared first so that a dialog closed any other way never counts as granted.
bool Console::Autorizado(int permissao, const QString& direito) {
    if (m_ctx.g->ControleAcesso != 1 || permissao != 0)
        return true;
    m_ctx.g->AutorizacaoConcedida = 0;
    janelas().Frm_Login_Autorizacao(direito);
    return m_ctx.g->AutorizacaoConcedida == 1;
}

QString Console::NomeSupervisorTurno() const {
    const EstadoGlobal& g = *m_ctx.g;
    return g.NomeSupervisor.trimmed().isEmpty() ? g.NomeUsuario : g.NomeSupervisor;
}

// What the status box shows of a printer answer: Bematech answers are decoded into their status
// texts; an answer with nothing to decode ("OK", "Erro") is shown as it is.
QString Console::RespostaImpressora(const QString& resposta) const {
    if (ehTecnologia(*m_ctx.g, "BEMATECH")) {
        const QString decodificada = Funcoes_Genericas::StatusBematechTexto(resposta);
        if (!decodificada.isEmpty())
            return decodificada;
    }
    return resposta;
}

// ---- turn ----

void Console::Cmd_InicioDia_Click() {
    m_ctx.g->TituloOperacaoCaixa = QStringLiteral("Inicio Turno");
    mnIniciodia_Click();
}

void Console::mnIniciodia_Click() {
    EstadoGlobal& g = *m_ctx.g;
    if (!Autorizado(g.PermissaoInicioTurno, QStringLiteral("bInicio_Turno")))
        return;
    MostraStatusBox(QString());
    const QString nome = NomeSupervisorTurno();
    if (nome.trimmed().isEmpty()) {
        m_ctx.msg->mostrar({m_ctx.g->TituloSistema, QStringLiteral("Nome do Supervisor Obrigatório"), Icone::Nenhum,
                            Botoes::Ok, 1});
        return;
    }
    MostraStatusBox(ecf.InicioDia(m_ctx, nome.leftJustified(13, QLatin1Char(' '), true)));
    AtualizaPainel();
}

void Console::Cmd_FimDia_Click() {
    m_ctx.g->TituloOperacaoCaixa = QStringLiteral("Fechamento Turno");
    mnfimDia_Click();
}

void Console::mnfimDia_Click() {
    EstadoGlobal& g = *m_ctx.g;
    if (m_ctx.msg->mostrar({QStringLiteral("Pergunta"), QStringLiteral("Deseja realmente executar o fim do turno ?"),
                            Icone::Critico, Botoes::SimNao, 2}) != Resposta::Sim)
        return;
    // The end of the turn asks for its right even with access control off, where every right
    // is granted anyway.
    if (g.PermissaoFimTurno == 0) {
        g.AutorizacaoConcedida = 0;
        janelas().Frm_Login_Autorizacao(QStringLiteral("bFim_Turno"));
        if (g.AutorizacaoConcedida != 1)
            return;
    }
    MostraStatusBox(QString());
    if (NomeSupervisorTurno().trimmed().isEmpty()) {
        m_ctx.msg->mostrar({m_ctx.g->TituloSistema, QStringLiteral("Nome do Supervisor Obrigatório"), Icone::Nenhum,
                            Botoes::Ok, 1});
        return;
    }
    // An accepted Z leaves in the status box what the day or turn became (closed, or what is
    // pending); a refused one shows the answer.
    const QString resposta = ecf.ReducaoZ(m_ctx, QStringLiteral("Processando Redução Z"));
    if (resposta != QLatin1String("OK"))
        MostraStatusBox(resposta);
    AtualizaPainel();
}

// ---- sale ----

void Console::mnvendaitem_Click() {
    EstadoGlobal& g = *m_ctx.g;
    Funcoes_Genericas::VerificaTurno(m_ctx);
    if (!Autorizado(g.PermissaoVenda, QStringLiteral("bVenda_Lumivo")))
        return;
    if (ehTecnologia(*m_ctx.g, "NFC-e") && (g.EstadoTurno == 0 || g.EstadoTurno == 2)) {
        m_ctx.msg->erro(QStringLiteral("Turno Fechado ou Pendente de Fechamento"), g.TituloSistema);
        return;
    }
    g.SolicitacaoADM = 0;
    MostraStatusBox(QStringLiteral("OK"));
    g.OrigemPesquisaProduto = 1;
    if (!ProdutosDaVenda())
        return;
    janelas().frmVendaItem();
    // Items sold, receipts closed or a recovered receipt finished while the screen was up.
    AtualizaPainel();
}

// Leaves in Form2.BD the product list the sale screen searches: the server's, with departments,
// when the server answers in network mode; the local file's otherwise. The list is read one
// product at a time by its code: the load forgets the rows read and checks the list is readable.
bool Console::ProdutosDaVenda() {
    EstadoGlobal& g = *m_ctx.g;
    CursoresForm2& f = *m_ctx.form2;
    const FonteDados local = FonteDados::local(m_ctx.amb->pastaPrograma);
    if (g.ModoRede) {
        Mod_ICMP::VerificaServidor(m_ctx);
        if (g.StatusServidor == Mod_ICMP::IP_SUCCESS) {
            // The sale screen reads Form2.BD: it shares the server product cursor's database.
            f.BD.apontar(f.Ado_produtoRede.fonte());
            if (!f.produtosVenda.recarregar(f.BD))
                return BD_Error(f.produtosVenda.erro());
            return true;
        }
        janelas().frmVendaItem_Txt_Rede(QStringLiteral("OFF-LINE"));
        if (f.BD.fonte() != local)
            f.BD.apontar(local);
        g.SQL_Texto = QStringLiteral("SELECT * FROM PRODUTOS");
        if (!f.produtosVenda.recarregar(f.BD))
            return BD_Error(f.produtosVenda.erro());
        return true;
    }
    if (!f.produtosVenda.recarregar(f.BD))
        return BD_Error(f.produtosVenda.erro());
    return true;
}

bool Console::BD_Error(const ErroBanco& erro) {
    m_ctx.msg->erro(Funcoes_Genericas::TextoErroBD(erro, m_ctx.g->RotinaAtual), QStringLiteral("ERRO"));
    janelas().EncerraPrograma();
    return false;
}

// ---- cash movements ----

void Console::Cmd_MF_Click() {
    m_ctx.g->TituloOperacaoCaixa = QStringLiteral("FUNDO DE CAIXA");
    mnu_FundodeCaixa_Click();
}
void Console::mnu_FundodeCaixa_Click() { FundoOuSangria(true); }

void Console::Cmd_X_Click() {
    m_ctx.g->TituloOperacaoCaixa = QStringLiteral("SANGRIA");
    mnu_Sangria_Click();
}
void Console::mnu_Sangria_Click() { FundoOuSangria(false); }

void Console::FundoOuSangria(bool fundo) {
    const EstadoGlobal& g = *m_ctx.g;
    if (!Autorizado(fundo ? g.PermissaoFundoCaixa : g.PermissaoSangria,
                    fundo ? QStringLiteral("bFundoCaixa") : QStringLiteral("bSangria")))
        return;
    if (!CupomFechado()) {
        m_ctx.msg->erro(QStringLiteral("Cupom Fiscal Aberto"), QStringLiteral("Atenção"));
        return;
    }
    if (fundo) {
        janelas().frmSuprimento();
        m_ctx.g->ECFInicializado = 1;
    } else
        janelas().frmSangria();
    AtualizaPainel();
}

// ---- cancellations ----

// Daruma answers its library's result, 1 for a cancelled receipt; the others "OK".
void Console::mnCancCupomAtual_Click() {
    const QString resposta = ecf.CancelaCupomAtual(m_ctx);
    const bool sucesso = ehTecnologia(*m_ctx.g, "DARUMA") ? resposta.trimmed() == QLatin1String("1")
                                                     : resposta == QLatin1String("OK");
    if (sucesso) {
        janelas().frmVendaItem_LimpaTela();
        janelas().IniciaCupomTela();
    }
    MostraStatusBox(sucesso ? QStringLiteral("OK") : RespostaImpressora(resposta));
    AtualizaPainel();
}

// Cancelling the last receipt cannot be undone: it is confirmed and, under access control,
// needs the cancellation right. Each technology reports success in its own way.
void Console::mnCanUltCupom_Click() {
    EstadoGlobal& g = *m_ctx.g;
    if (m_ctx.msg->mostrar({QStringLiteral("Pergunta"), QStringLiteral("Deseja realmente cancelar o último cupom ?"),
                            Icone::Critico, Botoes::SimNao, 2}) != Resposta::Sim)
        return;
    if (!Autorizado(g.PermissaoCancelamento, QStringLiteral("bCancelamento")))
        return;
    const QString resposta = ecf.CancelaUltimoCupom(m_ctx);
    bool sucesso = resposta == QLatin1String("OK");
    if (ehTecnologia(*m_ctx.g, "DARUMA"))
        sucesso = resposta.trimmed() == QLatin1String("1");
    else if (ehTecnologia(*m_ctx.g, "BEMATECH"))
        sucesso = (resposta.isEmpty() || resposta == QLatin1String("OK")) && g.RetornoECF.toInt() == 1;
    if (sucesso) {
        janelas().frmVendaItem_LimpaTela();
        janelas().IniciaCupomTela();
    }
    MostraStatusBox(RespostaImpressora(sucesso ? QStringLiteral("OK") : QStringLiteral("Erro")));
    AtualizaPainel();
}

void Console::mnu_Operacoes_Inutilizar_Click() {
    if (m_ctx.msg->mostrar({QStringLiteral("Pergunta"),
                            QStringLiteral("Deseja realmente inutilizar numeração de NFC-e ?"), Icone::Critico,
                            Botoes::SimNao, 2}) != Resposta::Sim)
        return;
    if (!Autorizado(m_ctx.g->PermissaoCancelamento, QStringLiteral("bCancelamento")))
        return;
    janelas().Frm_Inutilizar_NFCe();
}

// ---- drawer, printer, readings, card administration ----

void Console::mnAbreGaveta_Click() {
    if (m_ctx.g->CupomAberto) {
        m_ctx.msg->mostrar({m_ctx.g->TituloSistema,
                            QStringLiteral("Gaveta não pode ser aberta em operação de venda iniciada. \n"
                                           "Favor finalizar cupom."),
                            Icone::Nenhum, Botoes::Ok, 1});
        return;
    }
    MostraStatusBox(ecf.AbreGaveta(m_ctx));
    AtualizaPainel();
}

void Console::mnReinicio_Click() { janelas().btAtualizaStatus_Click(); }

void Console::mnleituraX_Click() {
    if (!CupomFechado()) {
        m_ctx.msg->erro(QStringLiteral("Cupom Fiscal Aberto !"), m_ctx.g->TituloSistema);
        return;
    }
    Funcoes_Genericas::MostraMensagem(m_ctx, QStringLiteral("AGUARDE..."));
    janelas().frmLeituraX();
    Funcoes_Genericas::MostraMensagem(m_ctx, QString());
    AtualizaPainel();
}

void Console::mnu_tef_gerenciador_Click() {
    EstadoGlobal& g = *m_ctx.g;
    if (!CupomFechado()) {
        m_ctx.msg->erro(QStringLiteral("Cupom Fiscal Aberto"), QStringLiteral("Atenção"));
        return;
    }
    if (flagZero(g.UsaTefPadrao) && flagZero(g.UsaTefTecBan) && flagZero(g.UsaTefHiper)) {
        m_ctx.msg->erro(QStringLiteral(" TEF NÃO HABILITADO NESTE TERMINAL"), QStringLiteral("ATENÇÃO"));
        return;
    }
    g.UltimoComandoTEF = QStringLiteral("ADM");
    g.SolicitacaoADM = 1;
    janelas().Frm_Tipo_Tef();
    AtualizaPainel();
}

// ---- back-office windows ----

void Console::mnuConsutasCupom_Click() { janelas().Frm_VendasECF(); }
void Console::mnuConsutasExtratoProd_Click() { janelas().Frm_Extrato_Prod(); }
void Console::mn_Cons_Movimentacao_Click() { janelas().Frm_Movimentacao(); }
void Console::mnuConsutasNF_Click() { janelas().Frm_NF(); }
void Console::mnuConsutasNFCons_Click() { janelas().Frm_Consulta_Consumidor(); }
void Console::Mnu_Consulta_NFS_Click() { janelas().Frm_Conf_NF(); }

void Console::mnuConsutasProd_Click() {
    m_ctx.g->OrigemPesquisaProduto = 3;
    janelas().frmMostraProdutos();
}

// The product list reads its own pages: the sale's list (Form2.BD) is neither loaded whole nor
// repointed for it.
void Console::mnProdutos_Click() {
    m_ctx.g->SQL_Texto = QStringLiteral("SELECT * FROM PRODUTOS");
    janelas().frmProdutos();
}

void Console::mnu_NF_Cadastro_Click() { janelas().Frm_Entrada(); }

void Console::mnu_NF_Consumidor_Click() {
    m_ctx.g->ConsumidorEmEdicao = 0;
    janelas().Frm_NF2();
}

void Console::mnClientes_Click() { janelas().frmClientes(); }
void Console::mnParam_Click() { janelas().frmParametro(); }
void Console::mnu_Contador_Click() { janelas().Frm_Contador(); }
void Console::mnu_Sintegra_Click() { janelas().Frm_Sintegra(); }
void Console::menu5_Click() { janelas().Form_Unload(); }
void Console::Cmd_ChamadoON_Click() { janelas().Frm_ChamadoON(); }
void Console::Cmd_MenuFiscal_Click() {}

void Console::chkRede_Click() {
    m_painel.chkRede = m_ctx.g->ModoRede;
    painelMudou();
}

// ---- operations no control reaches ----

void Console::LeituraMemoriaFiscal() {
    if (m_ctx.msg->mostrar({m_ctx.g->TituloSistema,
                            QStringLiteral("Essa operação poderá demorar alguns minutos.\nDeseja continuar ?"),
                            Icone::Nenhum, Botoes::SimNaoCancelar, 3}) == Resposta::Sim)
        janelas().frmMemoriaFiscal();
}

void Console::MostraParametrosECF() {
    Funcoes_Genericas::MostraMensagem(m_ctx, QStringLiteral("Aguarde..."));
    janelas().frmMostraParametros();
}

void Console::AvancaPapel() {
    const auto linhas =
        m_ctx.msg->entrada({QStringLiteral("AVANÇA PAPEL"), QStringLiteral("Número de Linhas (1~9): "), QStringLiteral("1")});
    if (!linhas)
        return;
    MostraStatusBox(ecf.AvancaPapel(m_ctx, linhas->trimmed().toInt()));
    AtualizaPainel();
}

void Console::AtualizaStatus() {
    if (!MostraStatusImpressora())
        MostraStatusBox(QStringLiteral("ERRO"));
}

void Console::InformaOperador() {
    const auto nome =
        m_ctx.msg->entrada({m_ctx.g->TituloSistema, QStringLiteral("Nome do Operador: "), m_ctx.g->NumeroCaixa});
    MostraStatusBox(QString());
    if (!nome || nome->isEmpty()) {
        m_ctx.msg->mostrar(
            {m_ctx.g->TituloSistema, QStringLiteral("Nome do Operador Obrigatório"), Icone::Nenhum, Botoes::Ok, 1});
        return;
    }
    MostraStatusBox(ecf.IdentificaOperador(m_ctx, *nome));
}

void Console::CancelaVendaCartao() {
    ecf.StatusCupom(m_ctx);
    if (m_ctx.g->EstadoCupom == 1)
        janelas().frmCancelaVendaCartao();
    else
        m_ctx.msg->erro(QStringLiteral("Cupom Fiscal Aberto"), QStringLiteral("Atenção"));
}

void Console::MostraReducaoZ() { janelas().Frm_RZ(); }

void Console::ResolvePendenciaTEF() {
    EstadoGlobal& g = *m_ctx.g;
    const struct {
        const QVariant& usa;
        const QString& req;
        const QString& resp;
    } gerenciadores[] = {
        {g.UsaTefPadrao, g.PastaReqTefPadrao, g.PastaRespTefPadrao},
        {g.UsaTefTecBan, g.PastaReqTefTecBan, g.PastaRespTefTecBan},
        {g.UsaTefHiper, g.PastaReqTefHiper, g.PastaRespTefHiper},
    };
    for (const auto& m : gerenciadores) {
        if (flagUm(m.usa) && g.TransacaoTEFEmCurso == 1) {
            g.PastaReqTef = m.req;
            g.PastaRespTef = m.resp;
            janelas().Tef_Le_Resposta();
        }
    }
}

} // namespace lumivo
