/*
 * Builds the header and footer data of the cash reports, draws the two reports and sends them to
 * print through an installed dialog. Both drawing functions go through desenha, which opens the
 * painter, draws the company block, runs the report's own lambda and ends with the device block.
 * The steps share an Area, which carries the sheet and the column. The dialog is the one piece of
 * state kept here, and it has to be installed before ImprimeRelatorioCaixa can succeed.
 */
#include "nfce/RelatorioCaixa.h"

#include "base/Contexto.h"
#include "base/Exato.h"
#include "base/FolhaRelatorio.h"
#include "base/Mensagens.h"

#include <QMutex>
#include <QPagedPaintDevice>
#include <QPainter>

namespace lumivo::Funcoes_Genericas {

namespace {

QMutex g_dialogoMutex;
std::shared_ptr<DialogoImpressao> g_dialogo;

// Hands out a copy of the pointer, so the lock is not held while the operator uses the dialog, and
// a dialog replaced meanwhile lives until that copy goes.
std::shared_ptr<DialogoImpressao> dialogoDefinido() {
    const QMutexLocker trava(&g_dialogoMutex);
    return g_dialogo;
}

QString juntos(const QStringList& partes) { return partes.join(u' '); }

// The column the reports are drawn in: the page's width on a roll, a voucher's width on a sheet.
constexpr double LarguraMaxima = 280;

struct Area {
    FolhaRelatorio& f;
    double m, w;
    void centro(const QString& t) { f.texto(m, f.linha(), w, t, Qt::AlignHCenter); }
    // Each text gets 60% of the width, so the boxes share the middle fifth: with w = 280 the label
    // spans 0 to 168 and the value 112 to 280. y is taken once because each call of linha() moves
    // to another row.
    void par(const QString& esquerda, const QString& direita) {
        const double y = f.linha();
        f.texto(m, y, w * 0.6, esquerda);
        f.texto(m + w * 0.4, y, w * 0.6, direita, Qt::AlignRight);
    }
    void regua() {
        const double y = f.linha() + f.alturaLinha() / 2;
        f.pintor().drawLine(QPointF(m, y), QPointF(m + w, y));
    }
};

Area area(FolhaRelatorio& f) {
    const double m = FolhaRelatorio::Margem;
    // A page with 500 units between its margins gets a column of 280, one with 200 gets 200.
    return Area{f, m, qMin(f.largura() - 2 * m, LarguraMaxima)};
}

void desenhaCabecalho(Area& a, const CabecalhoCaixa& c) {
    a.f.fonte(11, true);
    a.centro(c.Lbl_RazaoSocial);
    a.f.fonte(8, false);
    a.centro(c.Lbl_Endereco);
    a.centro(c.Lbl_Endereco1);
    a.centro(c.Lbl_Telefone);
    a.par(QStringLiteral("CNPJ: ") + c.Lbl_CNPJ, QStringLiteral("I.E.: ") + c.Lbl_IE);
    a.f.fonte(10, true);
    a.centro(c.Lbl_TipoRelatorio);
    a.f.fonte(8, false);
    a.f.texto(a.m, a.f.linha(), a.w, QStringLiteral("Data: ") + c.Lbl_Data + QStringLiteral("   ") + c.Lbl_Hora);
    a.regua();
}

void desenhaRodape(Area& a, const RodapeCaixa& r) {
    a.f.fonte(8, false);
    const double y = a.f.linha();
    a.f.texto(a.m, y, a.w / 3, QStringLiteral("NFC-e"));
    a.f.texto(a.m + a.w / 3, y, a.w / 3, QStringLiteral("Versão: ") + r.versao, Qt::AlignHCenter);
    a.f.texto(a.m + 2 * a.w / 3, y, a.w / 3, QStringLiteral("Série: ") + r.Lbl_Serie, Qt::AlignRight);
    a.f.texto(a.m, a.f.linha(), a.w, QStringLiteral("Fabricação: ") + r.Lbl_Fabricacao);
}

// The company block, the report's own sections, the device block.
bool desenha(QPagedPaintDevice& dispositivo, const CabecalhoCaixa& cabecalho, const RodapeCaixa& rodape,
             const std::function<void(Area&)>& secoes) {
    QPainter p;
    if (!p.begin(&dispositivo))
        return false;
    // The sheet works on a painter that is already active, so it has to come after begin().
    FolhaRelatorio f(dispositivo, p);
    Area a = area(f);
    desenhaCabecalho(a, cabecalho);
    secoes(a);
    desenhaRodape(a, rodape);
    // A failure that shows only when the painter closes the job also makes the report fail.
    return p.end();
}

} // namespace

CabecalhoCaixa MontaCabecalhoCaixa(const Contexto& ctx, const QString& tipoRelatorio, const QDateTime& agora) {
    const EstadoGlobal& g = *ctx.g;
    CabecalhoCaixa c;
    c.Lbl_RazaoSocial = g.EmitenteRazaoSocial;
    c.Lbl_Endereco = juntos({g.EmitenteEndereco, g.EmitenteNumero, g.EmitenteComplemento});
    c.Lbl_Endereco1 = juntos({g.EmitenteBairro, g.EmitenteCidade, g.EmitenteUF, g.EmitenteCEP});
    c.Lbl_Telefone = g.EmitenteFone;
    c.Lbl_CNPJ = FormataMascara(g.EmitenteCNPJ, QStringLiteral("00\\.000\\.000/0000-00"));
    c.Lbl_IE = g.EmitenteIE.trimmed();
    c.Lbl_TipoRelatorio = tipoRelatorio;
    c.Lbl_Data = agora.date().toString(QStringLiteral("dd/MM/yyyy"));
    c.Lbl_Hora = agora.time().toString(QStringLiteral("HH:mm:ss"));
    return c;
}

RodapeCaixa MontaRodapeCaixa(const Contexto& ctx, const QString& versao) {
    const EstadoGlobal& g = *ctx.g;
    // Filled by position: reordering the fields of RodapeCaixa would swap these values without an
    // error, since all three are QString.
    return RodapeCaixa{versao, FormataMascara(g.SerieNFCe.trimmed(), QStringLiteral("000")), g.NumeroSerieECF};
}

QString ValorRelatorio(qint64 centavos) { return Exato::texto(centavos, 2); }

bool DesenhaRelatorioTurno(QPagedPaintDevice& dispositivo, const RelatorioTurnoDados& d) {
    return desenha(dispositivo, d.cabecalho, d.rodape, [&d](Area& a) {
        a.f.fonte(9, false);
        a.par(QStringLiteral("Venda Bruta:"), d.Lbl_VendaBruta);
        a.par(QStringLiteral("Venda Líquida:"), d.Lbl_ValorVenda);
        a.par(QStringLiteral("Fundo de Caixa:"), d.Lbl_FundoDeCaixa);
        a.par(QStringLiteral("Sangria:"), d.Lbl_Sangria);
        a.regua();
        for (const LinhaTurno& l : d.linhas)
            a.par(l.Text1, l.Text2);
        a.regua();
    });
}

bool DesenhaMovimentoCaixa(QPagedPaintDevice& dispositivo, const MovimentoCaixaDados& d) {
    return desenha(dispositivo, d.cabecalho, d.rodape, [&d](Area& a) {
        a.f.fonte(11, true);
        a.par(QStringLiteral("Valor:"), d.Lbl_Valor);
        a.f.fonte(9, false);
        a.f.linha();
        // The purpose in a box of four lines, wrapped.
        const double y = a.f.linha(4);
        // The height matches the four rows taken by linha(4); change both together or the box runs
        // into what follows.
        const QRectF caixa(a.m, y, a.w, a.f.alturaLinha() * 4);
        a.f.pintor().drawRect(caixa);
        // The text is inset from the frame and wraps at words; without TextDontClip, a purpose too
        // long for the box is cut at this rectangle.
        a.f.pintor().drawText(caixa.adjusted(3, 2, -3, -2), int(Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap),
                              d.Lbl_Finalidade);
        // Two signature lines side by side.
        a.f.linha(3);
        const double assinatura = a.f.linha();
        const double meia = a.w / 2;
        // With w = 280 the lines run from 6 to 134 and from 146 to 274, measured from the column's
        // left edge.
        a.f.pintor().drawLine(QPointF(a.m + 6, assinatura), QPointF(a.m + meia - 6, assinatura));
        a.f.pintor().drawLine(QPointF(a.m + meia + 6, assinatura), QPointF(a.m + a.w - 6, assinatura));
        a.f.texto(a.m, assinatura, meia, QStringLiteral("OPERADOR"), Qt::AlignHCenter);
        a.f.texto(a.m + meia, assinatura, meia, QStringLiteral("GERENTE"), Qt::AlignHCenter);
        a.f.linha();
    });
}

// A null pointer removes the dialog, after which printing reports failure. The replaced dialog may
// be destroyed under the lock, so its destructor must not call back into this function.
void DefineDialogoImpressao(std::shared_ptr<DialogoImpressao> dialogo) {
    const QMutexLocker trava(&g_dialogoMutex);
    g_dialogo = std::move(dialogo);
}

bool ImprimeRelatorioCaixa(Contexto& ctx, const QString& legenda, const DesenhoRelatorio& desenho) {
    const auto dialogo = dialogoDefinido();
    const ResultadoDialogo r = dialogo ? dialogo->imprime(legenda, desenho) : ResultadoDialogo::Falhou;
    switch (r) {
    case ResultadoDialogo::Impresso:
        return true;
    case ResultadoDialogo::Cancelado:
        ctx.msg->aviso(QStringLiteral("Impressão cancelada: ") + legenda.trimmed() + QStringLiteral(" não impresso."),
                       ctx.g->TituloSistema);
        return false;
    case ResultadoDialogo::Falhou:
        break;
    }
    // The caption is trimmed for the sentence: " Movimento" gives "Falha na impressão: Movimento
    // não impresso."
    ctx.msg->erro(QStringLiteral("Falha na impressão: ") + legenda.trimmed() + QStringLiteral(" não impresso."),
                  ctx.g->TituloSistema);
    return false;
}

} // namespace lumivo::Funcoes_Genericas
