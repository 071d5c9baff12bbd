#include "salerecord/Grava_Cupom.h"

#include "base/Exato.h"
#include "base/FormaFiscal.h"
#include "base/Mensagens.h"
#include "base/Relogio.h"
#include "device/Comandos_Impressora.h"
#include "device/ContadorCCF.h"
#include "device/ProtocoloNCR.h"
#include "salerecord/GravacaoVenda.h"
#include "salerecord/PedidosCupom.h"

#include <optional>

namespace lumivo {

using GravacaoVenda::acrescentaLinha;
using GravacaoVenda::bancoLocal;
using GravacaoVenda::dataECF;
using GravacaoVenda::falha;
using GravacaoVenda::usuarioECF;

namespace {

qint64 centavos(double reais) { return qRound64(reais * 100.0); }

// What a failed counter reading tells the cashier: the printer's own message when the exchange
// gave one, else that the reply came cut short.
QString motivoLeitura(const QString& resposta) {
    const QString r = resposta.trimmed();
    if (r.isEmpty())
        return QStringLiteral("Impressora não responde");
    // The exchange's own words: a printer error "(nn)...", or its communication failures.
    if (r.startsWith(u'(') || r == QStringLiteral("Impressora não responde") ||
        r == QStringLiteral("Problema de comunicação") || r == QStringLiteral("Problemas de Comunicação"))
        return r;
    return QStringLiteral("Problemas de Comunicação");
}

// Yanco and NCR: the receipt's COO, with the printer's date and time (a clock reading that
// fails leaves the computer's). A counter reading that fails gives its reason: the receipt's row
// must not take the previous receipt's counter.
//
// Yanco: the CCF is the local count of the printer's fiscal receipts (ContadorCCF.h), moved on
// as `qual` tells. NCR: the CCF as the printer counts it (reading "38").
std::optional<QString> identificaCupomSerial(Contexto& ctx, Sintegra::CupomSerial qual) {
    EstadoGlobal& g = *ctx.g;
    const QDateTime agora = ctx.relogio->agora();
    g.DataECF = agora.date().toString(QStringLiteral("dd/MM/yyyy"));
    g.HoraECF = agora.time().toString(QStringLiteral("hh:mm:ss"));
    if (ehTecnologia(g, "YANCO")) {
        const QString b = Comandos_Impressora::LeParametrosECF(ctx);
        const QString contador = b.mid(759, 4);
        bool numero = contador.size() == 4;
        for (const QChar c : contador)
            numero = numero && c.isDigit();
        if (b.size() < 763 || !numero) {
            // The receipt the printer has just opened took a CCF whatever its row becomes.
            if (qual == Sintegra::CupomSerial::Novo)
                (void)Sintegra::CCFCupomYanco(ctx, QString(), qual);
            return motivoLeitura(b);
        }
        ErroBanco e;
        const auto ccf = Sintegra::CCFCupomYanco(ctx, contador, qual, &e);
        if (!ccf)
            return e.descricao;
        // The printer counts in four digits; the rows keep the one stored form of the counters.
        g.NumeroCOO = FormaFiscal::contador(contador).value_or(contador);
        g.ContadorCCF = static_cast<double>(*ccf);
        const QDate d = QDate::fromString(b.mid(733, 6), QStringLiteral("ddMMyy")).addYears(100);
        const QTime h = QTime::fromString(b.mid(740, 8), QStringLiteral("hh:mm:ss"));
        if (d.isValid() && h.isValid()) {
            g.DataECF = d.toString(QStringLiteral("dd/MM/yyyy"));
            g.HoraECF = h.toString(QStringLiteral("hh:mm:ss"));
        }
        return std::nullopt;
    }
    if (!ctx.MSComm1)
        return QStringLiteral("Impressora não responde");
    if (!Comandos_Impressora::NumeroCupom(ctx) || !Comandos_Impressora::ContadorCupomFiscal(ctx))
        return QStringLiteral("Problemas de Comunicação");
    const QString r = Funcoes_Genericas::EnviaComandoSerial(ctx, *ctx.MSComm1, QStringLiteral("33"), 2, 1, true);
    const QDateTime dh = QDateTime::fromString(r.left(12), QStringLiteral("ddMMyyHHmmss"));
    if (dh.isValid()) {
        const QDateTime certo = dh.addYears(100);
        g.DataECF = certo.date().toString(QStringLiteral("dd/MM/yyyy"));
        g.HoraECF = certo.time().toString(QStringLiteral("hh:mm:ss"));
    }
    return std::nullopt;
}

// The receipt in progress: the row of this device and CCF.
bool abreCupomAtual(Contexto& ctx, Cursor& c) {
    const EstadoGlobal& g = *ctx.g;
    ctx.g->SQL_Texto = QStringLiteral("SELECT * FROM Tb_Cupom WHERE S_Fiscal = :s AND CCF = :c");
    return c.abrirTabela(QStringLiteral("Tb_Cupom"), QStringLiteral("S_Fiscal = :s AND CCF = :c"),
                         {{QStringLiteral(":s"), g.NumeroSerieECF},
                          {QStringLiteral(":c"), static_cast<qint64>(g.ContadorCCF)}});
}

// Writes one change of the receipt row in a transaction of its own.
template <typename Mudar>
bool mudaCupom(Contexto& ctx, const QString& mensagemFalha, const QString& mensagemSemLinha, Mudar mudar) {
    Cursor& c = ctx.form2->BD_Geral;
    ErroBanco e;
    QSqlDatabase db = c.banco(&e);
    if (!db.isOpen()) {
        falha(ctx, mensagemFalha, e);
        return false;
    }
    Transacao t(db);
    if (!abreCupomAtual(ctx, c)) {
        falha(ctx, mensagemFalha, c.erro());
        return false;
    }
    if (c.contagem() != 1) {
        if (!mensagemSemLinha.isEmpty())
            ctx.msg->erro(mensagemSemLinha, ctx.g->TituloSistema);
        return false;
    }
    c.primeiro();
    mudar(c);
    if (!c.gravar() || !t.commit()) {
        const ErroBanco erro = c.erro().ok() ? Banco::erroDe(db.lastError()) : c.erro();
        t.rollback();
        falha(ctx, mensagemFalha, erro);
        return false;
    }
    return true;
}

// A percentage (hundredths of a percent) of an amount in cents, rounded to the cent.
qint64 percentual(qint64 base, qint64 centesimosPorcento) {
    return Exato::arredonda(base * centesimosPorcento, 4, 0);
}

} // namespace

namespace Sintegra {

std::optional<QString> IdentificaCupomSerial(Contexto& ctx, CupomSerial qual) { return identificaCupomSerial(ctx, qual); }

bool Grava_Cupom(Contexto& ctx) {
    EstadoGlobal& g = *ctx.g;
    const QString mensagem = QStringLiteral("Erro ao Gravar Cupom Fiscal!");
    ErroBanco e;
    QSqlDatabase db = bancoLocal(ctx, &e);
    if (!db.isOpen()) {
        falha(ctx, mensagem, e);
        return false;
    }
    // The serial printers' reading comes before the row's transaction: the Yanco count of
    // receipts is committed on its own, since the printer used the receipt's CCF whether or not
    // the row can be written (a row that fails has its receipt cancelled, which keeps the CCF).
    const bool serial = ehTecnologia(g, "YANCO") || ehTecnologia(g, "NCR");
    if (serial) {
        if (const auto motivo = identificaCupomSerial(ctx, CupomSerial::Novo)) {
            falha(ctx, mensagem, {-1, *motivo, {}});
            return false;
        }
    }
    Transacao t(db);
    if (!serial) {
        (void)Comandos_Impressora::NumeroCupom(ctx);
        (void)Comandos_Impressora::ContadorCupomFiscal(ctx);
    }
    Cursor& c = ctx.vendaItem->Ado_Cupom;
    const bool ok = acrescentaLinha(ctx, c, QStringLiteral("Tb_Cupom"), QStringLiteral("Cod_Cupom"), mensagem,
                                    [&](Cursor& linha) {
        linha.definir(QStringLiteral("S_Fiscal"), g.NumeroSerieECF);
        linha.definir(QStringLiteral("CX"), g.NumeroCaixaECF);
        linha.definir(QStringLiteral("COO"), g.NumeroCOO.toString());
        linha.definir(QStringLiteral("Data"), dataECF(g));
        linha.definir(QStringLiteral("CCF"), static_cast<qint64>(g.ContadorCCF));
        linha.definir(QStringLiteral("Hora"), g.HoraECF.trimmed());
        linha.definir(QStringLiteral("Modelo"), g.ModeloECF.trimmed());
        linha.definir(QStringLiteral("MF"), g.MFAdicional.trimmed());
        linha.definir(QStringLiteral("ID_Pedido"), g.CodigoPrevenda);
        linha.definir(QStringLiteral("Usuario"), usuarioECF(g));
        if (g.ControleAcesso == 1)
            linha.definir(QStringLiteral("Op_Caixa"), g.NomeUsuario);
        if (g.VendedorObrigatorio == 1 && !g.VendedorCupom.isEmpty())
            linha.definir(QStringLiteral("Vendedor"), g.VendedorCupom.trimmed());
    });
    // The counter a reading used up goes back with the row when the row cannot be written.
    if (!ok)
        return false;
    // A key the file gives again must not bring the orders of a receipt it held before.
    const ErroBanco ep = PedidosCupom::Esquece(db, c.novaChave());
    if (!ep.ok()) {
        t.rollback();
        falha(ctx, mensagem, ep);
        return false;
    }
    if (!t.commit()) {
        falha(ctx, mensagem, Banco::erroDe(db.lastError()));
        return false;
    }
    g.CodigoCupom = c.novaChave();
    return true;
}

bool Grava_Desconto_SubTotal(Contexto& ctx) {
    EstadoGlobal& g = *ctx.g;
    const qint64 d = Exato::ler(g.DescontoSubTotalTexto, 2).value_or(0);
    (void)Comandos_Impressora::SubTotal(ctx);
    const bool percentualDado = g.TipoDescontoSubTotal == QLatin1String("P");
    const QString mensagem = QStringLiteral("Erro ao Gravar Desconto do Cupom Fiscal!");
    return mudaCupom(ctx, mensagem, mensagem, [&](Cursor& c) {
        c.definir(QStringLiteral("Desconto_ST"), Exato::banco(d, 2));
        c.definir(QStringLiteral("Tp_Desc"), g.TipoDescontoSubTotal);
        c.definir(QStringLiteral("ID_Mov"), QStringLiteral("D"));
        qint64 valor = d;
        if (percentualDado) {
            valor = centavos(g.DescontoSubTotalValor);
            if (valor == 0)
                valor = percentual(Exato::doBanco(c.campo(QStringLiteral("SubTotal")), 2), d);
        }
        c.definir(QStringLiteral("Valor_Desconto"), Exato::banco(valor, 2));
    });
}

bool Grava_Acrescimo_SubTotal(Contexto& ctx) {
    EstadoGlobal& g = *ctx.g;
    (void)Comandos_Impressora::SubTotal(ctx);
    const qint64 a = Exato::ler(g.DescontoSubTotalTexto, 2).value_or(0);
    const bool percentualDado = g.TipoDescontoSubTotal == QLatin1String("P");
    const QString mensagem = QStringLiteral("Erro ao Gravar Acréscimo do Cupom Fiscal!");
    return mudaCupom(ctx, mensagem, mensagem, [&](Cursor& c) {
        c.definir(QStringLiteral("Acre_SubTotal"), Exato::banco(a, 2));
        c.definir(QStringLiteral("Tp_Acre"), g.TipoDescontoSubTotal);
        c.definir(QStringLiteral("ID_Mov"), QStringLiteral("A"));
        qint64 valor = a;
        if (percentualDado) {
            const qint64 base = Exato::doBanco(c.campo(QStringLiteral("SubTotal")), 2) -
                                Exato::doBanco(c.campo(QStringLiteral("Valor_Desconto")), 2);
            valor = percentual(base, a);
        }
        c.definir(QStringLiteral("Valor_Acrescimo"), Exato::banco(valor, 2));
    });
}

} // namespace Sintegra

namespace PAF {

bool Grava_Total_Cupom(Contexto& ctx) {
    EstadoGlobal& g = *ctx.g;
    if (g.CupomTotalizado != 0)
        return true;
    bool erroBanco = false;
    const QString mensagem = QStringLiteral("Erro ao Gravar Total do Cupom Fiscal!");
    Cursor& c = ctx.form2->BD_Geral;
    const bool ok = mudaCupom(ctx, mensagem, mensagem, [&](Cursor& linha) {
        linha.definir(QStringLiteral("SubTotal"), Exato::banco(centavos(g.SubTotalECF), 2));
        linha.definir(QStringLiteral("Valor_Desconto"), Exato::banco(centavos(g.DescontoSubTotalValor), 2));
        if (!g.ClienteCupom[0].isEmpty())
            linha.definir(QStringLiteral("Doc"), g.ClienteCupom[0].trimmed());
        if (!g.ClienteCupom[1].isEmpty())
            linha.definir(QStringLiteral("Nome"), g.ClienteCupom[1].trimmed());
        if (!g.ConsumidorEmail.trimmed().isEmpty())
            linha.definir(QStringLiteral("Email_Danfe"), g.ConsumidorEmail.trimmed());
    });
    // A receipt row that is not there stays unrecorded for good; a database that failed may
    // take the total at the next payment.
    erroBanco = !ok && !c.erro().ok();
    if (!erroBanco)
        g.CupomTotalizado = 1;
    return ok;
}

bool Grava_Total_Liquido_Cupom(Contexto& ctx) {
    EstadoGlobal& g = *ctx.g;
    const QString mensagem = QStringLiteral("Erro ao Gravar Total Liquido do Cupom Fiscal!");
    // The receipt's live items: a cancelled one keeps its row for the fiscal files only.
    Cursor& soma = ctx.form2->Ado_Totais;
    // A billed order's items (bMov 1) bring their discount with them; the others' discounts are
    // the ones the device took on the item.
    g.SQL_Texto = QStringLiteral("SELECT SUM(Desconto_Item), SUM(Valor_Liquido), "
                                 "SUM(CASE WHEN bMov = 1 THEN Desconto_Item ELSE 0 END) FROM Tb_ItemXCupom "
                                 "WHERE S_Fiscal = :s AND CCF = :c AND COALESCE(Status, 0) = 0");
    if (!soma.abrir(g.SQL_Texto, {{QStringLiteral(":s"), g.NumeroSerieECF},
                                  {QStringLiteral(":c"), static_cast<qint64>(g.ContadorCCF)}})) {
        g.EntradaBloqueada = false;
        falha(ctx, mensagem, soma.erro());
        return false;
    }
    qint64 descontos = 0, liquido = 0, descontosPedido = 0;
    if (!soma.vazio()) {
        soma.primeiro();
        const QStringList cols = soma.campos();
        descontos = Exato::doBanco(soma.campo(cols.value(0)), 2);
        liquido = Exato::doBanco(soma.campo(cols.value(1)), 6);
        descontosPedido = Exato::doBanco(soma.campo(cols.value(2)), 2);
    }
    bool achou = false;
    const bool ok = mudaCupom(ctx, mensagem, {}, [&](Cursor& c) {
        achou = true;
        if (ehTecnologia(g, "NFC-e")) {
            // The note's items carry the subtotal discount and increase spread over them: their
            // sum is the net total. The NFC-e is built from this row next and reads a 0 subtotal
            // as "the net total, its discount and its increase": Grava_SubTotal_NFCe records it
            // once the note is issued.
            c.definir(QStringLiteral("Desconto_ST"), Exato::banco(descontos, 2));
            c.definir(QStringLiteral("Valor_Liquido"), Exato::banco(liquido, 6));
            c.definir(QStringLiteral("SubTotal"), 0);
            return;
        }
        // A printer took the subtotal's discount and increase as recorded on the row, and each
        // item at its value with the item discount or increase it took: a billed order's item
        // discounts are its share of the order's subtotal discount, given again on this
        // receipt. The subtotal stays as recorded.
        const qint64 desconto = Exato::doBanco(c.campo(QStringLiteral("Valor_Desconto")), 2);
        const qint64 acrescimo = Exato::doBanco(c.campo(QStringLiteral("Valor_Acrescimo")), 2);
        if (c.campo(QStringLiteral("Desconto_ST")).isNull())
            c.definir(QStringLiteral("Desconto_ST"), 0);
        c.definir(QStringLiteral("Valor_Liquido"),
                  Exato::banco(liquido + (descontosPedido - desconto + acrescimo) * 10000, 6));
    });
    if (!ok && !achou && ctx.form2->BD_Geral.erro().ok()) {
        // The close blocks the input while it prints: free it before the box.
        g.EntradaBloqueada = false;
        ctx.msg->erro(mensagem, g.TituloSistema);
    }
    return ok;
}

bool Grava_SubTotal_NFCe(Contexto& ctx) {
    const QString mensagem = QStringLiteral("Erro ao Gravar Total do Cupom Fiscal!");
    return mudaCupom(ctx, mensagem, {}, [](Cursor& c) {
        // The subtotal is the note's vProd: the net total before its discount and increase.
        const qint64 liquido = Exato::arredonda(Exato::doBanco(c.campo(QStringLiteral("Valor_Liquido")), 6), 6, 2);
        c.definir(QStringLiteral("SubTotal"),
                  Exato::banco(liquido + Exato::doBanco(c.campo(QStringLiteral("Valor_Desconto")), 2) -
                                   Exato::doBanco(c.campo(QStringLiteral("Valor_Acrescimo")), 2),
                               2));
    });
}

} // namespace PAF
} // namespace lumivo
