/*
 * Takes one product line of an invoice from lookup to storage. A lookup fills the boxes and the
 * tax indexes from the product's row, leaving a box recalculates the total and the tax amounts
 * from those indexes, and the confirmation validates the boxes and saves. The boxes are
 * Brazilian-format texts converted to exact decimals at each use, so the texts are the working
 * state. Saving writes the item, the product's data and the stock movement under one transaction,
 * then clears the window and tells the invoice. A lookup must come before a save, because the save
 * uses the product it found.
 */
#include "purchases/ItemEntrada.h"

#include "base/ConectaBancos.h"
#include "base/Contexto.h"
#include "base/ErroConfiguracao.h"
#include "base/Exato.h"
#include "base/Mensagens.h"
#include "base/NumeroBrasil.h"
#include "products/RepositorioProdutos.h"
#include "purchases/NotaEntrada.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace lumivo {

namespace {

// These texts are also compared with the boxes as strings, so changing their number of decimals
// would break the "not filled in" tests in Txt_Qd_LostFocus, ValidaDados and GRAVA_DADOS.
const QString Zero2 = QStringLiteral("0,00");
const QString Zero4 = QStringLiteral("0,0000");
const QString Zero6 = QStringLiteral("0,000000");
// Decimals of an index kept "unrounded": far beyond any percentage a box can produce.
constexpr int CasasIndice = 10;
constexpr int DigitosValorMaxItem = 15;

Decimal cem() { return Decimal::inteiro(100); }

// "#0.00" and its kin: no grouping, halves away from zero.
QString formato(const Decimal& d, int casas) { return textoDecimalBrasil(d.arredondado(casas), casas, false); }
// The amount boxes' own form: grouping, halves away from zero.
QString agrupado(const Decimal& d, int casas) { return textoDecimalBrasil(d.arredondado(casas), casas, true); }
// Unlike formato and agrupado this stays a number, so it can feed further arithmetic at the scale
// that will be stored.
Decimal arred(const Decimal& d, int casas) { return Decimal::escalado(d.arredondado(casas), casas); }

// Keeps a null column apart from a stored zero, which lets preenche choose between a default and
// leaving a box alone.
std::optional<Decimal> decimalDe(const QVariant& v) { return v.isNull() ? std::nullopt : Decimal::deVariant(v); }

QString soDigitosItem(const QString& t) {
    QString r;
    for (const QChar c : t)
        if (c >= u'0' && c <= u'9')
            r += c;
    return r;
}

// "000" and "0000": a number is zero-filled, any other text stays as it is.
QString zeros(const QString& texto, int largura) {
    // For a width of 3, "60" and "0060" both give "060"; a number already wider than the width is
    // not cut.
    const QString t = texto.trimmed();
    const auto n = digitosInteiro(t);
    return n ? QString::number(*n).rightJustified(largura, u'0') : t;
}

QVariant exato(const Decimal& d, int casas) { return Exato::banco(d.arredondado(casas), casas); }

bool rodarItem(QSqlQuery& q, const QString& sql, const QVariantMap& binds, ErroBanco& erro) {
    return Banco::executar(q, sql, binds, erro);
}

} // namespace

// The window opens for an existing invoice, held by reference, so the invoice must outlive this
// object. The type is read once here and only sets m_saida; the save goes by the type stored in
// the database instead.
ItemEntrada::ItemEntrada(Contexto& ctx, NotaEntrada& nota) : m_ctx(ctx), m_nota(nota) {
    // Form.Load
    FormataCampos();
    if (ctx.g->OrigemPesquisaProduto == 64 || ctx.g->OrigemPesquisaProduto == 100) {
        valorUnit = Zero2;
        valorTotal = Zero2;
        qd = QStringLiteral("0,000");
        icms = Zero2;
        nVenda = Zero2;
    }
    const QString tipo = nota.tipo;
    m_saida = tipo == TipoNotaEntrada::Saida || tipo.trimmed() == TipoNotaEntrada::SaidaCupom;
}

// Blank or unreadable text counts as zero, so the calculations never stop on it; ValidaDados is
// where such boxes are refused.
Decimal ItemEntrada::numero(const QString& caixa) const { return lerDecimalBrasil(caixa).value_or(Decimal{}); }

