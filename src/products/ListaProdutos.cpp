/*
 * Drives the product list: it pages through the local products, searches by code or description,
 * passes the current row to the editor and prints the whole list. Form_Load only defines the
 * query; Form_Activate counts and reads the first page, so it has to come later. A search first
 * obtains a row's key and then moves the list to it. Printing runs its own query and calls back
 * after each product, so a cancellation set by btCancelar_Click during that call is seen before
 * the next row. Meanwhile m_imprimindo holds back searching, reloading, opening and leaving.
 */
#include "products/ListaProdutos.h"

#include "base/AtualizaBD.h"
#include "base/Banco.h"
#include "base/ConectaBancos.h"
#include "base/Contexto.h"
#include "base/ErroConfiguracao.h"
#include "base/FolhaRelatorio.h"
#include "base/Mensagens.h"
#include "base/NumeroBrasil.h"
#include "base/Relogio.h"
#include "base/Variaveis_Globais.h"
#include "products/RepositorioProdutos.h"

#include <QPagedPaintDevice>
#include <QPainter>
#include <QSqlError>
#include <QSqlQuery>

namespace lumivo {

namespace {

const QString RotinaCarga = QStringLiteral("frmProdutos_Form_Load()");
const QString RotinaAtivacao = QStringLiteral("frmProdutos_Form_Activate()");
const QString RotinaPesquisaProduto = QStringLiteral("frmProdutos_PesquisaProduto()");
const QString RotinaPesquisa = QStringLiteral("frmProdutos_Command1_Click()");
const QString RotinaImpressao = QStringLiteral("frmProdutos_Imprima()");

// A whole number zero-filled to `largura` digits ("0000000000123"); any other text as it stands.
QString zeros(const QVariant& v, int largura) {
    if (v.isNull())
        return {};
    const QString t = v.toString().trimmed();
    const auto n = digitosInteiro(t);
    return n ? QStringLiteral("%1").arg(*n, largura, 10, QLatin1Char('0')) : t;
}

// "#0.00" in the Brazilian form, without grouping; empty for Null.
QString duasCasas(const QVariant& v) {
    const auto d = Decimal::deVariant(v);
    return d ? textoDecimalBrasil(d->arredondado(2), 2, false) : QString();
}

// The rate column keeps a reference to the global state, which must therefore live as long as the
// columns. The field ST feeds two columns, once as the slot number and once as its rate; the slot
// is looked up as two digits, so 1 is sought as "01".
QList<ColunaLista> colunasProdutos(const EstadoGlobal& g) {
    auto c = [](const char* titulo, const char* campo, std::function<QString(const QVariant&)> formato = {},
                Qt::Alignment a = Qt::AlignLeft | Qt::AlignVCenter) {
        return ColunaLista{QString::fromUtf8(titulo), QString::fromUtf8(campo), std::move(formato), a};
    };
    const Qt::Alignment centro = Qt::AlignCenter;
    const Qt::Alignment direita = Qt::AlignRight | Qt::AlignVCenter;
    return {c("CODIGO", "CODIGO", [](const QVariant& v) { return zeros(v, 14); }),
            c("DESCRICAO", "DESCRICAO"),
            c("ABREVIACAO", "ABREVIACAO"),
            c("ID ST", "ST", [](const QVariant& v) { return zeros(v, 2); }, centro),
            // The rate the sale charges for the slot, from the same rate table.
            c("ST", "ST", [&g](const QVariant& v) { return Produtos::SituacaoTributaria(g, zeros(v, 2)).value_or(QString()); }),
            c("DEP", "DEP", [](const QVariant& v) { return zeros(v, 2); }, centro),
            c("PRECO", "PRECO", duasCasas, direita),
            c("ESTOQUE", "QD", duasCasas, direita),
            c("UN", "UN"),
            c("IAT", "IAT"),
            c("IPPT", "IPPT"),
            c("Tipo Produto", "Tipo_Prod"),
            c("Cod Genero", "Cod_Genero"),
            c("TIPO ST", "Tp_ST")};
}

// The printed list's lines, in character positions of a fixed-pitch font.
const QString Margem(5, u' ');

QString linhaRegua() { return Margem + QString(75, u'='); }

// The gaps must agree with linhaImpressaProduto. The code takes 6 + 12 = 18 positions here and 13
// + 5 = 18 there, the description 9 + 24 = 33 here and 30 + 3 = 33 there; a width changed in one
// has to change in the other.
QString linhaCabecalho() {
    return Margem + QStringLiteral("CODIGO") + QString(12, u' ') + QStringLiteral("DESCRICAO") + QString(24, u' ') +
           QStringLiteral("ST") + QString(3, u' ') + QStringLiteral("PRECO") + QString(3, u' ') +
           QStringLiteral("ESTOQUE");
}

// An empty price or stock prints as zero, keeping the columns after it in place.
QString linhaImpressaProduto(const QSqlQuery& q) {
    // The positions follow the SELECT in imprimeLinhas: code, abbreviation, ST, price, stock. The
    // abbreviation is padded or cut to exactly 30 characters so that the columns after it stay
    // aligned.
    const QString preco = duasCasas(q.value(3));
    const QString estoque = duasCasas(q.value(4));
    return Margem + zeros(q.value(0), 13) + QString(5, u' ') +
           q.value(1).toString().leftJustified(30, u' ', true) + QString(3, u' ') + zeros(q.value(2), 2) +
           QString(3, u' ') + (preco.isEmpty() ? QStringLiteral("0,00") : preco) + QString(3, u' ') +
           (estoque.isEmpty() ? QStringLiteral("0,00") : estoque);
}

} // namespace

ListaProdutos::ListaProdutos(Contexto& ctx) : m_ctx(ctx) { m_lista.definirColunas(colunasProdutos(*m_ctx.g)); }

void ListaProdutos::falhou() { Funcoes_Genericas::MostraErroBD(m_ctx, m_lista.erro()); }

QString ListaProdutos::legendaGrade() const {
    // A negative total is shown as zero.
    return QString::number(qMax(0, m_lista.total())) + QStringLiteral(" Produtos Cadastrados");
}

void ListaProdutos::Form_Load() {
    m_ctx.g->RotinaAtual = RotinaCarga;
    m_cancelada = false;
    // The repository's list query is taken over and only its columns are replaced. abreNoEditor
    // later splits this column text at the commas to read the row, so it must remain a plain list
    // of names.
    ConsultaLista c = Produtos::ListaLocal(Funcoes_Genericas::FonteLocal(m_ctx));
    // Every column the editor takes from a row, the grid's fourteen first.
    c.colunas = QStringLiteral("CODIGO, DESCRICAO, ABREVIACAO, ST, Situacao_Tributaria, DEP, PRECO, QD, UN, IAT, "
                               "IPPT, Tipo_Prod, Cod_Genero, Tp_ST, Cod_NCM, Cod_EX, Cod_LST, CODIGO_FORN, CST, "
                               "CFOP_ENTRADA, UN_ENTRADA, QD_EMBALAGEM, Custo_Unitario, estoque_ideal");
    m_lista.definirConsulta(c);
}

void ListaProdutos::Form_Activate() {
    m_ctx.g->RotinaAtual = RotinaAtivacao;
    // If the count fails the first page is not tried, so one failure shows one box. The focus goes
    // to the code box in either case.
    if (!m_lista.contar() || !m_lista.primeira())
        falhou();
    focoNoCodigo = true;
}

QString ListaProdutos::celula(int coluna) const {
    // No current row, or a column outside the grid, gives empty text.
    if (m_lista.atual() < 0 || coluna < 0 || coluna >= Colunas)
        return {};
    return m_lista.data(m_lista.index(m_lista.atual(), coluna)).toString();
}

bool ListaProdutos::PesquisaProduto(const QString& codigo) {
    m_ctx.g->RotinaAtual = RotinaPesquisaProduto;
    // A code no row can have (empty, not a number) finds nothing.
    const std::optional<qint64> numero = digitosInteiro(codigo);
    if (!numero)
        return false;
    // The code is compared as a number, so "00123" and "123" find the same product.
    const QVariantMap binds{{QStringLiteral(":codigo"), *numero}};
    const std::optional<ChaveLista> achado = m_lista.procurar(QStringLiteral("PRODUTOS.CODIGO = :codigo"), binds);
    // A failed step is skipped: the list stays where it was.
    if (!achado)
        return false;
    return m_lista.aPartirDe(*achado);
}

// The code box takes precedence over the description. A code found asks for its row to be opened,
// and one not found asks for a new product; a description only moves the list and opens nothing.
ListaProdutos::Abertura ListaProdutos::Command1_Click() {
    if (m_imprimindo)
        return Abertura::Nenhuma;
    m_ctx.g->RotinaAtual = RotinaPesquisa;
    focoNaGrade = focoNoCodigo = false;
    if (!txtProduto.isEmpty()) {
        if (PesquisaProduto(txtProduto)) {
            focoNaGrade = true;
            return Abertura::Linha;
        }
        return Abertura::Novo;
    }
    if (txtDescricao.isEmpty())
        return Abertura::Nenhuma;
    QVariantMap binds;
    QSqlDatabase db = Banco::conexao(m_lista.consulta().fonte);
    // This call also fills binds, so it has to come before the search that uses them.
    const QString condicao = Banco::condicaoInicio(db, Produtos::OrdemLista(), txtDescricao, QStringLiteral(":desc"), binds);
    const std::optional<ChaveLista> achado = m_lista.procurar(condicao, binds);
    if (achado)
        (void)m_lista.aPartirDe(*achado);
    return Abertura::Nenhuma;
}

void ListaProdutos::Command2_Click() {
    if (m_imprimindo)
        return;
    // Rows read again from the current page's first; a failure leaves the list as it is.
    (void)m_lista.reler();
    focoNoCodigo = true;
}

bool ListaProdutos::Command3_Click() {
    if (m_imprimindo)
        return false;
    return m_ctx.msg->mostrar({QString(), QStringLiteral("Deseja sair ?"), Icone::Nenhum, Botoes::SimNao, 1}) ==
           Resposta::Sim;
}

bool ListaProdutos::abreNoEditor(EdicaoProduto& editor) {
    if (m_imprimindo || m_lista.atual() < 0)
        return false;
    // The keys are raised to upper case because preencheDe looks the columns up that way.
    QVariantMap produto;
    for (const QString& nome : m_lista.consulta().colunas.split(u','))
        produto.insert(nome.trimmed().toUpper(), m_lista.valorAtual(nome.trimmed()));
    editor.preencheDe(produto);
    // The genre as two digits; an amount the row lacks opens as zero.
    editor.Txt_Codigo_Genero = zeros(produto.value(QStringLiteral("COD_GENERO")), 2);
    // preencheDe leaves a box untouched when its column is null, so this must run after it;
    // otherwise an amount from a product shown earlier could remain in the box.
    auto zeroSeNulo = [&produto](const char* coluna, QString& caixa, int casas) {
        if (produto.value(QString::fromLatin1(coluna)).isNull())
            caixa = textoDecimalBrasil(0, casas);
    };
    zeroSeNulo("QD_EMBALAGEM", editor.Txt_QD_Embalagem, 5);
    zeroSeNulo("CUSTO_UNITARIO", editor.Txt_VL_UltimaCompra, 2);
    zeroSeNulo("ESTOQUE_IDEAL", editor.Txt_Estoque_Ideal, 2);
    return true;
}

// Only asks; the printing itself is done by Imprima. The printer's name is handed back even when
// the user declines, and only Yes gives true.
bool ListaProdutos::btImprimir_Click(QString& impressora) {
    if (m_imprimindo)
        return false;
    impressora = Funcoes_Genericas::ImpressoraPadrao();
    if (impressora.isEmpty()) {
        m_ctx.msg->aviso(QStringLiteral("Não existe impressora padrão."), QStringLiteral("Aviso"));
        return false;
    }
    const Resposta r = m_ctx.msg->mostrar({QStringLiteral("Impressão"),
                                           QStringLiteral("Impressora padrão: ") + impressora +
                                               QStringLiteral("\nDeseja Imprimir?"),
                                           Icone::Nenhum, Botoes::SimNaoCancelar, 1});
    return r == Resposta::Sim;
}

void ListaProdutos::btCancelar_Click() {
    // Outside a printing, or once it is already cancelled, the question is not asked.
    if (!m_imprimindo || m_cancelada)
        return;
    const Resposta r =
        m_ctx.msg->mostrar({QString(), QStringLiteral("Cancela Impressão ?"), Icone::Nenhum, Botoes::SimNaoCancelar, 3});
    // Only No lets the printing go on; Cancel stops it just as Yes does.
    if (r != Resposta::Nao)
        m_cancelada = true;
}

// True means that every line was written or that the user cancelled; Imprima tells the two apart
// by m_cancelada. False means that a query failed.
bool ListaProdutos::imprimeLinhas(QPainter& p, QPagedPaintDevice& d, const std::function<void()>& aposProduto,
                                  int& total) {
    const QSqlDatabase db = Banco::conexao(m_lista.consulta().fonte);
    QSqlQuery contagem(db);
    if (!contagem.exec(QStringLiteral("SELECT COUNT(*) FROM PRODUTOS")) || !contagem.next())
        return false;
    total = contagem.value(0).toInt();
    // Releases the count's result before the list query opens on the same connection.
    contagem.finish();

    FolhaRelatorio folha(d, p);
    // The title in the device's own font, the rest in Courier New 10.
    const QFont propria = QFont();
    folha.fonte(propria.family(), qMax(1, propria.pointSize()), false);
    const QDate hoje = m_ctx.relogio ? m_ctx.relogio->agora().date() : QDate::currentDate();
    auto escreve = [&folha](const QString& linha) {
        folha.texto(FolhaRelatorio::Margem, folha.linha(), folha.largura(), linha);
    };
    escreve(Margem + QStringLiteral("Relação de Produtos Cadastrados - ") + hoje.toString(QStringLiteral("dd/MM/yyyy")));
    folha.fonte(QStringLiteral("Courier New"), 10, false, true);
    escreve(linhaRegua());
    escreve(linhaCabecalho());
    escreve(linhaRegua());

    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT CODIGO, ABREVIACAO, ST, PRECO, QD FROM PRODUTOS ORDER BY %1, %2")
                    .arg(Produtos::OrdemLista(), Produtos::ChaveLista())))
        return false;
    int impressos = 0;
    // The cancellation is tested before the next row is fetched, so no further line is written
    // after it.
    while (!m_cancelada && q.next()) {
        escreve(linhaImpressaProduto(q));
        ++impressos;
        // The product is formed in 64 bits and before the division; dividing first would leave the
        // bar empty until the last row. Row 50 of 200 draws a quarter of the bars. A count of zero
        // draws the full bar instead of dividing by zero.
        barra = QString(total > 0 ? int(qint64(impressos) * BarrasProgresso / total) : BarrasProgresso, u'|');
        if (aposProduto)
            aposProduto();
    }
    // next() answers false both at the end of the rows and on an error; only lastError() tells
    // them apart.
    if (q.lastError().isValid())
        return false;
    // A cancelled list ends without the closing rule and total.
    if (m_cancelada)
        return true;
    escreve(linhaRegua());
    escreve(Margem + QStringLiteral("TOTAL DE PRODUTOS CADASTRADOS: ") + QString::number(total));
    return true;
}

