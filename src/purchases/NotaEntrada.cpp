/*
 * Keeps purchase and outgoing invoices: a header in Tb_Entrada and its items in Tb_EntradaXItem,
 * tied by number and CNPJ. Form_Activate chooses the database and has to run first. MostraNF and
 * Cmd_Grava_NF_Click put the invoice key into estado, and the later queries work by that key, not
 * by the boxes. Item changes come back through ItemGravado, which rebuilds the totals;
 * Cmd_Finalizar_Click stores the header, compares it with the items and clears the window.
 * Cancelling and deleting give stock back through devolveEstoque, with EstoqueServidorEntrada
 * repeating the movements on the server in network mode.
 */
#include "purchases/NotaEntrada.h"

#include "base/ConectaBancos.h"
#include "base/Contexto.h"
#include "base/ErroConfiguracao.h"
#include "base/Exato.h"
#include "base/Mensagens.h"
#include "base/Mod_ICMP.h"
#include "base/NumeroBrasil.h"
#include "base/Relogio.h"
#include "base/Utilidades.h"
#include "products/RepositorioProdutos.h"
#include "purchases/PeriodoEntrada.h"
#include "salerecord/Estoque_Servidor.h"

#include <QSqlError>
#include <QSqlQuery>

namespace lumivo {

namespace {

const QString Zero = QStringLiteral("0,00");
const QString Normal = QStringLiteral("NORMAL");
const QString Cancelada = QStringLiteral("CANCELADA");
// Picks out one invoice in the header table and in the item table alike. A statement that uses
// this text needs both :nf and :cnpj bound.
const QString CondicaoNota = QStringLiteral("NF = :nf AND CNPJ = :cnpj");
constexpr int DigitosValorMax = 13;

// Keeps ASCII digits only: "12.345-6" gives "123456". Comparing the result with its input is how
// other methods ask whether a text is made of digits alone.
QString soDigitos(const QString& t) {
    QString r;
    for (const QChar c : t)
        if (c >= u'0' && c <= u'9')
            r += c;
    return r;
}

// Takes a date column whether it arrives as a date or as text; from a text that does not convert,
// such as one with a time behind it, the first ten characters are read as yyyy-MM-dd. Null gives
// an invalid date, which digitosData turns into an empty box.
QDate dataDe(const QVariant& v) {
    if (v.isNull())
        return {};
    QDate d = v.toDate();
    if (!d.isValid())
        d = QDate::fromString(v.toString().left(10), Qt::ISODate);
    return d;
}

QString digitosData(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("ddMMyyyy")) : QString(); }

// A stored amount with two decimals and grouping; Null as "0,00".
QString valorGravado(const QVariant& v) {
    return v.isNull() ? Zero : textoDecimalBrasil(Exato::doBanco(v, 2), 2, true);
}

// The prefix is for display only; valor() strips it again, so a box may hold either form.
QString moeda(Dinheiro d) { return QStringLiteral("R$ ") + textoBrasil(d); }

// A bound amount: exact text with a point, as a NUMERIC column takes it in both engines.
QVariant valorBanco(Dinheiro d) { return Exato::banco(d.emCentavos(), 2); }

bool rodar(QSqlQuery& q, const QString& sql, const QVariantMap& binds, ErroBanco& erro) {
    return Banco::executar(q, sql, binds, erro);
}

} // namespace

EstoqueServidorEntrada::EstoqueServidorEntrada(Contexto& ctx) : m_ctx(ctx) {}

bool EstoqueServidorEntrada::mover(qint64 codigo, qint64 milesimos, ErroBanco& erro) {
    // Stand-alone has no second stock to move, and a zero movement needs no connection; both count
    // as done. The server is opened at the first real movement, and its transaction then serves
    // the following items until confirmar.
    if (!m_ctx.g->ModoRede || milesimos == 0)
        return true;
    if (!m_transacao) {
        m_servidor = Banco::conexao(Funcoes_Genericas::FonteServidor(m_ctx), &erro);
        if (!m_servidor.isOpen())
            return false;
        m_transacao.emplace(m_servidor);
        // A transaction that did not start is dropped again; otherwise a later call would find
        // m_transacao set and move stock without one.
        if (!m_transacao->iniciada()) {
            erro = Banco::erroDe(m_servidor.lastError());
            m_transacao.reset();
            return false;
        }
    }
    return Sintegra::MoveEstoqueProduto(m_servidor, codigo, milesimos, &erro);
}

void EstoqueServidorEntrada::confirmar() {
    // Runs after the invoice's own database has committed, so a failure here can no longer undo
    // the invoice and is only logged. The error text is read before reset, while the connection
    // still reports the commit's error. Without movements there is nothing to commit.
    if (!m_transacao)
        return;
    const bool ok = m_transacao->commit();
    const QString e = ok ? QString() : m_servidor.lastError().text();
    m_transacao.reset();
    if (!ok)
        (void)Funcoes_Genericas::GravaLog(m_ctx, QStringLiteral("Estoque da entrada não movido no servidor: ") + e);
}

int TipoNotaEntrada::sentidoEstoque(const QString& tipo) {
    // 1 means that the items added stock, -1 that they took it out; 0 covers SaidaCupom and any
    // other text, for which devolveEstoque moves nothing.
    if (tipo == Entrada)
        return 1;
    if (tipo == Saida)
        return -1;
    return 0;
}

// The item list runs on the shared cursor Ado_Venda when the context has an entrada, and on a
// cursor of its own otherwise. No database is opened here: the source is chosen in Form_Activate.
NotaEntrada::NotaEntrada(Contexto& ctx, RedeVendaEntrada* rede, Mod_ICMP::Sonda* sonda)
    : m_ctx(ctx), m_rede(rede), m_sonda(sonda),
      m_itens(ctx.entrada ? &ctx.entrada->Ado_Venda : &m_itensProprio) {
    // Form.Load
    FormataDadosComplementares();
    estados = Estados{};
    status = Normal;
    modelo = QStringLiteral("NF-e");
    serie = QStringLiteral("1");
    pagamento = QStringLiteral("À VISTA");
    frete = QStringLiteral("SEM FRETE");
    tipo = TipoNotaEntrada::Entrada;
}

QStringList NotaEntrada::tipos() {
    // Each type once, in both modes: the outgoing notes are as much this window's as the purchases.
    return {TipoNotaEntrada::Entrada, TipoNotaEntrada::Saida, TipoNotaEntrada::SaidaCupom};
}
QStringList NotaEntrada::modelos() { return {QStringLiteral("1"), QStringLiteral("NF-e")}; }
QStringList NotaEntrada::series() {
    QStringList r;
    for (int i = 1; i <= 20; ++i)
        r << QString::number(i);
    r << QStringLiteral("D-1");
    return r;
}
QStringList NotaEntrada::pagamentos() {
    return {QStringLiteral("À VISTA"), QStringLiteral("À PRAZO"), QStringLiteral("SEM PGTO")};
}
QStringList NotaEntrada::fretes() {
    return {QStringLiteral("TERCEIROS"), QStringLiteral("EMITENTE"), QStringLiteral("DESTINATARIO"),
            QStringLiteral("SEM FRETE")};
}