// Not a plain cut: the extra decimal is rounded first. At two decimals 1.239 gives 1.23, but
// 1.2396 becomes 1.240 and gives 1.24. The floor also moves negatives down, so -1.231 gives -1.24.
Decimal ItemEntrada::Truncar(const Decimal& v, int d) {
    // v x 10^d at one decimal, ties to even, then its floor.
    const qint64 umaCasa = v.arredondadoPar(d + 1);
    const qint64 piso = Decimal::escalado(umaCasa, 1).piso(0);
    return Decimal::escalado(piso, d);
}

// A key that yields no new text leaves the box exactly as it was.
QString ItemEntrada::teclaValor(const QString& texto, bool selecionado, QChar tecla, int casas) {
    return TeclaCalculadora(texto, selecionado, tecla, casas, DigitosValorMaxItem).value_or(texto);
}

void ItemEntrada::FormataCampos() {
    valorUnit = Zero6;
    for (QString* c : {&valorTotal, &icms, &nVenda, &bcICMS, &vlICMS, &ipi, &vlIPI, &bcST, &vlST, &icmsST, &vlDesconto,
                       &stDesconto})
        *c = Zero2;
    qd = Zero4;
    cst.clear();
    cfop.clear();
    un = QStringLiteral("UN");
}

// Forgets the product and the searched code along with the boxes, so nothing can be saved until
// another lookup succeeds. The tax indexes are not reset here; preenche does that when the next
// product arrives.
void ItemEntrada::Limpa_Dados() {
    for (QString* c : {&codigo, &descricao, &preco, &estoque, &cfop, &cst, &un, &codFornecedor, &ncm})
        c->clear();
    valorUnit = Zero6;
    valorTotal = Zero2;
    qd = Zero4;
    qdEmbalagem = Zero4;
    for (QString* c : {&icms, &nVenda, &bcICMS, &vlICMS, &ipi, &vlIPI, &bcST, &vlST, &icmsST, &vlDesconto, &stDesconto})
        *c = Zero2;
    consultarHabilitado = true;
    produto.reset();
    codigoConsultado.clear();
    foco = Controle::Codigo;
}

// ---- lookup ----

ItemEntrada::Busca ItemEntrada::Txt_Cod_Vestrak_Enter() {
    if (codigo.trimmed().isEmpty()) {
        m_ctx.msg->erro(QStringLiteral("Código Invalido!"), m_ctx.g->TituloSistema);
        return Busca::Falhou;
    }
    return Cmd_Confirma_Prod_Click();
}

// Ends in one of three ways: one match fills the window, several leave their codes and
// descriptions in correspondencias for escolheProduto to settle, and none or a failure leaves
// produto empty, which blocks the save.
ItemEntrada::Busca ItemEntrada::Cmd_Confirma_Prod_Click() {
    EstadoGlobal& g = *m_ctx.g;
    correspondencias.clear();
    // Until this lookup finds one, no product stands for the box.
    produto.reset();
    // ValidaDados compares the box with this text, so a code edited after the lookup is refused
    // until it is looked up again.
    codigoConsultado = codigo.trimmed();
    if (codigo.trimmed().isEmpty()) {
        m_ctx.msg->erro(QStringLiteral("Entre com o código do Produto!"), QString());
        foco = Controle::Codigo;
        consultarHabilitado = true;
        return Busca::Falhou;
    }
    consultarHabilitado = true;
    const auto naoAchou = [this] {
        m_ctx.msg->erro(QStringLiteral("Produto não encontrado, favor realizar nova Pesquisa"), QString());
        codigo.clear();
        consultarHabilitado = true;
        foco = Controle::Codigo;
        return Busca::Falhou;
    };
    // The code as a number and back (000123 is 123); more digits than a code holds find nothing.
    const auto n = digitosInteiro(codigo.trimmed());
    if (!n)
        return naoAchou();
    ErroBanco erro;
    QList<QVariantMap> achados;
    if (!Produtos::LeProdutosPorCodigo(produtosConsulta(), *n, achados, &erro)) {
        g.RotinaAtual = QStringLiteral("Frm_Entrada_Produto.Cmd_Confirma_Prod_Click");
        Funcoes_Genericas::MostraErroBD(m_ctx, erro);
        return Busca::Falhou;
    }
    for (const QVariantMap& p : std::as_const(achados))
        correspondencias.append({p.value(QStringLiteral("CODIGO")).toLongLong(), p.value(QStringLiteral("DESCRICAO")).toString()});
    if (correspondencias.isEmpty())
        return naoAchou();
    if (correspondencias.size() > 1)
        return Busca::Varios;
    // The one match's row came with it: the window fills from it without reading it again.
    preenche(achados.first());
    return Busca::Achou;
}

