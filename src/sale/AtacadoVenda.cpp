#include "sale/AtacadoVenda.h"

#include "base/Banco.h"
#include "base/Contexto.h"
#include "base/Exato.h"
#include "base/Mensagens.h"
#include "nfce/CupomLocal.h"
#include "sale/ClienteVenda.h"
#include "sale/RecuperaNFCe.h"
#include "sale/VendaItem.h"
#include "salerecord/Cancela_Cupom.h"

#include <QDate>
#include <QEventLoop>
#include <QHash>
#include <QSqlQuery>
#include <QTimer>

namespace lumivo {

namespace Funcoes_NFCe {

std::optional<Dinheiro> PrecoAtacado(Contexto& ctx, const QString& codigo, qint64 quantidade) {
    if (!ctx.form2)
        return std::nullopt;
    bool numero = false;
    const qint64 procurado = codigo.trimmed().toLongLong(&numero);
    if (!numero)
        return std::nullopt;
    // Read by its code from the sale's list; the list's current row is the item road's and
    // stays where it is. A product the list cannot give does not qualify.
    LinhaProduto linha;
    if (ctx.form2->produtosVenda.ler(ctx.form2->BD, procurado, linha) != ProdutosVenda::Resultado::Achou)
        return std::nullopt;
    const QVariant pode = linha.campo(QStringLiteral("PDV_Atacado"));
    const std::optional<Dinheiro> valor = Dinheiro::deVariant(linha.campo(QStringLiteral("Preco_Atacado")));
    const QVariant minimo = linha.campo(QStringLiteral("QD_Atacado"));
    if (!pode.isNull() && pode.toInt() != 0 && valor && valor->emCentavos() > 0 && !minimo.isNull() &&
        minimo.isValid() && Exato::doBanco(minimo, 3) <= quantidade)
        return valor;
    return std::nullopt;
}

} // namespace Funcoes_NFCe

namespace {

// A live item row of the receipt as it stands and as wholesale makes it: price in thousandths,
// quantity in thousandths, net value in millionths.
struct Linha {
    QVariant chave;
    qint64 qd = 0, preco = 0, liquido = 0;
    QDate data;
    QString tpST, serie;
};

struct Produto {
    qint64 codigo = 0;
    QString descricao;
    // Quantity sold under each description of the product: each is tested on its own.
    QHash<QString, qint64> quantidades;
    QList<Linha> linhas;
    Dinheiro atacado;
    Dinheiro diferenca; // old net minus new net, each to the nearest cent
};

// The sale's customer as the clearing drops it.
struct ClienteSalvo {
    std::array<QString, 7> linhas;
    int selecionado = 0;
    double codigo = 0;
    QString documento, nome, endereco, numero, bairro, cidade, uf, cep, fone, municipio;
    QString complemento, email, ie, codigoUF, pais, documentoCliente;