// Uses the source chosen by Form_Activate, so the window has to be activated before a method that
// reads or writes an invoice. Callers test isOpen() and show erro when the opening failed.
QSqlDatabase NotaEntrada::banco(ErroBanco* erro) const { return Banco::conexao(m_fonte, erro); }

void NotaEntrada::erroBanco(const QString& rotina, const ErroBanco& erro) {
    m_ctx.g->RotinaAtual = rotina;
    Funcoes_Genericas::MostraErroBD(m_ctx, erro);
}

Dinheiro NotaEntrada::valor(const QString& caixa) const {
    // "R$ 1.234,56" and "1.234,56" give the same amount; an empty or unreadable box counts as
    // zero, so no caller sees an error.
    QString t = caixa.trimmed();
    if (t.startsWith(QStringLiteral("R$")))
        t = t.mid(2).trimmed();
    return dinheiroBrasil(t).value_or(Dinheiro{});
}

QString NotaEntrada::emitente() const {
    return estado.CNPJFornecedorEntrada == soDigitos(m_ctx.g->CNPJLoja) ? QStringLiteral("PROPRIO")
                                                                          : QStringLiteral("TERCEIROS");
}

// ---- activation ----

bool NotaEntrada::Form_Activate() {
    EstadoGlobal& g = *m_ctx.g;
    FonteDados fonte;
    if (g.ModoRede) {
        if (!PeriodoEntrada::servidorResponde(m_ctx, m_sonda)) {
            m_ctx.msg->erro(QStringLiteral("PDV Sem Comunicação com o Servidor de Banco de Dados!"), g.TituloSistema);
            return false;
        }
        fonte = Funcoes_Genericas::FontePastaDados(m_ctx);
    } else {
        fonte = Funcoes_Genericas::FonteLocal(m_ctx);
    }
    // The cursor is pointed again only when the source has changed, so returning to the window in
    // the same mode leaves the open item list as it is.
    if (!(fonte == m_fonte)) {
        m_fonte = fonte;
        m_itens->apontar(m_fonte);
    }
    if (m_rede)
        m_rede->frmVendaItem_Txt_Rede(g.ModoRede ? QStringLiteral("ON-LINE") : QStringLiteral("STAND-ALONE"));
    return true;
}

// ---- supplier ----

bool NotaEntrada::FU_ValidaCGC(const QString& texto) {
    // Two lengths can pass: eight digits with one check digit, worked out here, and fourteen,
    // whose check digits ValidaCNPJ tests. Other lengths, an empty text and a text that starts
    // with a non-digit are refused.
    const qsizetype l = texto.size();
    // V > 0: the leading digits hold something other than zeros.
    bool positivo = false;
    for (const QChar c : texto) {
        if (!c.isDigit())
            break;
        if (c != u'0')
            positivo = true;
    }
    if (!positivo)
        return false;
    const auto digito = [&texto](int posicao) {
        const QChar c = texto.at(posicao - 1);
        return c.isDigit() ? c.digitValue() : 0;
    };
    if (l == 8) {
        // Odd places are doubled, and a two-digit product is replaced by the sum of its digits.
        // For 1234567 that adds 2+2+6+4+1+6+5 = 26, so the check digit is 10 - 6 = 4 and 12345674
        // passes.
        int soma = 0;
        for (int p = 1; p <= 7; ++p) {
            int v = digito(p);
            if (p % 2 == 1) {
                v *= 2;
                if (v > 9)
                    v = v / 10 + v % 10;
            }
            soma += v;
        }
        const int r = soma % 10;
        return (r == 0 ? 0 : 10 - r) == digito(8);
    }
    if (l == 14) {
        // Fourteen equal digits pass no check of ours, whatever their check digits say.
        if (texto.count(texto.at(0)) == l)
            return false;
        return Funcoes_Genericas::ValidaCNPJ(texto);
    }
    return false;
}

void NotaEntrada::Msk_CNPJ_LostFocus() {
    const EstadoGlobal& g = *m_ctx.g;
    const QString digitos = cnpj.trimmed();
    // Whatever the check finds, nothing of the previous supplier stays for this CNPJ.
    m_cnpjAchado.clear();
    rs.clear();
    estado.IEFornecedorEntrada.clear();
    estado.UFFornecedorEntrada.clear();
    estados.validar = false;
    if (!FU_ValidaCGC(digitos)) {
        m_ctx.msg->erro(QStringLiteral("CNPJ Inválido"), g.TituloSistema);
        return;
    }
    // Suppliers are registered in the program folder's file in both modes.
    ErroBanco erro;
    QSqlDatabase db = Banco::conexao(Funcoes_Genericas::FonteLocal(m_ctx), &erro);
    QSqlQuery q(db);
    if (!db.isOpen() ||
        !rodar(q, QStringLiteral("SELECT RS, IE, UF FROM Tb_Fornecedor WHERE CNPJ = :cnpj"), {{QStringLiteral(":cnpj"), digitos}},
               erro)) {
        erroBanco(QStringLiteral("Frm_Entrada.Msk_CNPJ.LostFocus"), erro);
        return;
    }
    if (!q.next()) {
        m_ctx.msg->erro(QStringLiteral("Fornecedor não cadastrado!"), g.TituloSistema);
        return;
    }
    estados.validar = true;
    // Set only when a supplier row was found. It keeps the digits the row was found for, and
    // ValidaDados compares them with the box, so a CNPJ changed without a new check cannot take
    // this supplier's IE and UF.
    m_cnpjAchado = digitos;
    rs = q.value(0).toString().trimmed();
    estado.IEFornecedorEntrada = q.value(1).toString().trimmed();
    estado.UFFornecedorEntrada = q.value(2).toString().trimmed();
}

// ---- showing an invoice ----

void NotaEntrada::Txt_NF_LostFocus() {
    if (!numero.trimmed().isEmpty())
        MostraNF();
}

// Three outcomes: no value when the query failed and its message was shown, an empty list when the
// invoice has no header, otherwise the IDs from the lowest up. The caller sets RotinaAtual and the
// key in estado beforehand.
std::optional<QList<qint64>> NotaEntrada::cabecalhos(QSqlDatabase& db) {
    ErroBanco erro;
    QSqlQuery q(db);
    if (!rodar(q, QStringLiteral("SELECT ID_Entrada FROM Tb_Entrada WHERE ") + CondicaoNota + QStringLiteral(" ORDER BY ID_Entrada"),
               {{QStringLiteral(":nf"), estado.NumeroNFEntrada}, {QStringLiteral(":cnpj"), estado.CNPJFornecedorEntrada}}, erro)) {
        erroBanco(m_ctx.g->RotinaAtual, erro);
        return std::nullopt;
    }
    QList<qint64> r;
    while (q.next())
        r << q.value(0).toLongLong();
    return r;
}