// The cursor is pointed again only when the source has changed, so a switch of network mode
// between two lookups is followed without reopening for every search.
Cursor& ItemEntrada::produtosConsulta() {
    const FonteDados fonte = m_ctx.g->ModoRede ? Funcoes_Genericas::FonteServidor(m_ctx)
                                               : Funcoes_Genericas::FonteLocal(m_ctx);
    if (!(m_produtos.fonte() == fonte))
        m_produtos.apontar(fonte);
    return m_produtos;
}

// Settles a lookup with several matches by reading the chosen row again. It leaves
// codigoConsultado alone, since the box still holds the text that was searched; on failure produto
// keeps its value, which that lookup had emptied.
void ItemEntrada::escolheProduto(qint64 cod) {
    EstadoGlobal& g = *m_ctx.g;
    ErroBanco erro;
    std::optional<QVariantMap> p;
    if (!Produtos::LeProduto(produtosConsulta(), cod, p, &erro)) {
        g.RotinaAtual = QStringLiteral("Frm_Entrada_Produto.Cmd_Confirma_Prod_Click");
        Funcoes_Genericas::MostraErroBD(m_ctx, erro);
        return;
    }
    if (!p) {
        m_ctx.msg->erro(QStringLiteral("Produto não encontrado, favor realizar nova Pesquisa"), QString());
        codigo.clear();
        foco = Controle::Codigo;
        return;
    }
    preenche(*p);
}

// Replaces the product data and the indexes together, so both always belong to the same row. The
// focus then goes to the supplier code, the first box to check.
void ItemEntrada::preenche(const QVariantMap& p) {
    const auto v = [&p](const char* c) { return p.value(QString::fromLatin1(c)); };
    produto = v("CODIGO").toLongLong();
    consultarHabilitado = false;
    descricao = v("DESCRICAO").toString();
    const Decimal precoProduto = decimalDe(v("PRECO")).value_or(Decimal{});
    const Decimal qdProduto = decimalDe(v("QD")).value_or(Decimal{});
    preco = agrupado(precoProduto, 2);
    estoque = agrupado(qdProduto, 2);
    // Saved later as the item's Est_Ant, so it is the stock at the time of the lookup, not of the
    // save.
    EstoqueAnterior = qdProduto;
    icms = Zero2;
    qd = Zero4;
    nVenda = agrupado(precoProduto, 2);
    const QVariant forn = v("CODIGO_FORN");
    codFornecedor = forn.isNull() ? QString() : forn.toString();
    CodFornProduto = codFornecedor;
    ncm = v("COD_NCM").isNull() ? QString() : v("COD_NCM").toString();
    // For these three columns a null leaves the box as it stands, unlike the supplier code and the
    // NCM, which a null empties.
    if (!v("CST").isNull())
        cst = v("CST").toString();
    if (!v("CFOP_ENTRADA").isNull())
        cfop = v("CFOP_ENTRADA").toString();
    if (!v("UN_ENTRADA").isNull())
        un = v("UN_ENTRADA").toString();
    const auto compra = decimalDe(v("VALOR_COMPRA"));
    valorUnit = compra ? formato(*compra, 6) : QStringLiteral("0.000000");
    if (const auto emb = decimalDe(v("QD_EMBALAGEM"))) {
        qdEmbalagem = formato(*emb, 4);
        QdEmbalagem = *emb;
    } else {
        qdEmbalagem = Zero4;
    }
    // Calcula_BC works only on indexes above zero, so one left from the previous product would tax
    // this one.
    IndiceBC = AliquotaICMS = IndiceIPI = IndiceBCST = AliquotaICMSST = Decimal{};
    if (const auto d = decimalDe(v("INDICE_BC")))
        IndiceBC = arred(*d, 2);
    if (const auto d = decimalDe(v("INDICE_BC_ST")))
        IndiceBCST = arred(*d, 2);
    if (const auto d = decimalDe(v("ST_ICMS_ST"))) {
        AliquotaICMSST = arred(*d, 2);
        icmsST = formato(*d, 2);
    }
    if (const auto d = decimalDe(v("INDICE_IPI")))
        IndiceIPI = *d;
    if (const auto d = decimalDe(v("ST_IPI")))
        ipi = formato(*d, 2);
    // The rate is kept both as a number and as box text, but Calcula_BC reads it again from the
    // box, so a typed rate wins.
    if (const auto d = decimalDe(v("ST_ENTRADA"))) {
        AliquotaICMS = arred(*d, 2);
        icms = formato(*d, 2);
    } else {
        icms = Zero2;
    }
    foco = Controle::CodFornecedor;
}