    static ClienteSalvo de(const EstadoGlobal& g) {
        return {g.ClienteCupom,       g.ClienteSelecionado, g.CodigoClienteCupom, g.ConsumidorDocumento,
                g.ConsumidorNome,     g.ConsumidorEndereco, g.ConsumidorNumero,   g.ConsumidorBairro,
                g.ConsumidorCidade,   g.ConsumidorUF,       g.ConsumidorCEP,      g.ConsumidorFone,
                g.ConsumidorCodigoMunicipio, g.ConsumidorComplemento, g.ConsumidorEmail, g.ConsumidorIE,
                g.ConsumidorCodigoUF, g.ConsumidorCodigoPais, g.DocumentoCliente};
    }
    void restaura(EstadoGlobal& g) const {
        g.ClienteCupom = linhas;
        g.CodigoClienteCupom = codigo;
        g.ConsumidorDocumento = documento;
        g.ConsumidorNome = nome;
        g.ConsumidorEndereco = endereco;
        g.ConsumidorNumero = numero;
        g.ConsumidorBairro = bairro;
        g.ConsumidorCidade = cidade;
        g.ConsumidorUF = uf;
        g.ConsumidorCEP = cep;
        g.ConsumidorFone = fone;
        g.ConsumidorCodigoMunicipio = municipio;
        restauraResto(g);
    }
    // The fields outside the customer block (an e-mail typed for this receipt among them), where
    // the reload left them empty.
    void restauraResto(EstadoGlobal& g) const {
        for (const auto& [destino, valor] : {std::pair{&g.ConsumidorComplemento, &complemento}, {&g.ConsumidorEmail, &email},
                                             {&g.ConsumidorIE, &ie}, {&g.ConsumidorCodigoUF, &codigoUF},
                                             {&g.ConsumidorCodigoPais, &pais}, {&g.DocumentoCliente, &documentoCliente}})
            if (destino->isEmpty())
                *destino = *valor;
    }
};

void esperaComEventos(int ms) {
    QEventLoop laco;
    QTimer::singleShot(ms, &laco, &QEventLoop::quit);
    laco.exec();
}

// The receipt in progress' live items by product, in the order they were sold. Empty when the
// screen's receipt is no sale in progress (nothing sold yet, or a note already issued).
std::optional<QList<Produto>> produtosDoCupom(Contexto& ctx, QSqlDatabase db) {
    const QVariant cupom = ctx.g->CodigoCupom;
    QList<Produto> produtos;
    if (cupom.isNull() || !cupom.isValid())
        return produtos;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT Código, Cod_Produto, Descricao, QD, Valor_Venda, Valor_Liquido, Data, Tp_ST, "
                             "S_Fiscal FROM Tb_ItemXCupom WHERE COALESCE(Status, 0) = 0 AND Cod_Cupom IN "
                             "(SELECT Cod_Cupom FROM Tb_Cupom WHERE Cod_Cupom = ? AND ") +
              Funcoes_NFCe::cupom_local::condicaoEmAndamento(true) + QStringLiteral(") ORDER BY Código"));
    q.addBindValue(cupom);
    if (!q.exec())
        return std::nullopt;
    while (q.next()) {
        const qint64 codigo = q.value(1).toLongLong();
        auto p = std::find_if(produtos.begin(), produtos.end(), [codigo](const Produto& x) { return x.codigo == codigo; });
        if (p == produtos.end()) {
            produtos << Produto{codigo, q.value(2).toString().trimmed(), {}, {}, {}, {}};
            p = produtos.end() - 1;
        }
        Linha l;
        l.chave = q.value(0);
        l.qd = Exato::doBanco(q.value(3), 3);
        l.preco = Exato::doBanco(q.value(4), 3);
        l.liquido = Exato::doBanco(q.value(5), 6);
        l.data = q.value(6).toDate();
        l.tpST = q.value(7).toString().trimmed();
        l.serie = q.value(8).toString();
        p->quantidades[q.value(2).toString()] += l.qd;
        p->linhas << l;
    }
    return produtos;
}

// Re-prices every row of the product and takes the price difference off the day's sum each row
// added to (price times quantity, as the item sale added it and its cancellation takes it back).
bool reprecifica(QSqlDatabase db, Produto& p) {
    const qint64 preco = p.atacado.emCentavos() * 10;
    qint64 antes = 0, depois = 0;
    for (const Linha& l : p.linhas) {
        const qint64 liquido = Exato::arredonda(preco * l.qd, 6, 2) * 10000;
        antes += l.liquido;
        depois += liquido;
        QSqlQuery item(db);
        item.prepare(QStringLiteral("UPDATE Tb_ItemXCupom SET Valor_Venda = ?, Valor_Liquido = ? WHERE Código = ?"));
        item.addBindValue(Exato::banco(preco, 3));
        item.addBindValue(Exato::banco(liquido, 6));
        item.addBindValue(l.chave);
        QSqlQuery dia(db);
        dia.prepare(QStringLiteral("UPDATE Tb_60D SET Val_Liq = Val_Liq - ? "
                                   "WHERE Data_Mov = ? AND Cod_Prod = ? AND ST = ? AND Serie_IF = ?"));
        dia.addBindValue(Exato::banco((l.preco - preco) * l.qd, 6));
        dia.addBindValue(l.data);
        dia.addBindValue(p.codigo);
        dia.addBindValue(Sintegra::SituacaoDoDia(l.tpST));
        dia.addBindValue(l.serie);
        if (!item.exec() || !dia.exec())
            return false;
    }
    p.diferenca = Dinheiro::centavos(Exato::arredonda(antes, 6, 2) - Exato::arredonda(depois, 6, 2));
    return true;
}

} // namespace

