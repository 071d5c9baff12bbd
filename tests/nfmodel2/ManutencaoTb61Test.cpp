// The day totals of the model-2 invoices on the test PostgreSQL: one scenario walked step by step
// with the day rows expected after each (first row, second rate, unrounded sums rounded per item,
// NF_Fim raised and pulled back, a discount given back whole, a rate row deleted with its last
// item); cancelling or deleting twice never takes out twice; a fatal inconsistency rolls the
// whole operation back; and two terminals recording on one day at once lose nothing.

#include "nfmodel2/ManutencaoTb61.h"
#include "NF2Teste.h"
#include "support/Fixtures.h"
#include "support/LinhasBanco.h"

#include <QSqlError>
#include <QSqlQuery>

#include <atomic>
#include <thread>

namespace lumivo::teste {
namespace {

const QDate kDiaTb61(2024, 3, 5);

// Amounts travel as text and are cast to NUMERIC, so no binary rounding enters the sums. VALOR_NF
// is derived: 100 with a discount of 10 gives 90. A failed ASSERT here leaves only this helper;
// the calling test goes on.
void cabecalhoTb61(const QSqlDatabase& db, qint64 nf, const QDate& dia, const char* total, const char* desconto = "0") {
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO Tb_NF2 (NF, DATA, NOME, UF, STATUS, TOTAL_NF, DESCONTO, VALOR_NF) "
                             "VALUES (:nf, :d, 'CONSUMIDOR', 'SP', 0, CAST(:t AS NUMERIC(15,2)), "
                             "CAST(:ds AS NUMERIC(15,2)), CAST(:t AS NUMERIC(15,2)) - CAST(:ds AS NUMERIC(15,2)))"));
    q.bindValue(QStringLiteral(":nf"), nf);
    q.bindValue(QStringLiteral(":d"), dia);
    q.bindValue(QStringLiteral(":t"), QString::fromLatin1(total));
    q.bindValue(QStringLiteral(":ds"), QString::fromLatin1(desconto));
    ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
}

// Returns the generated ID, which DeletaItem_Tb61 needs. The check is an EXPECT because gtest's
// ASSERT macros cannot be used in a function that returns a value.
qint64 itemTb61(const QSqlDatabase& db, qint64 nf, const QDate& dia, const char* valor, int st) {
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO Tb_NF2XItem (NF, Data, CODIGO, Descricao, QD, Valor_Unit, Valor_Total, ST, "
                             "Status, ID_Prod, UN) VALUES (:nf, :d, 1, 'PRODUTO', 1, CAST(:v AS NUMERIC(15,2)), "
                             "CAST(:v AS NUMERIC(15,2)), :st, 0, 1, 'UN') RETURNING ID"));
    q.bindValue(QStringLiteral(":nf"), nf);
    q.bindValue(QStringLiteral(":d"), dia);
    q.bindValue(QStringLiteral(":v"), QString::fromLatin1(valor));
    q.bindValue(QStringLiteral(":st"), st);
    EXPECT_TRUE(q.exec() && q.next()) << q.lastError().text().toStdString();
    return q.value(0).toLongLong();
}

// The day's rows: NF_Ini|NF_Fim|CF|Total|BC|ST|Valor_ICMS|IFF, in key order.
QStringList diaTb61(const QSqlDatabase& db, const QDate& dia = kDiaTb61) {
    // The casts to text keep the stored scale, so 17 comes back as 17.00. Ordering by Cod_61 lists
    // the rates in the order their rows were created, for example 17, 12, 7.
    return linhasSql(db, QStringLiteral("SELECT NF_Ini, NF_Fim, CF, CAST(Total AS TEXT), CAST(BC AS TEXT), CAST(ST AS TEXT), "
                                        "CAST(Valor_ICMS AS TEXT), CAST(IFF AS TEXT) FROM Tb_61 "
                                        "WHERE Data_Mov = '%1' ORDER BY Cod_61")
                             .arg(dia.toString(Qt::ISODate)));
}

// Called after ExcluirTb_61, which takes only the number and leaves the invoice's header and items
// in their tables.
void apagaNFTb61(const QSqlDatabase& db, qint64 nf) {
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec(QStringLiteral("DELETE FROM Tb_NF2XItem WHERE NF = %1").arg(nf)));
    ASSERT_TRUE(q.exec(QStringLiteral("DELETE FROM Tb_NF2 WHERE NF = %1").arg(nf)));
}