bool NotaEntrada::leItens() {
    // Reads the list by the key in estado. Its row order is what Cmd_Excluir_Produtos_Click counts
    // on when it takes a row number, with ID_Item settling equal N_Item values.
    const bool ok = m_itens->abrir(
        QStringLiteral("SELECT ID_Item, Codigo AS CODIGO, Descricao, QD AS Qd, Valor_Unit, Valor_Total "
                       "FROM Tb_EntradaXItem WHERE ") +
            CondicaoNota + QStringLiteral(" ORDER BY N_Item, ID_Item"),
        {{QStringLiteral(":nf"), estado.NumeroNFEntrada}, {QStringLiteral(":cnpj"), estado.CNPJFornecedorEntrada}});
    if (!ok)
        erroBanco(QStringLiteral("Frm_Entrada.Ado_Venda"), m_itens->erro());
    return ok;
}

std::optional<NotaEntrada::SomaItens> NotaEntrada::somaItens() {
    ErroBanco erro;
    QSqlDatabase db = banco(&erro);
    QSqlQuery q(db);
    if (!db.isOpen() ||
        !rodar(q, QStringLiteral("SELECT SUM(Valor_Total), SUM(B_Calc_ICMS), SUM(Valor_ICMS), SUM(B_Calc_ICMS_ST), "
                                 "SUM(Valor_ICMS_ST) FROM Tb_EntradaXItem WHERE ") +
                      CondicaoNota,
                               {{QStringLiteral(":nf"), estado.NumeroNFEntrada},
                                {QStringLiteral(":cnpj"), estado.CNPJFornecedorEntrada}},
                               erro) ||
        !q.next()) {
        erroBanco(QStringLiteral("Frm_Entrada.Ado_TotalNF"), erro);
        return std::nullopt;
    }
    const auto soma = [&q](int i) { return Dinheiro::centavos(Exato::doBanco(q.value(i), 2)); };
    return SomaItens{soma(0), soma(1), soma(2), soma(3), soma(4)};
}

void NotaEntrada::MostraNF() {
    EstadoGlobal& g = *m_ctx.g;
    g.RotinaAtual = QStringLiteral("Frm_Entrada.MostraNF");
    // Switched on before the search and whatever it finds: Cmd_Excluir_NF_Click also removes items
    // that have no header.
    estados.excluirNF = true;
    const auto n = digitosInteiro(numero.trimmed());
    // A number that cannot be read becomes 0, the key Cmd_Grava_NF_Click refuses to store. From
    // here on estado holds the key the other methods use, whatever is typed in the boxes, until it
    // is set again.
    estado.NumeroNFEntrada = n.value_or(0);
    estado.CNPJFornecedorEntrada = cnpj.trimmed();

    ErroBanco erro;
    QSqlDatabase db = banco(&erro);
    QSqlQuery q(db);
    if (!db.isOpen() ||
        !rodar(q, QStringLiteral("SELECT * FROM Tb_Entrada WHERE ") + CondicaoNota + QStringLiteral(" ORDER BY ID_Entrada"),
               {{QStringLiteral(":nf"), estado.NumeroNFEntrada}, {QStringLiteral(":cnpj"), estado.CNPJFornecedorEntrada}}, erro)) {
        erroBanco(g.RotinaAtual, erro);
        return;
    }
    // Records are copied out so that they outlive the query; the first, with the lowest ID, is the
    // one shown, as in cabecalhos and leTipoStatus.
    QList<QSqlRecord> linhas;
    while (q.next())
        linhas << q.record();
    // Despite its name this holds the number of headers found, not of items.
    estado.QtdItensNFEntrada = static_cast<qint16>(linhas.size());
    if (linhas.isEmpty()) {
        estados.validar = true;
        return;
    }
    const QSqlRecord& r = linhas.first();
    estados.validar = false;
    estados.incluir = true;
    estados.excluirProduto = true;
    estados.gravar = true;
    estados.listaTipo = false;

    const auto txt = [&r](const char* c) { return r.value(QString::fromLatin1(c)).toString(); };
    // The stored IE and UF replace those the supplier lookup left, so saving the shown header
    // again keeps them unless the CNPJ is looked up anew.
    estado.IEFornecedorEntrada = txt("IE").trimmed();
    const QDate emissao = dataDe(r.value(QStringLiteral("Data")));
    dataEmissao = digitosData(emissao);
    estado.UFFornecedorEntrada = txt("UF");
    cfop = txt("CFOP");
    modelo = txt("Modelo");
    tipo = txt("Tipo");
    status = txt("Status");
    // An empty stored value leaves the list on its present choice, since an empty payment or
    // freight would fail ValidaDados.
    if (!txt("Ind_Pgto").isEmpty())
        pagamento = txt("Ind_Pgto");
    if (!txt("Ind_Frete").isEmpty())
        frete = txt("Ind_Frete");
    desconto = valorGravado(r.value(QStringLiteral("Desconto")));
    baseICMS = valorGravado(r.value(QStringLiteral("b_Calculo")));
    valorICMS = valorGravado(r.value(QStringLiteral("V_ICMS")));
    // The ST base and amount live in the columns b_CalculoIF and IF; the save statements bind them
    // the same way.
    baseST = valorGravado(r.value(QStringLiteral("b_CalculoIF")));
    valorST = valorGravado(r.value(QStringLiteral("IF")));
    valorFrete = valorGravado(r.value(QStringLiteral("Frete")));
    ipi = valorGravado(r.value(QStringLiteral("IPI")));
    totalNota = valorGravado(r.value(QStringLiteral("Valor_NF")));
    outras = valorGravado(r.value(QStringLiteral("Outras_Desp")));
    serie = txt("Serie").trimmed().isEmpty() ? QStringLiteral("1") : txt("Serie").trimmed();
    const QDate entrada = dataDe(r.value(QStringLiteral("Data_Entrada")));
    dataEntrada = entrada.isValid() ? digitosData(entrada) : dataEmissao;
    const QVariant vs = r.value(QStringLiteral("Valor_Seguro"));
    seguro = vs.isNull() ? Zero : textoDecimalBrasil(Exato::doBanco(vs, 2), 2, false);

    // Only the products total is taken from the items here. The other boxes keep the header's
    // stored amounts, so a difference between the two is still there for Valida_NF to find.
    if (leItens()) {
        if (itens().vazio()) {
            m_ctx.msg->mostrar({QString(), QStringLiteral("Não há Itens Cadastrado para a NF: ") + numero.trimmed(),
                                Icone::Nenhum, Botoes::Ok, 1});
        } else if (const auto soma = somaItens()) {
            totalProdutos = textoBrasil(soma->produtos);
        }
    }
    estados.cancelar = true;
}