void ItemEntrada::Cmd_Consultar_Prod_Click() { m_ctx.g->OrigemPesquisaProduto = 2; }

// Only fills the box, with the digits of the chosen code; the product is not read until the lookup
// runs.
void ItemEntrada::codigoEscolhido(const QString& cod) { codigo = soDigitosItem(cod).left(MaxDigitosCodigo); }

// ---- tax amounts ----

void ItemEntrada::Calcula_BC() {
    // For a total of 200,00, a base index of 50 and a rate of 18, the ICMS base is 100,00 and the
    // tax 18,00. With an ST index of 140 and a rate of 18, the ST base is 280,00, its tax 50,40,
    // and 32,40 remains after the 18,00 is taken off. Each group needs an index above zero;
    // otherwise its boxes keep what they show.
    const Decimal t = numero(valorTotal);
    Decimal valorIcms;
    if (IndiceBC.sinal() > 0) {
        AliquotaICMS = numero(icms);
        const Decimal bc = arred(t * IndiceBC.porDezElevado(2), 2);
        bcICMS = formato(bc, 2);
        // Cutting at three decimals and then at two keeps 18.4996 at 18.49, where a single cut at
        // two would round it to 18.500 first and give 18.50.
        valorIcms = Truncar(Truncar((bc * AliquotaICMS).porDezElevado(2), 3), 2);
        vlICMS = formato(valorIcms, 2);
    }
    if (IndiceBCST.sinal() > 0) {
        AliquotaICMSST = numero(icmsST);
        const Decimal bcst = Truncar(Truncar((t * IndiceBCST).porDezElevado(2), 3), 2);
        bcST = formato(bcst, 2);
        // The item's own ICMS is deducted here; it is zero when the first block did not run, and
        // then the whole ST amount stays.
        const Decimal st = Truncar(Truncar((bcst * AliquotaICMSST).porDezElevado(2) - valorIcms, 3), 2);
        vlST = formato(st, 2);
    }
    if (IndiceIPI.sinal() > 0)
        vlIPI = formato(Truncar((IndiceIPI * t).porDezElevado(2), 2), 2);
}

void ItemEntrada::Txt_Qd_LostFocus() {
    // The test is on the text, so only a box left at 0,0000 becomes one unit; a zero typed as 0
    // stays zero.
    if (qd == Zero4)
        qd = QStringLiteral("1,0000");
    // Overwrites a total typed by hand, and the taxes follow from the new one.
    valorTotal = agrupado(numero(qd) * numero(valorUnit), 2);
    Calcula_BC();
}

void ItemEntrada::Txt_Val_Unit_LostFocus() {
    if (valorUnit.isEmpty())
        valorUnit = QStringLiteral("1");
    valorTotal = agrupado(numero(qd) * numero(valorUnit), 2);
    Calcula_BC();
}

// Quantity and unit price are left alone, so a typed total may differ from their product, for
// instance after a rounding on the invoice.
void ItemEntrada::Txt_Val_Total_LostFocus() { Calcula_BC(); }

// Turns a typed base back into a percentage of the total. A base of 100,00 on 300,00 gives
// 33.3333333333, and Calcula_BC brings that back to 100,00; at two decimals, 33.33 would give
// 99,99.
void ItemEntrada::Txt_BC_ICMS_LostFocus() {
    // A zero total has no share: the index is 0.
    IndiceBC = Decimal::dividido(numero(bcICMS) * cem(), numero(valorTotal), CasasIndice).value_or(Decimal{});
}