TEST(ManutencaoTb61, PassoAPassoNoServidor) {
    LUMIVO_EXIGE_SERVIDOR();
    BancoServidor s;
    ASSERT_TRUE(s.ok()) << s.erro().toStdString();
    const QSqlDatabase db = s.banco();
    ManutencaoTb61 m(db);

    // The exempt item first: the day's first row keeps rate 0 until the taxed item takes it over.
    cabecalhoTb61(db, 123, kDiaTb61, "120");
    itemTb61(db, 123, kDiaTb61, "20", 0);
    itemTb61(db, 123, kDiaTb61.addDays(1), "100", 17); // the header's day counts, not the item's
    ASSERT_TRUE(m.Grava_61(123).ok());
    // One row holds both items: the taxed 100 gives BC and 17.00 of ICMS, and the exempt 20 goes
    // to IFF.
    EXPECT_EQ(diaTb61(db), QStringList{"123|123|NAO|120.00|100.00|17.00|17.00|20.00"});
    EXPECT_TRUE(diaTb61(db, kDiaTb61.addDays(1)).isEmpty());

    // The steps are cumulative: each dia is the state after its own step and all those before it,
    // so inserting or moving one changes every expectation that follows.
    struct Passo {
        const char* nome;
        std::function<ResultadoOperacao()> faz;
        QStringList dia;
    };
    // Captured by reference: the step that records invoice 130 fills it in, and the later step
    // that deletes the item reads it.
    qint64 item130a = 0;
    const std::vector<Passo> passos{
        {"50,00 a 12: segunda linha, o IFF do dia copiado",
         [&] {
             // Total, IFF and NF_Fim belong to the day and repeat on each of its rows, here 120 +
             // 50 = 170. BC and ICMS belong to the rate: 50 at 12 gives 6.00.
             cabecalhoTb61(db, 124, kDiaTb61, "50");
             itemTb61(db, 124, kDiaTb61, "50", 12);
             return m.Grava_61(124);
         },
         {"123|124|NAO|170.00|100.00|17.00|17.00|20.00", "123|124|NAO|170.00|50.00|12.00|6.00|20.00"}},
        {"33,33 a 12: ICMS do item 3,9996 vai a 4,00",
         [&] {
             // Joins the existing 12 row instead of opening another: BC 50 + 33.33 = 83.33 and
             // ICMS 6.00 + 4.00 = 10.00.
             cabecalhoTb61(db, 125, kDiaTb61, "33.33");
             itemTb61(db, 125, kDiaTb61, "33.33", 12);
             return m.Grava_61(125);
         },
         {"123|125|NAO|203.33|100.00|17.00|17.00|20.00", "123|125|NAO|203.33|83.33|12.00|10.00|20.00"}},
        {"130 sobe NF_Fim; desconto 100/10 soma os produtos",
         [&] {
             // Total grows by the products, 60 + 40 = 100, and not by the discounted 90: 203.33
             // becomes 303.33. The 40 joins the 17 row, and the 60 opens a row for rate 7 with
             // 4.20 of ICMS.
             cabecalhoTb61(db, 130, kDiaTb61, "100", "10");
             item130a = itemTb61(db, 130, kDiaTb61, "60", 7);
             itemTb61(db, 130, kDiaTb61, "40", 17);
             return m.Grava_61(130);
         },
         {"123|130|NAO|303.33|140.00|17.00|23.80|20.00", "123|130|NAO|303.33|83.33|12.00|10.00|20.00",
          "123|130|NAO|303.33|60.00|7.00|4.20|20.00"}},
        {"100 abaixo de NF_Ini: números ficam, Total soma",
         [&] {
             // A lower number recorded late does not pull NF_Ini down from 123. Its exempt 10 goes
             // to Total and to IFF on all three rows.
             cabecalhoTb61(db, 100, kDiaTb61, "10");
             itemTb61(db, 100, kDiaTb61, "10", 0);
             return m.Grava_61(100);
         },
         {"123|130|NAO|313.33|140.00|17.00|23.80|30.00", "123|130|NAO|313.33|83.33|12.00|10.00|30.00",
          "123|130|NAO|313.33|60.00|7.00|4.20|30.00"}},
        {"gravar de novo não conta duas vezes", [&] { return m.Grava_61(130); },
         {"123|130|NAO|313.33|140.00|17.00|23.80|30.00", "123|130|NAO|313.33|83.33|12.00|10.00|30.00",
          "123|130|NAO|313.33|60.00|7.00|4.20|30.00"}},
        {"excluir o último item da taxa 7 apaga sua linha",
         [&] { return m.DeletaItem_Tb61(130, item130a); },
         {"123|130|NAO|253.33|140.00|17.00|23.80|30.00", "123|130|NAO|253.33|83.33|12.00|10.00|30.00"}},
        {"cancelar 130 devolve o Total dos produtos (40), números ficam",
         [&] { return m.Cancela_Tb61(130); },
         {"123|130|NAO|213.33|100.00|17.00|17.00|30.00", "123|130|NAO|213.33|83.33|12.00|10.00|30.00"}},
        {"excluir 130 (já cancelada) só puxa NF_Fim para 125",
         [&] {
             // The result is kept while the invoice's rows are removed, since the totals must be
             // adjusted before the rows go. The amounts left with the cancellation, so only NF_Fim
             // changes, to the highest number remaining.
             auto r = m.ExcluirTb_61(130);
             apagaNFTb61(db, 130);
             return r;
         },
         {"123|125|NAO|213.33|100.00|17.00|17.00|30.00", "123|125|NAO|213.33|83.33|12.00|10.00|30.00"}},
        {"excluir 124 (não é o último) deixa NF_Fim",
         [&] {
             // Takes 50 off Total and off the 12 row's BC, and 6.00 off its ICMS, leaving 33.33
             // and 4.00. Invoice 125 is still the highest, so NF_Fim stays.
             auto r = m.ExcluirTb_61(124);
             apagaNFTb61(db, 124);
             return r;
         },
         {"123|125|NAO|163.33|100.00|17.00|17.00|30.00", "123|125|NAO|163.33|33.33|12.00|4.00|30.00"}},
    };
    // The lambdas run here, in order, and not when the list is built. From the deleted item on,
    // Total goes 313.33 - 60 = 253.33, then - 40 = 213.33, then - 50 = 163.33.
    for (const Passo& p : passos) {
        const ResultadoOperacao r = p.faz();
        EXPECT_TRUE(r.ok()) << p.nome << ": " << r.mensagem.toStdString();
        EXPECT_EQ(diaTb61(db), p.dia) << p.nome;
    }
    // Total_61 keeps what each invoice contributed to the day: 10.00 + 120.00 + 33.33 = 163.33,
    // the Total of the last step.
    EXPECT_EQ(linhasSql(db, QStringLiteral("SELECT NF, STATUS, CAST(Total_61 AS TEXT) FROM Tb_NF2 ORDER BY NF")),
              (QStringList{"100|0|10.00", "123|0|120.00", "125|0|33.33"}));

    // The day's last invoices go: its rows go with the last one.
    for (const qint64 nf : {100, 123, 125}) {
        // Each invoice leaves the totals before its own rows are deleted; the day's rows must be
        // gone once the third is out.
        ASSERT_TRUE(m.ExcluirTb_61(nf).ok());
        apagaNFTb61(db, nf);
    }
    EXPECT_TRUE(diaTb61(db).isEmpty());
}