ListaProdutos::FimImpressao ListaProdutos::Imprima(QPagedPaintDevice& dispositivo,
                                                    const std::function<void()>& aposProduto,
                                                    const std::function<void()>& aborta) {
    if (m_imprimindo)
        return FimImpressao::Falhou;
    m_ctx.g->RotinaAtual = RotinaImpressao;
    // From here on the other handlers return at once, even when called from aposProduto. The flag
    // has to be reset on every normal way out, so no return stands between here and its reset.
    m_imprimindo = true;
    m_cancelada = false;
    barra.clear();
    int total = 0;
    bool ok = false;
    {
        QPainter p;
        if (p.begin(&dispositivo)) {
            ok = imprimeLinhas(p, dispositivo, aposProduto, total);
            // The abort is requested while the painter is still active, before end() finishes the
            // document.
            if (m_cancelada && aborta)
                aborta();
            // end() stands on the left so that it runs even when the lines failed; the other way
            // round, && would skip it.
            ok = p.end() && ok;
        }
    }
    m_imprimindo = false;
    // Tested before ok, so a cancelled printing does not also show the printer error.
    if (m_cancelada)
        return FimImpressao::Cancelada;
    if (!ok) {
        m_ctx.msg->mostrar({QString(), QStringLiteral("Erro na Impressora."), Icone::Nenhum, Botoes::Ok, 1});
        return FimImpressao::Falhou;
    }
    return FimImpressao::Completa;
}

} // namespace lumivo