// The ST index is rounded to two decimals, the scale at which GRAVA_DADOS stores it in the
// product.
void ItemEntrada::Txt_BC_ICMS_ST_LostFocus() {
    const auto i = Decimal::dividido(numero(bcST) * cem(), numero(valorTotal), 2);
    IndiceBCST = i.value_or(Decimal{});
}

// Works from the rate and base boxes, not from the index, so it also gives an amount when the
// index is zero.
void ItemEntrada::Txt_VL_ICMS_GotFocus() {
    vlICMS = formato(Truncar((numero(icms) * numero(bcICMS)).porDezElevado(2), 2), 2);
}

void ItemEntrada::Txt_VL_ICMS_ST_GotFocus() { Calcula_BC(); }

// ---- checks and save ----

void ItemEntrada::mensagemItem(const QString& texto, Controle c) {
    m_ctx.msg->mostrar({QString(), texto, Icone::Nenhum, Botoes::Ok, 1});
    foco = c;
}

// Stops at the first box that fails, with one message and the focus on that box, so the order of
// the tests is the order in which the user is led through them. It changes no data.
bool ItemEntrada::ValidaDados() {
    const auto numerico = [](const QString& t) { return digitosInteiro(t.trimmed()).has_value(); };
    const auto comecaDigito = [](const QString& t) { return !t.isEmpty() && t.at(0).isDigit(); };
    // A filled box is not enough: a product must have been found, and for the very text now in the
    // box.
    if (codigo.trimmed().isEmpty() || !numerico(codigo) || !produto || codigo.trimmed() != codigoConsultado) {
        mensagemItem(QStringLiteral("Entre com o Código do Produto\r\nOu Consulta Não Realizada"), Controle::Codigo);
        return false;
    }
    if (codFornecedor.trimmed().isEmpty() || !numerico(codFornecedor)) {
        mensagemItem(QStringLiteral("Entre com o Código do Fornecedor\r\nOu Consulta Não Realizada"),
                     Controle::CodFornecedor);
        return false;
    }
    if (ncm.trimmed().isEmpty() || !numerico(ncm)) {
        mensagemItem(QStringLiteral("Entre com o Código NCM\r\nOu Consulta Não Realizada"), Controle::NCM);
        return false;
    }
    if (qdEmbalagem == Zero4 || !lerDecimalBrasil(qdEmbalagem)) {
        mensagemItem(QStringLiteral("Entre com o quantidade do produto por embalagem\r\nOu quantidade da embalagem Inválida"),
                     Controle::QdEmbalagem);
        return false;
    }
    // Refuses an empty or negative text, as neither starts with a digit, but lets 0,00 through.
    if (!comecaDigito(valorTotal)) {
        mensagemItem(QStringLiteral("Valor Total do Produto Inválido!\r\nOu Quantidade Não Informada."), Controle::ValorTotal);
        return false;
    }
    if (!comecaDigito(qd)) {
        mensagemItem(QStringLiteral("Entre com a Quantidade Adquirida do Produto\r\nOu Quantidade Inválida"), Controle::Qd);
        return false;
    }
    // Only an empty box is refused; a rate of 0,00 is accepted.
    if (icms.isEmpty()) {
        mensagemItem(QStringLiteral("Entre com o ICMS de Compra do Produto"), Controle::ICMS);
        return false;
    }
    // The sale price is asked only where it is shown: an exit keeps the product's price.
    if (precoVisivel() && nVenda == Zero2) {
        mensagemItem(QStringLiteral("Preço de Venda do Produto Inválido"), Controle::NVenda);
        return false;
    }
    // As the invoice's header: four digits, the first the operation's origin (never 0).
    const QString c = cfop.trimmed();
    if (c.size() != NotaEntrada::MaxDigitosCFOP || c.startsWith(u'0') || !numerico(c)) {
        mensagemItem(QStringLiteral("CFOP Inválido"), Controle::CFOP);
        return false;
    }
    if (cst.isEmpty()) {
        mensagemItem(QStringLiteral("CST Inválido"), Controle::CST);
        return false;
    }
    return true;
}

