/*
 * Stages in Tb_75 one row per product code used in a period, with the rate text that goes with it.
 * Codes are gathered in memory first, from sales, then purchases, then model-2 notes, and the
 * first source to name a code fixes its rate. The table is emptied before the gathering and again
 * when a step fails, so a failed run is not meant to leave rows behind. Purchased codes absent
 * from the product master are registered on the way, which makes this more than a read. Failures
 * reach the user as a message and the caller as false.
 */
#include "sintegra/Tb75.h"

#include "base/ConectaBancos.h"
#include "base/Contexto.h"
#include "base/Exato.h"
#include "base/Mensagens.h"
#include "base/Mod_ICMP.h"
#include "base/Variaveis_Globais.h"
#include "nfmodel2/FontesModelo2.h"
#include "products/RepositorioProdutos.h"
#include "sintegra/LeiauteSintegra.h"
#include "sintegra/Registro50_54.h"

#include <QSqlError>
#include <QSqlQuery>

#include <map>
#include <set>

namespace lumivo::PAF {

namespace {

// IF NOT EXISTS lets this run before every clearing. The primary key refuses a second row for a
// code, so whoever inserts must stage each code once. Four characters hold a rate such as "1700"
// or a single letter.
const QString kCriaTb75 = QStringLiteral("CREATE TABLE IF NOT EXISTS Tb_75 (CODIGO BIGINT NOT NULL PRIMARY KEY, ST VARCHAR(4))");

// A rate in whole percent as stored (17, 17.00, "7,5") as four digits with two implied decimals.
std::optional<QString> quatroDigitos(const QVariant& v) {
    // Null or blank means no rate at all, which is different from a stored zero; zero comes out as
    // "0000".
    if (v.isNull() || v.toString().trimmed().isEmpty())
        return std::nullopt;
    const qint64 c = Exato::doBanco(v, 2);
    // Above 9999 hundredths the text would need a fifth digit: 100 % is 10000 and is refused,
    // 99.99 % still fits.
    if (c < 0 || c > 9999)
        return std::nullopt;
    // The padding keeps rates under 10 % at four digits: "7,5" is 750 hundredths and becomes
    // "0750".
    return QString::number(c).rightJustified(4, u'0');
}

// State of one preparation. The steps fill codigos in turn and grava writes it out; each returns
// false at its first failure, leaving the words to show in erro. It is initialised by position, so
// adding or moving a field means changing the initialiser in Prepara_Tb_75 as well.
struct Preparacao {
    Contexto& ctx;
    const QDate inicio, fim;
    // Filled with emplace, which leaves an existing entry alone; that is what makes the first
    // source win. The map also keeps the codes in ascending order for the writing.
    std::map<qint64, QString> codigos; // code -> rate text, first source first
    QString erro;

    // Returns false so that a step can record its message and stop in one statement.
    bool falha(const QString& m) {
        erro = m;
        return false;
    }
    bool falhaBanco(const QString& detalhe) {
        return falha(QStringLiteral("Erro ao preparar os produtos do período: %1").arg(detalhe));
    }

    // Sales of the days with a closed Z from each database given: the 60D codes sold (QD above 0),
    // then every receipt item's code, as 60I lists cancelled items too.
    bool vendas(const std::vector<FonteDados>& fontes) {
        // Correlated test that the row's day and serial have a Z with COO_Fin filled. COALESCE
        // makes a null Serie_NFCe count the same as a blank one. %1 and %2 take the outer query's
        // date and serial columns, which differ between the two queries below.
        const QString fechado = QStringLiteral(
            "EXISTS (SELECT 1 FROM Tb_Z z WHERE z.Data_Mov = %1 AND z.Serie_IF = %2 AND z.COO_Fin IS NOT NULL AND "
            "COALESCE(z.Serie_NFCe, '') = '')");
        // All databases are read for 60D before any is read for receipt items, so a code found in
        // both keeps the 60D rate, even when the 60D row is in a later database than the item.
        for (const FonteDados& f : fontes)
            if (!codigosDe(f,
                           QStringLiteral("SELECT d.Cod_Prod, d.ST FROM Tb_60D d WHERE d.Data_Mov BETWEEN :ini AND :fim "
                                          "AND d.QD > 0 AND %1 ORDER BY d.Cod_Prod, d.Data_Mov, d.Serie_IF, d.ST")
                               .arg(fechado.arg(QStringLiteral("d.Data_Mov"), QStringLiteral("d.Serie_IF"))),
                           true))
                return false;
        for (const FonteDados& f : fontes)
            if (!codigosDe(f,
                           QStringLiteral("SELECT i.Cod_Produto, i.ST FROM Tb_Cupom c JOIN Tb_ItemXCupom i ON "
                                          "i.Cod_Cupom = c.Cod_Cupom WHERE c.Data BETWEEN :ini AND :fim AND %1 "
                                          "ORDER BY i.Cod_Produto, c.Data, i.Id_Item")
                               .arg(fechado.arg(QStringLiteral("c.Data"), QStringLiteral("c.S_Fiscal"))),
                           false))
                return false;
        return true;
    }