AtacadoVenda::AtacadoVenda(Contexto& ctx, VendaItem& tela) : espera(esperaComEventos), m_ctx(ctx), m_tela(tela) {}

void AtacadoVenda::Aplica_Preco_Atacado() {
    EstadoGlobal& g = *m_ctx.g;
    if (g.CupomTotalizado == 1) {
        m_ctx.msg->erro(QStringLiteral("Venda Totalizada!"), g.TituloSistema);
        return;
    }
    const QString documento = g.ConsumidorDocumento;
    const QString mensagemErro = QStringLiteral("Erro ao Aplicar Preço de Atacado!");
    QSqlDatabase db = Banco::conexao(Funcoes_NFCe::cupom_local::arquivoLocal(m_ctx));
    if (!db.isOpen()) {
        m_ctx.msg->erro(mensagemErro, g.TituloSistema);
        return;
    }
    std::optional<QList<Produto>> lidos = produtosDoCupom(m_ctx, db);
    if (!lidos) {
        m_ctx.msg->erro(mensagemErro, g.TituloSistema);
        return;
    }
    if (lidos->isEmpty()) {
        m_ctx.msg->aviso(QStringLiteral("Não há itens registrados!"), g.TituloSistema);
        return;
    }

    // All of the receipt's re-pricing, or none of it, before anything is shown.
    QList<Produto> elegiveis;
    {
        Transacao t(db);
        for (Produto& p : *lidos) {
            // A product sold under two descriptions qualifies when one of them reaches the
            // threshold; all of its rows are then re-priced.
            std::optional<Dinheiro> preco;
            for (auto q = p.quantidades.cbegin(); q != p.quantidades.cend() && !preco; ++q)
                preco = Funcoes_NFCe::PrecoAtacado(m_ctx, QString::number(p.codigo), q.value());
            if (!preco)
                continue;
            p.atacado = *preco;
            if (!reprecifica(db, p)) {
                t.rollback();
                m_ctx.msg->erro(mensagemErro, g.TituloSistema);
                return;
            }
            elegiveis << p;
        }
        if (!t.commit()) {
            m_ctx.msg->erro(mensagemErro, g.TituloSistema);
            return;
        }
    }

    Dinheiro economia;
    for (const Produto& p : elegiveis) {
        if (p.diferenca > Dinheiro())
            m_tela.AguardeOn(QStringLiteral("Aplicando valor de atacado no item : ") + p.descricao.left(20) +
                             QStringLiteral("!"));
        espera(esperaItemMs);
        economia += p.diferenca;
    }
    if (economia <= Dinheiro())
        return;

    const Dinheiro total = Dinheiro::deReais(g.ValorEconomizado).value_or(Dinheiro()) + economia;
    g.ValorEconomizado = total.reais();
    g.InformacaoAdicional =
        QStringLiteral("Você economizou R$ ") + Exato::texto(total.emCentavos(), 2) + QStringLiteral(" nessa compra!");
    m_tela.AguardeOn(g.InformacaoAdicional);
    espera(esperaEconomiaMs);

    // The rebuild clears the sale's per-receipt state; the order being billed and the customer
    // belong to this receipt still.
    const double pedido = g.CodigoPrevenda;
    const VendaItem::ItensForaPedido foraPedido = m_tela.ForaPedido;
    const ClienteSalvo cliente = ClienteSalvo::de(g);
    m_tela.IniciaCupomTela();
    m_tela.LimpaTela();
    (void)Funcoes_Genericas::RecuperaNFCe(m_ctx, m_tela);
    g.CodigoPrevenda = pedido;
    m_tela.ForaPedido = foraPedido;
    if (!documento.isEmpty() && g.ModoRede)
        Funcoes_NFCe::Carrega_Cliente_CPF(m_ctx, m_tela, documento);
    if (g.ClienteSelecionado == 0 && cliente.selecionado == 1) {
        // A customer the server does not hold (typed by hand, or the server away).
        cliente.restaura(g);
        m_tela.MostraCli(1);
    } else {
        cliente.restauraResto(g);
    }
    g.CupomAberto = true;
}

} // namespace lumivo