bool ItemEntrada::Cmd_Confirma_Venda_Click() {
    // Taken from the box again because the user may have changed the package since the lookup, and
    // GRAVA_DADOS multiplies and divides by this number. A zero ends here, before the other
    // checks.
    QdEmbalagem = numero(qdEmbalagem);
    if (QdEmbalagem.zero()) {
        m_ctx.msg->erro(QStringLiteral("Quantidade da embalagem não informada!"), m_ctx.g->TituloSistema);
        return false;
    }
    if (!ValidaDados())
        return false;
    return GRAVA_DADOS();
}

// Needs produto to hold a value and QdEmbalagem to be current, which Cmd_Confirma_Venda_Click
// ensures. The header, the product and the last item number are read before anything is written,
// so refusals for a missing or cancelled invoice touch no row.
bool ItemEntrada::GRAVA_DADOS() {
    EstadoGlobal& g = *m_ctx.g;
    g.RotinaAtual = QStringLiteral("Frm_Entrada_Produto.GRAVA_DADOS");
    const EstadoNotaEntrada& e = m_nota.estado;
    // The product the lookup or the chooser found, which ValidaDados holds to the code box.
    const qint64 cod = *produto;
    const auto falhaBanco = [this](const ErroBanco& erro) {
        Funcoes_Genericas::MostraErroBD(m_ctx, erro);
        return false;
    };
    ErroBanco erro;
    QSqlDatabase db = Banco::conexao(m_nota.fonte(), &erro);
    if (!db.isOpen())
        return falhaBanco(erro);
    // The item, the product and the stock must change together: a return before the commit below
    // leaves the transaction uncommitted.
    Transacao t(db);
    const QVariantMap chave{{QStringLiteral(":nf"), e.NumeroNFEntrada}, {QStringLiteral(":cnpj"), e.CNPJFornecedorEntrada}};

    // The invoice's stored header decides the stock direction, as its deletion will.
    QSqlQuery h(db);
    // If several headers share the number and supplier, the one with the lowest ID_Entrada is
    // used.
    if (!rodarItem(h, QStringLiteral("SELECT Tipo, Status, Data FROM Tb_Entrada WHERE NF = :nf AND CNPJ = :cnpj ORDER BY ID_Entrada"),
                   chave, erro))
        return falhaBanco(erro);
    if (!h.next()) {
        m_ctx.msg->erro(QStringLiteral("Erro! Entrar com os dados da NF"), g.TituloSistema);
        return false;
    }
    const QString tipoGravado = h.value(0).toString();
    if (h.value(1).toString().trimmed() == QStringLiteral("CANCELADA")) {
        // A cancelled invoice has given its stock back; an item added now would move it again.
        m_ctx.msg->erro(QStringLiteral("NF Cancelada: não é possível incluir produtos."), g.TituloSistema);
        return false;
    }

    // The product is the one of this code in the purchase window's database, read again now.
    QSqlQuery p(db);
    if (!rodarItem(p, QStringLiteral("SELECT CODIGO_FORN FROM PRODUTOS WHERE CODIGO = :cod"), {{QStringLiteral(":cod"), cod}},
                   erro))
        return falhaBanco(erro);
    QStringList fornGravado;
    while (p.next())
        fornGravado << p.value(0).toString().trimmed();
    // No row or a duplicate code both stop the save, since the update and the stock movement go by
    // code alone.
    if (fornGravado.size() != 1) {
        m_ctx.msg->erro(QStringLiteral("Problemas na Atuaização da Tabela PRODUTOS durante a Entrada de NF"),
                        g.TituloSistema);
        return false;
    }

    // Numbered after the invoice's highest item, so a reopened invoice never repeats a number.
    QSqlQuery m(db);
    if (!rodarItem(m, QStringLiteral("SELECT MAX(N_Item) FROM Tb_EntradaXItem WHERE NF = :nf AND CNPJ = :cnpj"), chave, erro) ||
        !m.next())
        return falhaBanco(erro);
    // An invoice without items has a null maximum, read as 0, so its first item is 1; after a
    // highest item of 7 comes 8.
    const int nItem = m.value(0).toInt() + 1;

    const auto dataNota = NotaEntrada::dataDigitada(m_nota.dataEmissao);
    // Without a readable typed date the item takes the date of the stored header.
    const QVariant data = dataNota ? QVariant(*dataNota) : h.value(2);
    const Decimal qdNota = numero(qd);
    const Decimal unit = numero(valorUnit);
    const Decimal total = numero(valorTotal);
    // The invoice counts packages and the stock counts units: 2 packages of 12 at 30,00 put 24 in
    // stock at a unit cost of 2,500. The price is rounded to cents before the division.
    const Decimal estoqueItem = arred(qdNota * QdEmbalagem, 6);
    const Decimal custo = Decimal::dividido(arred(unit, 2), QdEmbalagem, 3).value_or(Decimal{});
    // The item records the supplier code the product already had, and the typed one only if that
    // was blank; the product itself always takes the typed one further down.
    const QString codForn = fornGravado.first().isEmpty() ? codFornecedor.trimmed() : fornGravado.first();
    const int sentido = TipoNotaEntrada::sentidoEstoque(tipoGravado);

    // QD_Item_NF and Vlr_Item_NF keep the quantity and price as invoiced, while QD and Valor_Unit
    // hold the stock quantity and unit cost, the columns the stock extract reads. Tipo is 1 for an
    // entry and null for other types.
    QVariantMap item{
        {QStringLiteral(":nf"), e.NumeroNFEntrada},
        {QStringLiteral(":cnpj"), e.CNPJFornecedorEntrada},
        {QStringLiteral(":data"), data},
        {QStringLiteral(":nitem"), nItem},
        {QStringLiteral(":codigo"), cod},
        {QStringLiteral(":descricao"), descricao.trimmed()},
        {QStringLiteral(":qdnf"), exato(qdNota, CasasQd)},
        {QStringLiteral(":vlrnf"), exato(unit, CasasValorUnit)},
        {QStringLiteral(":total"), exato(total, 2)},
        {QStringLiteral(":stcompra"), exato(numero(icms), 2)},
        {QStringLiteral(":preco"), exato(numero(nVenda), 2)},
        {QStringLiteral(":estant"), exato(EstoqueAnterior, 3)},
        {QStringLiteral(":tipo"), tipoGravado == TipoNotaEntrada::Entrada ? QVariant(1) : QVariant(QMetaType(QMetaType::Int))},
        {QStringLiteral(":codforn"), codForn},
        {QStringLiteral(":cfop"), cfop.trimmed()},
        {QStringLiteral(":cst"), cst},
        {QStringLiteral(":bc"), exato(numero(bcICMS), 2)},
        {QStringLiteral(":vicms"), exato(numero(vlICMS), 2)},
        {QStringLiteral(":stipi"), exato(numero(ipi), 2)},
        {QStringLiteral(":vipi"), exato(numero(vlIPI), 2)},
        {QStringLiteral(":qd"), exato(estoqueItem, 6)},
        {QStringLiteral(":bcst"), exato(numero(bcST), 2)},
        {QStringLiteral(":vst"), exato(numero(vlST), 2)},
        {QStringLiteral(":stst"), exato(numero(icmsST), 2)},
        {QStringLiteral(":stdesc"), exato(numero(stDesconto), 2)},
        {QStringLiteral(":vdesc"), exato(numero(vlDesconto), 2)},
        {QStringLiteral(":un"), un},
        {QStringLiteral(":vunit"), exato(custo, 3)},
    };
    QSqlQuery i(db);
    if (!rodarItem(i,
                   QStringLiteral("INSERT INTO Tb_EntradaXItem (NF, CNPJ, Data, N_Item, Codigo, Descricao, QD_Item_NF, "
                                  "Vlr_Item_NF, Valor_Total, ST_Compra, Preco_Venda, Est_Ant, Tipo, Cod_Forn, CFOP, CST, "
                                  "B_Calc_ICMS, Valor_ICMS, ST_IPI, Valor_IPI, QD, B_Calc_ICMS_ST, Valor_ICMS_ST, "
                                  "ST_ICMS_ST, ST_Desconto, VL_Desconto, UN_Entrada, Valor_Unit) VALUES (:nf, :cnpj, "
                                  ":data, :nitem, :codigo, :descricao, :qdnf, :vlrnf, :total, :stcompra, :preco, :estant, "
                                  ":tipo, :codforn, :cfop, :cst, :bc, :vicms, :stipi, :vipi, :qd, :bcst, :vst, :stst, "
                                  ":stdesc, :vdesc, :un, :vunit)"),
                   item, erro))
        return falhaBanco(erro);

    // The product takes its supplier code, NCM and CST from every item; only a purchase gives it
    // its price, package, cost and tax data: an outgoing note is no purchase, and its sale values
    // would show as the last purchase.
    const Decimal t2 = arred(total, 2);
    // The product stores percentages, not amounts: a base of 50,00 on a total of 200,00 gives 25.
    // A zero total gives 0.
    const auto indice = [&t2](const Decimal& parte, int casas) {
        return Decimal::dividido(arred(parte, 2) * cem(), t2, casas).value_or(Decimal{});
    };
    // Only the product's copy is zero-filled; the item keeps the CST as typed.
    const QString cstProduto = zeros(cst, 3);
    QVariantMap colunas{
        {QStringLiteral("CODIGO_FORN"), codFornecedor.trimmed()},
        {QStringLiteral("Cod_NCM"), ncm.trimmed()},
        {QStringLiteral("CST"), cstProduto},
    };
    if (tipoGravado == TipoNotaEntrada::Entrada) {
        // Indice_BC goes in as exact text with its ten decimals, so the next purchase can rebuild
        // the same base, while the other values are rounded to their own scales.
        colunas.insert(QVariantMap{
            {QStringLiteral("PRECO"), exato(numero(nVenda), 2)},
            {QStringLiteral("QD_EMBALAGEM"), Exato::banco(QdEmbalagem.arredondado(5), 5)},
            {QStringLiteral("VALOR_COMPRA"), exato(unit, 2)},
            {QStringLiteral("DATA_COMPRA"), data},
            {QStringLiteral("Custo_Unitario"), exato(custo, 3)},
            {QStringLiteral("ST_ENTRADA"), exato(numero(icms), 2)},
            {QStringLiteral("CFOP_ENTRADA"), zeros(cfop.trimmed(), 4)},
            {QStringLiteral("UN_ENTRADA"), un.trimmed()},
            {QStringLiteral("Indice_BC"), indice(numero(bcICMS), CasasIndice).textoExato()},
        });
        // A CST typed as 60 or 10 is the 060 or 010 the product stores.
        if (cstProduto == QStringLiteral("060") || cstProduto == QStringLiteral("010")) {
            colunas.insert(QStringLiteral("Indice_BC_ST"), exato(indice(numero(bcST), 2), 2));
            colunas.insert(QStringLiteral("ST_ICMS_ST"), exato(numero(icmsST), 2));
        }
        // Without an IPI amount the product keeps the index and rate it already had instead of
        // having them set to zero.
        if (vlIPI != Zero2) {
            colunas.insert(QStringLiteral("Indice_IPI"), exato(indice(numero(vlIPI), 2), 2));
            colunas.insert(QStringLiteral("ST_IPI"), exato(numero(ipi), 2));
        }
    }
    if (!Produtos::AtualizaProduto(db, cod, colunas, &erro))
        return falhaBanco(erro);
    EstoqueServidorEntrada servidor(m_ctx);
    // Stock moves in signed thousandths, so an entry of 24 units passes 24000 and a direction of
    // zero moves nothing. The server's movement comes last, after the other writes have succeeded,
    // and its failure stops the commit.
    if (sentido != 0 && (!Produtos::MovimentaEstoque(db, cod, sentido * estoqueItem.arredondado(3), &erro) ||
                         !servidor.mover(cod, sentido * estoqueItem.arredondado(3), erro)))
        return falhaBanco(erro);
    if (!t.commit())
        return falhaBanco(Banco::erroDe(db.lastError()));
    // Confirmed only after the commit, so a save that fails here never confirms the server's
    // movement.
    servidor.confirmar();

    // The window is cleared and the invoice's item count raised only now, so after a failed save
    // the boxes still hold what was typed and the user can try again.
    Limpa_Dados();
    m_nota.estado.QtdItensNFEntrada = static_cast<qint16>(m_nota.estado.QtdItensNFEntrada + 1);
    m_nota.ItemGravado();
    return true;
}

} // namespace lumivo
