// The day-summary and query windows driven by keys sent to the top-level window, focus included:
// a day typed from the number to "&Gravar" with its derived amounts, "SIM" locking the amounts, the
// period search and a day row opened in edit mode from the query; and, when LUMIVO_TELAS_NF2 names
// a folder, their pictures.

#include "nfmodel2/ui/Frm_Consulta_Consumidor.h"
#include "nfmodel2/ui/Frm_Consumidor.h"
#include "NF2Teste.h"
#include "base/ConectaBancos.h"
#include "support/Fixtures.h"
#include "support/LinhasBanco.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

namespace lumivo::teste {
namespace {

// Keys go to the window's QWindow handle, not to a field, so Qt hands each one to whichever widget
// has focus. A wrong tab order therefore puts the text in the wrong field.
void teclasJanelaNF2(QWidget& janela, const QString& texto) {
    for (const QChar c : texto)
        QTest::keyClick(janela.windowHandle(), c.toLatin1());
}

// Each Tab leaves the focused field, which is what sets off its padding, copying or calculation;
// vezes is the number of fields to pass.
void tabJanelaNF2(QWidget& janela, int vezes = 1) {
    for (int i = 0; i < vezes; ++i)
        QTest::keyClick(janela.windowHandle(), Qt::Key_Tab);
}

QSqlDatabase bancoJanelaNF2(const AmbienteTeste& a) { return Banco::conexao(Funcoes_Genericas::FonteLocal(a.ctx)); }

TEST(Frm_ConsumidorJanela, DiaDigitadoAteGravar) {
    AmbienteTeste a;
    a.g.TituloSistema = QStringLiteral("Lumivo");
    // The logic object is loaded before the window is built on it, and being declared first it is
    // also destroyed after the window.
    ResumoDiario logica(a.ctx);
    logica.Form_Load();
    Frm_Consumidor janela(logica);
    janela.show();
    QApplication::setActiveWindow(&janela);
    // Without an active window QApplication::focusWidget() gives null, so the test stops here
    // instead of failing on every later focus check.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));
    EXPECT_EQ(janela.windowTitle(), QStringLiteral(" Nota Fiscal Consumidor Mod. 02 ### TOTAL DIÁRIO ###"));
    // Focus checks that later keys depend on are ASSERTs; checks of values are EXPECTs, so the
    // remaining steps still run.
    ASSERT_EQ(QApplication::focusWidget(), janela.Text1);
    EXPECT_FALSE(janela.Command2->isEnabled());

    // The field already holds text, so selecting it makes the typed digits replace it; leaving it
    // pads 118 to 000118.
    janela.Text1->selectAll();
    teclasJanelaNF2(janela, QStringLiteral("118"));
    tabJanelaNF2(janela);
    EXPECT_EQ(janela.Text1->text(), QStringLiteral("000118"));
    ASSERT_EQ(QApplication::focusWidget(), janela.Text2);
    teclasJanelaNF2(janela, QStringLiteral("120"));
    tabJanelaNF2(janela);
    ASSERT_EQ(QApplication::focusWidget(), janela.MaskEdBox1);
    tabJanelaNF2(janela); // left empty: today
    // The expected day is a literal, so the "today" behind it must come from the test environment
    // and not from the machine's clock.
    EXPECT_EQ(janela.MaskEdBox1->displayText(), QStringLiteral("16/12/2026"));
    ASSERT_EQ(QApplication::focusWidget(), janela.Combo1);
    teclasJanelaNF2(janela, QStringLiteral("S")); // no typing in the list
    EXPECT_EQ(janela.Combo1->currentText(), QStringLiteral("NÃO"));
    tabJanelaNF2(janela);
    ASSERT_EQ(QApplication::focusWidget(), janela.valores[0]);
    // The letter is dropped and the digits fill the amount from the cents up: 1, 7, 5, 0 read as
    // 17,50.
    teclasJanelaNF2(janela, QStringLiteral("17x50"));
    EXPECT_EQ(janela.valores[0]->text(), QStringLiteral("17,50"));
    tabJanelaNF2(janela);
    EXPECT_EQ(janela.valores[1]->text(), QStringLiteral("17,50")); // the total copied into the base
    // Typed without selecting first, 1500 still gives 15,00: the digits replace the copied 17,50
    // instead of being appended to it.
    teclasJanelaNF2(janela, QStringLiteral("1500"));
    EXPECT_EQ(janela.valores[1]->text(), QStringLiteral("15,00"));
    tabJanelaNF2(janela);
    // 1700 reads as 17,00, so leaving the rate gives 15,00 x 17,00 / 100 = 2,55 in the next field.
    teclasJanelaNF2(janela, QStringLiteral("1700"));
    tabJanelaNF2(janela);
    EXPECT_EQ(janela.valores[3]->text(), QStringLiteral("2,55")); // base x rate / 100
    tabJanelaNF2(janela);
    // Reads as 2,50 and ends up in IFF; the field after it is passed untouched, which is why
    // Outras is stored as 0.
    teclasJanelaNF2(janela, QStringLiteral("250"));
    tabJanelaNF2(janela, 2);
    ASSERT_EQ(QApplication::focusWidget(), janela.Command1);
    QTest::keyClick(janela.windowHandle(), Qt::Key_Space);
    // A new day is saved without a message box; if one appears, its text is printed with the
    // failure.
    EXPECT_TRUE(a.msg.caixas.isEmpty()) << a.msg.textos().join(u'|').toStdString();
    EXPECT_EQ(linhasSql(bancoJanelaNF2(a), QStringLiteral("SELECT Data_Mov, NF_Ini, NF_Fim, CF, Total, BC, ST, "
                                                          "Valor_ICMS, IFF, Outras FROM Tb_61")),
              QStringList{"2026-12-16|118|120|NÃO|17.5|15|17|2.55|2.5|0"});
    // A successful save clears the form and returns to the first number, ready for another day.
    // The steps below start from this state.
    EXPECT_EQ(janela.Text1->text(), QStringLiteral("000000"));
    EXPECT_EQ(janela.valores[0]->text(), QStringLiteral("0,00"));
    EXPECT_EQ(QApplication::focusWidget(), janela.Text1);

    // "SIM": leaving the list zeroes and locks the amounts and goes to "&Gravar".
    tabJanelaNF2(janela, 3);
    ASSERT_EQ(QApplication::focusWidget(), janela.Combo1);
    // The arrow key changes the choice where the letter typed earlier did not, and "SIM" comes
    // just before "NÃO" in the list.
    QTest::keyClick(janela.windowHandle(), Qt::Key_Up);
    EXPECT_EQ(janela.Combo1->currentText(), QStringLiteral("SIM"));
    tabJanelaNF2(janela);
    EXPECT_EQ(QApplication::focusWidget(), janela.Command1);
    for (QLineEdit* v : janela.valores) {
        EXPECT_FALSE(v->isEnabled());
        EXPECT_EQ(v->text(), QStringLiteral("0,00"));
    }
    // The numbers were cleared by the save: refused, focus on the first number.
    QTest::keyClick(janela.windowHandle(), Qt::Key_Space);
    // The list holds one message only, so the first failed check ends the save and the earlier
    // save added nothing.
    EXPECT_EQ(a.msg.textos(), QStringList{"Número da NF Inicial\r\nIncorreto!"});
    EXPECT_EQ(QApplication::focusWidget(), janela.Text1);
}

TEST(Frm_Consulta_ConsumidorJanela, PeriodoEDiaEmEdicao) {
    AmbienteTeste a;
    a.g.TituloSistema = QStringLiteral("Lumivo");
    const QSqlDatabase db = bancoJanelaNF2(a);
    QSqlQuery q(db);
    // The rows go in before Form_Load, which fills the lists. The dates are chosen so that one
    // invoice falls just before the period searched later and two fall on its limits.
    ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO Tb_NF2 (NF, DATA, TOTAL_NF, DESCONTO, VALOR_NF) VALUES "
                                      "(10, '2022-12-14', 100, 10, 90), (20, '2022-12-15', 50, 0, 50), "
                                      "(30, '2023-01-10', 12.5, 0, 12.5)")));
    ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO Tb_61 (Data_Mov, NF_Ini, NF_Fim, CF, Total, BC, ST, Valor_ICMS) "
                                      "VALUES ('2022-12-15', 20, 20, 'NÃO', 50, 50, 17, 8.5)")));
    ConsultaNF2 logica(a.ctx);
    logica.Form_Load();
    Frm_Consulta_Consumidor janela(logica);
    janela.show();
    QApplication::setActiveWindow(&janela);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));
    EXPECT_EQ(janela.windowTitle(), QStringLiteral(" Consulta NF Consumidor Mod. 2"));
    QAbstractItemModel* grade = janela.DataGrid1->model();
    ASSERT_EQ(grade->rowCount(), 3);
    EXPECT_EQ(grade->index(0, 2).data().toString(), QStringLiteral("100,00"));
    EXPECT_EQ(grade->index(2, 4).data().toString(), QStringLiteral("12,50"));
    ASSERT_EQ(QApplication::focusWidget(), janela.Msk_Dt_Inicial);

    // Only digits are typed, the mask supplies the slashes. The period is reversed, yet its digits
    // compare the other way (10012023 is less than 15122022), so the refusal shows that real dates
    // are compared.
    teclasJanelaNF2(janela, QStringLiteral("10012023"));
    tabJanelaNF2(janela);
    teclasJanelaNF2(janela, QStringLiteral("15122022"));
    tabJanelaNF2(janela);
    ASSERT_EQ(QApplication::focusWidget(), janela.Cmd_OK);
    QTest::keyClick(janela.windowHandle(), Qt::Key_Space);
    EXPECT_EQ(a.msg.textos(), QStringList{"Data Inicial maior que Data Final"});
    // The refusal empties the first date and takes focus back there, so the next typing starts on
    // a blank mask; the grid keeps its rows.
    EXPECT_EQ(janela.Msk_Dt_Inicial->displayText(), QStringLiteral("__/__/____"));
    EXPECT_EQ(grade->rowCount(), 3);
    ASSERT_EQ(QApplication::focusWidget(), janela.Msk_Dt_Inicial);

    teclasJanelaNF2(janela, QStringLiteral("15122022"));
    tabJanelaNF2(janela);
    teclasJanelaNF2(janela, QStringLiteral("10012023"));
    tabJanelaNF2(janela);
    QTest::keyClick(janela.windowHandle(), Qt::Key_Space);
    // Both limits are included: invoice 20 is on 15/12/2022 and invoice 30 on 10/01/2023, while
    // invoice 10, a day earlier, drops out.
    ASSERT_EQ(grade->rowCount(), 2);
    EXPECT_EQ(grade->index(0, 1).data().toString(), QStringLiteral("20"));
    ASSERT_EQ(janela.Grd_Totais->rowCount(), 1);

    // The day row opened in edit mode; "&Sair" there reads the lists again.
    janela.Grd_Totais->setCurrentCell(0, 0);
    QString titulo;
    // The click on Cmd_Alterar does not return while the modal window is open, so the work inside
    // it is queued beforehand and runs in that window's own event loop.
    QTimer::singleShot(0, [&] {
        auto* resumo = qobject_cast<Frm_Consumidor*>(QApplication::activeModalWidget());
        if (!resumo)
            return;
        titulo = resumo->windowTitle();
        // Raises the day's last number from 20 to 21; Command1 then saves and Command4 closes the
        // window, which lets the click below return.
        resumo->Text2->setText(QStringLiteral("000021"));
        resumo->Command1->click();
        resumo->Command4->click();
    });
    janela.Cmd_Alterar->click();
    EXPECT_EQ(titulo, QStringLiteral(" Nota Fiscal Consumidor Mod. 02 ### TOTAL DIÁRIO ###"));
    EXPECT_EQ(a.g.ConsumidorEmEdicao, 1);
    // The new number in the query's own grid shows that the lists were read again after the window
    // closed.
    EXPECT_EQ(janela.Grd_Totais->item(0, 2)->text(), QStringLiteral("000021"));
    // The refusal of the reversed period is still in the list, so only the last message is
    // compared.
    EXPECT_EQ(a.msg.textos().last(), QStringLiteral("Dados Gravados com Sucesso!"));
}

