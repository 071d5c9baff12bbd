/*
 * Runs the entry of model-2 invoices on the server and holds the state of its two windows: texts,
 * enabled buttons and the control to focus. NotaModelo2 looks the typed number up and either loads
 * that invoice or stores a new header; NumeroNF2 then identifies it in each later step.
 * ItemNotaModelo2 looks a product up, stores it as an item and lowers its stock, then has the
 * invoice read its items again. Finishing, cancelling and deleting pass through ManutencaoTb61
 * inside the same transaction, so invoice, stock and day totals change together or not at all.
 */
#include "nfmodel2/NotaModelo2.h"

#include "base/Banco.h"
#include "base/ConectaBancos.h"
#include "base/Contexto.h"
#include "base/ErroConfiguracao.h"
#include "base/Exato.h"
#include "base/Mensagens.h"
#include "base/Mod_ICMP.h"
#include "base/NumeroBrasil.h"
#include "base/Relogio.h"
#include "nfmodel2/ManutencaoTb61.h"
#include "nfmodel2/ResumoDiario.h"

#include <QSqlError>
#include <QSqlQuery>

namespace lumivo {

namespace {

// Used both to read the masked date box and to fill it, so what is shown can be read back.
const QString kFormatoData = QStringLiteral("dd/MM/yyyy");

QString banco2(Dinheiro d) { return Exato::banco(d.emCentavos(), 2); }
Dinheiro dinheiroDe(const QVariant& v) { return Dinheiro::centavos(Exato::doBanco(v, 2)); }

// One step on the server: statements bound, the first database error kept.
struct PassoServidor {
    // Callers fill the struct by position as {banco(), {}, {}}: connection, error, products
    // without a row. A change in the order of these members breaks them.
    QSqlDatabase db;
    ErroBanco erro;

    // Binds and runs one statement in a fresh query. It opens no transaction: the caller holds one
    // and decides on the rollback.
    bool exec(QSqlQuery& q, const QString& sql, const Parametros& binds = {}) {
        q = QSqlQuery(db);
        if (!q.prepare(sql))
            return falha(q);
        for (auto it = binds.cbegin(); it != binds.cend(); ++it)
            q.bindValue(it.key(), it.value());
        return q.exec() || falha(q);
    }
    bool exec(const QString& sql, const Parametros& binds = {}, int* afetadas = nullptr) {
        QSqlQuery q;
        if (!exec(q, sql, binds))
            return false;
        if (afetadas)
            *afetadas = q.numRowsAffected();
        return true;
    }
    // Only the first error is kept. When the driver gives none, a general text takes its place, so
    // the box has something to say.
    bool falha(const QSqlQuery& q) {
        if (erro.ok())
            erro = Banco::erroDe(q.lastError());
        if (erro.ok())
            erro.descricao = QStringLiteral("Falha no banco de dados");
        return false;
    }
    // The products whose stock could not be given back because their rows are gone.
    QList<qint64> semProduto;