TEST(ManutencaoTb61, CancelarOuExcluirDuasVezesNaoTiraDuasVezes) {
    LUMIVO_EXIGE_SERVIDOR();
    BancoServidor s;
    ASSERT_TRUE(s.ok()) << s.erro().toStdString();
    const QSqlDatabase db = s.banco();
    ManutencaoTb61 m(db);
    cabecalhoTb61(db, 200, kDiaTb61, "100");
    itemTb61(db, 200, kDiaTb61, "100", 17);
    cabecalhoTb61(db, 201, kDiaTb61, "100", "10");
    const qint64 item = itemTb61(db, 201, kDiaTb61, "100", 17);
    ASSERT_TRUE(m.Grava_61(200).ok());
    ASSERT_TRUE(m.Grava_61(201).ok());
    // The discounted invoice counts its full 100 of products, so Total is 200.00 and ICMS is 2 x
    // 17.00.
    EXPECT_EQ(diaTb61(db), QStringList{"200|201|NAO|200.00|200.00|17.00|34.00|0.00"});

    ASSERT_TRUE(m.Cancela_Tb61(201).ok());
    const QStringList cancelada{"200|201|NAO|100.00|100.00|17.00|17.00|0.00"};
    EXPECT_EQ(diaTb61(db), cancelada);
    const ResultadoOperacao outra = m.Cancela_Tb61(201);
    EXPECT_EQ(outra.mensagem, QStringLiteral("NF já está CANCELADA!"));
    // On a cancelled invoice this succeeds without touching the day, as do the two calls below
    // except for NF_Fim.
    EXPECT_TRUE(m.DeletaItem_Tb61(201, item).ok());
    EXPECT_TRUE(m.Grava_61(201).ok()); // a cancelled invoice counts nowhere
    EXPECT_TRUE(m.ExcluirTb_61(201).ok());
    // NF_Fim falls to 200 although invoice 201 is still in Tb_NF2, so the invoice being excluded
    // is not considered when the highest number is sought.
    EXPECT_EQ(diaTb61(db), QStringList{"200|200|NAO|100.00|100.00|17.00|17.00|0.00"});
    EXPECT_EQ(linhasSql(db, QStringLiteral("SELECT STATUS FROM Tb_NF2 WHERE NF = 201")), QStringList{"1"});
    // Contado_61 tells whether an item is in the day's sums: 1 once recorded, back to 0 after the
    // cancellation, which keeps a later call from taking it out again.
    EXPECT_EQ(linhasSql(db, QStringLiteral("SELECT Status, Contado_61 FROM Tb_NF2XItem WHERE NF = 201")),
              QStringList{"1|0"});
}