// ---- dates ----

QString NotaEntrada::textoData(const QString& digitos) {
    // "0503" is filled up to "0503____" and shown as "05/03/____".
    QString d = digitos.left(8);
    d = d.leftJustified(8, u'_');
    return d.left(2) + u'/' + d.mid(2, 2) + u'/' + d.mid(4, 4);
}

std::optional<QDate> NotaEntrada::dataDigitada(const QString& digitos) {
    // Eight digits that also name a real day: "29022024" gives a date, "31022024" none.
    if (digitos.size() != 8 || soDigitos(digitos) != digitos)
        return std::nullopt;
    const QDate d = QDate::fromString(digitos, QStringLiteral("ddMMyyyy"));
    if (!d.isValid())
        return std::nullopt;
    return d;
}

void NotaEntrada::Msk_Data_GotFocus() {
    if (numero.trimmed().isEmpty())
        foco = Controle::NF;
}

void NotaEntrada::Msk_Data_LostFocus() {
    // Only an empty box is filled; a date typed in part stays for ValidaDados to refuse.
    if (dataEmissao.isEmpty())
        dataEmissao = digitosData(m_ctx.relogio->hoje());
}

void NotaEntrada::Msk_Data_Entrada_LostFocus() {
    // For an emission of 31122024 an empty box receives 01012025.
    if (!dataEntrada.isEmpty())
        return;
    // Without a valid emission date there is no next day: the box stays empty and the header
    // check refuses it.
    if (const auto emissao = dataDigitada(dataEmissao))
        dataEntrada = digitosData(emissao->addDays(1));
}

// ---- storing the header ----

bool NotaEntrada::ValidaDados() {
    // Sets the CNPJ half of the key as a side effect, before any check. The first failed check
    // ends the method with one message and the focus on its box.
    estado.CNPJFornecedorEntrada = cnpj.trimmed();
    const auto falha = [this](const QString& texto, Controle c) {
        m_ctx.msg->mostrar({QString(), texto, Icone::Nenhum, Botoes::Ok, 1});
        foco = c;
        return false;
    };
    const QString& doc = estado.CNPJFornecedorEntrada;
    if (doc.isEmpty() || soDigitos(doc) != doc)
        return falha(QStringLiteral("Entre com o CNPJ do Fornecedor"), Controle::CNPJ);
    // The header names only a supplier the CNPJ check found, with that supplier's IE and UF.
    if (doc != m_cnpjAchado)
        return falha(QStringLiteral("Fornecedor não cadastrado!"), Controle::CNPJ);
    const QString& ie = estado.IEFornecedorEntrada;
    if (ie.trimmed().isEmpty() || !digitosInteiro(ie.trimmed()))
        return falha(QStringLiteral("Inscrição Estadual do Fornecedor / Cliente inválida!"), Controle::CNPJ);
    if (!dataDigitada(dataEmissao))
        return falha(QStringLiteral("Entre com a Data de Emissão da NF\r\nOu Data Inválida"), Controle::DataEmissao);
    if (!dataDigitada(dataEntrada))
        return falha(QStringLiteral("Entre com a Data de Entrada dos Produtos\r\nOu Data Inválida"), Controle::DataEntrada);
    if (estado.UFFornecedorEntrada.trimmed().isEmpty())
        return falha(QStringLiteral("Estado de Origem da NF inválido"), Controle::CNPJ);
    // A CFOP has four digits, the first of them the operation's origin (1-3 in, 5-7 out).
    if (cfop.trimmed().size() != MaxDigitosCFOP || cfop.trimmed().startsWith(u'0'))
        return falha(QStringLiteral("CFOP Inválido"), Controle::CFOP);
    if (modelo.isEmpty())
        return falha(QStringLiteral("Modelo de Nota Fiscal Inválido"), Controle::Modelo);
    if (tipo.isEmpty())
        return falha(QStringLiteral("Tipo de Nota Fiscal Inválido"), Controle::Tipo);
    if (serie.isEmpty())
        return falha(QStringLiteral("Série NF Inválida"), Controle::Serie);
    if (pagamento.isEmpty())
        return falha(QStringLiteral("Forma de Pagamento Inválida"), Controle::Pagamento);
    if (frete.isEmpty())
        return falha(QStringLiteral("Indicação do Frete Inválida"), Controle::Frete);
    return true;
}