    // Gives back the stock of the invoice's items still counted out (Status 0). A product no
    // longer registered has nowhere to take it: it is noted in semProduto and the step goes on.
    bool devolveEstoque(qint64 nf, const QString& filtroExtra = {}, const Parametros& extra = {}) {
        QSqlQuery q;
        // filtroExtra is appended to the SQL as it stands, so it must begin with a space and AND,
        // and its values must come in extra. The Status 0 condition keeps items of a cancelled
        // invoice, whose stock already went back, from being returned a second time.
        Parametros b = extra;
        b.insert(QStringLiteral(":nf"), nf);
        if (!exec(q, QStringLiteral("SELECT CODIGO, QD FROM Tb_NF2XItem WHERE NF = :nf AND Status = 0") + filtroExtra, b))
            return false;
        // The items are read completely before any product is updated on the same connection.
        // Quantities have three decimal places.
        std::vector<std::pair<qint64, QString>> itens;
        while (q.next())
            itens.emplace_back(q.value(0).toLongLong(), Exato::banco(Exato::doBanco(q.value(1), 3), 3));
        for (const auto& [codigo, qd] : itens) {
            // One update per item, so a product on two items, 2.500 and 1.000, gets 3.500 back in
            // two steps.
            int n = 0;
            if (!exec(QStringLiteral("UPDATE PRODUTOS SET QD = COALESCE(QD, 0) + CAST(:q AS NUMERIC(15,3)) "
                                     "WHERE CODIGO = :c"),
                      {{QStringLiteral(":q"), qd}, {QStringLiteral(":c"), codigo}}, &n))
                return false;
            // No row updated means the product is gone; it is noted once even if several items
            // name it.
            if (n == 0 && !semProduto.contains(codigo))
                semProduto << codigo;
        }
        return true;
    }
    // After the step committed: the products whose stock was not given back, in one box.
    void avisaSemProduto(Contexto& ctx) const {
        // Meant for after the commit: before it, a rollback could still undo the very step the
        // message describes.
        if (semProduto.isEmpty())
            return;
        QStringList codigos;
        for (const qint64 c : semProduto)
            codigos << QString::number(c);
        ctx.msg->erro(QStringLiteral("Produto não cadastrado na Tabela PRODUTOS: ") + codigos.join(QStringLiteral(", ")) +
                          QStringLiteral("\r\nO estoque deste produto não foi devolvido."),
                      ctx.g->TituloSistema);
    }
};

} // namespace

// ---- Frm_NF2 ----

const QStringList& NotaModelo2::ListaUF() {
    static const QStringList uf{"GO", "SP", "MG", "RJ", "DF", "RS", "TO", "AM", "PA", "MT", "BA", "MS", "MA", "PI",
                                "RO", "RR", "PR", "AC", "CE", "AP", "PE", "SC", "PB", "RN", "ES", "AL", "SE"};
    return uf;
}

NotaModelo2::NotaModelo2(Contexto& ctx) : m_ctx(ctx) {}

// Asked for at each use and not kept in a member, because falhaBanco closes the connection after
// an error.
QSqlDatabase NotaModelo2::banco() const { return Banco::conexao(Funcoes_Genericas::FonteServidor(m_ctx)); }

bool NotaModelo2::Form_Load() {
    EstadoGlobal& g = *m_ctx.g;
    // Stays false in stand-alone mode too, so the window opens only in network mode. The database
    // is tried only after the server answered the ping.
    bool responde = false;
    if (g.ModoRede) {
        Mod_ICMP::VerificaServidor(m_ctx);
        responde = g.StatusServidor == Mod_ICMP::IP_SUCCESS && banco().isOpen();
    }
    if (!responde) {
        m_ctx.msg->erro(QStringLiteral("PDV sem comunicação com o Banco de Dados!"), g.TituloSistema);
        return false;
    }
    // The shared data control points at the server while this window is open; Cmd_Fechar_Click
    // points it back.
    m_ctx.form2->BD.apontar(Funcoes_Genericas::FonteServidor(m_ctx));
    Limpa_Pedido();
    return true;
}

// Shows the error and drops the connection. Roll back first where a transaction is open, since the
// connection it runs on is closed here. The result is false in every case.
bool NotaModelo2::falhaBanco(const ErroBanco& e, const QString& rotina) {
    m_ctx.g->RotinaAtual = rotina;
    Funcoes_Genericas::MostraErroBD(m_ctx, e);
    // A connection the server dropped is opened afresh by the next step.
    Banco::fechar(Funcoes_Genericas::FonteServidor(m_ctx));
    return false;
}

// An empty or unreadable discount counts as zero.
Dinheiro NotaModelo2::desconto() const { return dinheiroBrasil(Txt_Desc).value_or(Dinheiro()); }

// Label1 takes the products total and Txt_Total that total less the discount: 150.00 with a
// discount of 10.00 shows 140,00.
void NotaModelo2::mostraTotais(Dinheiro produtos) {
    Label1 = textoBrasil(produtos);
    Txt_Total = textoBrasil(produtos - desconto());
}

void NotaModelo2::Cmd_Grava_NF_Click() {
    // Only digits are accepted, and zero is refused like an empty box.
    const auto n = digitosInteiro(Txt_NF.trimmed());
    if (!n || *n == 0) {
        m_ctx.msg->erro(QStringLiteral("Favor Informar Número da NF modelo 2"),
                        QStringLiteral("ILVO PAF-ECF << CONCENTRADOR >>"));
        foco = QStringLiteral("Txt_NF");
        return;
    }
    // From here on the steps use this number and not the text box, which the operator can still
    // change.
    NumeroNF2 = *n;
    QSqlQuery q(banco());
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM Tb_NF2 WHERE NF = :nf"));
    q.bindValue(QStringLiteral(":nf"), NumeroNF2);
    // The count decides the path: an invoice already stored is loaded and its header left as it
    // is, an unknown number goes to Grava_NF as a new header.
    if (!q.exec() || !q.next()) {
        falhaBanco(Banco::erroDe(q.lastError()), QStringLiteral("Frm_NF2.Cmd_Grava_NF_Click"));
        return;
    }
    if (q.value(0).toInt() > 0) {
        NF2Existente = 1;
        MostraNF();
    } else {
        NF2Existente = 0;
        Grava_NF();
    }
}

bool NotaModelo2::ValidaNF() {
    // Shows the text, names the control to focus and returns false, so each test can end the
    // validation in one line. The first empty or wrong box stops it.
    auto recusa = [&](const char* texto, const char* controle) {
        m_ctx.msg->erro(QString::fromUtf8(texto), m_ctx.g->TituloSistema);
        foco = QString::fromLatin1(controle);
        return false;
    };
    if (Txt_NF.trimmed().isEmpty())
        return recusa("Favor informar numero da NF !", "Txt_NF");
    // The format is strict and the day must exist: 31/02/2024 is refused.
    if (Msk_Data == QLatin1String(MascaraVazia) || !QDate::fromString(Msk_Data, kFormatoData).isValid())
        return recusa("Favor informar data NF !", "Msk_Data");
    if (Cmb_UF.trimmed().isEmpty())
        return recusa("Favor informar UF !", "Cmb_UF");
    return true;
}

void NotaModelo2::Grava_NF() {
    if (!ValidaNF())
        return;
    const QDate data = QDate::fromString(Msk_Data, kFormatoData);
    // Stores the header alone, with STATUS 0. Totals come later with Cmd_Finalizar_Click, and
    // until then the day rows know nothing of this invoice.
    PassoServidor p{banco(), {}, {}};
    Transacao t(p.db);
    if (!p.exec(QStringLiteral("INSERT INTO Tb_NF2 (NF, DATA, NOME, ENDERECO, CIDADE, UF, STATUS, Doc) "
                               "VALUES (:nf, :d, :nome, :end, :cid, :uf, 0, :doc)"),
                {{QStringLiteral(":nf"), NumeroNF2},
                 {QStringLiteral(":d"), data},
                 {QStringLiteral(":nome"), Txt_Nome},
                 {QStringLiteral(":end"), Txt_Endereco},
                 {QStringLiteral(":cid"), Txt_Cidade},
                 {QStringLiteral(":uf"), Cmb_UF},
                 {QStringLiteral(":doc"), Txt_Doc.trimmed()}}) ||
        !t.commit()) {
        // A failed commit leaves p.erro empty, as no statement failed; the reason is then taken
        // from the connection.
        if (p.erro.ok())
            p.erro = Banco::erroDe(p.db.lastError());
        falhaBanco(p.erro, QStringLiteral("Frm_NF2.Grava_NF"));
        return;
    }
    // Reached only after the commit, so the buttons that work on the stored invoice open only once
    // it exists.
    m_data = data;
    Cmd_Produto_Habilitado = Cmd_Excluir_Produtos_Habilitado = true;
    Cmd_Finalizar_Habilitado = true;
    Cmd_Excluir_NF_Habilitado = false;
    // The header is stored: the invoice can be cancelled as a shown one can, its day rows only
    // ever counting it while it is valid.
    Cmd_Cancelar_Habilitado = true;
    lerItens();
}

void NotaModelo2::MostraNF() {
    Cmd_Excluir_NF_Habilitado = true;
    QSqlQuery q(banco());
    q.prepare(QStringLiteral("SELECT DATA, NOME, ENDERECO, CIDADE, UF, DESCONTO, Doc, VALOR_NF, TOTAL_NF, STATUS "
                             "FROM Tb_NF2 WHERE NF = :nf"));
    q.bindValue(QStringLiteral(":nf"), NumeroNF2);
    if (!q.exec()) {
        falhaBanco(Banco::erroDe(q.lastError()), QStringLiteral("Frm_NF2.MostraNF"));
        return;
    }
    // The invoice can disappear between the count and this read; the operator may then record the
    // number as new.
    if (!q.next()) {
        Cmd_Grava_NF_Habilitado = true;
        return;
    }
    Cmd_Grava_NF_Habilitado = false;
    Cmd_Produto_Habilitado = Cmd_Excluir_Produtos_Habilitado = Cmd_Finalizar_Habilitado = true;
    m_data = q.value(0).toDate();
    Msk_Data = m_data.toString(kFormatoData);
    Txt_Nome = q.value(1).toString();
    Txt_Endereco = q.value(2).toString();
    Txt_Cidade = q.value(3).toString();
    Cmb_UF = q.value(4).toString();
    Txt_Desc = textoBrasil(dinheiroDe(q.value(5)));
    Txt_Doc = q.value(6).toString();
    // Txt_Total is the invoice's value after the discount (VALOR_NF), Label1 the products before
    // it (TOTAL_NF).
    Txt_Total = textoBrasil(dinheiroDe(q.value(7)));
    Label1 = textoBrasil(dinheiroDe(q.value(8)));
    Label6 = q.value(9).toInt() == 1 ? QStringLiteral("CANCELADA") : QStringLiteral("NORMAL");
    // Overrides the value set above: adding products stays closed for a cancelled invoice, while
    // the other buttons remain open.
    Cmd_Produto_Habilitado = q.value(9).toInt() != 1;
    q.finish();
    // Kept aside because lerItens works Txt_Total out again from the items.
    const QString valorGravado = Txt_Total;
    lerItens();
    if (itens.empty()) {
        m_ctx.msg->mostrar({QString(), QStringLiteral("Não há Itens Cadastrado para a NF: ") + Txt_NF.trimmed(),
                            Icone::Nenhum, Botoes::Ok, 1});
    }
    Txt_Total = valorGravado; // the recorded value, until the discount box is left again
    Cmd_Cancelar_Habilitado = true;
}

void NotaModelo2::lerItens() {
    // Emptied before the query, so a failed read leaves an empty list with no selection and not
    // the items of another invoice.
    itens.clear();
    itemAtual = -1;
    QSqlQuery q(banco());
    q.prepare(QStringLiteral("SELECT ID, CODIGO, Descricao, QD, Valor_Unit, Valor_Total, ST, Status FROM Tb_NF2XItem "
                             "WHERE NF = :nf ORDER BY ID"));
    q.bindValue(QStringLiteral(":nf"), NumeroNF2);
    if (!q.exec()) {
        falhaBanco(Banco::erroDe(q.lastError()), QStringLiteral("Frm_NF2.lerItens"));
        return;
    }
    Dinheiro soma;
    while (q.next()) {
        ItemNF2Tela i;
        i.id = q.value(0).toLongLong();
        i.codigo = q.value(1).toLongLong();
        i.descricao = q.value(2).toString();
        // Held as a whole number of thousandths: 2.5 units are 2500.
        i.qdMilesimos = Exato::doBanco(q.value(3), 3);
        i.unitario = dinheiroDe(q.value(4));
        i.total = dinheiroDe(q.value(5));
        i.st = Decimal::deVariant(q.value(6)).value_or(Decimal());
        i.status = q.value(7).toInt();
        soma += i.total;
        itens.push_back(i);
    }
    // With no items the totals on the screen are left alone; a caller that needs them at zero sets
    // them itself, as Cmd_Excluir_Produtos_Click does.
    if (!itens.empty()) {
        itemAtual = 0;
        mostraTotais(soma);
    }
}

void NotaModelo2::Cmd_Produto_Click() {
    m_ctx.g->OrigemPesquisaProduto = 100;
    lerItens();
    // The item logic lives only until this method returns, so mostraItens has to be finished with
    // it by then. It holds a reference to this invoice and refreshes its list after each stored
    // item.
    ItemNotaModelo2 item(m_ctx, *this);
    item.Form_Load();
    if (mostraItens)
        mostraItens(item);
}

void NotaModelo2::Cmd_Excluir_Produtos_Click() {
    // Nothing is selected when itemAtual is -1.
    if (itemAtual < 0 || itemAtual >= static_cast<int>(itens.size()))
        return;
    // A copy, as lerItens rebuilds the list that the element belongs to.
    const ItemNF2Tela item = itens[static_cast<size_t>(itemAtual)];
    const QString pergunta = QStringLiteral("Deseja Excluir o Produto: \r\nCódigo: ") + QString::number(item.codigo) +
                             QStringLiteral(" - ") + item.descricao;
    if (m_ctx.msg->mostrar({QString(), pergunta, Icone::Nenhum, Botoes::SimNao, 2}) == Resposta::Sim) {
        PassoServidor p{banco(), {}, {}};
        Transacao t(p.db);
        // The order matters: the day upkeep and the stock return both read the item's row, so the
        // DELETE comes after them. The upkeep joins this transaction, and a failure in any step
        // undoes the others.
        const ResultadoOperacao r = ManutencaoTb61(p.db).DeletaItem_Tb61(NumeroNF2, item.id);
        if (!r.ok()) {
            t.rollback();
            ManutencaoTb61::MostraFalha(m_ctx, r);
        } else if (!p.devolveEstoque(NumeroNF2, QStringLiteral(" AND ID = :id"), {{QStringLiteral(":id"), item.id}}) ||
                   !p.exec(QStringLiteral("DELETE FROM Tb_NF2XItem WHERE ID = :id"), {{QStringLiteral(":id"), item.id}}) ||
                   !t.commit()) {
            if (p.erro.ok())
                p.erro = Banco::erroDe(p.db.lastError());
            t.rollback();
            falhaBanco(p.erro, QStringLiteral("Frm_NF2.Cmd_Excluir_Produtos_Click"));
        } else {
            p.avisaSemProduto(m_ctx);
        }
    }
    // Read again whatever the outcome, so the list shows what the database really holds.
    lerItens();
    if (itens.empty())
        mostraTotais(Dinheiro());
}

void NotaModelo2::Cmd_Finalizar_Click() {
    PassoServidor p{banco(), {}, {}};
    Transacao t(p.db);
    QSqlQuery q;
    // The total comes from the stored items and not from the screen, so items stored by another
    // terminal are included. Without items the sum is 0 and not null.
    if (!p.exec(q, QStringLiteral("SELECT COALESCE(SUM(Valor_Total), 0) FROM Tb_NF2XItem WHERE NF = :nf"),
                {{QStringLiteral(":nf"), NumeroNF2}}) ||
        !q.next()) {
        // The rollback comes before falhaBanco, which closes the connection.
        t.rollback();
        falhaBanco(p.erro, QStringLiteral("Frm_NF2.Cmd_Finalizar_Click"));
        return;
    }
    const Dinheiro produtos = dinheiroDe(q.value(0));
    q.finish();
    const Dinheiro desc = desconto();
    // The invoice's value is never below zero: the discount goes back to the operator.
    if (produtos < desc) {
        t.rollback();
        m_ctx.msg->erro(QStringLiteral("Desconto excedeu o limite"), m_ctx.g->TituloSistema);
        foco = QStringLiteral("Txt_Desc");
        return;
    }
    int n = 0;
    // For products of 150.00 and a discount of 10.00 this stores 150.00, 10.00 and 140.00. It has
    // to come before the day upkeep, which reads TOTAL_NF back from this row to find what is still
    // to be counted.
    if (!p.exec(QStringLiteral("UPDATE Tb_NF2 SET TOTAL_NF = CAST(:t AS NUMERIC(15,2)), DESCONTO = CAST(:d AS NUMERIC(15,2)), "
                               "VALOR_NF = CAST(:v AS NUMERIC(15,2)) WHERE NF = :nf"),
                {{QStringLiteral(":t"), banco2(produtos)},
                 {QStringLiteral(":d"), banco2(desc)},
                 {QStringLiteral(":v"), banco2(produtos - desc)},
                 {QStringLiteral(":nf"), NumeroNF2}},
                &n) ||
        n != 1) {
        t.rollback();
        // No database error here means the UPDATE ran but matched no header: the invoice was
        // deleted meanwhile.
        if (p.erro.ok())
            p.erro.descricao = QStringLiteral("NF não encontrada: ") + QString::number(NumeroNF2);
        falhaBanco(p.erro, QStringLiteral("Frm_NF2.Cmd_Finalizar_Click"));
        return;
    }
    // Items added since it was last recorded count too: the upkeep adds what it has not counted.
    const ResultadoOperacao r = ManutencaoTb61(p.db).Grava_61(NumeroNF2);
    if (!r.ok()) {
        t.rollback();
        ManutencaoTb61::MostraFalha(m_ctx, r);
        return;
    }
    if (!t.commit()) {
        falhaBanco(Banco::erroDe(p.db.lastError()), QStringLiteral("Frm_NF2.Cmd_Finalizar_Click"));
        return;
    }
    m_ctx.msg->aviso(QStringLiteral("NF gravada com sucesso !"), m_ctx.g->TituloSistema, Icone::Informacao);
    // Only after the commit: on each failure above the invoice stays on the screen to be tried
    // again.
    Limpa_Pedido();
}

void NotaModelo2::Cmd_Cancelar_Click() {
    if (m_ctx.msg->mostrar({QString(), QStringLiteral("Deseja Cancelar NF ?"), Icone::Nenhum, Botoes::SimNao, 1}) !=
        Resposta::Sim)
        return;
    PassoServidor p{banco(), {}, {}};
    Transacao t(p.db);
    // The stock of the items still out goes back before the upkeep marks them cancelled.
    if (!p.devolveEstoque(NumeroNF2)) {
        t.rollback();
        falhaBanco(p.erro, QStringLiteral("Frm_NF2.Cmd_Cancelar_Click"));
        return;
    }
    // Refuses an invoice already cancelled; the rollback below then also covers the stock step.
    const ResultadoOperacao r = ManutencaoTb61(p.db).Cancela_Tb61(NumeroNF2);
    if (!r.ok()) {
        t.rollback();
        ManutencaoTb61::MostraFalha(m_ctx, r);
        return;
    }
    if (!t.commit()) {
        falhaBanco(Banco::erroDe(p.db.lastError()), QStringLiteral("Frm_NF2.Cmd_Cancelar_Click"));
        return;
    }
    p.avisaSemProduto(m_ctx);
    Label6 = QStringLiteral("CANCELADA");
    // A cancelled invoice takes no more items.
    Cmd_Produto_Habilitado = false;
    // lerItens would replace the value with products less discount, so the shown value is put back
    // after it.
    const QString valor = Txt_Total;
    lerItens();
    Txt_Total = valor;
}

void NotaModelo2::Cmd_Excluir_NF_Click() {
    // Closed before the question, so a "no" or a failure leaves it closed until an invoice is
    // loaded again.
    Cmd_Excluir_NF_Habilitado = false;
    if (m_ctx.msg->mostrar({QString(), QStringLiteral("Deseja realmente Excluir a  NF ?\r\nN: ") + Txt_NF, Icone::Nenhum,
                            Botoes::SimNao, 2}) != Resposta::Sim)
        return;
    PassoServidor p{banco(), {}, {}};
    Transacao t(p.db);
    // Works from the header and items still stored, so it must come before the two DELETEs. The
    // stock return reads the items as well, which is why it opens the chain below.
    const ResultadoOperacao r = ManutencaoTb61(p.db).ExcluirTb_61(NumeroNF2);
    if (!r.ok()) {
        t.rollback();
        ManutencaoTb61::MostraFalha(m_ctx, r);
        return;
    }
    const Parametros nf{{QStringLiteral(":nf"), NumeroNF2}};
    if (!p.devolveEstoque(NumeroNF2) || !p.exec(QStringLiteral("DELETE FROM Tb_NF2XItem WHERE NF = :nf"), nf) ||
        !p.exec(QStringLiteral("DELETE FROM Tb_NF2 WHERE NF = :nf"), nf) || !t.commit()) {
        if (p.erro.ok())
            p.erro = Banco::erroDe(p.db.lastError());
        // Invoice, items, stock and day rows all return to what they were.
        t.rollback();
        falhaBanco(p.erro, QStringLiteral("Frm_NF2.Cmd_Excluir_NF_Click"));
        return;
    }
    p.avisaSemProduto(m_ctx);
    Limpa_Pedido();
}

void NotaModelo2::Cmd_Fechar_Click() {
    // Undoes what Form_Load did to the shared data control; in stand-alone mode Form_Load never
    // moved it.
    if (m_ctx.g->ModoRede)
        m_ctx.form2->BD.apontar(Funcoes_Genericas::FonteLocal(m_ctx));
}

// Back to an empty form where only recording is enabled. NumeroNF2 keeps the last number, but the
// buttons that would use it are disabled until Cmd_Grava_NF_Click sets it again.
void NotaModelo2::Limpa_Pedido() {
    Txt_NF.clear();
    Msk_Data = QString::fromLatin1(MascaraVazia);
    Txt_Nome.clear();
    Txt_Doc.clear();
    Txt_Endereco.clear();
    Txt_Cidade.clear();
    Cmb_UF.clear();
    Txt_Total = Txt_Desc = Label1 = QStringLiteral("0,00");
    Label6 = QStringLiteral("NORMAL");
    Cmd_Finalizar_Habilitado = Cmd_Excluir_NF_Habilitado = Cmd_Cancelar_Habilitado = false;
    Cmd_Produto_Habilitado = Cmd_Excluir_Produtos_Habilitado = false;
    itens.clear();
    itemAtual = -1;
    Cmd_Grava_NF_Habilitado = true;
    foco = QStringLiteral("Txt_NF");
}

void NotaModelo2::Msk_Data_LostFocus() {
    // An untouched date box becomes today's date; a partly typed one is left for ValidaNF to
    // refuse.
    if (Msk_Data == QLatin1String(MascaraVazia))
        Msk_Data = m_ctx.relogio->agora().date().toString(kFormatoData);
}

void NotaModelo2::Txt_Desc_Tecla(QChar tecla, bool selecionada) {
    // The key is handed over with two decimal places; when no new text comes back the box keeps
    // its own.
    if (const auto t = TeclaCalculadora(Txt_Desc, selecionada, tecla, 2))
        Txt_Desc = *t;
}

void NotaModelo2::Txt_Desc_LostFocus() {
    // Uses the products total on the screen, with no read from the database. Only the display
    // changes: Cmd_Finalizar_Click works the value out again from the stored items.
    const Dinheiro produtos = dinheiroBrasil(Label1).value_or(Dinheiro());
    Txt_Total = textoBrasil(produtos - desconto(), false);
}

// ---- Frm_NF2_Prod ----

ItemNotaModelo2::ItemNotaModelo2(Contexto& ctx, NotaModelo2& nota) : m_ctx(ctx), m_nota(nota) {}

// Gives the rate of a product's tax code, with its text for the screen and its code for the item.
// Codes 14, 15 and 16 are fixed at rate zero; 1 to 13 come from the programmed table. An empty
// result means that the code is not a number, is out of range, or has no valid "T" rate there.
std::optional<ItemNotaModelo2::Taxa> ItemNotaModelo2::TaxaDoCodigo(const Contexto& ctx, const QString& codigoST) {
    const auto n = digitosInteiro(codigoST.trimmed());
    if (!n)
        return std::nullopt;
    switch (*n) {
    case 14:
        return Taxa{Decimal(), QStringLiteral("00,00"), QStringLiteral("F1")};
    case 15:
        return Taxa{Decimal(), QStringLiteral("00,00"), QStringLiteral("I1")};
    case 16:
        return Taxa{Decimal(), QStringLiteral("00,00"), QStringLiteral("N1")};
    default:
        break;
    }
    if (*n < 1 || *n > 16)
        return std::nullopt;
    // Codes count from 1 and the table from 0: code 3 reads position 2.
    const size_t k = static_cast<size_t>(*n - 1);
    const QString tipo = ctx.g->TipoAliquota[k].trimmed();
    const auto taxa = lerDecimalBrasil(ctx.g->ValorAliquota[k]);
    if (tipo != QLatin1String("T") || !taxa || taxa->sinal() < 0)
        return std::nullopt;
    // Both texts are built from hundredths. Code 3 at 7% gives 700, shown as "07,00" and stored as
    // "03T0700"; code 5 at 18% gives "18,00" and "05T1800".
    const qint64 centesimos = taxa->arredondado(2);
    const QString tela = QStringLiteral("%1,%2").arg(centesimos / 100, 2, 10, QLatin1Char('0')).arg(centesimos % 100, 2, 10, QLatin1Char('0'));
    const QString tpSt = QStringLiteral("%1T%2").arg(*n, 2, 10, QLatin1Char('0')).arg(centesimos, 4, 10, QLatin1Char('0'));
    return Taxa{*taxa, tela, tpSt};
}

void ItemNotaModelo2::Form_Load() {
    // The item count starts again each time the window opens; GRAVA_DADOS stores it plus one in
    // ID_Prod.
    ContadorItemNF2 = 0;
    m_produto.reset();
    Cmd_Consultar_Prod_Habilitado = true;
    foco = QStringLiteral("Txt_Cod_Vestrak");
}

void ItemNotaModelo2::Txt_Cod_Vestrak_Change(const QString& texto) {
    // The same text again is not a change, so it does not throw away a product already looked up.
    if (texto == Txt_Cod_Vestrak)
        return;
    Txt_Cod_Vestrak = texto;
    if (!m_produto)
        return;
    // What was shown belongs to the product looked up before: it goes until "&OK".
    m_produto.reset();
    Lbl_Descricao.clear();
    Lbl_Preco.clear();
    Lbl_Estoque.clear();
    Txt_Val_Unit.clear();
    Txt_Val_Total.clear();
    Txt_Icms.clear();
    Cmd_Consultar_Prod_Habilitado = true;
}

void ItemNotaModelo2::Cmd_Confirma_Prod_Click() {
    Cmd_Consultar_Prod_Habilitado = true;
    if (Txt_Cod_Vestrak.trimmed().isEmpty()) {
        m_ctx.msg->mostrar({QString(), QStringLiteral("Entre com o código do Produto!"), Icone::Critico, Botoes::Ok, 1});
        foco = QStringLiteral("Txt_Cod_Vestrak");
        return;
    }
    const auto codigo = digitosInteiro(Txt_Cod_Vestrak.trimmed());
    std::optional<Produto> achado;
    // A code that is not a number skips the query and ends in the same "not found" message as an
    // unknown one.
    if (codigo) {
        QSqlQuery q(m_nota.banco());
        q.prepare(QStringLiteral("SELECT CODIGO, DESCRICAO, PRECO, QD, UN, ST FROM PRODUTOS WHERE CODIGO = :c"));
        q.bindValue(QStringLiteral(":c"), *codigo);
        if (!q.exec()) {
            m_ctx.g->RotinaAtual = QStringLiteral("Frm_NF2_Prod.Cmd_Confirma_Prod_Click");
            Funcoes_Genericas::MostraErroBD(m_ctx, Banco::erroDe(q.lastError()));
            return;
        }
        if (q.next()) {
            Produto p;
            p.codigo = q.value(0).toLongLong();
            p.descricao = q.value(1).toString();
            p.preco = dinheiroDe(q.value(2));
            // Stock is kept in thousandths but shown with two places: 12.340 appears as 12,34.
            Lbl_Estoque = textoDecimalBrasil(Exato::arredonda(Exato::doBanco(q.value(3), 3), 3, 2), 2);
            p.un = q.value(4).toString().trimmed();
            p.st = q.value(5).toString();
            p.taxa = TaxaDoCodigo(m_ctx, p.st);
            achado = p;
        }
    }
    if (!achado) {
        m_ctx.msg->mostrar({QString(), QStringLiteral("Produto não encontrado, favor realizar nova Pesquisa"),
                            Icone::Critico, Botoes::Ok, 1});
        Txt_Cod_Vestrak.clear();
        m_produto.reset();
        foco = QStringLiteral("Txt_Cod_Vestrak");
        return;
    }
    // Kept for ValidaDados and GRAVA_DADOS, which take code, price and rate from here and not from
    // the boxes.
    m_produto = achado;
    Cmd_Consultar_Prod_Habilitado = false;
    Lbl_Descricao = achado->descricao;
    Lbl_Preco = textoBrasil(achado->preco);
    // A tax code without an ICMS rate programmed leaves the box empty: the item is refused.
    Txt_Icms = achado->taxa ? achado->taxa->tela : QString();
    Txt_Val_Unit = textoBrasil(achado->preco);
    // The quantity starts at zero, so the total starts at zero too until Txt_Qd_LostFocus works it
    // out.
    Txt_Qd = QStringLiteral("0");
    Txt_Val_Total = QStringLiteral("0,00");
    foco = QStringLiteral("Txt_Val_Unit");
}

void ItemNotaModelo2::Cmd_Consultar_Prod_Click() {
    m_ctx.g->OrigemPesquisaProduto = 4;
    // Lives only during the call, so mostraPesquisa has to be done with it when it returns.
    PesquisaProdutos pesquisa(m_ctx, nullptr, nullptr, this);
    if (mostraPesquisa)
        mostraPesquisa(pesquisa);
}

void ItemNotaModelo2::codigoEscolhido(const QString& codigo) {
    // Goes through the change handler first, so the former product is cleared, and then does the
    // same lookup as "&OK".
    Txt_Cod_Vestrak_Change(codigo);
    if (!Txt_Cod_Vestrak.trimmed().isEmpty())
        Cmd_Confirma_Prod_Click();
}

void ItemNotaModelo2::Txt_Qd_Tecla(QChar tecla, bool selecionada) {
    // Three decimal places, as quantities are stored in thousandths.
    if (const auto t = TeclaCalculadora(Txt_Qd, selecionada, tecla, 3))
        Txt_Qd = *t;
}

void ItemNotaModelo2::Txt_Qd_LostFocus() {
    // An unreadable quantity or price counts as zero. The product is exact and rounded once, at
    // the end: 1.250 at 3.99 is 4.9875 and shows 4,99.
    const qint64 qd = Exato::ler(Txt_Qd, 3).value_or(0);
    const Dinheiro unit = dinheiroBrasil(Txt_Val_Unit).value_or(Dinheiro());
    Txt_Val_Total = textoBrasil(Dinheiro::arredondado(Decimal::escalado(qd, 3) * unit.decimal()));
}

bool ItemNotaModelo2::ValidaDados() {
    auto recusa = [&](const QString& texto, const char* controle) {
        m_ctx.msg->mostrar({QString(), texto, Icone::Nenhum, Botoes::Ok, 1});
        foco = QString::fromLatin1(controle);
        return false;
    };
    // Looks at the first character only, which is enough to refuse an empty box or one that begins
    // with a minus sign.
    auto comecaComDigito = [](const QString& t) { return !t.isEmpty() && t[0].isDigit(); };
    const auto codigo = digitosInteiro(Txt_Cod_Vestrak.trimmed());
    // The product looked up must be the one whose code is in the box now, which also guarantees to
    // GRAVA_DADOS that m_produto is set.
    if (!codigo || !m_produto || m_produto->codigo != *codigo)
        return recusa(QStringLiteral("Entre com O Código do Produto\r\nOu Consulta Não Realizada"), "Txt_Cod_Vestrak");
    if (!comecaComDigito(Txt_Val_Unit))
        return recusa(QStringLiteral("Entre com o Valor Unitário do Produto\r\nOu Valor Unitário Inválido"), "Txt_Val_Unit");
    if (!comecaComDigito(Txt_Val_Total))
        return recusa(QStringLiteral("Valor Total do Produto Inválido!\r\nOu Quantidade Não Informada."), "Txt_Val_Total");
    if (!comecaComDigito(Txt_Qd))
        return recusa(QStringLiteral("Entre com a Quantidade Adquirida do Produto\r\nOu Quantidade Inválida"), "Txt_Qd");
    // Left empty by the lookup when the product's tax code has no rate.
    if (Txt_Icms.isEmpty())
        return recusa(QStringLiteral("Entre com o ICMS de Compra do Produto"), "Txt_Icms");
    return true;
}

void ItemNotaModelo2::Cmd_Confirma_Venda_Click() {
    if (ValidaDados())
        (void)GRAVA_DADOS();
}

bool ItemNotaModelo2::GRAVA_DADOS() {
    // Needs a product already looked up; ValidaDados has to pass first.
    const Produto& prod = *m_produto;
    const qint64 qd = Exato::ler(Txt_Qd, 3).value_or(0);
    // Worked out from the price that was looked up and the quantity, not from the total shown in
    // the box.
    const Dinheiro total = Dinheiro::arredondado(Decimal::escalado(qd, 3) * prod.preco.decimal());
    QString tpSt;
    Decimal st;
    if (prod.taxa) {
        tpSt = prod.taxa->tpSt;
        st = prod.taxa->st;
    } else {
        m_ctx.msg->erro(QStringLiteral("Favor Cadastrar Aliquotas"), m_ctx.g->TituloSistema);
        tpSt = QStringLiteral("T");
    }
    PassoServidor p{m_nota.banco(), {}, {}};
    Transacao t(p.db);
    // The header as stored now: a cancelled invoice gave its stock back and takes no items.
    QSqlQuery h;
    // When this read fails, the condition below is skipped and "leu &&" keeps the INSERT from
    // running, so the error is reported by the common failure branch further down.
    const bool leu =
        p.exec(h, QStringLiteral("SELECT STATUS FROM Tb_NF2 WHERE NF = :nf"), {{QStringLiteral(":nf"), m_nota.NumeroNF2}});
    if (leu && (!h.next() || h.value(0).toInt() != 0)) {
        // Asked before finish(), which takes the query off its row. On a row the invoice exists
        // but is cancelled; off one, it was not found.
        const bool existe = h.isValid();
        h.finish();
        t.rollback();
        m_ctx.msg->erro(existe ? QStringLiteral("NF Cancelada: não é possível incluir produtos.")
                               : QString(QStringLiteral("NF não encontrada: ") + QString::number(m_nota.NumeroNF2)),
                        m_ctx.g->TituloSistema);
        return false;
    }
    h.finish();
    int n = 0;
    // Stores the item and takes its quantity out of stock in one transaction. The day rows are not
    // touched here: the item is counted when the invoice is finished. The description is cut to 50
    // characters.
    const bool gravou =
        leu &&
        p.exec(QStringLiteral("INSERT INTO Tb_NF2XItem (NF, Data, CODIGO, Descricao, QD, Valor_Unit, Valor_Total, ST, Status, "
                              "ID_Prod, UN, Tp_ST) VALUES (:nf, :d, :c, :desc, CAST(:qd AS NUMERIC(15,3)), "
                              "CAST(:vu AS NUMERIC(15,2)), CAST(:vt AS NUMERIC(15,2)), CAST(:st AS NUMERIC(5,2)), 0, "
                              ":id, :un, :tp)"),
               {{QStringLiteral(":nf"), m_nota.NumeroNF2},
                {QStringLiteral(":d"), m_nota.dataNota()},
                {QStringLiteral(":c"), prod.codigo},
                {QStringLiteral(":desc"), prod.descricao.trimmed().left(50)},
                {QStringLiteral(":qd"), Exato::banco(qd, 3)},
                {QStringLiteral(":vu"), banco2(prod.preco)},
                {QStringLiteral(":vt"), banco2(total)},
                {QStringLiteral(":st"), st.texto(2)},
                {QStringLiteral(":id"), ContadorItemNF2 + 1},
                {QStringLiteral(":un"), prod.un},
                {QStringLiteral(":tp"), tpSt}}) &&
        p.exec(QStringLiteral("UPDATE PRODUTOS SET QD = COALESCE(QD, 0) - CAST(:q AS NUMERIC(15,3)) WHERE CODIGO = :c"),
               {{QStringLiteral(":q"), Exato::banco(qd, 3)}, {QStringLiteral(":c"), prod.codigo}}, &n);
    // The product was deleted after it was looked up; the rollback also removes the item just
    // inserted.
    if (gravou && n != 1) {
        t.rollback();
        m_ctx.msg->erro(QStringLiteral("Problemas na Atuaização da Tabela PRODUTOS durante a Entrada de NF"),
                        m_ctx.g->TituloSistema);
        return false;
    }
    if (!gravou || !t.commit()) {
        if (p.erro.ok())
            p.erro = Banco::erroDe(p.db.lastError());
        t.rollback();
        m_ctx.g->RotinaAtual = QStringLiteral("Frm_NF2_Prod.GRAVA_DADOS");
        Funcoes_Genericas::MostraErroBD(m_ctx, p.erro);
        // Dropped after an error, as in NotaModelo2::falhaBanco, so the next step opens a new
        // connection.
        Banco::fechar(Funcoes_Genericas::FonteServidor(m_ctx));
        return false;
    }
    // Counted only after the commit, so a failed attempt does not use up a number.
    ++ContadorItemNF2;
    // The invoice's list and totals take in the new item before the boxes are emptied for the next
    // one.
    m_nota.lerItens();
    Limpa_Dados();
    return true;
}

void ItemNotaModelo2::Limpa_Dados() {
    Txt_Cod_Vestrak.clear();
    Lbl_Descricao.clear();
    Lbl_Preco.clear();
    Lbl_Estoque.clear();
    Txt_Val_Unit = QStringLiteral("0,00");
    Txt_Qd = QStringLiteral("0,000");
    Txt_Val_Total = QStringLiteral("0,00");
    Txt_Icms = QStringLiteral("0,00");
    // With no product held, ValidaDados refuses to store until another lookup, even though the
    // boxes above hold valid zeros.
    m_produto.reset();
    Cmd_Consultar_Prod_Habilitado = true;
    foco = QStringLiteral("Txt_Cod_Vestrak");
}

} // namespace lumivo