    // The codes `sql` gives (code, tax code) over the period, each with its first row's rate.
    bool codigosDe(const FonteDados& f, const QString& sql, bool slot) {
        ErroBanco e;
        QSqlDatabase db = Banco::conexao(f, &e);
        if (!db.isOpen())
            return falhaBanco(e.descricao);
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.prepare(sql);
        q.bindValue(QStringLiteral(":ini"), inicio);
        q.bindValue(QStringLiteral(":fim"), fim);
        if (!q.exec())
            return falhaBanco(q.lastError().text());
        while (q.next()) {
            const qint64 codigo = q.value(0).toLongLong();
            // Rows come ordered by code and then date, so the first row of a code is its earliest
            // in this database. Later rows are skipped before their tax code is looked at, so a
            // bad one there does not stop the run.
            if (codigos.contains(codigo))
                continue;
            const QString st = q.value(1).toString();
            const auto taxa = Sintegra::situacaoTributaria(st, *ctx.g, slot);
            if (!taxa)
                return falha(QStringLiteral("Produto Código: %1: situação tributária \"%2\" sem alíquota cadastrada.")
                                 .arg(codigo)
                                 .arg(st.trimmed()));
            codigos.emplace(codigo, *taxa);
        }
        // next() returns false at the end of the rows and on a read error alike; without this
        // check a broken read would pass for a short list.
        if (q.lastError().isValid())
            return falhaBanco(q.lastError().text());
        return true;
    }