bool NotaEntrada::Cmd_Grava_NF_Click() {
    EstadoGlobal& g = *m_ctx.g;
    g.RotinaAtual = QStringLiteral("Frm_Entrada.Grava_Dados_NF");
    // The header is keyed by its number: none, or zero, is no invoice.
    const auto n = digitosInteiro(numero.trimmed());
    if (!n || *n == 0) {
        m_ctx.msg->mostrar({QString(), QStringLiteral("Entre com o Número da NF"), Icone::Nenhum, Botoes::Ok, 1});
        foco = Controle::NF;
        return false;
    }
    if (!ValidaDados())
        return false;
    // Set before cabecalhos and leTipoStatus, which look the invoice up by this key. ValidaDados
    // has already set the CNPJ half.
    estado.NumeroNFEntrada = *n;

    ErroBanco erro;
    QSqlDatabase db = banco(&erro);
    if (!db.isOpen()) {
        erroBanco(g.RotinaAtual, erro);
        return false;
    }
    Transacao t(db);
    const auto ids = cabecalhos(db);
    if (!ids)
        return false;
    // A stored header keeps its type, the direction its items moved stock in, and a cancelled
    // invoice, which has given its stock back, stays cancelled whatever the label says.
    QString statusGravar = status;
    QString tipoGravar = tipo;
    // With Entrada stored and Saida in the box, Entrada is written again; with CANCELADA stored
    // and NORMAL in the box, CANCELADA is.
    if (!ids->isEmpty()) {
        QString tipoGravado, statusGravado;
        if (!leTipoStatus(db, tipoGravado, statusGravado))
            return false;
        tipoGravar = tipoGravado;
        if (statusGravado == Cancelada)
            statusGravar = Cancelada;
    }
    // The two dates can be read without a test because ValidaDados has just accepted them. Amounts
    // go from the box text to whole cents and on to exact decimal text, so no floating point
    // enters.
    QVariantMap v{
        {QStringLiteral(":nf"), estado.NumeroNFEntrada},
        {QStringLiteral(":cnpj"), estado.CNPJFornecedorEntrada},
        {QStringLiteral(":ie"), estado.IEFornecedorEntrada.trimmed()},
        {QStringLiteral(":data"), *dataDigitada(dataEmissao)},
        {QStringLiteral(":entrada"), *dataDigitada(dataEntrada)},
        {QStringLiteral(":uf"), estado.UFFornecedorEntrada.trimmed()},
        {QStringLiteral(":cfop"), cfop.trimmed()},
        {QStringLiteral(":modelo"), modelo},
        {QStringLiteral(":serie"), serie},
        {QStringLiteral(":tipo"), tipoGravar},
        {QStringLiteral(":status"), statusGravar},
        {QStringLiteral(":pgto"), pagamento},
        {QStringLiteral(":frete"), frete},
        {QStringLiteral(":emitente"), emitente()},
        {QStringLiteral(":vnf"), valorBanco(valor(totalNota))},
        {QStringLiteral(":bc"), valorBanco(valor(baseICMS))},
        {QStringLiteral(":vicms"), valorBanco(valor(valorICMS))},
        {QStringLiteral(":vst"), valorBanco(valor(valorST))},
        {QStringLiteral(":vfrete"), valorBanco(valor(valorFrete))},
        {QStringLiteral(":desc"), valorBanco(valor(desconto))},
        {QStringLiteral(":ipi"), valorBanco(valor(ipi))},
        {QStringLiteral(":bcst"), valorBanco(valor(baseST))},
        {QStringLiteral(":outras"), valorBanco(valor(outras))},
        {QStringLiteral(":seguro"), valorBanco(valor(seguro))},
    };
    // Both statements leave Validada at 1; Valida_NF sets it to 0 once the sums agree, so 1 marks
    // a header still to be compared.
    QString sql;
    if (ids->isEmpty()) {
        sql = QStringLiteral(
            "INSERT INTO Tb_Entrada (NF, CNPJ, IE, Data, Data_Entrada, UF, CFOP, Modelo, Serie, Tipo, Status, Ind_Pgto, "
            "Ind_Frete, Emitente, Valor_NF, b_Calculo, V_ICMS, IF, Frete, Desconto, IPI, b_CalculoIF, Outras_Desp, "
            "Valor_Seguro, Validada) VALUES (:nf, :cnpj, :ie, :data, :entrada, :uf, :cfop, :modelo, :serie, :tipo, "
            ":status, :pgto, :frete, :emitente, :vnf, :bc, :vicms, :vst, :vfrete, :desc, :ipi, :bcst, :outras, "
            ":seguro, 1)");
    } else {
        sql = QStringLiteral(
            "UPDATE Tb_Entrada SET NF = :nf, CNPJ = :cnpj, IE = :ie, Data = :data, Data_Entrada = :entrada, UF = :uf, "
            "CFOP = :cfop, Modelo = :modelo, Serie = :serie, Tipo = :tipo, Status = :status, Ind_Pgto = :pgto, "
            "Ind_Frete = :frete, Emitente = :emitente, Valor_NF = :vnf, b_Calculo = :bc, V_ICMS = :vicms, IF = :vst, "
            "Frete = :vfrete, Desconto = :desc, IPI = :ipi, b_CalculoIF = :bcst, Outras_Desp = :outras, "
            "Valor_Seguro = :seguro, Validada = 1 WHERE ID_Entrada = :id");
        // Bound only for the UPDATE, since the INSERT has no :id. Where several headers share the
        // key, the lowest ID is updated.
        v.insert(QStringLiteral(":id"), ids->first());
    }
    QSqlQuery q(db);
    // A failed statement skips the commit. When the commit is what failed, erro is still empty and
    // the cause is fetched from the connection.
    if (!rodar(q, sql, v, erro) || !t.commit()) {
        if (erro.ok())
            erro = Banco::erroDe(db.lastError());
        erroBanco(g.RotinaAtual, erro);
        return false;
    }
    status = statusGravar;
    tipo = tipoGravar;
    estado.QtdItensNFEntrada = 0;
    (void)leItens();
    estados.incluir = true;
    estados.gravar = true;
    estados.excluirProduto = true;
    estados.validar = false;
    // The items move stock by the stored type: the list is locked as for a shown header.
    estados.listaTipo = false;
    return true;
}

bool NotaEntrada::leTipoStatus(QSqlDatabase& db, QString& tipoGravado, QString& statusGravado) {
    // False has two meanings: a failed query, already reported, or no header, with no message. The
    // row read has the lowest ID, the same as the first of cabecalhos.
    ErroBanco erro;
    QSqlQuery q(db);
    if (!rodar(q, QStringLiteral("SELECT Tipo, Status FROM Tb_Entrada WHERE ") + CondicaoNota + QStringLiteral(" ORDER BY ID_Entrada"),
               {{QStringLiteral(":nf"), estado.NumeroNFEntrada}, {QStringLiteral(":cnpj"), estado.CNPJFornecedorEntrada}}, erro)) {
        erroBanco(m_ctx.g->RotinaAtual, erro);
        return false;
    }
    if (!q.next())
        return false;
    tipoGravado = q.value(0).toString();
    statusGravado = q.value(1).toString().trimmed();
    return true;
}

// ---- amounts ----

QString NotaEntrada::teclaValor(const QString& texto, bool selecionado, QChar tecla) {
    // Digits beyond ASCII are ignored. When CalculadoraValor gives no result the box keeps its
    // text, so a refused key changes nothing.
    if (tecla.isDigit() && tecla.unicode() < 128) {
        const auto r = CalculadoraValor(texto, selecionado, tecla, DigitosValorMax);
        if (!r)
            return texto;
        return textoBrasil(dinheiroBrasil(*r).value_or(Dinheiro{}));
    }
    if (tecla == QChar(u'\b')) {
        if (selecionado)
            return Zero;
        // Backspace works on the digits and not on the comma: "12,34" gives 1234, then 123, shown
        // as "1,23". With no digits left the amount is 0 and the box shows "0,00".
        QString d = soDigitos(texto);
        d.chop(1);
        return textoBrasil(Dinheiro::centavos(digitosInteiro(d).value_or(0)));
    }
    if (tecla == QChar(0x7f))
        return selecionado ? Zero : texto;
    return texto;
}

void NotaEntrada::Totaliza_NF() {
    // The order follows the fields of ParcelasNotaEntrada. The ICMS base and amount are no part of
    // the total, while the ST amount is; totalProdutos may carry "R$ ", which valor strips.
    const Dinheiro total = ParcelasNotaEntrada{valor(totalProdutos), valor(ipi), valor(valorST), valor(valorFrete),
                                               valor(outras), valor(seguro), valor(desconto)}
                               .total();
    totalNota = textoBrasil(total);
}

void NotaEntrada::FormataDadosComplementares() {
    for (QString* c : {&baseICMS, &valorICMS, &baseST, &valorST, &valorFrete, &seguro, &desconto, &outras, &ipi, &totalNota})
        *c = Zero;
    totalProdutos = Zero;
}