TEST(ManutencaoTb61, ErroFatalDesfazTudo) {
    LUMIVO_EXIGE_SERVIDOR();
    BancoServidor s;
    ASSERT_TRUE(s.ok()) << s.erro().toStdString();
    const QSqlDatabase db = s.banco();
    ManutencaoTb61 m(db);
    cabecalhoTb61(db, 300, kDiaTb61, "150");
    // Two rates are needed: the 17 row can give its item back while the 12 row cannot, so a
    // half-done cancellation would show in the day's rows.
    itemTb61(db, 300, kDiaTb61, "100", 17);
    itemTb61(db, 300, kDiaTb61, "50", 12);
    ASSERT_TRUE(m.Grava_61(300).ok());
    // Someone removed the 12 % row by hand: the cancellation cannot take the item out.
    ASSERT_TRUE(QSqlQuery(db).exec(QStringLiteral("DELETE FROM Tb_61 WHERE ST = 12")));
    // Taken after the row was removed by hand, so the comparison below shows only what the
    // cancellation changed.
    const QStringList antes = diaTb61(db);

    const ResultadoOperacao r = m.Cancela_Tb61(300);
    EXPECT_EQ(r.mensagem, QStringLiteral("ERRO FATAL\r\nCadastro de NF modelo 2 'Tb_61'"));
    EXPECT_EQ(diaTb61(db), antes);
    // The header and the items must come back as well: still not cancelled, Total_61 still 150.00,
    // both items still counted.
    EXPECT_EQ(linhasSql(db, QStringLiteral("SELECT STATUS, CAST(Total_61 AS TEXT) FROM Tb_NF2 WHERE NF = 300")),
              QStringList{"0|150.00"});
    EXPECT_EQ(linhasSql(db, QStringLiteral("SELECT Status, Contado_61 FROM Tb_NF2XItem WHERE NF = 300 ORDER BY ID")),
              (QStringList{"0|1", "0|1"}));

    // The box the caller shows: critical, the program's title.
    AmbienteTeste a;
    a.g.TituloSistema = QStringLiteral("Lumivo");
    ManutencaoTb61::MostraFalha(a.ctx, r);
    ASSERT_EQ(a.msg.caixas.size(), 1);
    EXPECT_EQ(a.msg.caixas[0].titulo, QStringLiteral("Lumivo"));
    EXPECT_EQ(a.msg.caixas[0].icone, Icone::Critico);

    // Inside the caller's transaction the failure undoes the caller's own writes too.
    {
        // The failed call inside makes commit() return false, and the change of NOME is gone
        // afterwards. The block ends the transaction before the name is read again.
        Transacao t(db);
        ASSERT_TRUE(QSqlQuery(db).exec(QStringLiteral("UPDATE Tb_NF2 SET NOME = 'OUTRO' WHERE NF = 300")));
        EXPECT_FALSE(m.Cancela_Tb61(300).ok());
        EXPECT_FALSE(t.commit());
    }
    EXPECT_EQ(linhasSql(db, QStringLiteral("SELECT NOME FROM Tb_NF2 WHERE NF = 300")), QStringList{"CONSUMIDOR"});
}