    // Purchased codes: every one is looked up in the product master and registered when missing.
    bool compras(const FonteDados& fonteCompras, const FonteDados& fonteProdutos, const FonteDados& fonteTb75) {
        ErroBanco e;
        QSqlDatabase compras = Banco::conexao(fonteCompras, &e);
        if (!compras.isOpen())
            return falhaBanco(e.descricao);
        QSqlDatabase produtos = Banco::conexao(fonteProdutos, &e);
        if (!produtos.isOpen())
            return falhaBanco(e.descricao);
        // True when products and staging rows share a database, as they do stand-alone; then both
        // can be written in one transaction.
        const bool mesmoBanco = fonteProdutos == fonteTb75;
        QSqlQuery q(compras);
        q.setForwardOnly(true);
        // The items of the invoices booked in the period, as the purchase records take them.
        q.prepare(QStringLiteral("SELECT i.Codigo, i.Descricao, i.ST_Compra, i.Preco_Venda FROM Tb_EntradaXItem i "
                                 "JOIN Tb_Entrada e ON e.NF = i.NF AND e.CNPJ = i.CNPJ WHERE %1 BETWEEN :ini AND :fim "
                                 "AND i.Codigo IS NOT NULL ORDER BY i.Codigo, i.ID_Item")
                      .arg(Sintegra::SqlDataLivroCompra(QStringLiteral("e"))));
        q.bindValue(QStringLiteral(":ini"), inicio);
        q.bindValue(QStringLiteral(":fim"), fim);
        if (!q.exec())
            return falhaBanco(q.lastError().text());
        qint64 anterior = 0;
        bool primeiro = true;
        while (q.next()) {
            const qint64 codigo = q.value(0).toLongLong();
            // The order by code puts repeats next to each other, so comparing with the previous
            // code is enough. The primeiro flag is needed because 0 could itself be the first
            // code.
            if (!primeiro && codigo == anterior)
                continue;
            primeiro = false;
            anterior = codigo;
            std::optional<QVariantMap> produto;
            if (!Produtos::LeProduto(produtos, codigo, produto, &e))
                return falhaBanco(e.descricao);
            // A registered product takes its rate from the master's ST, not from the purchase. For
            // a code already sold the lookup still runs, and can still fail, but the emplace keeps
            // the rate of the sale.
            if (produto) {
                const QString st = produto->value(QStringLiteral("ST")).toString();
                const auto texto = textoAliquotaProduto(*ctx.g, st);
                if (!texto)
                    return falha(QStringLiteral("Produto Código: %1: situação tributária \"%2\" sem alíquota cadastrada.")
                                     .arg(codigo)
                                     .arg(st.trimmed()));
                codigos.emplace(codigo, *texto);
                continue;
            }
            const QString descricao = q.value(1).toString();
            ctx.msg->aviso(QStringLiteral("Item não cadastrado: %1\r\nO Sistema ira cadastra-lo automaticamente").arg(codigo),
                           ctx.g->DesenvolvedorResponsavel, Icone::Informacao);
            // From here the product is missing from the master. Its tax index is worked out from
            // the purchase rate, then turned back into the text to stage; either step without an
            // answer stops the run before anything is inserted for this code.
            const auto indice = indiceDaCompra(*ctx.g, q.value(2).toString());
            if (!indice)
                return falha(QStringLiteral("Favor Cadastrar Aliquotas"));
            const auto texto = textoAliquotaProduto(*ctx.g, QString::number(*indice));
            if (!texto)
                return falha(QStringLiteral("Favor Cadastrar Aliquotas"));
            // The index is stored with two digits, so 3 is written "03"; textoAliquotaProduto
            // reads it back as a number. The sale price is brought to two decimals and the
            // abbreviation cut to 30 characters.
            const QVariantMap colunas{
                {QStringLiteral("CODIGO"), codigo},
                {QStringLiteral("DESCRICAO"), descricao},
                {QStringLiteral("ABREVIACAO"), descricao.left(30)},
                {QStringLiteral("ST"), QString::number(*indice).rightJustified(2, u'0')},
                {QStringLiteral("PRECO"), Exato::banco(Exato::doBanco(q.value(3), 2), 2)},
                {QStringLiteral("UN"), QStringLiteral("UN")},
                {QStringLiteral("DEP"), 1},
                {QStringLiteral("Tp_ST"), QStringLiteral("ICMS")},
                {QStringLiteral("Tipo_Prod"), QStringLiteral("MERCADORIA PARA REVENDA")},
            };
            // Stand-alone the product and its staging row are one file: one transaction. On the
            // server the product commits there; its staging row follows with the others.
            if (!produtos.transaction())
                return falhaBanco(produtos.lastError().text());
            bool ok = Produtos::InsereProduto(produtos, colunas, &e);
            QString detalhe = e.descricao;
            // A code already gathered from sales is left to grava, which writes it with the rate
            // of the sale. Inserting it here would stage the purchase rate instead.
            if (ok && mesmoBanco && !codigos.contains(codigo)) {
                QSqlQuery i(produtos);
                i.prepare(QStringLiteral("INSERT INTO Tb_75 (CODIGO, ST) VALUES (?, ?)"));
                i.addBindValue(codigo);
                i.addBindValue(*texto);
                ok = i.exec();
                if (!ok)
                    detalhe = i.lastError().text();
                else
                    gravados.insert(codigo);
            }
            // A failed commit undoes the staging row too, so the code must leave gravados along
            // with it. Products committed earlier in the loop stay registered even if the run
            // fails later; clearing Tb_75 does not remove them.
            if (!ok || !produtos.commit()) {
                produtos.rollback();
                gravados.erase(codigo);
                return falhaBanco(ok ? produtos.lastError().text() : detalhe);
            }
            codigos.emplace(codigo, *texto);
        }
        if (q.lastError().isValid())
            return falhaBanco(q.lastError().text());
        return true;
    }