void NotaEntrada::Limpa_Pedido() {
    // Empties the boxes and forgets the supplier found, but leaves the invoice key in estado.
    // validar ends up on, so a caller that wants it off has to say so afterwards.
    cnpj.clear();
    numero.clear();
    dataEmissao.clear();
    dataEntrada.clear();
    cfop.clear();
    rs.clear();
    estado.IEFornecedorEntrada.clear();
    estado.UFFornecedorEntrada.clear();
    m_cnpjAchado.clear();
    // An empty type makes Cmd_Produto_Click ask for one, so the next invoice does not inherit the
    // last one's direction.
    tipo.clear();
    status = Normal;
    FormataDadosComplementares();
    totalProdutos = moeda(Dinheiro{});
    modelo = QStringLiteral("NF-e");
    serie = QStringLiteral("1");
    pagamento = QStringLiteral("À VISTA");
    frete = QStringLiteral("SEM FRETE");
    estados.validar = true;
}

// ---- items ----

bool NotaEntrada::Cmd_Produto_Click() {
    if (tipo.isEmpty()) {
        m_ctx.msg->erro(QStringLiteral("Favor Informar Tipo da Nota Fiscal"), m_ctx.g->TituloSistema);
        foco = Controle::Tipo;
        return false;
    }
    m_ctx.g->OrigemPesquisaProduto = 64;
    return true;
}

void NotaEntrada::ItemJanelaFechada() {
    (void)leItens();
    estados.excluirNF = true;
}

void NotaEntrada::ItemGravado() {
    (void)leItens();
    // Rebuilds five boxes from the stored items, overwriting what was typed there; IPI, freight,
    // other costs, insurance and discount stay as they are. Totaliza_NF comes last because it
    // reads these boxes.
    const auto soma = somaItens();
    if (!soma)
        return;
    totalProdutos = textoBrasil(soma->produtos);
    baseICMS = textoBrasil(soma->baseICMS);
    valorICMS = textoBrasil(soma->valorICMS);
    baseST = textoBrasil(soma->baseST);
    valorST = textoBrasil(soma->valorST);
    Totaliza_NF();
}

// ---- closing ----

void NotaEntrada::Cmd_Finalizar_Click() {
    EstadoGlobal& g = *m_ctx.g;
    g.RotinaAtual = QStringLiteral("Frm_Entrada.Cmd_Finalizar_Click");
    ErroBanco erro;
    QSqlDatabase db = banco(&erro);
    if (!db.isOpen()) {
        erroBanco(g.RotinaAtual, erro);
        return;
    }
    // Works on the invoice in estado and needs exactly one header: with none there is nothing to
    // close, and with two the update could hit the wrong one.
    const auto ids = cabecalhos(db);
    if (!ids)
        return;
    if (ids->isEmpty()) {
        m_ctx.msg->erro(QStringLiteral("Erro! Entrar com os dados da NF"), g.TituloSistema);
        return;
    }
    if (ids->size() > 1) {
        m_ctx.msg->mostrar({QString(),
                            QStringLiteral("Foi encontrado dois Lançamentos para a Mesma NF...\r\nLigar Kavro Tecnologia Ltda ") +
                                g.DesenvolvedorFone,
                            Icone::Nenhum, Botoes::Ok, 1});
        return;
    }
    const auto emissao = dataDigitada(dataEmissao);
    const auto entrada = dataDigitada(dataEntrada);
    QString tipoGravado, statusGravado;
    if (!leTipoStatus(db, tipoGravado, statusGravado))
        return;
    QVariantMap v{
        {QStringLiteral(":id"), ids->first()},
        // A date box that holds no valid date keeps the stored date.
        {QStringLiteral(":data"), emissao ? QVariant(*emissao) : QVariant(QMetaType(QMetaType::QDate))},
        {QStringLiteral(":entrada"), entrada ? QVariant(*entrada) : QVariant(QMetaType(QMetaType::QDate))},
        {QStringLiteral(":uf"), estado.UFFornecedorEntrada.trimmed()},
        {QStringLiteral(":cfop"), cfop.trimmed()},
        {QStringLiteral(":modelo"), modelo},
        {QStringLiteral(":serie"), serie},
        // The items moved stock by the stored type: the header keeps it.
        {QStringLiteral(":tipo"), tipoGravado},
        {QStringLiteral(":status"), statusGravado == Cancelada ? Cancelada : status},
        {QStringLiteral(":pgto"), pagamento},
        {QStringLiteral(":frete"), frete},
        {QStringLiteral(":emitente"), emitente()},
        {QStringLiteral(":vnf"), valorBanco(valor(totalNota))},
        {QStringLiteral(":bc"), valorBanco(valor(baseICMS))},
        {QStringLiteral(":vicms"), valorBanco(valor(valorICMS))},
        {QStringLiteral(":vst"), valorBanco(valor(valorST))},
        {QStringLiteral(":vfrete"), valorBanco(valor(valorFrete))},
        {QStringLiteral(":desc"), valorBanco(valor(desconto))},
        {QStringLiteral(":ipi"), valorBanco(valor(ipi))},
        {QStringLiteral(":bcst"), valorBanco(valor(baseST))},
        {QStringLiteral(":outras"), valorBanco(valor(outras))},
        {QStringLiteral(":seguro"), valorBanco(valor(seguro))},
    };
    QSqlQuery q(db);
    // COALESCE turns the Null bound for an unreadable date into the column's present value.
    // Validada is not touched here: Valida_NF decides on it next.
    if (!rodar(q,
               QStringLiteral("UPDATE Tb_Entrada SET Data = COALESCE(:data, Data), Data_Entrada = COALESCE(:entrada, Data_Entrada), UF = :uf, CFOP = :cfop, "
                              "Modelo = :modelo, Serie = :serie, Tipo = :tipo, Status = :status, Ind_Pgto = :pgto, "
                              "Ind_Frete = :frete, Emitente = :emitente, Valor_NF = :vnf, b_Calculo = :bc, "
                              "V_ICMS = :vicms, IF = :vst, Frete = :vfrete, Desconto = :desc, IPI = :ipi, "
                              "b_CalculoIF = :bcst, Outras_Desp = :outras, Valor_Seguro = :seguro WHERE ID_Entrada = :id"),
               v, erro)) {
        erroBanco(g.RotinaAtual, erro);
        return;
    }
    // Must come before Limpa_Pedido, as it compares the boxes with the items. A divergence is only
    // reported: the header is already stored and the window is cleared all the same.
    Valida_NF();
    Limpa_Pedido();
    estados.gravar = false;
    estados.incluir = false;
    estados.excluirProduto = false;
    // The invoice is closed: nothing of it may be deleted or cancelled from a cleared window.
    estados.excluirNF = false;
    estados.cancelar = false;
    estados.listaTipo = true;
    foco = Controle::CNPJ;
}

