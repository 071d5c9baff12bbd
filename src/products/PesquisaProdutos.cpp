/*
 * Lets the user find a product and hand its code back to the window that asked for it. Loading
 * picks the local or the server source and fills a paged list; searches, paging keys and row
 * changes then move that list's current row, and the labels are copied from it. The load has to
 * come first, because later searches and refreshes reuse the mode it settled and the source it
 * gave the list. Confirming reads the current row again and routes the code by the origin held in
 * the global state.
 */
#include "products/PesquisaProdutos.h"

#include "base/ConectaBancos.h"
#include "base/Contexto.h"
#include "base/Dinheiro.h"
#include "base/ErroConfiguracao.h"
#include "base/Exato.h"
#include "base/Mensagens.h"
#include "base/Mod_ICMP.h"
#include "base/NumeroBrasil.h"
#include "products/RepositorioProdutos.h"

namespace lumivo {

namespace {

// These names go into g.RotinaAtual before the queries they cover, because the database error box
// reports the routine found there.
const QString RotinaCargaDaPesquisa = QStringLiteral("frmMostraProdutos_onLoad()");
const QString RotinaPesquisaDaPesquisa = QStringLiteral("frmMostraProdutos_Command1_Click()");
const QString RotinaPesquisaProdutoDaPesquisa = QStringLiteral("frmMostraProdutos_PesquisaProduto()");
const QString RotinaTeclas = QStringLiteral("frmMostraProdutos_txtProduto_KeyDown");

// A code is a text of digits only, held as a 64-bit integer: at most 18 digits.
constexpr int DigitosCodigo = 18;

// Decides between a key lookup and a description search. Empty text is not a code, so it answers
// false.
bool soDigitos(const QString& t) {
    if (t.isEmpty())
        return false;
    for (QChar c : t)
        if (!c.isDigit())
            return false;
    return true;
}

// A value that cannot be read as money gives empty text, so the price label then shows just "R$ ".
QString dinheiro(const QVariant& v) {
    const std::optional<Dinheiro> d = Dinheiro::deVariant(v);
    return d ? textoBrasil(*d) : QString();
}

} // namespace

// The three window pointers are not owned and must outlive this object; each may be null, and is
// tested before use. The ping is a replaceable function, so a test can set the server state
// without a network.
PesquisaProdutos::PesquisaProdutos(Contexto& ctx, TelaVendaPesquisa* venda, JanelaItemPesquisa* entrada,
                                   JanelaItemPesquisa* nf2)
    : VerificaServidor([](Contexto& c) { Mod_ICMP::VerificaServidor(c); }), m_ctx(ctx), m_venda(venda),
      m_entrada(entrada), m_nf2(nf2) {
    m_lista.definirColunas(colunasGrade());
}

QList<ColunaLista> PesquisaProdutos::colunasGrade() const {
    const Qt::Alignment direita = Qt::AlignRight | Qt::AlignVCenter;
    const Qt::Alignment centro = Qt::AlignHCenter | Qt::AlignVCenter;
    auto decimal = [](int casas) {
        // The number of decimals is captured by value because the formatter is kept by the column
        // and runs after this function has returned.
        return [casas](const QVariant& v) {
            return v.isNull() ? QString() : textoDecimalBrasil(Exato::doBanco(v, casas), casas, false);
        };
    };
    return {
        {QStringLiteral("CÓDIGO"), QStringLiteral("Codigo"),
         [](const QVariant& v) {
             // Padding is for display alone: 789 shows as 0000000000000789, while the code label
             // and the hand-back use the stored value. A code longer than 16 digits is shown
             // whole.
             return v.isNull() ? QString() : QString::number(v.toLongLong()).rightJustified(16, u'0');
         }},
        {QStringLiteral("DESCRIÇÃO"), QStringLiteral("DESCRICAO"), {}},
        {QStringLiteral("ABREVIAÇÃO"), QStringLiteral("ABREVIACAO"), {}},
        {QStringLiteral("REFERÊNCIA"), QStringLiteral("REFERENCIA"), {}},
        {QStringLiteral("DEP"), QStringLiteral("DEP"),
         [](const QVariant& v) {
             return v.isNull() ? QString() : QString::number(v.toInt()).rightJustified(2, u'0');
         },
         centro},
        {QStringLiteral("ST"), QStringLiteral("Situacao_Tributaria"), {}},
        {QStringLiteral("UNIDADE"), QStringLiteral("UN"), {}, centro},
        {QStringLiteral("ESTOQUE"), QStringLiteral("QD"), decimal(3), direita},
        {QStringLiteral("PREÇO"), QStringLiteral("PRECO"), decimal(2), direita},
        {QStringLiteral("IAT"), QStringLiteral("IAT"), {}, centro},
        {QStringLiteral("IPPT"), QStringLiteral("IPPT"), {}, centro},
    };
}

void PesquisaProdutos::mensagem(const QString& texto) {
    m_ctx.msg->mostrar({m_ctx.g->TituloSistema, texto, Icone::Nenhum, Botoes::Ok, 1});
}

// A failed query shows the database box with the routine's name and returns: the search never
// ends the program, least of all with a sale on screen.
void PesquisaProdutos::falhou() {
    Funcoes_Genericas::MostraErroBD(m_ctx, m_lista.erro());
}

// Replaces the list's query, counts it and reads its first page. With `legenda` false the caption
// stays as it was, whatever the new count is.
void PesquisaProdutos::abrirLista(const ConsultaLista& consulta, const QString& sufixoLegenda, bool legenda) {
    m_lista.definirConsulta(consulta);
    // The count comes first and a failed one skips the page read, so a single error is reported.
    // The caption then starts with 0, as in "0 Produtos Cadastrados".
    if (!m_lista.contar() || !m_lista.primeira()) {
        falhou();
        if (legenda)
            m_legenda = QStringLiteral("0") + sufixoLegenda;
        return;
    }
    if (legenda)
        m_legenda = QString::number(m_lista.total()) + sufixoLegenda;
}

void PesquisaProdutos::Form_Load() {
    EstadoGlobal& g = *m_ctx.g;
    // Access level 0 may use the wholesale price without the specific permission.
    Opt_atacado_Habilitado = g.ControleAcesso == 0 || g.PermissaoAtacado;
    m_atacado = false;
    // The columns are set again because tipoPreco may have left column 8 on the wholesale price,
    // while a load starts at retail.
    m_lista.definirColunas(colunasGrade());
    // Forgetting the last text makes the first search after a load start from the top, even when
    // the same words are typed again.
    m_ultProd.clear();
    m_fechada = false;
    const QString cadastrados = QStringLiteral(" Produtos Cadastrados");
    const FonteDados local = Funcoes_Genericas::FonteLocal(m_ctx);

    // Without network mode there is no ping, and the list comes straight from the local database.
    if (!g.ModoRede) {
        m_modo = Modo::Sozinho;
        g.RotinaAtual = RotinaCargaDaPesquisa;
        abrirLista(Produtos::ListaLocal(local), cadastrados);
        m_tipoPesq = 1;
        if (m_venda)
            m_venda->Txt_Rede(QStringLiteral("STAND-ALONE"));
        MostraSelecionado();
        return;
    }

    // The ping must run before StatusServidor is read, or the mode would follow an earlier result.
    VerificaServidor(m_ctx);
    if (g.StatusServidor != Mod_ICMP::IP_SUCCESS) {
        m_modo = Modo::ForaDeLinha;
        // Kept in the global state, so that it survives this window and the next load that reaches
        // the server can show the waiting banner.
        g.FalhaCargaPesquisaProduto = 1;
        g.RotinaAtual = RotinaCargaDaPesquisa;
        abrirLista(Produtos::ListaLocal(local), cadastrados);
        m_tipoPesq = 1;
        if (m_venda)
            m_venda->Txt_Rede(QStringLiteral("OFF-LINE"));
        MostraSelecionado();
        return;
    }

    m_modo = Modo::EmLinha;
    g.RotinaAtual = RotinaCargaDaPesquisa;
    // After a load that found the server silent, the banner says the server is being reached
    // while its list loads (no busy count: the program never freezes on purpose).
    const bool aguardando = g.FalhaCargaPesquisaProduto == 1;
    if (aguardando && m_venda)
        m_venda->AguardeOn(QStringLiteral("Aguardando conexão com o Servidor"));
    abrirLista(Produtos::ListaServidor(Funcoes_Genericas::FonteServidor(m_ctx)), cadastrados);
    if (aguardando) {
        if (m_venda)
            m_venda->AguardeOn(QStringLiteral("Aguarde..."));
        g.FalhaCargaPesquisaProduto = 0;
    }
    m_tipoPesq = 1;
    if (m_venda)
        m_venda->Txt_Rede(QStringLiteral("ON-LINE"));
    MostraSelecionado();
}

// New text searches from the top (m_tipoPesq 1); the same text again looks for the next match (2).
// Typing ARROZ and pressing Enter twice finds the first ARROZ, then the one after the current row,
// whereas 789 entered twice is looked up once. The comparison uses the text as typed, so an added
// space counts as new.
void PesquisaProdutos::Command1_Click() {
    EstadoGlobal& g = *m_ctx.g;
    g.RotinaAtual = RotinaPesquisaDaPesquisa;
    const QString texto = txtProduto;
    if (texto.isEmpty())
        return;
    if (texto != m_ultProd) {
        m_ultProd = texto;
        m_tipoPesq = 1;
    } else if (soDigitos(texto.trimmed())) {
        return; // a code is searched once
    } else {
        m_tipoPesq = 2;
    }
    // PesquisaProduto takes a non-const reference, so it gets a copy and m_ultProd stays as the
    // text to compare next time.
    QString procurado = m_ultProd;
    if (!PesquisaProduto(procurado)) {
        // A failed first search empties the labels and returns to the first page; the empty COD
        // then blocks btTransferir_Click although a row is current. A failed find-next keeps the
        // row and labels where they were.
        if (m_tipoPesq == 1) {
            COD.clear();
            DESC.clear();
            VALOR.clear();
            if (m_lista.erro().ok() && !m_lista.primeira())
                falhou();
        }
        mensagem(QStringLiteral("Código Não Encontrado"));
    } else {
        MostraSelecionado();
        focoNaGrade = true;
    }
    focoNaPesquisa = true;
}

// Moves the list to the first match and leaves the labels to the caller. False covers blank text,
// no match and a failed query alike; m_lista.erro() tells the last one apart.
bool PesquisaProdutos::PesquisaProduto(QString& wCod) {
    EstadoGlobal& g = *m_ctx.g;
    g.RotinaAtual = RotinaPesquisaProdutoDaPesquisa;
    const QString texto = wCod.trimmed();
    if (texto.isEmpty())
        return false;
    QVariantMap binds;
    QString condicao;
    if (soDigitos(texto)) {
        // A code is a key lookup; one longer than a code can be finds nothing.
        const std::optional<qint64> codigo =
            texto.size() <= DigitosCodigo ? digitosInteiro(texto) : std::nullopt;
        // Eighteen nines still fit in a qint64; a 19-digit text stops here without a query.
        if (!codigo)
            return false;
        condicao = Produtos::ChaveLista() + QStringLiteral(" = :codigo");
        binds.insert(QStringLiteral(":codigo"), *codigo);
    } else {
        // The condition is built on the connection of the list's present source, so the search
        // runs where the rows came from, local or server.
        QSqlDatabase db = Banco::conexao(m_lista.consulta().fonte);
        const QString procurado = texto.toUpper();
        condicao =
            g.PesquisaPeloInicio
                ? Banco::condicaoInicio(db, Produtos::OrdemLista(), procurado, QStringLiteral(":desc"), binds)
                : Banco::condicaoContem(Produtos::OrdemLista(), procurado, QStringLiteral(":desc"), binds);
    }
    // A first search from the top of the list; a find-next from the row after the current one.
    const std::optional<ChaveLista> depois = m_tipoPesq == 2 ? m_lista.chaveAtual() : std::nullopt;
    // The search yields just a key; aPartirDe below then reads the list from it. Either step can
    // fail on its own, so both are checked.
    const std::optional<ChaveLista> achado = m_lista.procurar(condicao, binds, depois);
    if (!achado) {
        if (!m_lista.erro().ok())
            falhou();
        return false;
    }
    if (!m_lista.aPartirDe(*achado)) {
        falhou();
        return false;
    }
    return true;
}

// With no current row the labels keep their earlier contents, which is why btTransferir_Click
// checks the list as well as COD.
void PesquisaProdutos::MostraSelecionado() {
    if (m_lista.atual() < 0)
        return;
    COD = m_lista.valorAtual(QStringLiteral("Codigo")).toString();
    DESC = m_lista.valorAtual(QStringLiteral("DESCRICAO")).toString().trimmed();
    VALOR = QStringLiteral("R$ ") + dinheiro(m_lista.valorAtual(m_atacado ? QStringLiteral("Preco_Atacado")
                                                                          : QStringLiteral("PRECO")));
    // The label shows two decimals where the grid shows three, and a null stock reads 0,00 here
    // but is blank in the grid.
    const QVariant estoque = m_lista.valorAtual(QStringLiteral("QD"));
    Txt_Estoque =
        estoque.isNull() ? QStringLiteral("0,00") : textoDecimalBrasil(Exato::doBanco(estoque, 2), 2, false);
}

void PesquisaProdutos::DataGrid1_RowColChange(int linha) {
    m_lista.definirAtual(linha);
    MostraSelecionado();
}

void PesquisaProdutos::tipoPreco(bool atacado) {
    if (atacado && !Opt_atacado_Habilitado)
        return;
    // The key is taken before the column changes and the list is read again, since it is what
    // brings the same product back. Without a current row the list is simply reread.
    const std::optional<ChaveLista> lembrada = m_lista.chaveAtual();
    m_atacado = atacado;
    // 8 is the price's position in colunasGrade(), counted from 0; inserting a column before it
    // means changing this number. The format and alignment are carried over from the existing
    // column.
    m_lista.definirColuna(8, {atacado ? QStringLiteral("PREÇO ATACADO") : QStringLiteral("PREÇO VAREJO"),
                              atacado ? QStringLiteral("Preco_Atacado") : QStringLiteral("PRECO"),
                              m_lista.colunas().value(8).formato, m_lista.colunas().value(8).alinhamento});
    // The list is read again with the same product current and selected.
    const bool ok = lembrada ? m_lista.aPartirDe(*lembrada) : m_lista.reler();
    if (!ok) {
        falhou();
        return;
    }
    MostraSelecionado();
}

void PesquisaProdutos::Txt_Referencia_Enter() {
    const QString referencia = Txt_Referencia.trimmed();
    const QString referenciados = QStringLiteral(" Produtos Referenciados");
    // Follows the mode fixed by Form_Load without a new ping, so the source stays the same while
    // the window is open.
    if (m_modo == Modo::EmLinha)
        abrirLista(Produtos::ListaServidor(Funcoes_Genericas::FonteServidor(m_ctx), referencia),
                   referenciados);
    else
        abrirLista(Produtos::ListaLocalPorReferencia(Funcoes_Genericas::FonteLocal(m_ctx), referencia),
                   referenciados);
    m_tipoPesq = 1;
    MostraSelecionado();
}

void PesquisaProdutos::Cmd_Refresh_Click() {
    if (m_modo == Modo::EmLinha)
        abrirLista(Produtos::ListaServidor(Funcoes_Genericas::FonteServidor(m_ctx)), {}, false);
    else
        abrirLista(Produtos::ListaLocal(Funcoes_Genericas::FonteLocal(m_ctx)), {}, false);
    m_tipoPesq = 1;
    MostraSelecionado();
}

void PesquisaProdutos::btTransferir_Click() {
    EstadoGlobal& g = *m_ctx.g;
    // Nothing is handed back without a product: an empty list, or an empty "Código:".
    const QString codigo =
        m_lista.atual() >= 0 ? m_lista.valorAtual(QStringLiteral("Codigo")).toString() : QString();
    // Both tests in the cases below are needed: COD is empty after a failed first search even with
    // a row current, and `codigo` is empty when the list has no row even if COD still holds an
    // older product.
    switch (g.OrigemPesquisaProduto) {
    case 1:
        if (COD.isEmpty() || codigo.isEmpty())
            return;
        // Marked closed before the call, so the sale screen already finds the search closed while
        // it handles the code.
        m_fechada = true;
        if (m_venda)
            m_venda->produtoEscolhido(codigo,
                                      m_atacado ? QStringLiteral("atacado") : QStringLiteral("varejo"));
        return;
    case 2:
    case 4: {
        if (COD.isEmpty() || codigo.isEmpty())
            return;
        m_fechada = true;
        // Origin 2 goes to the purchase item window and 4 to the model 2 one. If that window was
        // not supplied, the search still closes and no code is delivered.
        JanelaItemPesquisa* j = g.OrigemPesquisaProduto == 2 ? m_entrada : m_nf2;
        if (j)
            j->codigoEscolhido(codigo);
        return;
    }
    // This origin has nobody to receive a code: it shows a notice and the search stays open.
    case 3:
        m_ctx.msg->aviso(QStringLiteral("Rotina Utilizada para Pesquisa de Produtos"), g.TituloSistema,
                         Icone::Informacao);
        return;
    default:
        return;
    }
}

void PesquisaProdutos::Command3_Click() {
    m_fechada = true;
}

// The four paging keys share the ending below, which reports a failure and refreshes the labels;
// the other keys return from their own case.
bool PesquisaProdutos::txtProduto_KeyDown(Tecla tecla) {
    m_ctx.g->RotinaAtual = RotinaTeclas;
    bool ok = true;
    switch (tecla) {
    case Tecla::Esc:
        Command3_Click();
        return true;
    case Tecla::PageUp:
        ok = m_lista.anterior();
        break;
    case Tecla::PageDown:
        ok = m_lista.seguinte();
        break;
    case Tecla::Home:
        ok = m_lista.primeira();
        break;
    case Tecla::End:
        ok = m_lista.ultima();
        break;
    case Tecla::CtrlT:
        btTransferir_Click();
        return true;
    case Tecla::Enter:
        Command1_Click();
        return true;
    case Tecla::Baixo:
        // The down arrow asks for grid focus when the last server check succeeded, and is reported
        // as not consumed either way.
        if (m_ctx.g->StatusServidor == Mod_ICMP::IP_SUCCESS)
            focoNaGrade = true;
        return false;
    case Tecla::Outra:
        return false;
    }
    if (!ok)
        falhou();
    MostraSelecionado();
    return true;
}

} // namespace lumivo