    // Adds the codes of the model-2 items dated in the period. It runs last of the gathering
    // steps, so its rates count just for codes that neither sales nor purchases named.
    bool modelo2(const FonteDados& fonte) {
        ErroBanco e;
        QSqlDatabase db = Banco::conexao(fonte, &e);
        if (!db.isOpen())
            return falhaBanco(e.descricao);
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("SELECT CODIGO, ST FROM Tb_NF2XItem WHERE Data BETWEEN :ini AND :fim "
                                 "AND CODIGO IS NOT NULL ORDER BY CODIGO, ID"));
        q.bindValue(QStringLiteral(":ini"), inicio);
        q.bindValue(QStringLiteral(":fim"), fim);
        if (!q.exec())
            return falhaBanco(q.lastError().text());
        while (q.next()) {
            const qint64 codigo = q.value(0).toLongLong();
            if (codigos.contains(codigo))
                continue;
            // A null rate is accepted as "0000", while a blank, negative or too large one stops
            // the run with the code in the message.
            const auto taxa = q.value(1).isNull() ? std::optional<QString>(QStringLiteral("0000")) : quatroDigitos(q.value(1));
            if (!taxa)
                return falha(QStringLiteral("Produto Código: %1: alíquota \"%2\" inválida na nota modelo 2.")
                                 .arg(codigo)
                                 .arg(q.value(1).toString()));
            codigos.emplace(codigo, *taxa);
        }
        if (q.lastError().isValid())
            return falhaBanco(q.lastError().text());
        return true;
    }

    // The staged codes not written yet, in one transaction.
    bool grava(const FonteDados& fonteTb75) {
        ErroBanco e;
        QSqlDatabase db = Banco::conexao(fonteTb75, &e);
        if (!db.isOpen())
            return falhaBanco(e.descricao);
        if (!db.transaction())
            return falhaBanco(db.lastError().text());
        QSqlQuery i(db);
        i.prepare(QStringLiteral("INSERT INTO Tb_75 (CODIGO, ST) VALUES (?, ?)"));
        for (const auto& [codigo, st] : codigos) {
            // These rows were committed together with their product; a second insert would break
            // the primary key and roll back the whole batch.
            if (gravados.contains(codigo))
                continue;
            i.addBindValue(codigo);
            i.addBindValue(st);
            if (!i.exec()) {
                const QString m = i.lastError().text();
                db.rollback();
                return falhaBanco(m);
            }
        }
        if (!db.commit()) {
            // The text is taken before the rollback, which may replace the connection's last
            // error.
            const QString m = db.lastError().text();
            db.rollback();
            return falhaBanco(m);
        }
        return true;
    }

    // Codes whose Tb_75 row is already committed; compras adds them and grava skips them.
    std::set<qint64> gravados; // written with their registered product already
};

bool garanteTb75(const QSqlDatabase& db) {
    QSqlQuery q(db);
    return q.exec(kCriaTb75);
}

} // namespace

FonteDados FonteTb75(const Contexto& ctx) { return Funcoes_Genericas::FonteLocal(ctx); }

// Turns a product's stored tax index into the text to stage. The text is read as a number, so "03"
// and "3" are the same slot. A rate configured for the slot comes first; the letters for 14, 15
// and 16 apply when the slot yields none. Text that is not a number, or another index without a
// rate, gives nothing.
std::optional<QString> textoAliquotaProduto(const EstadoGlobal& g, const QString& st) {
    const QString s = st.trimmed();
    bool ok = false;
    const int indice = s.toInt(&ok);
    if (!ok)
        return std::nullopt;
    if (const auto taxa = Sintegra::aliquotaDoSlot(g, indice))
        return taxa;
    switch (indice) {
    case 14:
        return QStringLiteral("F");
    case 15:
        return QStringLiteral("I");
    case 16:
        return QStringLiteral("N");
    default:
        return std::nullopt;
    }
}

// The reverse direction: finds the index for a purchase rate. Both sides are compared as
// four-digit text, so a purchase at 17 looks for the slot whose rate is "1700", and the lowest
// matching slot wins. Zero goes straight to 14 without a search. No match gives nothing, which the
// caller reports as a rate to be registered.
std::optional<int> indiceDaCompra(const EstadoGlobal& g, const QString& stCompra) {
    const auto taxa = quatroDigitos(stCompra);
    if (!taxa)
        return std::nullopt;
    if (*taxa == QLatin1String("0000"))
        return 14;
    for (int slot = 1; slot <= 16; ++slot) {
        const QString tipo = g.TipoAliquota[static_cast<size_t>(slot - 1)].trimmed().toUpper();
        if (tipo.startsWith(u'S')) // a service (ISS) slot is no goods rate
            continue;
        if (Sintegra::aliquotaDoSlot(g, slot) == taxa)
            return slot;
    }
    return std::nullopt;
}