void NotaEntrada::Valida_NF() {
    EstadoGlobal& g = *m_ctx.g;
    ErroBanco erro;
    QSqlDatabase db = banco(&erro);
    QSqlQuery q(db);
    const QVariantMap chave{{QStringLiteral(":nf"), estado.NumeroNFEntrada},
                            {QStringLiteral(":cnpj"), estado.CNPJFornecedorEntrada}};
    if (!db.isOpen() ||
        !rodar(q,
               QStringLiteral("SELECT SUM(B_Calc_ICMS), SUM(Valor_ICMS), SUM(B_Calc_ICMS_ST), SUM(Valor_ICMS_ST), "
                              "SUM(Valor_IPI), SUM(Valor_Total) FROM Tb_EntradaXItem WHERE ") +
                   CondicaoNota,
               chave, erro) ||
        !q.next()) {
        erroBanco(QStringLiteral("Frm_Entrada.Valida_NF"), erro);
        return;
    }
    // Each entry pairs a box with the SUM column of the same position, so the SELECT and this
    // table must keep one order.
    const struct {
        const QString* caixa;
        const char* texto;
    } comparacoes[] = {
        {&baseICMS, "Base de Calculo, "},   {&valorICMS, "Valor ICMS, "}, {&baseST, "Base de Calculo ICMS ST, "},
        {&valorST, "Valor ICMS ST, "},      {&ipi, "Valor IPI, "},        {&totalProdutos, "Valor Total dos Produtos, "},
    };
    QString divergencias;
    for (int i = 0; i < 6; ++i) {
        // Compared in whole cents: item bases adding up to 100,00 against a box with "100,01" are
        // 10000 and 10001, and "Base de Calculo, " joins the message. One cent of difference is
        // enough.
        const qint64 soma = Exato::doBanco(q.value(i), 2);
        if (soma != valor(*comparacoes[i].caixa).emCentavos())
            divergencias += QString::fromUtf8(comparacoes[i].texto);
    }
    if (!divergencias.isEmpty()) {
        m_ctx.msg->erro(QStringLiteral("NF não validada! Divergência nos Valores:\r\n") + divergencias, g.TituloSistema);
        return;
    }
    const auto ids = cabecalhos(db);
    if (!ids || ids->size() != 1)
        return;
    QSqlQuery u(db);
    if (!rodar(u, QStringLiteral("UPDATE Tb_Entrada SET Validada = 0 WHERE ID_Entrada = :id"),
               {{QStringLiteral(":id"), ids->first()}}, erro))
        erroBanco(QStringLiteral("Frm_Entrada.Valida_NF"), erro);
}

// ---- cancelling and deleting ----

bool NotaEntrada::devolveEstoque(QSqlDatabase& db, const QString& where, const QVariantMap& binds, int sentido,
                                 EstoqueServidorEntrada& servidor) {
    // Undoes the stock effect of the items that match where, one movement per item row, in the
    // caller's transaction. False means that a message was shown and that the caller has to leave
    // without committing.
    ErroBanco erro;
    QSqlQuery q(db);
    if (!rodar(q, QStringLiteral("SELECT Codigo, QD FROM Tb_EntradaXItem WHERE ") + where, binds, erro)) {
        erroBanco(m_ctx.g->RotinaAtual, erro);
        return false;
    }
    // The items are read to the end before the first stock update, so the SELECT is no longer
    // being stepped through while PRODUTOS changes.
    QList<QPair<qint64, qint64>> movimentos;
    while (q.next())
        movimentos.append({q.value(0).toLongLong(), Exato::doBanco(q.value(1), 3)});
    if (sentido == 0)
        return true;
    // For 2,5 units entered, sentido is 1 and quantidade 2500, so -2500 thousandths are moved; for
    // an exit sentido is -1 and 2500 go back in. The local stock moves first, then the server's.
    for (const auto& [codigo, quantidade] : movimentos) {
        std::optional<QVariantMap> produto;
        if (!Produtos::LeProduto(db, codigo, produto, &erro)) {
            erroBanco(m_ctx.g->RotinaAtual, erro);
            return false;
        }
        // A product missing from PRODUTOS stops the whole return: the movements already made for
        // earlier items stay uncommitted.
        if (!produto) {
            m_ctx.msg->erro(QStringLiteral("Produto não cadastrado na Tabela PRODUTOS: ") + QString::number(codigo) +
                                QStringLiteral("\r\nO estoque não pode ser devolvido; nada foi alterado."),
                            m_ctx.g->TituloSistema);
            return false;
        }
        // The reversal of what the item did: an entry is taken out again, an exit put back.
        if (!Produtos::MovimentaEstoque(db, codigo, -sentido * quantidade, &erro) ||
            !servidor.mover(codigo, -sentido * quantidade, erro)) {
            erroBanco(m_ctx.g->RotinaAtual, erro);
            return false;
        }
    }
    return true;
}

void NotaEntrada::Cmd_Cancelar_Click() {
    EstadoGlobal& g = *m_ctx.g;
    g.RotinaAtual = QStringLiteral("Frm_Entrada.Cmd_Cancelar_Click");
    if (m_ctx.msg->mostrar({QString(), QStringLiteral("Deseja Cancelar NF ?"), Icone::Nenhum, Botoes::SimNaoCancelar, 3}) !=
        Resposta::Sim)
        return;
    ErroBanco erro;
    QSqlDatabase db = banco(&erro);
    if (!db.isOpen()) {
        erroBanco(g.RotinaAtual, erro);
        return;
    }
    Transacao t(db);
    const auto ids = cabecalhos(db);
    // Cancelling needs exactly one header; with none or several the method ends and the status box
    // stays as it was.
    if (!ids || ids->size() != 1)
        return;
    QString tipoGravado, statusGravado;
    if (!leTipoStatus(db, tipoGravado, statusGravado))
        return;
    // An invoice already cancelled skips all of this: a second return would count its items twice.
    // Only the status box is set.
    if (statusGravado != Cancelada) {
        // The cancelled invoice no longer moves stock: its items' effect is given back now, once.
        const QVariantMap chave{{QStringLiteral(":nf"), estado.NumeroNFEntrada},
                                {QStringLiteral(":cnpj"), estado.CNPJFornecedorEntrada}};
        EstoqueServidorEntrada servidor(m_ctx);
        if (!devolveEstoque(db, CondicaoNota, chave, TipoNotaEntrada::sentidoEstoque(tipoGravado), servidor))
            return;
        QSqlQuery q(db);
        if (!rodar(q, QStringLiteral("UPDATE Tb_Entrada SET Status = :status WHERE ID_Entrada = :id"),
                   {{QStringLiteral(":status"), Cancelada}, {QStringLiteral(":id"), ids->first()}}, erro)) {
            erroBanco(g.RotinaAtual, erro);
            return;
        }
        // The invoice's own database commits first. If that fails, the server's movements are
        // still open and are not confirmed; the other order could leave the server's stock moved
        // for an invoice that is not cancelled.
        if (!t.commit()) {
            erroBanco(g.RotinaAtual, Banco::erroDe(db.lastError()));
            return;
        }
        servidor.confirmar();
    }
    status = Cancelada;
}

