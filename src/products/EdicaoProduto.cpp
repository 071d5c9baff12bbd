/*
 * Holds the state and rules of the product form: the texts of its boxes, the mode in LbAcao and
 * the exact stock in m_estoque. A product enters through Form_Activate as new or through
 * preencheDe as a registered row, and is saved by cmdOK_Click, which runs ValidaDados and then
 * GravaProduto. Saving relies on those checks, so that order matters. The handlers touch no
 * widgets: they set texts, enabling flags and foco for the window to apply. DefineAcao keeps mode
 * and flags in step, and LimpaTela empties the form after a save, a deletion or a clearing.
 */
#include "products/EdicaoProduto.h"

#include "base/Banco.h"
#include "base/ConectaBancos.h"
#include "base/Contexto.h"
#include "base/ErroConfiguracao.h"
#include "base/LimitesVenda.h"
#include "base/Mensagens.h"
#include "base/NumeroBrasil.h"
#include "base/Variaveis_Globais.h"
#include "products/CadastroUnidades.h"
#include "products/RepositorioProdutos.h"

#include <QSqlQuery>

namespace lumivo {

namespace {

const QString Novo = QStringLiteral("Novo");
const QString Altera = QStringLiteral("Altera");

bool numeroBrasil(const QString& t) { return lerDecimalBrasil(t).has_value(); }

// Empty text answers false, so ValidaDados tests for emptiness separately before it asks this.
bool comecaPorDigito(const QString& t) { return !t.isEmpty() && t.at(0).isDigit(); }

// "#0.00" and its kin in the Brazilian form, without grouping.
QString formato(const QVariant& v, int casas) {
    // A value that cannot be read as a decimal gives empty text; the others are rounded to the
    // given places before being written.
    const auto d = Decimal::deVariant(v);
    return d ? textoDecimalBrasil(d->arredondado(casas), casas, false) : QString();
}

// Zero-fills a whole number to the width: 7 at width 2 gives "07", 123 at width 14 gives
// "00000000000123". A longer number is not cut, and text that is no whole number comes back
// trimmed but otherwise unchanged.
QString comDigitos(const QVariant& v, int largura) {
    const QString t = v.toString().trimmed();
    bool ok = false;
    const qint64 n = t.toLongLong(&ok);
    return ok ? QStringLiteral("%1").arg(n, largura, 10, QLatin1Char('0')) : t;
}

} // namespace

std::optional<Decimal> numeroDaCaixa(const QString& texto) {
    QString t = texto;
    // The dots must go before the comma becomes one. In the other order the new decimal point
    // would be removed too, and "12,50" would read as 1250.
    t.remove(u'.');
    t.replace(u',', u'.');
    return Decimal::deTexto(t);
}

// The list is borrowed, not owned, and may be null; when given, it has to outlive the editor
// because LimpaTela calls it.
EdicaoProduto::EdicaoProduto(Contexto& ctx, ListaDoEditor* lista) : m_ctx(ctx), m_lista(lista) {}

void EdicaoProduto::mensagem(const QString& texto) {
    m_ctx.msg->mostrar({m_ctx.g->TituloSistema, texto, Icone::Nenhum, Botoes::Ok, 1});
}

// The result is false in every case, so a check can show its message, request the focus and leave
// the validation in a single return.
bool EdicaoProduto::recusa(const QString& texto, const char* controle) {
    mensagem(texto);
    foco = QString::fromLatin1(controle);
    return false;
}

// Sets the mode together with the flags that depend on it. Any text other than "Altera" means a
// new product. In "Altera" the code box is locked, because GravaProduto finds the row to update by
// that code.
void EdicaoProduto::DefineAcao(const QString& acao) {
    cmdExcluirHabilitado = false;
    if (acao == Altera) {
        LbAcao = Altera;
        txtCodigoHabilitado = false;
        cmdEstoqueHabilitado = true;
    } else {
        LbAcao = Novo;
        txtCodigoHabilitado = true;
        cmdEstoqueHabilitado = false;
        foco = QStringLiteral("txtCodigo");
    }
}

void EdicaoProduto::Form_Activate(const QString& tag) {
    if (tag == Altera) {
        DefineAcao(Altera);
        return;
    }
    txtCodigo = tag;
    // Without a code the activation ends before the defaults, and the other boxes keep what they
    // hold.
    if (txtCodigo.isEmpty()) {
        cmdEstoqueHabilitado = false;
        return;
    }
    m_estoque = Decimal();
    Txt_Ret_Est = QStringLiteral("0,00");
    Combo1 = QStringLiteral("TRUNCA");
    Combo2 = QStringLiteral("TERCEIROS");
    Combo3 = QStringLiteral("ICMS");
    Combo4 = QStringLiteral("MERCADORIA PARA REVENDA");
    Txt_VL_UltimaCompra = Txt_Estoque_Ideal = txtUnitario = QStringLiteral("0,00");
    Txt_QD_Embalagem = QStringLiteral("0.00000");
    // The Tab sent before the focus is set takes effect after it: the focus ends in the box after
    // the supplier's code, the abbreviation.
    foco = QStringLiteral("Txt_Codigo_Fornecedor");
    tabPendente = true;
}

void EdicaoProduto::LimpaTela() {
    // The loop walks pointers to the members themselves. A text box added to the class has to be
    // added here as well, or its text would carry over into the next product.
    for (QString* caixa : {&txtCodigo, &txtDescricao, &txtAbreviacao, &txtST, &txtDEP, &TxtUN, &Text1,
                           &Txt_Codigo_Fornecedor, &Txt_NCM, &Txt_CST, &Txt_UN_Entrada, &Txt_Codigo_IPI,
                           &Txt_Codigo_TIPE, &Txt_Codigo_Genero, &Txt_Ret_Est, &Combo1, &Combo2, &Combo3, &Combo4})
        caixa->clear();
    // The amounts return to a written zero rather than to empty text: ValidaDados refuses a price
    // of exactly "0,00", and cmdLimpar_Click takes that same text to mean that nothing was
    // entered.
    txtUnitario = Txt_VL_UltimaCompra = Txt_Estoque_Ideal = QStringLiteral("0,00");
    Txt_QD_Embalagem = QStringLiteral("0,00000");
    m_estoque = Decimal();
    if (m_lista)
        m_lista->limpaCodigoPesquisa();
    cmdEstoqueHabilitado = false;
    cmdExcluirHabilitado = false;
}

// The checks run in a fixed order and stop at the first refusal, so the user gets one message at a
// time and the focus goes to the box it speaks of. Nothing is written here except foco and, for a
// bad description, the stock button's flag.
bool EdicaoProduto::ValidaDados() {
    if (txtDescricao.isEmpty() || comecaPorDigito(txtDescricao)) {
        cmdEstoqueHabilitado = false;
        return recusa(QStringLiteral("Entre com a descrição do Produto\nOu Descrição Errada"), "txtDescricao");
    }
    if (txtAbreviacao.isEmpty() || comecaPorDigito(txtAbreviacao))
        return recusa(QStringLiteral("Entre com a descrição abreviada do Produto\nOu Descrição Abreviada Errada"),
                      "txtAbreviacao");
    struct Verificacao {
        bool falhou;
        const char* texto;
        const char* controle;
    };
    // The whole array is evaluated before the loop reads it, so the supplier query runs whenever
    // its box is empty, even if an earlier entry already fails. For one box the emptiness entry
    // stands before the number entry, so an empty box is asked for instead of being called a wrong
    // number.
    const Verificacao verificacoes[] = {
        {txtST.isEmpty(), "Entre com a Situação Tributária do Produto", "txtST"},
        {!numeroBrasil(txtST), "Situação Trbutária do Produto deve ser um número", "txtST"},
        {txtDEP.isEmpty(), "Entre com o Departamento do Produto", "txtDEP"},
        {!numeroBrasil(txtDEP), "Departamento do Produto deve ser um número", "txtDEP"},
        {txtUnitario.isEmpty(), "Entre com o Preço Unitário do Produto", "txtUnitario"},
        {!numeroBrasil(txtUnitario), "Preço Unitário do Produto deve ser um número", "txtUnitario"},
        {txtUnitario == QLatin1String("0,00"), "Preço Unitário não pode ser Zero!", "txtUnitario"},
        {TxtUN.isEmpty(), "Entre com Unidade de Médida do Produto", "TxtUN"},
        {Combo1.isEmpty(), "O Produto ira Truncar ou Arredondar?", "Combo1"},
        {Combo2.isEmpty(), "Entre com o Tipo de Produção", "Combo2"},
        {Combo3.isEmpty(), "Entre com o Tipo de Aliquota", "Combo3"},
        {Combo4.isEmpty(), "Entre com o Tipo de Produto", "Combo4"},
        {Txt_CST.isEmpty(), "Entre com o código CST", "Txt_CST"},
        {Text1.isEmpty(), "Entre com o código CFOP", "Text1"},
        {Txt_UN_Entrada.isEmpty(), "Entre com a unidade de médida do item", "Txt_UN_Entrada"},
        {Txt_QD_Embalagem.isEmpty(), "Entre com a quantidade de item na embalagem de compra", "Txt_QD_Embalagem"},
        // A shop with no supplier registered has no code to give.
        {Txt_Codigo_Fornecedor.isEmpty() && haFornecedores(), "Entre com o código do fornecedor",
         "Txt_Codigo_Fornecedor"},
    };
    for (const Verificacao& v : verificacoes)
        if (v.falhou)
            return recusa(QString::fromUtf8(v.texto), v.controle);
    // A price the till would refuse at every sale is refused here, in the till's words.
    if (dinheiroBrasil(txtUnitario).value_or(Dinheiro()).emCentavos() > LimitesVenda::PrecoMaximoCentavos)
        return recusa(QStringLiteral("Preço unitário acima do limite de R$ %1!")
                          .arg(textoDecimalBrasil(LimitesVenda::PrecoMaximoCentavos, 2)),
                      "txtUnitario");
    // The note of an NFC-e terminal needs the NCM, and an ICMS code of the company's regime: a
    // CSOSN (three digits) under the Simples Nacional, a CST (two) under the others.
    const EstadoGlobal& g = *m_ctx.g;
    // With any other technology these checks are skipped, and a product can be saved without an
    // NCM.
    if (g.TecnologiaECF == QLatin1String("NFC-e")) {
        const QString ncm = Txt_NCM.trimmed();
        if (ncm.size() != 8 || !digitosInteiro(ncm))
            return recusa(QStringLiteral("Entre com o código NCM do Produto (8 dígitos)"), "Txt_NCM");
        // Regimes 1 and 4 take the three-digit form, so a code of two digits such as "00" is
        // refused under them, while under the other regimes it has the right length and a
        // three-digit one is refused.
        const bool simples = g.CodigoRegimeTributario == 1 || g.CodigoRegimeTributario == 4;
        const QString cst = Txt_CST.trimmed();
        if (cst.size() != (simples ? 3 : 2) || !digitosInteiro(cst))
            return recusa(simples ? QStringLiteral("Entre com o CSOSN do Produto (3 dígitos, Simples Nacional)")
                                  : QStringLiteral("Entre com o CST do ICMS do Produto (2 dígitos)"),
                          "Txt_CST");
    }
    return true;
}

bool EdicaoProduto::haFornecedores() {
    QSqlQuery q(Banco::conexao(Funcoes_Genericas::FonteLocal(m_ctx)));
    // A table that cannot be read is taken as holding suppliers: the code is then asked as before.
    return !q.exec(QStringLiteral("SELECT 1 FROM Tb_Fornecedor LIMIT 1")) || q.next();
}

// The fiscal columns a sale needs that the form does not ask: kept when the row has them, else
// the usual ones of a resale product (a sale inside the state, 5405 under tax substitution;
// national origin; PIS and COFINS of other outgoing operations, without rate).
void EdicaoProduto::completaFiscais(QVariantMap& c, const std::optional<QVariantMap>& atual) const {
    const bool substituicao = txtST.trimmed() == QLatin1String("14");
    const std::pair<const char*, QVariant> padroes[] = {
        {"CFOP_ECF", substituicao ? QStringLiteral("5405") : QStringLiteral("5102")},
        {"Origem", QStringLiteral("0")},
        {"CST_PIS", QStringLiteral("49")},
        {"Aliquota_PIS", 0},
        {"CST_Cofins", QStringLiteral("49")},
        {"Aliquota_Cofins", 0}};
    for (const auto& [coluna, padrao] : padroes) {
        const QString nome = QString::fromLatin1(coluna);
        // For a new product atual is empty, so every default applies. For a registered one the
        // default goes in only where the column is null or blank; a filled column is not put into
        // the map. The row's keys are in upper case, hence the conversion for the lookup.
        const QVariant tem = atual ? atual->value(nome.toUpper()) : QVariant();
        if (tem.isNull() || tem.toString().trimmed().isEmpty())
            c.insert(nome, padrao);
    }
}

// Gathers the boxes into a map of columns and inserts or updates the row according to LbAcao. It
// does not validate: cmdOK_Click calls ValidaDados first. False means a code that is no whole
// number, a failed read of the current row or a refused write; no message is shown here, the
// caller does that.
bool EdicaoProduto::GravaProduto() {
    m_ctx.g->RotinaAtual = QStringLiteral("frmProdutoEdit_GravaProduto()");
    const auto codigo = digitosInteiro(txtCodigo);
    if (!codigo)
        return false;
    // A box that reads as no number leaves its column out: the checks keep the price a number,
    // and the key filters the other amount boxes.
    auto valor = [](const QString& caixa, int casas) -> QVariant {
        const auto d = numeroDaCaixa(caixa);
        return d ? QVariant(d->texto(casas)) : QVariant();
    };
    QVariantMap c;
    c.insert(QStringLiteral("CODIGO"), *codigo);
    c.insert(QStringLiteral("DESCRICAO"), txtDescricao.toUpper().trimmed());
    c.insert(QStringLiteral("ABREVIACAO"), txtAbreviacao.toUpper().trimmed());
    c.insert(QStringLiteral("ST"), txtST);
    // The checks accept any number here, so one that is not whole, such as "1,5", goes on as
    // typed.
    const auto dep = digitosInteiro(txtDEP);
    c.insert(QStringLiteral("DEP"), dep ? QVariant(*dep) : QVariant(txtDEP));
    c.insert(QStringLiteral("PRECO"), valor(txtUnitario, 2));
    c.insert(QStringLiteral("UN"), TxtUN);
    c.insert(QStringLiteral("Tp_ST"), Combo3);
    c.insert(QStringLiteral("Tipo_Prod"), Combo4);
    // A blank NCM, like a blank Cod_EX or Cod_LST below, is left out of the map instead of being
    // sent as empty text.
    if (!Txt_NCM.trimmed().isEmpty())
        c.insert(QStringLiteral("Cod_NCM"), Txt_NCM);
    if (!Txt_Codigo_TIPE.trimmed().isEmpty())
        c.insert(QStringLiteral("Cod_EX"), Txt_Codigo_TIPE);
    c.insert(QStringLiteral("Cod_Genero"), Txt_Codigo_Genero);
    if (!Txt_Codigo_IPI.trimmed().isEmpty())
        c.insert(QStringLiteral("Cod_LST"), Txt_Codigo_IPI);
    // The stock exactly as held: what was read, or what the stock maintenance set.
    c.insert(QStringLiteral("QD"), m_estoque.texto(3));
    // The rate is derived from the slot in txtST; when none is found for it, the column is left
    // out.
    if (const auto st = Produtos::SituacaoTributaria(*m_ctx.g, txtST))
        c.insert(QStringLiteral("Situacao_Tributaria"), *st);
    // Only the exact text "ARREDONDA" gives "A", and below only "PROPRIA" gives "P"; anything else
    // becomes "T". preencheDe makes the reverse translation, so the texts must stay equal in both
    // places.
    c.insert(QStringLiteral("IAT"), Combo1 == QLatin1String("ARREDONDA") ? QStringLiteral("A") : QStringLiteral("T"));
    c.insert(QStringLiteral("IPPT"), Combo2 == QLatin1String("PROPRIA") ? QStringLiteral("P") : QStringLiteral("T"));
    c.insert(QStringLiteral("CODIGO_FORN"), Txt_Codigo_Fornecedor.trimmed());
    c.insert(QStringLiteral("CST"), Txt_CST.trimmed());
    c.insert(QStringLiteral("CFOP_ENTRADA"), Text1.trimmed());
    c.insert(QStringLiteral("UN_ENTRADA"), Txt_UN_Entrada.trimmed());
    c.insert(QStringLiteral("QD_EMBALAGEM"), valor(Txt_QD_Embalagem, 5));
    if (!Txt_VL_UltimaCompra.isEmpty())
        c.insert(QStringLiteral("Valor_Compra"), valor(Txt_VL_UltimaCompra, 2));
    if (!Txt_Estoque_Ideal.isEmpty())
        c.insert(QStringLiteral("estoque_ideal"), valor(Txt_Estoque_Ideal, 2));

    const QSqlDatabase db = Banco::conexao(Funcoes_Genericas::FonteLocal(m_ctx));
    ErroBanco erro;
    std::optional<QVariantMap> atual;
    // The stored row is read first so that completaFiscais can see which fiscal columns already
    // hold a value. Without it the defaults would replace them, so a failed read ends the save.
    if (LbAcao != Novo && !Produtos::LeProduto(db, *codigo, atual, &erro))
        return false;
    completaFiscais(c, atual);
    // One statement: a row the database refuses leaves nothing pending behind it.
    if (LbAcao == Novo)
        return Produtos::InsereProduto(db, c, &erro);
    // The code tells which row to update and travels as its own argument, so it is taken out of
    // the columns to be changed.
    c.remove(QStringLiteral("CODIGO"));
    return Produtos::AtualizaProduto(db, *codigo, c, &erro);
}

// One button both loads and saves. In "Novo" a code that already exists brings its product into
// the boxes and switches to "Altera", without saving anything; the next press then validates and
// updates it. A code not found goes straight on to validation and insertion.
void EdicaoProduto::cmdOK_Click() {
    if (!digitosInteiro(txtCodigo.trimmed()) || txtCodigo.isEmpty())
        return;
    if (LbAcao == Novo) {
        std::optional<QVariantMap> produto;
        ErroBanco erro;
        const QSqlDatabase db = Banco::conexao(Funcoes_Genericas::FonteLocal(m_ctx));
        if (Produtos::LeProduto(db, *digitosInteiro(txtCodigo.trimmed()), produto, &erro) && produto) {
            // This replaces whatever was typed for the new product with the registered data, so
            // the method must return here and not save.
            preencheDe(*produto);
            foco = QStringLiteral("txtDescricao");
            return;
        }
    } else if (LbAcao != Altera) {
        return;
    }
    if (!ValidaDados())
        return;
    if (GravaProduto()) {
        // Copied before LimpaTela empties the box, because the message below names the code.
        const QString codigo = txtCodigo.trimmed();
        DefineAcao(Novo);
        LimpaTela();
        mensagem(QStringLiteral("Produto %1 gravado!").arg(codigo));
    } else {
        // Mode and boxes stay as they are, so the user can correct the data and press again.
        mensagem(QStringLiteral("Erro ao Gravar Dados"));
    }
}

bool EdicaoProduto::cmdLimpar_Click() {
    // The unit price decides whether there is something to clear. With a price such as "5,00" the
    // first call clears the form and keeps the window open; LimpaTela leaves "0,00" behind, so the
    // next call answers true and the window closes.
    if (!txtUnitario.isEmpty() && txtUnitario != QLatin1String("0,00")) {
        DefineAcao(Novo);
        LimpaTela();
        return false;
    }
    return true;
}

void EdicaoProduto::txtDescricao_LostFocus() {
    // An abbreviation already typed is kept; only an empty one is derived from the description.
    if (txtAbreviacao.isEmpty() && !txtDescricao.isEmpty())
        txtAbreviacao = txtDescricao.left(30);
}

EdicaoProduto::UnidadeCompra EdicaoProduto::Txt_UN_Entrada_LostFocus() {
    const QString titulo = m_ctx.g->TituloSistema;
    const QString unidade = Txt_UN_Entrada.trimmed();
    if (unidade.isEmpty()) {
        m_ctx.msg->erro(QStringLiteral("Favor informar a unidade de medida de compra!"), titulo);
        foco = QStringLiteral("Txt_UN_Entrada");
        return UnidadeCompra::Vazia;
    }
    bool existe = false;
    const QSqlDatabase db = Banco::conexao(Funcoes_Genericas::FonteLocal(m_ctx));
    ErroBanco erro;
    // After a failed lookup nothing is known about the unit. The database box is shown and the
    // answer is Cadastrada, so the caller is not told to open the registration for a unit that may
    // well exist.
    if (!Unidades::Cadastrada(db, unidade, existe, &erro)) {
        Funcoes_Genericas::MostraErroBD(m_ctx, erro);
        return UnidadeCompra::Cadastrada;
    }
    if (existe)
        return UnidadeCompra::Cadastrada;
    m_ctx.msg->erro(QStringLiteral("Unidade de médida não cadastrada!\nFavor cadastrá-la"), titulo);
    return UnidadeCompra::NaoCadastrada;
}

void EdicaoProduto::cmdExcluir_Click() {
    if (m_ctx.msg->mostrar({m_ctx.g->TituloSistema, QStringLiteral("Deseja Excluir Produto ?"), Icone::Nenhum,
                            Botoes::SimNao, 2}) != Resposta::Sim)
        return;
    const auto codigo = digitosInteiro(txtCodigo.trimmed());
    ErroBanco erro;
    // A code that is no whole number does not reach the repository and gets the same message as a
    // failed deletion.
    if (!codigo || !Produtos::ExcluiProduto(Banco::conexao(Funcoes_Genericas::FonteLocal(m_ctx)), *codigo, &erro)) {
        mensagem(QStringLiteral("Erro ao Gravar Dados"));
        return;
    }
    DefineAcao(Novo);
    LimpaTela();
}

bool EdicaoProduto::cmdEstoque_Click() {
    if (!ValidaDados())
        return false;
    // The hand-over goes through the global state and happens only after the checks pass, so a
    // refusal leaves the previous selection there untouched.
    EstadoGlobal& g = *m_ctx.g;
    g.CodigoProdutoSelecionado = txtCodigo;
    g.VariavelAuxiliar = txtAbreviacao;
    g.QuantidadeEstoque = m_estoque;
    return true;
}

void EdicaoProduto::preencheDe(const QVariantMap& p) {
    // The map is expected with its keys in upper case, so the column names can be written here in
    // any case. A column absent from the map reads as null.
    auto v = [&p](const char* coluna) { return p.value(QString::fromLatin1(coluna).toUpper()); };
    DefineAcao(Altera);
    txtCodigo = comDigitos(v("CODIGO"), 14);
    txtDescricao = v("DESCRICAO").toString();
    txtAbreviacao = v("ABREVIACAO").toString();
    txtST = comDigitos(v("ST"), 2);
    txtDEP = comDigitos(v("DEP"), 2);
    TxtUN = v("UN").toString();
    const auto preco = Dinheiro::deVariant(v("PRECO"));
    txtUnitario = textoBrasil(preco.value_or(Dinheiro()));
    // The exact value is kept and only the label is rounded: a stock of 1.234 shows as "1,23" but
    // is still saved with its three decimals. An unreadable stock counts as zero.
    m_estoque = Decimal::deVariant(v("QD")).value_or(Decimal());
    Txt_Ret_Est = textoDecimalBrasil(m_estoque.arredondado(2), 2, false);
    Combo3 = v("Tp_ST").toString();
    Combo4 = v("Tipo_Prod").toString();
    Txt_Codigo_Genero = v("Cod_Genero").toString();
    Combo1 = v("IAT").toString() == QLatin1String("A") ? QStringLiteral("ARREDONDA") : QStringLiteral("TRUNCA");
    Combo2 = v("IPPT").toString() == QLatin1String("P") ? QStringLiteral("PROPRIA") : QStringLiteral("TERCEIROS");
    // A null in one of these columns leaves its box as it was instead of emptying it; abreNoEditor
    // relies on this and sets its own zeros afterwards. With casas at -1 the value is copied as
    // text, otherwise it is formatted: 12.5 with 5 places becomes "12,50000".
    const struct {
        const char* coluna;
        QString* caixa;
        int casas; // -1: text
    } seNaoNulo[] = {{"Cod_NCM", &Txt_NCM, -1},
                     {"Cod_EX", &Txt_Codigo_TIPE, -1},
                     {"Cod_LST", &Txt_Codigo_IPI, -1},
                     {"CODIGO_FORN", &Txt_Codigo_Fornecedor, -1},
                     {"CST", &Txt_CST, -1},
                     {"CFOP_ENTRADA", &Text1, -1},
                     {"UN_ENTRADA", &Txt_UN_Entrada, -1},
                     {"QD_EMBALAGEM", &Txt_QD_Embalagem, 5},
                     {"Custo_Unitario", &Txt_VL_UltimaCompra, 2},
                     {"estoque_ideal", &Txt_Estoque_Ideal, 2}};
    for (const auto& s : seNaoNulo) {
        const QVariant valor = v(s.coluna);
        if (!valor.isNull())
            *s.caixa = s.casas < 0 ? valor.toString() : formato(valor, s.casas);
    }
}

void EdicaoProduto::defineEstoque(const Decimal& estoque) {
    // Nothing is written to the database here; the new stock reaches the product's row with the
    // next GravaProduto.
    m_estoque = estoque;
    Txt_Ret_Est = textoDecimalBrasil(estoque.arredondado(2), 2, false);
}

} // namespace lumivo