// Creates the table when it is missing, so that the DELETE also works on a database that never had
// one. It shows no message; the caller decides what a false means.
bool Limpa_Tb_75(Contexto& ctx) {
    ErroBanco e;
    QSqlDatabase db = Banco::conexao(FonteTb75(ctx), &e);
    if (!db.isOpen() || !garanteTb75(db))
        return false;
    QSqlQuery q(db);
    return q.exec(QStringLiteral("DELETE FROM Tb_75"));
}

bool Prepara_Tb_75(Contexto& ctx, const QDate& inicio, const QDate& fim) {
    Mod_ICMP::Sonda sonda;
    return Prepara_Tb_75(ctx, inicio, fim, sonda);
}

// For callers that do not need to know which sources were read; the result is dropped here.
bool Prepara_Tb_75(Contexto& ctx, const QDate& inicio, const QDate& fim, Mod_ICMP::Sonda& sonda) {
    std::optional<ArquivoFiscal::ResultadoOrigem> origem;
    return Prepara_Tb_75(ctx, inicio, fim, sonda, origem);
}

// Does the whole preparation. Every false return has already shown its message, so callers need
// not add one. origem is emptied at the start and filled just on success, so it never carries the
// sources of an earlier or failed run.
bool Prepara_Tb_75(Contexto& ctx, const QDate& inicio, const QDate& fim, Mod_ICMP::Sonda& sonda,
                   std::optional<ArquivoFiscal::ResultadoOrigem>& origem) {
    EstadoGlobal& g = *ctx.g;
    origem.reset();
    if (g.ModoRede) {
        // The probe comes first because the status tested next must be that of this run; without
        // the server neither the products nor its share of the sales could be read.
        Mod_ICMP::VerificaServidor(ctx, sonda);
        if (g.StatusServidor != Mod_ICMP::IP_SUCCESS) {
            ctx.msg->aviso(QStringLiteral("Sem Comunicação com o Servidor !"), g.TituloSistema, Icone::Critico);
            return false;
        }
    }
    const ArquivoFiscal::ResultadoOrigem fontes = ArquivoFiscal::origemPeriodo(ctx);
    if (!fontes.origem) {
        ctx.msg->aviso(fontes.erro, g.TituloSistema, Icone::Critico);
        return false;
    }
    Preparacao p{ctx, inicio, fim, {}, {}, {}};
    const FonteDados local = Funcoes_Genericas::FonteLocal(ctx);
    const FonteDados tb75 = FonteTb75(ctx);
    {
        ErroBanco e;
        QSqlDatabase db = Banco::conexao(tb75, &e);
        if (!db.isOpen() || !garanteTb75(db) || !Limpa_Tb_75(ctx)) {
            ctx.msg->aviso(QStringLiteral("Erro ao preparar os produtos do período: %1")
                               .arg(db.isOpen() ? db.lastError().text() : e.descricao),
                           g.TituloSistema, Icone::Critico);
            return false;
        }
    }
    // The local sides first, the server last: a receipt copied up and deleted here while the
    // sources are read is still seen on one side (a code read twice is staged once).
    std::vector<FonteDados> vendas{local};
    // When the data folder is the local database itself, adding it would read the same rows twice.
    if (g.ModoRede && !(Funcoes_Genericas::FontePastaDados(ctx) == local))
        vendas.push_back(Funcoes_Genericas::FontePastaDados(ctx));
    if (fontes.origem->servidor)
        vendas.push_back(*fontes.origem->servidor);
    const FonteDados compras = g.ModoRede ? Funcoes_Genericas::FontePastaDados(ctx) : local;
    const FonteDados produtos = g.ModoRede ? Funcoes_Genericas::FonteServidor(ctx) : local;
    const FonteDados modelo2 = Sintegra::FonteNotasModelo2(*fontes.origem);
    // The order sets which rate a code keeps, and && stops at the first failure so that erro holds
    // the message of that step. Writing comes last, once every source has been read.
    if (!p.vendas(vendas) || !p.compras(compras, produtos, tb75) || !p.modelo2(modelo2) || !p.grava(tb75)) {
        (void)Limpa_Tb_75(ctx);
        ctx.msg->aviso(p.erro, g.TituloSistema, Icone::Critico);
        return false;
    }
    origem = fontes;
    return true;
}

} // namespace lumivo::PAF
