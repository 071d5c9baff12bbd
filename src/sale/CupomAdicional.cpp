/*
 * Prepares and prints the establishment copy of a receipt in two separate steps.
 * MontaCupomAdicional reads the item rows and global state into a plain data object in which
 * numbers are already text, and DesenhaCupomAdicional lays that object out on a paged device
 * without touching the database. The first step can yield nothing, so its result must be checked
 * before drawing.
 */
#include "sale/CupomAdicional.h"

#include "base/Contexto.h"
#include "base/Exato.h"
#include "base/FolhaRelatorio.h"

#include <QPagedPaintDevice>
#include <QPainter>

namespace lumivo::Funcoes_Genericas {

namespace {

// The second argument is the number of decimals the database value carries, so the rounding to two
// places starts from the exact stored figure: 3 for price and quantity, 6 for the line total.
QString duasCasas(const QVariant& v, int casasBanco) {
    return Exato::texto(Exato::arredonda(Exato::doBanco(v, casasBanco), casasBanco, 2), 2);
}

} // namespace

std::optional<CupomAdicionalDados> MontaCupomAdicional(Contexto& ctx, const QVariant& codigoCupom,
                                                        const QString& subtotal, const QDateTime& agora) {
    const EstadoGlobal& g = *ctx.g;
    // Only the receipt just closed: rows of earlier receipts not yet copied to the server stay
    // out of this one's copy.
    Cursor& c = ctx.form2->Ado_NFCe_Item;
    // This reopens a cursor that belongs to form2, so whatever it held before is replaced, and the
    // loop below leaves it at its end. A failed query and an empty result both return nothing, and
    // the caller cannot tell them apart.
    if (!c.abrir(QStringLiteral("SELECT * FROM Tb_ItemXCupom WHERE Status = 0 AND Cod_Cupom = :c ORDER BY Id_Item"),
                 {{QStringLiteral(":c"), codigoCupom}}) ||
        c.vazio())
        return std::nullopt;

    CupomAdicionalDados d;
    // Assigning through the base reference fills only the shared company header and leaves this
    // report's own default title and notices intact.
    static_cast<CabecalhoRelatorio&>(d) = MontaCabecalhoRelatorio(g, g.EmitenteRazaoSocial, agora);
    d.Label2 = QStringLiteral("Via Estabelecimento N: ") +
               QString::number(qRound64(g.NumeroNFCe)).rightJustified(6, u'0');
    for (c.primeiro(); !c.eof(); c.proximo()) {
        ItemCupomAdicional i;
        // Pads with zeros to 14 digits, so 7891 becomes 00000000007891; a value that is not a
        // number converts to 0 and gives fourteen zeros.
        i.Cod_Produto = QString::number(c.campo(QStringLiteral("Cod_Produto")).toLongLong()).rightJustified(14, u'0');
        i.Descricao = c.texto(QStringLiteral("Descricao"));
        i.Valor_Venda = duasCasas(c.campo(QStringLiteral("Valor_Venda")), 3);
        i.QD = duasCasas(c.campo(QStringLiteral("QD")), 3);
        i.Valor_Liquido = duasCasas(c.campo(QStringLiteral("Valor_Liquido")), 6);
        d.itens << i;
    }
    // The total is the text passed in, not a sum of the rows read above.
    d.Lbl_Total = subtotal;
    if (g.ControleAcesso == 1) {
        d.operadorVisivel = true;
        d.Lbl_Operador_Resp = g.NomeUsuario.trimmed();
        // The authoriser is considered only inside the access-control branch, so without it
        // neither name is printed.
        if (!g.NomeAutorizador.isEmpty()) {
            d.autorizacaoVisivel = true;
            d.Lbl_Autorizacao_Resp = g.NomeAutorizador.trimmed();
        }
    }
    return d;
}

bool DesenhaCupomAdicional(QPagedPaintDevice& dispositivo, const CupomAdicionalDados& d) {
    QPainter p;
    if (!p.begin(&dispositivo))
        return false;
    FolhaRelatorio f(dispositivo, p);
    const double m = FolhaRelatorio::Margem, w = f.largura() - 2 * m;
    auto centro = [&](const QString& t) { f.texto(m, f.linha(), w, t, Qt::AlignHCenter); };

    f.fonte(9, true);
    centro(d.Lbl_RazaoSocial);
    f.fonte(8, false);
    centro(d.Lbl_Endereco);
    centro(d.Lbl_Endereco1);
    centro(d.Lbl_Telefone);
    // One call to linha serves one printed row; y is kept so that both halves land on it.
    double y = f.linha();
    f.texto(m, y, w / 2, QStringLiteral("CNPJ: ") + d.Lbl_CNPJ);
    f.texto(m + w / 2, y, w / 2, QStringLiteral("I.E.: ") + d.Lbl_IE, Qt::AlignRight);
    y = f.linha();
    f.texto(m, y, w, QStringLiteral("Data: ") + d.Lbl_Data + QStringLiteral("  ") + d.Lbl_Hora);

    f.fonte(10, true);
    centro(d.Lbl_Titulo);
    f.fonte(8, false);
    centro(d.Label2);
    centro(d.Label3);
    centro(d.Label4);
    y = f.linha();
    f.texto(m, y, w * 0.3, QStringLiteral("Código"));
    f.texto(m + w * 0.3, y, w * 0.7, QStringLiteral("Descrição"));
    y = f.linha();
    // The fractions 0.4, 0.25 and 0.35 fill the width and are repeated for the item values below,
    // so change both places together.
    f.texto(m, y, w * 0.4, QStringLiteral("Valor Unitário"), Qt::AlignRight);
    f.texto(m + w * 0.4, y, w * 0.25, QStringLiteral("QD"), Qt::AlignRight);
    f.texto(m + w * 0.65, y, w * 0.35, QStringLiteral("Valor Total"), Qt::AlignRight);
    f.regua();

    for (const ItemCupomAdicional& i : d.itens) {
        y = f.linha();
        f.texto(m, y, w * 0.3, i.Cod_Produto);
        f.texto(m + w * 0.3, y, w * 0.7, i.Descricao);
        y = f.linha();
        f.texto(m, y, w * 0.4, i.Valor_Venda, Qt::AlignRight);
        f.texto(m + w * 0.4, y, w * 0.25, i.QD, Qt::AlignRight);
        f.texto(m + w * 0.65, y, w * 0.35, i.Valor_Liquido, Qt::AlignRight);
        f.regua();
    }

    f.fonte(9, true);
    y = f.linha();
    f.texto(m, y, w / 2, QStringLiteral("Valor Total:"));
    f.texto(m + w / 2, y, w / 2, d.Lbl_Total, Qt::AlignRight);
    f.fonte(8, false);
    f.regua();
    if (d.operadorVisivel) {
        y = f.linha();
        f.texto(m, y, w, QStringLiteral("Operador: ") + d.Lbl_Operador_Resp);
    }
    if (d.autorizacaoVisivel) {
        y = f.linha();
        f.texto(m, y, w, QStringLiteral("Autorização: ") + d.Lbl_Autorizacao_Resp);
    }
    // Ending the painter here, not in its destructor, lets a failure to finish reach the caller.
    return p.end();
}

} // namespace lumivo::Funcoes_Genericas
