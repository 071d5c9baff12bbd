#include "dav/ConsultaPedido.h"

#include "base/BancoDatas.h"
#include "base/ConectaBancos.h"
#include "base/Contexto.h"
#include "base/Cursor.h"
#include "base/ErroConfiguracao.h"
#include "base/Exato.h"
#include "base/Mensagens.h"
#include "base/NumeroBrasil.h"
#include "base/Relogio.h"
#include "base/Utilidades.h"
#include "dav/TelaVendaDAV.h"
#include "fiscalops/OperacoesFiscais.h"
#include "salerecord/PedidosCupom.h"

#include <cmath>

namespace lumivo {

namespace {

const QString FormatoData = QStringLiteral("dd/MM/yyyy");

// A masked date box's text as a date; an incomplete box still shows "_".
QDate dataDaCaixa(const QString& texto) { return QDate::fromString(texto.trimmed(), FormatoData); }

// One order item as billing needs it, exact: quantity and written-off stock in thousandths,
// prices in cents, the net value in millionths.
struct ItemPedido {
    qint64 id = 0, codigo = 0;
    qint64 qd = 0, valorUnitario = 0, descontoItem = 0, totalItem = 0, estoqueBaixado = 0;
};

} // namespace

ConsultaPedido::ConsultaPedido(Contexto& ctx, TelaVendaDAV& tela) : m_ctx(ctx), m_tela(tela) {}

void ConsultaPedido::Form_Load() {
    const QString hoje = m_ctx.relogio->hoje().toString(FormatoData);
    Msk_Dt_Inicial = hoje;
    Msk_Dt_Final = hoje;
    Txt_Pesquisar.clear();
    Lbl_Total = QStringLiteral("R$ 0,00");
    m_pesquisado = false;
    m_pedidos.clear();
    m_quantidade = 0;
}

void ConsultaPedido::falhaBanco(const QString& motivo) {
    m_ctx.msg->mostrar({QStringLiteral("ERRO"), motivo, Icone::Critico, Botoes::Ok, 1});
}

namespace {

// The database box of this window: the routine and the engine's message, never the connection's
// text (it names the server and its login).
QString motivoBanco(const QString& rotina, const Cursor& c) {
    ErroBanco e = c.erro();
    if (!c.banco().isOpen()) {
        e.descricao = QStringLiteral("Não foi possível conectar ao Servidor de Banco de Dados");
        e.fonte.clear();
    }
    if (e.numero == 0)
        e.numero = -1;
    return Funcoes_Genericas::TextoErroBD(e, rotina);
}

// The conditions of the list and of its total; `filtro` empty for the period alone.
QString condicoes(const QSqlDatabase& db, const QString& filtro) {
    QString w = QStringLiteral("Status = 0 AND %1 BETWEEN :inicio AND :fim").arg(Banco::comoData(db, QStringLiteral("Data")));
    if (!filtro.isEmpty())
        w += QStringLiteral(" AND Identificacao LIKE :filtro");
    return w;
}

} // namespace

void ConsultaPedido::Cmd_Pesquisar_Click() {
    const QString aviso = QStringLiteral("Aviso");
    const QDate inicio = dataDaCaixa(Msk_Dt_Inicial);
    if (!inicio.isValid()) {
        m_ctx.msg->aviso(QStringLiteral("Verificar data de início"), aviso);
        if (focar)
            focar(QStringLiteral("Msk_Dt_Inicial"));
        return;
    }
    const QDate fim = dataDaCaixa(Msk_Dt_Final);
    if (!fim.isValid()) {
        m_ctx.msg->aviso(QStringLiteral("Verificar data de término"), aviso);
        if (focar)
            focar(QStringLiteral("Msk_Dt_Final"));
        return;
    }
    if (fim < inicio) {
        m_ctx.msg->aviso(QStringLiteral("Data de inicio maior que a data de término"), aviso);
        return;
    }

    // Orders of receipts cancelled here while the server was away are given back first, so the
    // list shows them again.
    (void)PedidosCupom::AplicaDevolucoesPendentes(m_ctx);

    // The typed text stands anywhere in the identification; "%" and "_" typed stay wildcards.
    const QString filtro = Txt_Pesquisar.trimmed().isEmpty() ? QString() : Txt_Pesquisar;
    Cursor total(QStringLiteral("Frm_Consulta_Pedido.Ado_Total"));
    total.apontar(Funcoes_Genericas::FonteServidor(m_ctx));
    Parametros binds{{QStringLiteral(":inicio"), inicio}, {QStringLiteral(":fim"), fim}};
    if (!filtro.isEmpty())
        binds.insert(QStringLiteral(":filtro"), QString(QStringLiteral("%") + filtro + QStringLiteral("%")));
    const QString rotina = QStringLiteral("Frm_Consulta_Pedido.Cmd_Pesquisar_Click");
    const QSqlDatabase db = total.banco();
    if (!db.isOpen() ||
        !total.abrir(QStringLiteral("SELECT COUNT(*) AS Quantidade, SUM(Total_NF) AS Total FROM Tb_Prevenda WHERE ") +
                         condicoes(db, filtro),
                     binds)) {
        falhaBanco(motivoBanco(rotina, total));
        return;
    }
    total.primeiro();
    const int quantidade = total.campo(QStringLiteral("Quantidade")).toInt();
    const QVariant soma = total.campo(QStringLiteral("Total"));

    m_inicio = inicio;
    m_fim = fim;
    m_filtro = filtro;
    m_quantidade = quantidade;
    m_pesquisado = true;
    linhaAtual = 0;
    if (!lePagina(true)) {
        m_pedidos.clear();
        m_quantidade = 0;
        return;
    }
    if (m_pedidos.isEmpty()) {
        m_ctx.msg->mostrar({QStringLiteral("Atenção"), QStringLiteral("Não foram localizados pedidos para os filtros informados"),
                            Icone::Critico, Botoes::Ok, 1});
        Lbl_Total = QStringLiteral("R$ 0,00");
        if (focar)
            focar(QStringLiteral("Msk_Dt_Inicial"));
        return;
    }
    const Dinheiro valor = soma.isNull() ? Dinheiro() : Dinheiro::deVariant(soma).value_or(Dinheiro());
    Lbl_Total = QStringLiteral("R$ ") + textoBrasil(valor);
    Dtg_Pedidos_Caption = QString::number(m_quantidade) +
                          (m_quantidade == 1 ? QStringLiteral(" D.A.V Registrado") : QStringLiteral(" D.A.V's Registrados"));
}

bool ConsultaPedido::maisPedidos() {
    if (!temMais())
        return false;
    return lePagina(false);
}

bool ConsultaPedido::lePagina(bool primeira) {
    Cursor c(QStringLiteral("Frm_Consulta_Pedido.Ado_Pedido"));
    c.apontar(Funcoes_Genericas::FonteServidor(m_ctx));
    const QSqlDatabase db = c.banco();
    if (primeira)
        m_pedidos.clear();
    Parametros binds{{QStringLiteral(":inicio"), m_inicio}, {QStringLiteral(":fim"), m_fim}};
    QString sql = QStringLiteral("SELECT ID_Prevenda, Data, Identificacao, Total_NF, Forma_Pgto, Condicao_Pgto, "
                                 "Parcelas_Pgto, Vendedor FROM Tb_Prevenda WHERE ") +
                  condicoes(db, m_filtro);
    // Newest first: by date when an identification is typed, else by order number; the order
    // number keeps the order stable and is the page's key.
    if (!m_filtro.isEmpty())
        binds.insert(QStringLiteral(":filtro"), QString(QStringLiteral("%") + m_filtro + QStringLiteral("%")));
    if (!m_pedidos.isEmpty()) {
        const PedidoListado& u = m_pedidos.constLast();
        binds.insert(QStringLiteral(":ultimo"), u.ID_Prevenda);
        if (m_filtro.isEmpty()) {
            sql += QStringLiteral(" AND ID_Prevenda < :ultimo");
        } else {
            sql += QStringLiteral(" AND (Data < :data OR (Data = :data2 AND ID_Prevenda < :ultimo))");
            binds.insert(QStringLiteral(":data"), u.Data);
            binds.insert(QStringLiteral(":data2"), u.Data);
        }
    }
    sql += m_filtro.isEmpty() ? QStringLiteral(" ORDER BY ID_Prevenda DESC") : QStringLiteral(" ORDER BY Data DESC, ID_Prevenda DESC");
    if (!db.isOpen() || !c.abrir(Banco::limitar(sql, TamanhoPagina), binds)) {
        falhaBanco(motivoBanco(QStringLiteral("Frm_Consulta_Pedido.Cmd_Pesquisar_Click"), c));
        return false;
    }
    for (c.primeiro(); !c.eof(); c.proximo()) {
        PedidoListado p;
        p.ID_Prevenda = c.campo(QStringLiteral("ID_Prevenda")).toLongLong();
        p.Data = c.campo(QStringLiteral("Data")).toDate();
        p.Identificacao = c.texto(QStringLiteral("Identificacao"));
        p.Total_NF = Dinheiro::deVariant(c.campo(QStringLiteral("Total_NF"))).value_or(Dinheiro());
        p.Forma_Pgto = c.texto(QStringLiteral("Forma_Pgto"));
        p.Condicao_Pgto = c.texto(QStringLiteral("Condicao_Pgto"));
        p.Parcelas_Pgto = c.texto(QStringLiteral("Parcelas_Pgto"));
        p.Vendedor = c.texto(QStringLiteral("Vendedor"));
        m_pedidos << p;
    }
    return true;
}

bool ConsultaPedido::Cmd_Confirmar_Click() {
    EstadoGlobal& g = *m_ctx.g;
    if (!m_pesquisado) {
        m_ctx.msg->erro(QStringLiteral("Favor realizar nova pesquisa!"), g.TituloSistema);
        return false;
    }
    if (m_pedidos.isEmpty() || linhaAtual < 0 || linhaAtual >= m_pedidos.size()) {
        m_ctx.msg->erro(QStringLiteral("Pedido não localizado!"), g.TituloSistema);
        return false;
    }
    const qint64 pedido = m_pedidos.at(linhaAtual).ID_Prevenda;
    const QString rotina = QStringLiteral("Frm_Consulta_Pedido.Cmd_Confirmar_Click");

    // An order already in the open receipt is not sold twice in it.
    ErroBanco el;
    QSqlDatabase local = Banco::conexao(Funcoes_Genericas::FonteLocal(m_ctx), &el);
    const QList<qint64> doCupom = g.CupomAberto && local.isOpen() ? PedidosCupom::Lista(local, g.CodigoCupom) : QList<qint64>();
    if (doCupom.contains(pedido)) {
        m_ctx.msg->erro(QStringLiteral("Pedido %1 já está no cupom aberto!").arg(pedido), g.TituloSistema);
        return false;
    }

    // The order as it stands now: another terminal may have billed it, or be billing it, since
    // the search.
    Cursor c(QStringLiteral("Frm_Consulta_Pedido.Ado_Pedido"));
    c.apontar(Funcoes_Genericas::FonteServidor(m_ctx));
    if (!c.banco().isOpen() ||
        !c.abrir(QStringLiteral("SELECT Identificacao, Desconto, Total_NF, Codigo_Cliente, Status FROM Tb_Prevenda "
                                "WHERE ID_Prevenda = :pedido"),
                 {{QStringLiteral(":pedido"), pedido}})) {
        falhaBanco(motivoBanco(rotina, c));
        return false;
    }
    if (c.vazio()) {
        m_ctx.msg->erro(QStringLiteral("Pedido não localizado!"), g.TituloSistema);
        return false;
    }
    c.primeiro();
    if (recusaPedido(pedido, c.campo(QStringLiteral("Status")).toInt()))
        return false;
    const QVariant identificacao = c.campo(QStringLiteral("Identificacao"));
    const QVariant desconto = c.campo(QStringLiteral("Desconto"));
    const QVariant cliente = c.campo(QStringLiteral("Codigo_Cliente"));

    // The items, read and checked before anything is taken: a failure leaves no state behind.
    Cursor itens(QStringLiteral("Frm_Consulta_Pedido.Ado_PedidoItem"));
    itens.apontar(Funcoes_Genericas::FonteServidor(m_ctx));
    if (!itens.abrir(QStringLiteral(
                         "SELECT ID, Codigo, QD, Valor_Unitario, Desconto_Item, Total_Item, Estoque_Baixado "
                         "FROM Tb_PrevendaXItem WHERE ID_Prevenda = :pedido ORDER BY ID"),
                     {{QStringLiteral(":pedido"), pedido}})) {
        falhaBanco(motivoBanco(rotina, itens));
        return false;
    }
    QList<ItemPedido> lidos;
    bool completos = !itens.vazio();
    for (itens.primeiro(); completos && !itens.eof(); itens.proximo()) {
        const QVariant codigo = itens.campo(QStringLiteral("Codigo"));
        const QVariant qd = itens.campo(QStringLiteral("QD"));
        const QVariant preco = itens.campo(QStringLiteral("Valor_Unitario"));
        if (codigo.isNull() || qd.isNull() || preco.isNull()) {
            completos = false;
            break;
        }
        lidos << ItemPedido{itens.campo(QStringLiteral("ID")).toLongLong(),
                            codigo.toLongLong(),
                            Exato::doBanco(qd, 3),
                            Exato::doBanco(preco, 2),
                            Exato::doBanco(itens.campo(QStringLiteral("Desconto_Item")), 2),
                            Exato::doBanco(itens.campo(QStringLiteral("Total_Item")), 6),
                            Exato::doBanco(itens.campo(QStringLiteral("Estoque_Baixado")), 3)};
    }
    if (!completos) {
        m_ctx.msg->erro(QStringLiteral("Erro ao Processar Itens!"), g.TituloSistema);
        return false;
    }

    // The order taken for billing, only while it is still open: from here on no other billing
    // takes it, until this receipt closes (billed) or does not (open again). It carries this
    // till's name, so a start of this till after a stop finds it and no other till frees it.
    const QString serie = PedidosCupom::Serie(g);
    const int marcados =
        c.executar(QStringLiteral("UPDATE Tb_Prevenda SET Status = :faturando, Emissao = 0, "
                                  "NDocumento = :documento, Data_Emissao = :hoje, Serie_Faturamento = :serie "
                                  "WHERE ID_Prevenda = :pedido AND Status = :aberto"),
                   {{QStringLiteral(":faturando"), PedidosCupom::EmFaturamento},
                    {QStringLiteral(":serie"), serie.isEmpty() ? QVariant() : QVariant(serie)},
                    {QStringLiteral(":documento"), std::llround(g.ContadorCCF)},
                    {QStringLiteral(":hoje"), m_ctx.relogio->hoje()},
                    {QStringLiteral(":pedido"), pedido},
                    {QStringLiteral(":aberto"), PedidosCupom::Aberto}});
    if (marcados < 0) {
        falhaBanco(motivoBanco(rotina, c));
        return false;
    }
    if (marcados == 0) {
        // Taken by another billing between the reading and now.
        Cursor agora(QStringLiteral("Frm_Consulta_Pedido.Ado_Pedido"));
        agora.apontar(Funcoes_Genericas::FonteServidor(m_ctx));
        const bool lido = agora.abrir(QStringLiteral("SELECT Status FROM Tb_Prevenda WHERE ID_Prevenda = :pedido"),
                                      {{QStringLiteral(":pedido"), pedido}}) &&
                          !agora.vazio();
        if (lido)
            agora.primeiro();
        if (!lido || !recusaPedido(pedido, agora.campo(QStringLiteral("Status")).toInt()))
            m_ctx.msg->erro(QStringLiteral("Pedido não localizado!"), g.TituloSistema);
        return false;
    }
    // Every item of the order is left out until its row is written, in a transaction that also
    // lists the order against the receipt (ItemPrevendaEmVenda): a stop between two items leaves
    // the order to the receipt's close and the items not sold to the order's billed mark, and a
    // stop before its first row leaves it to be given back.
    QSqlDatabase servidor = c.banco();
    ErroBanco ep = el.ok() ? ErroBanco{-1, QStringLiteral("Arquivo local não aberto"), {}} : el;
    if (local.isOpen()) {
        QList<qint64> ids;
        for (const ItemPedido& i : lidos)
            ids << i.id;
        Transacao t(local);
        ep = PedidosCupom::AcrescentaItensFora(local, pedido, ids);
        if (ep.ok() && !t.commit())
            ep = Banco::erroDe(local.lastError());
    }
    if (!ep.ok()) {
        const ErroBanco devolvido = PedidosCupom::DevolveNoServidor(servidor, pedido, serie);
        QString texto = Funcoes_Genericas::TextoErroBD(ep, rotina);
        if (!devolvido.ok())
            texto += QStringLiteral("\r\n") + Funcoes_Genericas::TextoErroBD(devolvido, rotina);
        m_ctx.msg->erro(texto, g.TituloSistema);
        return false;
    }

    const int faturandoAntes = g.FaturandoPrevenda;
    const double pedidoAntes = g.CodigoPrevenda;
    g.FaturandoPrevenda = 1;
    g.CodigoPrevenda = static_cast<double>(pedido);

    int vendidos = 0;
    for (const ItemPedido& i : lidos) {
        g.CodigoItemPrevenda = QString::number(i.codigo);
        g.QuantidadeItemPrevenda = Exato::texto(i.qd, 3);
        g.PrecoItemPrevenda = Exato::texto(i.valorUnitario, 2);
        if (!identificacao.isNull())
            g.IdentificacaoPrevenda = identificacao.toString().trimmed();
        g.EstoqueJaMovimentado = 1;
        g.ItemPrevendaEmVenda = {pedido, i.id, i.descontoItem, i.totalItem, i.estoqueBaixado};
        const bool vendido = m_tela.Venda_Pedido();
        // An item that was not written must not pass its flag or its order item to the next item typed.
        g.EstoqueJaMovimentado = 0;
        g.ItemPrevendaEmVenda = {};
        if (vendido)
            ++vendidos;
    }

    // No item reached the receipt: the order was not billed and goes back to the list. It leaves
    // the receipt's list first (should a row have been written after all), and its give-back
    // waits in the queue when the server does not take it now.
    if (vendidos == 0) {
        g.FaturandoPrevenda = faturandoAntes;
        g.CodigoPrevenda = pedidoAntes;
        QString texto = QStringLiteral("Pedido %1 não faturado: nenhum item entrou no cupom.").arg(pedido);
        ErroBanco ed;
        {
            Transacao t(local);
            ed = g.CupomAberto ? PedidosCupom::Retira(local, g.CodigoCupom, pedido) : ErroBanco{};
            if (ed.ok())
                ed = PedidosCupom::EsqueceItensFora(local, {pedido});
            if (ed.ok())
                ed = PedidosCupom::Enfileira(local, pedido, PedidosCupom::NumeroDevolucao, m_ctx.relogio->hoje());
            if (ed.ok() && !t.commit())
                ed = Banco::erroDe(local.lastError());
        }
        if (!ed.ok())
            texto += QStringLiteral("\r\n") + Funcoes_Genericas::TextoErroBD(ed, rotina);
        else if (!PedidosCupom::AplicaDevolucoes(m_ctx, {pedido}))
            texto += QStringLiteral("\r\nO pedido será devolvido na próxima cópia das vendas para o servidor.");
        m_ctx.msg->erro(texto, g.TituloSistema);
        return false;
    }

    if (!desconto.isNull()) {
        const Dinheiro valor = Dinheiro::deVariant(desconto).value_or(Dinheiro());
        if (valor > Dinheiro())
            aplicaDesconto(pedido, valor);
    }
    if (!cliente.isNull())
        MostraClientePedido(cliente.toLongLong());
    m_tela.LimpaCaixasItem();
    return true;
}

bool ConsultaPedido::recusaPedido(qint64 pedido, int status) {
    EstadoGlobal& g = *m_ctx.g;
    if (status == PedidosCupom::Faturado) {
        m_ctx.msg->erro(QStringLiteral("Pedido %1 já faturado!").arg(pedido), g.TituloSistema);
        return true;
    }
    if (status == PedidosCupom::EmFaturamento) {
        m_ctx.msg->erro(QStringLiteral("Pedido %1 está sendo faturado em outro cupom!\r\n"
                                       "Feche ou cancele aquele cupom antes de faturá-lo aqui.")
                            .arg(pedido),
                        g.TituloSistema);
        return true;
    }
    return false;
}

void ConsultaPedido::aplicaDesconto(qint64 pedido, Dinheiro desconto) {
    EstadoGlobal& g = *m_ctx.g;
    const QString texto = textoBrasil(desconto, false);
    // Limited as the sale's own subtotal discount is: it must leave something to pay on what
    // reached the receipt, and a receipt already totalised takes no other.
    QString recusa;
    if (g.CupomTotalizado == 1)
        recusa = QStringLiteral("Venda Totalizada!");
    else if (g.SubTotalCupom - desconto <= Dinheiro())
        recusa = QStringLiteral("Desconto excedeu o limite");
    if (!recusa.isEmpty()) {
        m_ctx.msg->erro(QStringLiteral("Desconto de %1 do Pedido %2 não aplicado!\r\n%3").arg(texto).arg(pedido).arg(recusa),
                        g.TituloSistema);
        return;
    }
    const double antes = g.DescontoSubTotalValor;
    g.DescontoSubTotalValor = desconto.reais();
    // The operation reads the receipt's subtotal (SubTotalECF) and records it with the discount
    // only once the device took the discount.
    const QString resposta = Comandos_Impressora::DescontoSubTotal(m_ctx, texto, 0);
    if (resposta != QLatin1String("OK")) {
        g.DescontoSubTotalValor = antes;
        m_ctx.msg->erro(QStringLiteral("Desconto de %1 do Pedido %2 não aplicado!\r\n%3").arg(texto).arg(pedido).arg(resposta),
                        g.TituloSistema);
        return;
    }
    g.TipoDescontoSubTotal = QStringLiteral("V");
    // Due is the receipt's own subtotal after the discount, earlier and left-out items included.
    // The operation read it again once the discount was recorded: a printer gives it with the
    // discount taken off, the NFC-e screen's box still without it.
    Dinheiro subTotal = Dinheiro::deReais(g.SubTotalECF).value_or(Dinheiro());
    if (g.TecnologiaECF == QLatin1String("NFC-e"))
        subTotal = subTotal - desconto;
    m_tela.definirSubTotal(textoBrasil(subTotal, false));
    g.SubTotalCupom = subTotal;
    m_tela.LinhasDescontoSubTotal(desconto);
}

void ConsultaPedido::MostraClientePedido(qint64 cliente) {
    EstadoGlobal& g = *m_ctx.g;
    Cursor c(QStringLiteral("Frm_Consulta_Pedido.Ado_PedidoCliente"));
    c.apontar(Funcoes_Genericas::FonteServidor(m_ctx));
    if (!c.abrir(QStringLiteral("SELECT * FROM CLIENTES WHERE ID_Codigo = :cliente"), {{QStringLiteral(":cliente"), cliente}})) {
        falhaBanco(motivoBanco(QStringLiteral("Frm_Consulta_Pedido.MostraClientePedido"), c));
        return;
    }
    if (c.vazio())
        return;
    c.primeiro();
    if (c.campo(QStringLiteral("CPF")).isNull())
        return;
    auto t = [&](const char* coluna) { return c.texto(QString::fromLatin1(coluna)); };
    auto seNaoNulo = [&](QString& destino, const char* coluna) {
        if (!c.campo(QString::fromLatin1(coluna)).isNull())
            destino = t(coluna).trimmed();
    };
    g.ConsumidorDocumento = t("CPF");
    g.CodigoClienteCupom = c.campo(QStringLiteral("ID_CODIGO")).toDouble();
    g.ConsumidorNome = t("NOME").trimmed();
    g.ConsumidorEndereco = t("ENDERECO").trimmed();
    seNaoNulo(g.ConsumidorNumero, "Numero");
    seNaoNulo(g.ConsumidorComplemento, "Complemento");
    g.ConsumidorBairro = t("BAIRRO").trimmed();
    g.ConsumidorCidade = t("CIDADE").trimmed();
    g.ConsumidorUF = t("UF").trimmed();
    seNaoNulo(g.ConsumidorCEP, "CEP");
    seNaoNulo(g.ConsumidorFone, "Telefone");
    seNaoNulo(g.ConsumidorEmail, "Email");
    g.ConsumidorCodigoMunicipio = t("Cod_Cidade").trimmed();
    g.ConsumidorCodigoUF = t("Cod_UF").trimmed();
    seNaoNulo(g.ConsumidorIE, "IE");
    g.DocumentoCliente = t("CPF").trimmed();

    using ClienteVenda::Linha;
    g.ClienteCupom[0] = Linha(t("CPF"), 30);
    g.ClienteCupom[1] = Linha(t("Nome"), 40);
    g.ClienteCupom[2] = Linha(t("Endereco") + u' ' + t("Numero") + u' ' + t("Complemento"), 40);
    g.ClienteCupom[3] = Linha(t("Bairro") + QStringLiteral("  ") + t("Cidade") + QStringLiteral(" - ") + t("UF"), 40);
    g.ClienteCupom[4] = QStringLiteral("TELEFONE: ") + t("Telefone").trimmed();
    if (!c.campo(QStringLiteral("Mat_Cartao")).isNull()) {
        g.ClienteCupom[5] = QStringLiteral("Matriculo Cartão: ") + t("Mat_Cartao").trimmed();
        g.ClienteCupom[6] = QStringLiteral("PD: ") + t("DP").trimmed();
    }
    m_tela.MostraCli(1);
}

} // namespace lumivo