TEST(JanelasNF2, Fotografias) {
    const QString pasta = qEnvironmentVariable("LUMIVO_TELAS_NF2");
    if (pasta.isEmpty())
        GTEST_SKIP() << "LUMIVO_TELAS_NF2 não definido";
    AmbienteTeste a;
    QSqlQuery q(bancoJanelaNF2(a));
    ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO Tb_NF2 (NF, DATA, STATUS, TOTAL_NF, DESCONTO, VALOR_NF) VALUES "
                                      "(118, '2024-03-05', 0, 15, 0, 15), (119, '2024-03-05', 0, 2.5, 0, 2.5), "
                                      "(120, '2024-03-05', 1, 100, 10, 90), (121, '2024-03-06', 0, 1234.56, 34.56, 1200)")));
    ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO Tb_61 (Data_Mov, NF_Ini, NF_Fim, CF, Total, BC, ST, Valor_ICMS, IFF) "
                                      "VALUES ('2024-03-07', 122, 130, 'NÃO', 1750, 1500, 17, 255, 250), "
                                      "('2024-03-08', 131, 131, 'SIM', 0, 0, 0, 0, 0)")));
    ConsultaNF2 consulta(a.ctx);
    consulta.Form_Load();
    Frm_Consulta_Consumidor lista(consulta);
    lista.show();
    (void)QTest::qWaitForWindowExposed(&lista);
    QApplication::processEvents();
    // save() returns false when the file cannot be written, so a folder that does not exist fails
    // the test.
    EXPECT_TRUE(lista.grab().save(pasta + QStringLiteral("/Frm_Consulta_Consumidor.png")));
    lista.hide();

    // The edit flag is set before Form_Load receives the day row, and put back to 0 before the
    // blank form further down.
    a.g.ConsumidorEmEdicao = 1;
    ResumoDiario edicao(a.ctx);
    edicao.Form_Load(consulta.totaisDia[0]);
    Frm_Consumidor janela(edicao);
    janela.show();
    (void)QTest::qWaitForWindowExposed(&janela);
    QApplication::processEvents();
    EXPECT_TRUE(janela.grab().save(pasta + QStringLiteral("/Frm_Consumidor-edicao.png")));
    janela.hide();

    a.g.ConsumidorEmEdicao = 0;
    ResumoDiario novo(a.ctx);
    novo.Form_Load();
    novo.Combo1 = QStringLiteral("SIM");
    // The choice is made on the logic object before the window exists, so the window has to pick
    // up the locked amounts from there.
    novo.Combo1_LostFocus();
    Frm_Consumidor fechada(novo);
    fechada.show();
    (void)QTest::qWaitForWindowExposed(&fechada);
    QApplication::processEvents();
    EXPECT_TRUE(fechada.grab().save(pasta + QStringLiteral("/Frm_Consumidor-sim.png")));
}

} // namespace
} // namespace lumivo::teste