void NotaEntrada::Cmd_Excluir_NF_Click() {
    EstadoGlobal& g = *m_ctx.g;
    g.RotinaAtual = QStringLiteral("Frm_Entrada.Cmd_Excluir_NF_Click");
    // Off before the question, so a No leaves it off too, until MostraNF or ItemJanelaFechada
    // turns it on.
    estados.excluirNF = false;
    if (m_ctx.msg->mostrar({QString(),
                            QStringLiteral("Deseja realmente Excluir a  NF Cadastrastrada?\r\nN: ") + numero,
                            Icone::Nenhum, Botoes::SimNao, 2}) != Resposta::Sim)
        return;
    ErroBanco erro;
    QSqlDatabase db = banco(&erro);
    if (!db.isOpen()) {
        erroBanco(g.RotinaAtual, erro);
        return;
    }
    Transacao t(db);
    // Unlike in cancelling, an empty list goes on: items stored without a header are deleted, and
    // since no type is known their stock is not moved.
    const auto ids = cabecalhos(db);
    if (!ids)
        return;
    const QVariantMap chave{{QStringLiteral(":nf"), estado.NumeroNFEntrada},
                            {QStringLiteral(":cnpj"), estado.CNPJFornecedorEntrada}};
    QString tipoGravado, statusGravado;
    const bool temCabecalho = !ids->isEmpty() && leTipoStatus(db, tipoGravado, statusGravado);
    // A cancelled invoice gave its stock back when it was cancelled.
    const int sentido = temCabecalho && statusGravado != Cancelada ? TipoNotaEntrada::sentidoEstoque(tipoGravado) : 0;
    EstoqueServidorEntrada servidor(m_ctx);
    // Has to run before the DELETE, because it reads codes and quantities from the rows about to
    // go.
    if (!devolveEstoque(db, CondicaoNota, chave, sentido, servidor))
        return;
    QSqlQuery q(db);
    if (!rodar(q, QStringLiteral("DELETE FROM Tb_EntradaXItem WHERE ") + CondicaoNota, chave, erro) ||
        (!ids->isEmpty() && !rodar(q, QStringLiteral("DELETE FROM Tb_Entrada WHERE ID_Entrada = :id"),
                                   {{QStringLiteral(":id"), ids->first()}}, erro))) {
        erroBanco(g.RotinaAtual, erro);
        return;
    }
    if (!t.commit()) {
        erroBanco(g.RotinaAtual, Banco::erroDe(db.lastError()));
        return;
    }
    servidor.confirmar();
    (void)leItens();
    Limpa_Pedido();
    // Limpa_Pedido switches validar on, so the flags are set after it.
    estados.validar = false;
    estados.excluirNF = false;
    estados.incluir = false;
    estados.excluirProduto = false;
    estados.cancelar = false;
    estados.gravar = false;
    estados.listaTipo = true;
    foco = Controle::CNPJ;
}

void NotaEntrada::Cmd_Excluir_Produtos_Click(int linha) {
    EstadoGlobal& g = *m_ctx.g;
    g.RotinaAtual = QStringLiteral("Frm_Entrada.Cmd_Excluir_Produtos_Click");
    // The list shows the invoice's items as last read; the row is found again by its key, so an
    // empty list or a stale one deletes nothing it does not show.
    if (linha < 0 || linha >= itens().contagem())
        return;
    itens().irPara(linha);
    const qint64 id = itens().campo(QStringLiteral("ID_Item")).toLongLong();
    ErroBanco erro;
    QSqlDatabase db = banco(&erro);
    if (!db.isOpen()) {
        erroBanco(g.RotinaAtual, erro);
        return;
    }
    const QVariantMap chave{{QStringLiteral(":id"), id},
                            {QStringLiteral(":nf"), estado.NumeroNFEntrada},
                            {QStringLiteral(":cnpj"), estado.CNPJFornecedorEntrada}};
    // The invoice key goes with the item ID, so an ID that belongs to another invoice matches
    // nothing.
    const QString condicao = QStringLiteral("ID_Item = :id AND ") + CondicaoNota;
    QSqlQuery q(db);
    if (!rodar(q, QStringLiteral("SELECT Codigo, Descricao FROM Tb_EntradaXItem WHERE ") + condicao, chave, erro)) {
        erroBanco(g.RotinaAtual, erro);
        return;
    }
    // The row has gone since the list was read: the list is refreshed and nothing else happens.
    if (!q.next()) {
        (void)leItens();
        return;
    }
    const QString codigo = q.value(0).toString();
    const QString descricao = q.value(1).toString();
    // Asked before the transaction opens, so none stays open while the question waits for an
    // answer.
    if (m_ctx.msg->mostrar({QString(),
                            QStringLiteral("Deseja Excluir o Produto: \r\nCódigo: ") + codigo + QStringLiteral(" - ") + descricao,
                            Icone::Nenhum, Botoes::SimNao, 2}) != Resposta::Sim)
        return;
    {
        // The block ends the transaction and the server's part before the list and the sums are
        // read again.
        Transacao t(db);
        QString tipoGravado, statusGravado;
        const bool temCabecalho = leTipoStatus(db, tipoGravado, statusGravado);
        const int sentido = temCabecalho && statusGravado != Cancelada ? TipoNotaEntrada::sentidoEstoque(tipoGravado) : 0;
        EstoqueServidorEntrada servidor(m_ctx);
        if (!devolveEstoque(db, condicao, chave, sentido, servidor))
            return;
        QSqlQuery d(db);
        if (!rodar(d, QStringLiteral("DELETE FROM Tb_EntradaXItem WHERE ") + condicao, chave, erro)) {
            erroBanco(g.RotinaAtual, erro);
            return;
        }
        if (!t.commit()) {
            erroBanco(g.RotinaAtual, Banco::erroDe(db.lastError()));
            return;
        }
        servidor.confirmar();
    }
    estado.QtdItensNFEntrada = 1;
    if (!leItens())
        return;
    const auto soma = somaItens();
    if (!soma)
        return;
    // The totals are rebuilt from the items that remain, as in ItemGravado, but here discount and
    // freight also go back to zero. Only the boxes change: the header row takes these amounts at
    // the next Cmd_Grava_NF_Click or Cmd_Finalizar_Click.
    totalProdutos = moeda(soma->produtos);
    baseICMS = textoBrasil(soma->baseICMS);
    valorICMS = textoBrasil(soma->valorICMS);
    baseST = textoBrasil(soma->baseST);
    valorST = textoBrasil(soma->valorST);
    desconto = Zero;
    valorFrete = Zero;
    Totaliza_NF();
}

} // namespace lumivo
