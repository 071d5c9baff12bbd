/*
 * Records the receipt on screen as an order in the server database and then takes the receipt out
 * of the local one. GravaDAV runs the whole path: it checks the total and the printer, has leCupom
 * read the receipt into scaled integers, writes order, items, stock and bill in one server
 * transaction, and touches the local receipt after the commit. The Sql helper keeps the first
 * failure so that the single rollback path can report it. Totals and customer data come from the
 * shared EstadoGlobal, which must therefore describe the same receipt as its CodigoCupom, and
 * which receives the order's key at the end.
 */
#include "dav/GravacaoDAV.h"

#include "base/ConectaBancos.h"
#include "base/Contexto.h"
#include "base/Exato.h"
#include "base/Mensagens.h"
#include "base/Relogio.h"
#include "base/Utilidades.h"
#include "salerecord/Cancela_Cupom.h"
#include "salerecord/CopiaServidor.h"
#include "salerecord/Estoque_Servidor.h"
#include "salerecord/PedidosCupom.h"

#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>

namespace lumivo {

namespace {

// RecusaImpressoraFiscal puts this heading in its own text, while recusa and erro in GravaDAV add
// it themselves. A text that already has it must not go through those two, or it shows twice.
const QString NaoGravada = QStringLiteral("Pré-venda não gravada!\r\n");

// Statements on one connection with positional binds; the first failure is kept.
class Sql {
public:
    // Rows are read once, front to back, so the driver need not keep those already passed. The
    // mode has to be set before a statement runs.
    explicit Sql(QSqlDatabase db) : m_q(db) { m_q.setForwardOnly(true); }
    // Binds go in list order and must match the question marks one for one. The same query object
    // is prepared again on each call, which drops the previous result, so callers take what they
    // need from q() before the next rodar.
    bool rodar(const QString& sql, const QVariantList& binds = {}) {
        if (m_q.prepare(sql)) {
            for (const QVariant& v : binds)
                m_q.addBindValue(v);
            if (m_q.exec())
                return true;
        }
        falhou(Banco::erroDe(m_q.lastError()));
        return false;
    }
    QSqlQuery& q() { return m_q; }
    const ErroBanco& erro() const { return m_erro; }
    // A step can fail while the driver reports no error; a fixed text with code -1 is stored then,
    // so the failure still has something to show. Later failures are usually consequences of the
    // first and do not replace it.
    void falhou(const ErroBanco& e) {
        if (m_erro.ok())
            m_erro = e.ok() ? ErroBanco{-1, QStringLiteral("transação não concluída"), {}} : e;
    }

private:
    QSqlQuery m_q;
    ErroBanco m_erro;
};

// A receipt item as the sale recorded it: quantity and price in thousandths, the discount in
// cents, the net value in millionths.
struct ItemCupom {
    qint64 produto = 0, qd = 0, preco = 0, desconto = 0, liquido = 0;
    QString descricao;
    // Carried to the order item as read, null included, since nothing is calculated from them.
    QVariant dep, data;
};

// The local receipt on screen, read before anything is written.
struct CupomLocal {
    qint64 pedidoGuardado = 0; // ID_Pedido: the order a failed local part left, or the order billed
    QList<ItemCupom> itens;
};

// The local receipt, refused with the cashier's reason when it cannot become an order.
std::optional<CupomLocal> leCupom(QSqlDatabase local, const QVariant& codCupom, QString& motivo) {
    // One Sql serves the three reads below, so the header values are copied out before the
    // payments query replaces the result.
    Sql c(local);
    if (!c.rodar(QStringLiteral("SELECT S_Fiscal, CCF, ID_Pedido FROM Tb_Cupom WHERE Cod_Cupom = ?"), {codCupom})) {
        motivo = QStringLiteral("Erro ao ler o cupom no banco local: ") + c.erro().descricao;
        return std::nullopt;
    }
    if (!c.q().next()) {
        motivo = QStringLiteral("O cupom da venda não foi encontrado no banco local.");
        return std::nullopt;
    }
    CupomLocal cupom;
    // Trimmed here because the payments query compares it with TRIM(S_Fiscal); padding on one side
    // alone would hide payments already registered.
    const QString serie = c.q().value(0).toString().trimmed();
    const QVariant ccf = c.q().value(1);
    // The key is read as a floating number and rounded, not truncated. A null column gives 0,
    // which GravaDAV takes as no saved order.
    cupom.pedidoGuardado = std::llround(c.q().value(2).toDouble());
    // Payments belong to a fiscal document: an order has none, and deleting the receipt would
    // take them with it.
    if (!ccf.isNull()) {
        // A count that returns no row is treated like a failed query: without a known count the
        // receipt must not go on to be deleted.
        if (!c.rodar(QStringLiteral("SELECT COUNT(*) FROM Tb_FinalizadoraXCupom WHERE TRIM(S_Fiscal) = ? AND CCF = ?"),
                     {serie, ccf}) ||
            !c.q().next()) {
            motivo = QStringLiteral("Erro ao ler o cupom no banco local: ") + c.erro().descricao;
            return std::nullopt;
        }
        if (c.q().value(0).toInt() > 0) {
            motivo = QStringLiteral("O cupom já tem pagamentos registrados.");
            return std::nullopt;
        }
    }
    // Rows with another Status do not reach the order, and a receipt with no other kind of row is
    // refused below as having no items. Id_Item order becomes the item order of the order and of
    // its print.
    if (!c.rodar(QStringLiteral("SELECT Cod_Produto, QD, Valor_Venda, Desconto_Item, Valor_Liquido, Descricao, DEP, "
                                "Data FROM Tb_ItemXCupom WHERE Cod_Cupom = ? AND Status = 0 ORDER BY Id_Item"),
                 {codCupom})) {
        motivo = QStringLiteral("Erro ao ler o cupom no banco local: ") + c.erro().descricao;
        return std::nullopt;
    }
    while (c.q().next()) {
        const QSqlQuery& q = c.q();
        ItemCupom i;
        i.produto = q.value(0).toLongLong();
        // The second argument is the number of decimals kept in the integer. A quantity of 1.5
        // becomes 1500, a price of 2.99 becomes 2990, a discount of 0.10 becomes 10 and a net
        // value of 4.385 becomes 4385000, so later products and sums carry no binary rounding.
        i.qd = Exato::doBanco(q.value(1), 3);
        i.preco = Exato::doBanco(q.value(2), 3);
        i.desconto = Exato::doBanco(q.value(3), 2);
        i.liquido = Exato::doBanco(q.value(4), 6);
        i.descricao = q.value(5).toString().trimmed().left(50);
        i.dep = q.value(6);
        i.data = q.value(7);
        cupom.itens << i;
    }
    if (cupom.itens.isEmpty()) {
        motivo = QStringLiteral("A venda não tem itens.");
        return std::nullopt;
    }
    return cupom;
}

// The order row's columns in the order they are set; blank customer texts are left out, so an
// order recorded again keeps what it had.
QList<std::pair<QString, QVariant>> colunasPedido(const EstadoGlobal& g, const DialogoDAV& d, Dinheiro total,
                                                   Dinheiro desconto, const QDate& hoje) {
    const QString forma = d.Lbl_FormaPagamento;
    // GravaDAV builds both the UPDATE and the INSERT from this one list. The names are joined into
    // the SQL text, so they must stay fixed literals, while the values are bound. The total is
    // already net of the discount, so adding the discount back gives the products' value: 45.00
    // with a discount of 5.00 stores Total_Produtos 50.00 and Total_NF 45.00.
    QList<std::pair<QString, QVariant>> c{
        {QStringLiteral("Data"), hoje},
        {QStringLiteral("Status"), 0},
        {QStringLiteral("Forma_Pgto"), forma},
        {QStringLiteral("Parcelas_Pgto"), QStringLiteral("01")},
        {QStringLiteral("CX"), g.NumeroCaixaECF},
        {QStringLiteral("S_Fiscal"), g.NumeroSerieECF},
        {QStringLiteral("Total_Produtos"), Exato::banco((desconto + total).emCentavos(), 2)},
        {QStringLiteral("Desconto"), Exato::banco(desconto.emCentavos(), 2)},
        {QStringLiteral("Total_NF"), Exato::banco(total.emCentavos(), 2)},
        {QStringLiteral("Total_Venda"), Exato::banco(total.emCentavos(), 2)},
        {QStringLiteral("Tecnologia"), 1},
    };
    const std::pair<const char*, const QString*> cliente[] = {{"Endereco", &g.ConsumidorEndereco},
                                                               {"Cidade", &g.ConsumidorCidade},
                                                               {"UF", &g.ConsumidorUF},
                                                               {"Telefone", &g.ConsumidorFone}};
    // On a new order a skipped column is absent from the INSERT and takes the table's default.
    for (const auto& [coluna, valor] : cliente)
        if (!valor->trimmed().isEmpty())
            c.append({QString::fromLatin1(coluna), valor->trimmed()});
    const QString nome = g.ConsumidorNome.trimmed();
    if (!nome.isEmpty()) {
        c.append({QStringLiteral("Nome"), nome.left(50)});
        // The cut comes before the trim here, so leading blanks count towards the 255 and a blank
        // left at the cut is removed.
        c.append({QStringLiteral("Identificacao"), g.ConsumidorNome.left(255).trimmed()});
    } else {
        // Identificacao is set on both branches, Nome on the other one alone: recording again
        // without a name replaces the identification and leaves the stored Nome.
        const QString id = d.Txt_Identificacao.trimmed();
        c.append({QStringLiteral("Identificacao"), id.isEmpty() ? QStringLiteral("DAV PDV") : id});
    }
    const QString documento = g.ConsumidorDocumento.trimmed();
    // The document decides whether the customer is tied to the order. Without one Emissao goes to
    // 0, but Doc, Codigo_Cliente and IE are not in the list, so an existing row keeps them.
    if (!documento.isEmpty()) {
        c.append({QStringLiteral("Doc"), documento});
        c.append({QStringLiteral("Emissao"), 1});
        c.append({QStringLiteral("Codigo_Cliente"), static_cast<qint64>(std::llround(g.CodigoClienteCupom))});
        if (!g.ConsumidorIE.trimmed().isEmpty())
            c.append({QStringLiteral("IE"), g.ConsumidorIE.trimmed()});
    } else {
        c.append({QStringLiteral("Emissao"), 0});
    }
    // The same constant decides in GravaDAV whether a bill is written, so the condition stored
    // here and the bill agree.
    c.append({QStringLiteral("Condicao_Pgto"),
              forma == FormaCreditoRotativo ? QStringLiteral("A PRAZO") : QStringLiteral("A VISTA")});
    // The placeholder is compared before trimming, so it has to match exactly to be stored as PDV.
    c.append({QStringLiteral("Vendedor"), d.Cmb_Vendedor == QStringLiteral("NÃO IDENTIFICADO")
                                              ? QStringLiteral("PDV")
                                              : d.Cmb_Vendedor.trimmed()});
    return c;
}

} // namespace

// Reads the shared state and shows nothing itself; the text it returns is complete, heading
// included.
std::optional<QString> RecusaImpressoraFiscal(const EstadoGlobal& g) {
    // The typed items of a fiscal printer are a receipt open in the device, which only the device
    // can close or cancel.
    if (g.TecnologiaECF == QLatin1String("NFC-e") || !g.CupomAberto)
        return std::nullopt;
    return NaoGravada + QStringLiteral("A impressora fiscal tem um cupom aberto. Feche ou cancele o cupom antes de "
                                       "gravar a pré-venda: com impressora fiscal a pré-venda é gravada sem cupom "
                                       "aberto; no modo NFC-e a venda em andamento vira pré-venda.");
}

QDate UmMesDepois(const QDate& dia) {
    // QDate clamps to the month's last day.
    return dia.addMonths(1);
}

GravacaoDAV::GravacaoDAV(Contexto& ctx) : m_ctx(ctx) {}

// The two databases have separate transactions, so the order of the work is what protects the
// sale: refusals first, then the server commit, then the local removal. Removing the receipt first
// would lose the sale if the server then failed.
std::optional<PedidoDAV> GravacaoDAV::GravaDAV(const DialogoDAV& dialogo) {
    EstadoGlobal& g = *m_ctx.g;
    const QString titulo = g.TituloSistema;
    // Both lambdas return nullopt, so a single return statement shows the box and leaves.
    auto recusa = [&](const QString& motivo) {
        m_ctx.msg->aviso(NaoGravada + motivo, titulo, Icone::Exclamacao);
        return std::nullopt;
    };
    auto erro = [&](const QString& motivo) {
        m_ctx.msg->erro(NaoGravada + motivo, titulo);
        return std::nullopt;
    };

    const Dinheiro total = g.SubTotalCupom;
    // A discount that does not convert to money counts as zero.
    const Dinheiro desconto = Dinheiro::deReais(g.DescontoSubTotalEnviado).value_or(Dinheiro());
    if (total <= Dinheiro())
        return recusa(QStringLiteral("O total da venda é zero."));
    if (const auto motivo = RecusaImpressoraFiscal(g)) {
        m_ctx.msg->aviso(*motivo, titulo, Icone::Exclamacao);
        return std::nullopt;
    }

    ErroBanco e;
    QSqlDatabase local = Banco::conexao(Funcoes_Genericas::FonteLocal(m_ctx), &e);
    if (!local.isOpen())
        return erro(QStringLiteral("Não foi possível abrir o banco de dados local: ") + e.descricao);
    const QVariant codCupom = g.CodigoCupom;
    QString motivo;
    const std::optional<CupomLocal> cupom = leCupom(local, codCupom, motivo);
    if (!cupom)
        return recusa(motivo);
    // The orders billed into the receipt: one is recorded over; the items of several cannot go
    // back into any one of them.
    ErroBanco ep;
    const QList<qint64> pedidosCupom = PedidosCupom::Lista(local, codCupom, &ep);
    // The error is tested before the list is used: a failed read must not pass for a receipt that
    // bills no order, which could end in a second order for the same sale.
    if (!ep.ok())
        return recusa(QStringLiteral("Erro ao ler o cupom no banco local: ") + ep.descricao);
    if (pedidosCupom.size() > 1)
        return recusa(QStringLiteral("O cupom fatura os pedidos %1: feche a venda ou cancele o cupom.")
                          .arg(PedidosCupom::Texto(pedidosCupom)));

    QSqlDatabase servidor = CopiaServidor::conexaoServidor(m_ctx, &e);
    if (!servidor.isOpen())
        return erro(QStringLiteral("Não foi possível conectar ao Servidor de Banco de Dados"));

    const QDate hoje = m_ctx.relogio->hoje();
    const QString forma = dialogo.Lbl_FormaPagamento;
    // Kept for the server failure path, which puts it back. A failure of the local part leaves the
    // new value, because by then the order exists.
    const double subTotalAntes = g.SubTotalECF;
    g.SubTotalECF = total.reais();

    // Over the order being billed, or the one a failed local part left on this receipt; a key
    // whose row has gone gets a new order.
    qint64 chave = g.FaturandoPrevenda != 0 ? std::llround(g.CodigoPrevenda) : 0;
    // The list stored with the receipt outranks the global key, and the saved key counts when
    // neither gave a positive one. With CodigoPrevenda at 12 and a list holding 15, order 15 is
    // written over.
    if (!pedidosCupom.isEmpty())
        chave = pedidosCupom.first();
    if (chave <= 0)
        chave = cupom->pedidoGuardado;

    PedidoDAV pedido;
    pedido.Total_NF = total;
    {
        Transacao t(servidor);
        Sql s(servidor);
        auto etapa = [&](const char* nome) {
            if (aoEtapa)
                aoEtapa(QString::fromLatin1(nome));
        };
        // Each database step below runs only while ok holds, so the first failure skips the rest
        // and reaches the one rollback at the end. The etapa calls are made regardless.
        bool ok = t.iniciada();
        if (!ok)
            s.falhou(Banco::erroDe(servidor.lastError()));

        // 1. The order row.
        etapa("pedido");
        const auto colunas = colunasPedido(g, dialogo, total, desconto, hoje);
        bool existe = false;
        if (ok && chave > 0) {
            // The row stays locked until the transaction ends, so two recordings of the same order
            // follow one another. Whether a row came back chooses between UPDATE and INSERT.
            ok = s.rodar(QStringLiteral("SELECT ID_Prevenda FROM Tb_Prevenda WHERE ID_Prevenda = ? FOR UPDATE"), {chave});
            existe = ok && s.q().next();
        }
        QStringList nomes;
        QVariantList valores;
        for (const auto& [coluna, valor] : colunas) {
            nomes << coluna;
            valores << valor;
        }
        if (ok && existe) {
            QStringList sets;
            for (const QString& n : std::as_const(nomes))
                sets << n + QStringLiteral(" = ?");
            // The key is appended last because its question mark, in the WHERE, comes after those
            // of the SET.
            ok = s.rodar(QStringLiteral("UPDATE Tb_Prevenda SET %1 WHERE ID_Prevenda = ?").arg(sets.join(u',')),
                         valores + QVariantList{chave});
        } else if (ok) {
            // Name and value go to the front of both lists so that their positions still pair up.
            // An UPDATE does not touch ID_Codigo, so an order recorded again keeps its first one.
            nomes.prepend(QStringLiteral("ID_Codigo"));
            valores.prepend(codCupom);
            ok = s.rodar(QStringLiteral("INSERT INTO Tb_Prevenda (%1) VALUES (%2) RETURNING ID_Prevenda")
                             .arg(nomes.join(u','), QStringList(nomes.size(), QStringLiteral("?")).join(u',')),
                         valores) &&
                 s.q().next();
            if (ok)
                chave = s.q().value(0).toLongLong();
        }
        pedido.ID_Prevenda = chave;

        // 2. The old items of an order recorded again, and the codes whose stock moves.
        etapa("itens");
        QList<std::pair<qint64, qint64>> devolver; // product, thousandths written off
        if (ok && existe) {
            // Estoque_Baixado is what was really written off, which can differ from QD: an item of
            // 2 units that moved no stock holds 0 here and gives 0 back. Read now, because the
            // rows are deleted further down.
            ok = s.rodar(QStringLiteral("SELECT Codigo, Estoque_Baixado FROM Tb_PrevendaXItem WHERE ID_Prevenda = ? "
                                        "ORDER BY ID"),
                         {chave});
            while (ok && s.q().next())
                devolver.append({s.q().value(0).toLongLong(), Exato::doBanco(s.q().value(1), 3)});
        }
        // This setting governs the new write-offs alone. What the old items took goes back even if
        // it has been switched off since.
        const bool baixa = g.BaixaEstoqueAtiva == 1;
        QList<qint64> produtos;
        for (const auto& [produto, qd] : std::as_const(devolver))
            produtos << produto;
        if (baixa)
            for (const ItemCupom& i : cupom->itens)
                produtos << i.produto;
        std::sort(produtos.begin(), produtos.end());
        // unique removes neighbours only, hence the sort before it: 7, 3, 7 becomes 3, 7.
        produtos.erase(std::unique(produtos.begin(), produtos.end()), produtos.end());

        // 3. The stock rows locked in code order, so two checkouts never wait on each other in a
        // circle; then what the old items took goes back.
        etapa("estoque");
        // An empty list would produce IN (), which is not valid SQL.
        if (ok && !produtos.isEmpty()) {
            QVariantList codigos;
            for (qint64 p : std::as_const(produtos))
                codigos << p;
            ok = s.rodar(QStringLiteral("SELECT Codigo FROM Tb_Estoque WHERE Codigo IN (%1) ORDER BY Codigo FOR UPDATE")
                             .arg(QStringList(codigos.size(), QStringLiteral("?")).join(u',')),
                         codigos);
        }
        for (const auto& [produto, qd] : std::as_const(devolver)) {
            bool movido = false;
            // Thousandths times 1000 are millionths: 1.5 units, held as 1500, are passed as
            // 1500000. The positive sign puts stock back and the negative one in step 4 takes it
            // out.
            if (ok && !Sintegra::MoveEstoqueExistente(servidor, produto, qd * 1000, hoje, movido, &e)) {
                s.falhou(e);
                ok = false;
            }
        }
        if (ok && existe)
            ok = s.rodar(QStringLiteral("DELETE FROM Tb_PrevendaXItem WHERE ID_Prevenda = ?"), {chave});

        // 4. The new items, each written off where its product has a stock row.
        for (const ItemCupom& i : cupom->itens) {
            if (!ok)
                break;
            // Ends up in bEstoque and Estoque_Baixado, which the next recording of this order
            // reads to know what to give back. It stays false when write-offs are switched off.
            bool movido = false;
            if (baixa && !Sintegra::MoveEstoqueExistente(servidor, i.produto, -i.qd * 1000, hoje, movido, &e)) {
                s.falhou(e);
                ok = false;
                break;
            }
            // The line total uses the full price, not the rounded one. A price of 5.432 and a
            // quantity of 2.5 give 5432 * 2500 = 13580000, that is 13.58, whereas the printed 5.43
            // times 2.5 would give 13.575.
            ItemDAV item{i.produto, i.descricao, i.qd, Exato::arredonda(i.preco, 3, 2), i.preco * i.qd};
            // Valor_Total is before the item's discount, and Total_Item is the net value the
            // receipt recorded. A missing date is bound as a null of date type, so the driver
            // knows the column's type.
            ok = s.rodar(QStringLiteral("INSERT INTO Tb_PrevendaXItem (ID_Prevenda, Codigo, Descricao, QD, "
                                        "Valor_Unitario, Valor_Total, Desconto_Item, Total_Item, DEP, bEstoque, "
                                        "Estoque_Baixado, Data) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                         {chave, item.Codigo, item.Descricao, Exato::banco(i.qd, 3), Exato::banco(item.Valor_Unitario, 2),
                          Exato::banco(item.Valor_Total, 6), Exato::banco(i.desconto, 2), Exato::banco(i.liquido, 6),
                          i.dep, movido ? 1 : 0, Exato::banco(movido ? i.qd : 0, 3),
                          i.data.isNull() ? QVariant(QMetaType(QMetaType::QDate)) : i.data});
            pedido.itens << item;
        }

        // 5. The bill of revolving credit, refreshed when the order has one. An order recorded
        // again with another payment form has no bill left to collect.
        etapa("duplicata");
        if (ok && forma == FormaCreditoRotativo) {
            const QString valor = Exato::banco(total.emCentavos(), 2);
            ok = s.rodar(Banco::limitar(QStringLiteral("SELECT ID FROM Tb_Duplicatas_NFe WHERE ID_Prevenda = ? ORDER BY ID"), 1),
                         {chave});
            // An invalid QVariant means no bill was found. A failed query gives one too, which is
            // why ok is tested again before the INSERT.
            const QVariant id = ok && s.q().next() ? s.q().value(0) : QVariant();
            // A refresh changes dates and value and leaves number and customer alone. A new bill
            // for order 57 is numbered 57/01 and falls due one calendar month from today.
            if (ok && id.isValid())
                ok = s.rodar(QStringLiteral("UPDATE Tb_Duplicatas_NFe SET Data = ?, Data_Vencimento = ?, Valor = ? "
                                            "WHERE ID = ?"),
                             {hoje, UmMesDepois(hoje), valor, id});
            else if (ok)
                ok = s.rodar(QStringLiteral("INSERT INTO Tb_Duplicatas_NFe (ID_Prevenda, Numero_Duplicata, "
                                            "Codigo_Cliente, Data, Data_Vencimento, Tipo, Valor) "
                                            "VALUES (?, ?, ?, ?, ?, 0, ?)"),
                             {chave, QString(QString::number(chave) + QStringLiteral("/01")),
                              static_cast<qint64>(std::llround(g.CodigoClienteCupom)),
                              hoje, UmMesDepois(hoje), valor});
        } else if (ok && existe) {
            // Bills with another Tipo stay; Tipo 0 is what the INSERT above writes, and null
            // counts as 0. A new order cannot have a bill yet, so it skips this.
            ok = s.rodar(QStringLiteral("DELETE FROM Tb_Duplicatas_NFe WHERE ID_Prevenda = ? AND COALESCE(Tipo, 0) = 0"),
                         {chave});
        }

        etapa("confirma");
        // The commit is tried only when all steps succeeded, and its own failure takes the same
        // path as theirs.
        if (!ok || !t.commit()) {
            if (ok)
                s.falhou(Banco::erroDe(servidor.lastError()));
            t.rollback();
            g.SubTotalECF = subTotalAntes;
            (void)Funcoes_Genericas::GravaLog(m_ctx, QStringLiteral("GravaDAV: pré-venda não gravada no servidor: ") +
                                                         s.erro().descricao);
            return erro(QStringLiteral("Erro ao gravar a pré-venda no servidor (GravaDAV): ") + s.erro().descricao);
        }
    }
    // Set after the commit, since a key from a rolled back INSERT would point to no order.
    g.CodigoPrevenda = static_cast<double>(pedido.ID_Prevenda);

    // The local receipt: its day's sums and its stock still to move taken back, its rows deleted.
    // The order it billed is the one just recorded, open again: nothing to give back.
    ErroBanco el = PedidosCupom::Esquece(local, codCupom);
    if (el.ok())
        el = PedidosCupom::EsqueceItensFora(local, pedidosCupom);
    if (el.ok())
        el = Sintegra::Remove_Venda_Em_Andamento(local, codCupom);
    if (!el.ok()) {
        // The key saved here is what leCupom returns as pedidoGuardado next time. The result is
        // ignored because the message below has to appear either way, and the caller gets no order
        // although the server holds one.
        Sql c(local);
        (void)c.rodar(QStringLiteral("UPDATE Tb_Cupom SET ID_Pedido = ? WHERE Cod_Cupom = ?"),
                      {static_cast<double>(pedido.ID_Prevenda), codCupom});
        (void)Funcoes_Genericas::GravaLog(m_ctx, QStringLiteral("GravaDAV: pré-venda %1 gravada no servidor, cupom local "
                                                                "não removido: %2")
                                                     .arg(pedido.ID_Prevenda)
                                                     .arg(el.descricao));
        m_ctx.msg->erro(QStringLiteral("Pré-venda %1 gravada no servidor, mas o cupom não saiu do banco local:\r\n%2\r\n"
                                       "Grave a pré-venda novamente: ela será gravada sobre o mesmo pedido.")
                            .arg(pedido.ID_Prevenda)
                            .arg(el.descricao),
                        titulo);
        return std::nullopt;
    }
    // Cleared on full success alone: after a local failure the receipt is recorded again and needs
    // the same discount to reach the same totals.
    g.IdentificacaoPrevenda.clear();
    g.DescontoSubTotalEnviado = 0;
    return pedido;
}

} // namespace lumivo