TEST(ManutencaoTb61, DoisTerminaisNoMesmoDia) {
    LUMIVO_EXIGE_SERVIDOR();
    BancoServidor s;
    ASSERT_TRUE(s.ok()) << s.erro().toStdString();
    // A multiple of 3, so each terminal has exactly five invoices with the extra item at 12.
    const int porTerminal = 15;
    // Terminal k records invoices k*1000+1 .. : 10,00 at 17, 5,00 at 0, and every third 2,50 at 12.
    for (int k = 1; k <= 2; ++k)
        for (int i = 1; i <= porTerminal; ++i) {
            // The ranges 1001 to 1015 and 2001 to 2015 do not overlap. All invoices exist before
            // the threads start, so the terminals compete only over recording the day's totals.
            const qint64 nf = k * 1000 + i;
            const bool terceira = i % 3 == 0;
            cabecalhoTb61(s.banco(), nf, kDiaTb61, terceira ? "17.50" : "15");
            itemTb61(s.banco(), nf, kDiaTb61, "10", 17);
            itemTb61(s.banco(), nf, kDiaTb61, "5", 0);
            if (terceira)
                itemTb61(s.banco(), nf, kDiaTb61, "2.50", 12);
        }
    // Both threads add to it, hence the atomic; failures are counted there and checked once, in
    // the main thread.
    std::atomic<int> falhas{0};
    auto terminal = [&](int k) {
        // Qt allows a connection to be used only in the thread that created it, so each terminal
        // opens its own under a distinct name.
        const QString nome = QStringLiteral("terminal-tb61-%1").arg(k);
        {
            // The inner block destroys db and m before removeDatabase, which would otherwise find
            // the connection still in use.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), nome);
            db.setHostName(s.config().host);
            db.setPort(s.config().porta);
            db.setUserName(s.config().usuario);
            db.setPassword(s.config().senha);
            db.setDatabaseName(s.config().banco);
            if (!db.open()) {
                ++falhas;
            } else {
                ManutencaoTb61 m(db);
                for (int i = 1; i <= porTerminal; ++i)
                    if (!m.Grava_61(k * 1000 + i).ok())
                        ++falhas;
                db.close();
            }
        }
        QSqlDatabase::removeDatabase(nome);
    };
    std::thread t1(terminal, 1), t2(terminal, 2);
    // Both threads are joined before the count and the rows are read, and before s, which they
    // capture by reference, is destroyed.
    t1.join();
    t2.join();
    EXPECT_EQ(falhas.load(), 0);
    // 30 invoices: 20 of 15,00 and 10 of 17,50; 300,00 at 17 (ICMS 1,70 each), 25,00 at 12
    // (0,30 each), 150,00 exempt. NF_Ini is whichever terminal recorded first.
    QStringList dia = diaTb61(s.banco());
    // One row for 17 and one for 12. A third would mean that both terminals had created the same
    // rate's row; the exempt items need none, as they go to IFF.
    ASSERT_EQ(dia.size(), 2) << dia.join(u' ').toStdString();
    const QString ini = dia[0].section(u'|', 0, 0);
    EXPECT_TRUE(ini == QLatin1String("1001") || ini == QLatin1String("2001")) << ini.toStdString();
    // Drops NF_Ini, which depends on which terminal came first. NF_Fim stays in the comparison
    // because the highest number, 2015, wins in either order.
    for (QString& l : dia)
        l = l.section(u'|', 1);
    // Total is 20 x 15.00 + 10 x 17.50 = 475.00; an update lost between the terminals would leave
    // one of these sums short.
    EXPECT_EQ(dia, (QStringList{"2015|NAO|475.00|300.00|17.00|51.00|150.00", "2015|NAO|475.00|25.00|12.00|3.00|150.00"}));
}

} // namespace
} // namespace lumivo::teste
