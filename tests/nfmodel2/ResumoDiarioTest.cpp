// The day totals typed by hand (Frm_Consumidor's logic) and the model-2 query (Frm_Consulta_Consumidor's
// logic) on real if.db files: the calculator fill, derived amounts, the "SIM" lock, the save checks
// in their order, new and edit mode with their boxes, the rows landing in the data folder's file in
// network mode, and the query by period with its refusals.

#include "nfmodel2/ResumoDiario.h"
#include "nfmodel2/NotaModelo2.h"
#include "NF2Teste.h"
#include "base/AtualizaBD.h"
#include "base/ConectaBancos.h"
#include "base/ParametrosBD.h"
#include "support/Fixtures.h"
#include "support/LinhasBanco.h"

#include <QSqlError>
#include <QSqlQuery>

namespace lumivo::teste {
namespace {

// Each row comes back as one string with its columns joined by '|', so a test can compare a whole
// record at once, amounts as stored numbers (17.5) and not as the boxes show them (17,50). The
// order by Cod_61 is what lets the tests pick a row by its position.
QStringList linhasResumo(const QSqlDatabase& db) {
    return linhasSql(db, QStringLiteral("SELECT Data_Mov, NF_Ini, NF_Fim, CF, Total, BC, ST, Valor_ICMS, IFF, Outras "
                                        "FROM Tb_61 ORDER BY Cod_61"));
}

// The network test reads this same connection to prove that nothing was written to the local file.
QSqlDatabase localResumo(const AmbienteTeste& a) { return Banco::conexao(Funcoes_Genericas::FonteLocal(a.ctx)); }

// The title is set so that a box carrying it can be told from one whose title is empty; the save
// checks expect both kinds.
struct ResumoTeste {
    ResumoTeste() { a.g.TituloSistema = QStringLiteral("Lumivo"); }
    AmbienteTeste a;
};

// Types a whole amount the way a user does after entering the box. Only the first key finds the
// text selected and so replaces the old value; the rest push digits in from the right, so "1750"
// gives 17,50 whatever was there before.
void digitaResumo(ResumoDiario& r, int caixa, const QString& teclas) {
    bool selecionada = true;
    for (const QChar c : teclas) {
        r.TeclaValor(caixa, c, selecionada);
        selecionada = false;
    }
}

TEST(ResumoDiario, CaixasDeValorComoCalculadora) {
    ResumoTeste t;
    ResumoDiario r(t.a.ctx);
    r.Form_Load();
    EXPECT_EQ(r.MaskEdBox1, QStringLiteral("__/__/____"));
    EXPECT_EQ(r.Text1, QStringLiteral("000000"));
    EXPECT_EQ(r.Combo1, QStringLiteral("NÃO"));
    EXPECT_EQ(r.valores[0], QStringLiteral("0,00"));
    EXPECT_FALSE(r.Command2_Habilitado);

    // The digits enter from the cents side, so the value after each key is checked and not just
    // the last one: 0,01 then 0,12 up to 123,45.
    QStringList vistos;
    bool selecionada = true;
    for (const QChar c : QStringLiteral("12345")) {
        r.TeclaValor(0, c, selecionada);
        selecionada = false;
        vistos << r.valores[0];
    }
    EXPECT_EQ(vistos, (QStringList{"0,01", "0,12", "1,23", "12,34", "123,45"}));
    // A letter is ignored and leaves the amount as it was.
    r.TeclaValor(0, u'a', false);
    EXPECT_EQ(r.valores[0], QStringLiteral("123,45"));
    // Backspace drops the last digit and shifts the rest right, the reverse of typing: 123,45
    // becomes 12,34.
    r.TeclaValor(0, u'\b', false);
    EXPECT_EQ(r.valores[0], QStringLiteral("12,34"));
    digitaResumo(r, 0, QStringLiteral("123456789"));
    EXPECT_EQ(r.valores[0], QStringLiteral("1.234.567,89"));
    // Nine digits were typed, so nine backspaces bring the box back to 0,00.
    for (int i = 0; i < 9; ++i)
        r.TeclaValor(0, u'\b', false);
    EXPECT_EQ(r.valores[0], QStringLiteral("0,00"));

    // Derived amounts on entering the base and the ICMS value.
    digitaResumo(r, 0, QStringLiteral("10000"));
    // Entering the base copies the total, box 0, into box 1.
    r.Text4_GotFocus();
    EXPECT_EQ(r.valores[1], QStringLiteral("100,00"));
    digitaResumo(r, 2, QStringLiteral("1700"));
    // Box 3 is base times rate over one hundred: 100,00 at 17,00 gives 17,00.
    r.Text6_GotFocus();
    EXPECT_EQ(r.valores[3], QStringLiteral("17,00"));
    // This pair checks the rounding: 33,33 at 12,00 is 3,9996, which must show as 4,00, where
    // cutting off the extra digits would give 3,99.
    digitaResumo(r, 1, QStringLiteral("3333"));
    digitaResumo(r, 2, QStringLiteral("1200"));
    r.Text6_GotFocus();
    EXPECT_EQ(r.valores[3], QStringLiteral("4,00"));

    // Numbers and the empty date on leaving their boxes.
    r.Text1 = QStringLiteral("12");
    // A number is padded with zeros to six digits, while the next text, which is not a number,
    // stays as typed and is left for the save checks to refuse.
    r.Text1_LostFocus();
    EXPECT_EQ(r.Text1, QStringLiteral("000012"));
    r.Text2 = QStringLiteral("12a");
    r.Text2_LostFocus();
    EXPECT_EQ(r.Text2, QStringLiteral("12a"));
    r.MaskEdBox1_LostFocus();
    EXPECT_EQ(r.MaskEdBox1, QStringLiteral("16/12/2026"));

    // "SIM" zeroes and locks the amounts; "NÃO" opens them again.
    r.Combo1 = QStringLiteral("SIM");
    r.Combo1_LostFocus();
    EXPECT_FALSE(r.valoresHabilitados);
    EXPECT_EQ(r.foco, QStringLiteral("Command1"));
    for (const QString& v : r.valores)
        EXPECT_EQ(v, QStringLiteral("0,00"));
    // The key is sent as if the text were selected, so an unlocked box would show 0,05; the
    // unchanged 0,00 proves the lock.
    r.TeclaValor(0, u'5', true);
    EXPECT_EQ(r.valores[0], QStringLiteral("0,00"));
    r.Combo1 = QStringLiteral("NÃO");
    r.Combo1_LostFocus();
    EXPECT_TRUE(r.valoresHabilitados);
    EXPECT_EQ(r.foco, QStringLiteral("Text3"));
}

// Each row of the table is one refused save, with the message, the icon and the box that must get
// the focus.
TEST(ResumoDiario, ConferenciasAoGravarNaOrdem) {
    struct Caso {
        const char* data;
        const char* ini;
        const char* fim;
        const char* cf;
        const char* mensagem;
        Icone icone;
        const char* foco;
    };
    // A row is valid up to the field it tests, so the message shows which check stopped the save.
    // The third row also leaves Combo1 empty, yet only the initial number is reported: the checks
    // stop at the first failure, and the number comes before the combo. 31/02 has the right shape
    // but is no real day, so the date check must go beyond the mask.
    const Caso casos[] = {
        {"__/__/____", "000001", "000002", "NÃO", "Data Incorreta!", Icone::Critico, "MaskEdBox1"},
        {"31/02/2023", "000001", "000002", "NÃO", "Data Incorreta!", Icone::Critico, "MaskEdBox1"},
        {"05/03/2024", "000000", "000000", "", "Número da NF Inicial\r\nIncorreto!", Icone::Nenhum, "Text1"},
        {"05/03/2024", "  ", "000002", "NÃO", "Número da NF Inicial\r\nIncorreto!", Icone::Nenhum, "Text1"},
        {"05/03/2024", "000001", "x", "NÃO", "Número da NF Final\r\nIncorreto!", Icone::Nenhum, "Text2"},
        {"05/03/2024", "000001", "000002", "", "NF's Acobertada pelo Cupom Fiscal", Icone::Nenhum, "Combo1"},
    };
    for (const Caso& c : casos) {
        // A new environment for each case keeps the box count at one and the table empty, with
        // nothing left over from the case before.
        ResumoTeste t;
        ResumoDiario r(t.a.ctx);
        r.Form_Load();
        r.MaskEdBox1 = QString::fromUtf8(c.data);
        r.Text1 = QString::fromUtf8(c.ini);
        r.Text2 = QString::fromUtf8(c.fim);
        r.Combo1 = QString::fromUtf8(c.cf);
        r.Command1_Click();
        ASSERT_EQ(t.a.msg.caixas.size(), 1) << c.mensagem;
        EXPECT_EQ(t.a.msg.caixas[0].texto, QString::fromUtf8(c.mensagem));
        EXPECT_EQ(t.a.msg.caixas[0].icone, c.icone) << c.mensagem;
        // Only the critical box for the date carries the system title; the others are expected
        // with an empty one.
        EXPECT_EQ(t.a.msg.caixas[0].titulo, c.icone == Icone::Critico ? QStringLiteral("Lumivo") : QString());
        EXPECT_EQ(r.foco, QString::fromLatin1(c.foco));
        EXPECT_TRUE(linhasResumo(localResumo(t.a)).isEmpty());
        // A refused date is also wiped back to the blank mask.
        if (c.icone == Icone::Critico) {
            EXPECT_EQ(r.MaskEdBox1, QStringLiteral("__/__/____"));
        }
    }
}

TEST(ResumoDiario, NovoEEdicao) {
    ResumoTeste t;
    const QSqlDatabase db = localResumo(t.a);
    ResumoDiario r(t.a.ctx);
    r.Form_Load();
    // Two saves in a row add two rows, no box; a final number below the initial one is kept.
    r.MaskEdBox1 = QStringLiteral("05/03/2024");
    r.Text1 = QStringLiteral("000120");
    r.Text2 = QStringLiteral("000118");
    digitaResumo(r, 0, QStringLiteral("1750"));
    digitaResumo(r, 1, QStringLiteral("1500"));
    digitaResumo(r, 2, QStringLiteral("1700"));
    // The ICMS value is never typed: 15,00 at 17,00 gives the 2,55 expected in the saved row.
    r.Text6_GotFocus();
    digitaResumo(r, 4, QStringLiteral("250"));
    r.Command1_Click();
    // A save in new mode resets the numbers and returns the focus to Text1, ready for the next
    // entry, so the second save has to fill its fields again.
    EXPECT_EQ(r.Text1, QStringLiteral("000000"));
    EXPECT_EQ(r.foco, QStringLiteral("Text1"));
    r.MaskEdBox1 = QStringLiteral("06/03/2024");
    r.Text1 = QStringLiteral("000121");
    r.Text2 = QStringLiteral("000121");
    r.Combo1 = QStringLiteral("SIM");
    // Leaving the combo is what zeroes the amounts; setting its text alone does not run that step,
    // and the second row is expected with six zeros.
    r.Combo1_LostFocus();
    r.Command1_Click();
    EXPECT_TRUE(t.a.msg.caixas.isEmpty());
    const QStringList gravadas = linhasResumo(db);
    ASSERT_EQ(gravadas.size(), 2);
    EXPECT_EQ(gravadas[0], QStringLiteral("2024-03-05|120|118|NÃO|17.5|15|17|2.55|2.5|0"));
    EXPECT_EQ(gravadas[1], QStringLiteral("2024-03-06|121|121|SIM|0|0|0|0|0|0"));

    // Edit mode on the first row: shown, saved in place, then both buttons off.
    ConsultaNF2 consulta(t.a.ctx);
    // The edit form takes its record from the query window's list, so the rows must be saved
    // before this load.
    consulta.Form_Load();
    ASSERT_EQ(consulta.totaisDia.size(), 2u);
    // The flag is set before the form is built and loaded, the same value AbreMovimento leaves
    // when it opens an existing row.
    t.a.g.ConsumidorEmEdicao = 1;
    ResumoDiario e(t.a.ctx);
    e.Form_Load(consulta.totaisDia[0]);
    EXPECT_TRUE(e.edicao());
    EXPECT_TRUE(e.Command2_Habilitado);
    EXPECT_EQ(e.MaskEdBox1, QStringLiteral("05/03/2024"));
    EXPECT_EQ(e.Text2, QStringLiteral("000118"));
    EXPECT_EQ(e.valores, (std::array<QString, 6>{"17,50", "15,00", "17,00", "2,55", "2,50", "0,00"}));
    // Only the final number changes, so the row read back proves that the other columns survive
    // the update, and the count of two proves that no row was added.
    e.Text2 = QStringLiteral("000122");
    e.Command1_Click();
    ASSERT_EQ(t.a.msg.caixas.size(), 1);
    EXPECT_EQ(t.a.msg.caixas[0].texto, QStringLiteral("Dados Gravados com Sucesso!"));
    EXPECT_EQ(t.a.msg.caixas[0].icone, Icone::Informacao);
    EXPECT_FALSE(e.Command1_Habilitado);
    EXPECT_FALSE(e.Command2_Habilitado);
    EXPECT_EQ(linhasResumo(db).size(), 2);
    EXPECT_EQ(linhasResumo(db)[0], QStringLiteral("2024-03-05|120|122|NÃO|17.5|15|17|2.55|2.5|0"));

    // Delete: Cancel is the default, No and Cancel keep the row, Yes deletes it.
    ResumoDiario x(t.a.ctx);
    x.Form_Load(consulta.totaisDia[1]);
    // One answer is queued for two clicks: the first gets No, the second finds none and falls to
    // the default button.
    t.a.msg.responder(Resposta::Nao);
    x.Command2_Click();
    x.Command2_Click(); // unanswered: the default button, Cancel
    EXPECT_EQ(linhasResumo(db).size(), 2);
    // Three boxes in all: the success message of the edit above and one question for each click.
    ASSERT_EQ(t.a.msg.caixas.size(), 3);
    // The last field is the default button, counted from one: Cancel is the third of Yes, No and
    // Cancel.
    EXPECT_EQ(t.a.msg.caixas[2], (Caixa{QString(), QStringLiteral("Deseja Excluir Movimento ?"), Icone::Nenhum,
                                        Botoes::SimNaoCancelar, 3}));
    // A refused deletion leaves the record on the form, so the next click can still delete it.
    EXPECT_EQ(x.MaskEdBox1, QStringLiteral("06/03/2024"));
    t.a.msg.responder(Resposta::Sim);
    x.Command2_Click();
    EXPECT_EQ(linhasResumo(db).size(), 1);
    // After the deletion the form is blank with both buttons off, so the same form can neither
    // save nor delete again.
    EXPECT_EQ(x.MaskEdBox1, QStringLiteral("__/__/____"));
    EXPECT_FALSE(x.Command1_Habilitado);
    EXPECT_FALSE(x.Command2_Habilitado);
    EXPECT_TRUE(x.Command4_Click());
}

TEST(ResumoDiario, RedeGravaNaPastaDeDados) {
    ResumoTeste t;
    PastaDados dados;
    t.a.g.ModoRede = true;
    t.a.g.PathDados = dados.caminho();
    t.a.g.IPServidor.clear(); // no server: the query reads the data folder too
    ResumoDiario r(t.a.ctx);
    r.Form_Load();
    r.MaskEdBox1 = QStringLiteral("05/03/2024");
    r.Text1 = r.Text2 = QStringLiteral("000007");
    r.Command1_Click();
    EXPECT_EQ(linhasResumo(dados.banco()).size(), 1);
    EXPECT_TRUE(linhasResumo(localResumo(t.a)).isEmpty());
}

// It returns void because ASSERT_TRUE needs that; a failed insert ends this helper but not the
// test that called it. The amounts are fixed at 100 less 10, which is where the 90,00 checked in
// the list comes from.
void notaConsulta(const QSqlDatabase& db, qint64 nf, const QDate& dia, int status = 0) {
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO Tb_NF2 (NF, DATA, STATUS, TOTAL_NF, DESCONTO, VALOR_NF) "
                             "VALUES (:nf, :d, :s, 100, 10, 90)"));
    q.bindValue(QStringLiteral(":nf"), nf);
    q.bindValue(QStringLiteral(":d"), dia);
    q.bindValue(QStringLiteral(":s"), status);
    ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
}

// Reads the numbers from the window's own model, in the order it shows them, so the tests check
// both the filter and the sorting.
QList<qint64> numerosConsulta(ConsultaNF2& c) {
    QList<qint64> r;
    for (int i = 0; i < c.notas().linhas(); ++i)
        r << c.notas().valor(i, QStringLiteral("NF")).toLongLong();
    return r;
}

TEST(ConsultaNF2, TodasOuPorPeriodo) {
    // With no invoices on file the search stays disabled.
    ResumoTeste vazio;
    ConsultaNF2 nada(vazio.a.ctx);
    nada.Form_Load();
    EXPECT_FALSE(nada.pesquisaHabilitada);

    ResumoTeste t;
    const QSqlDatabase db = localResumo(t.a);
    // The invoices go in out of order so that 10, 20, 30, 40 can only come from sorting; number
    // order and date order agree here.
    notaConsulta(db, 30, QDate(2023, 1, 10));
    notaConsulta(db, 10, QDate(2022, 12, 14));
    notaConsulta(db, 20, QDate(2022, 12, 15), 1);
    notaConsulta(db, 40, QDate(2023, 1, 11));
    ConsultaNF2 c(t.a.ctx);
    c.Form_Load();
    EXPECT_TRUE(c.pesquisaHabilitada);
    // Invoice 20 has status 1 and is listed along with those of status 0.
    EXPECT_EQ(numerosConsulta(c), (QList<qint64>{10, 20, 30, 40}));
    EXPECT_EQ(c.notas().valor(1, QStringLiteral("STATUS")).toInt(), 1);
    // Row 1 is invoice 20. The model's display text is checked here, with the amount and the date
    // in local format, unlike the raw values that valor gives.
    EXPECT_EQ(c.notas().data(c.notas().index(1, 4)).toString(), QStringLiteral("90,00"));
    EXPECT_EQ(c.notas().data(c.notas().index(1, 0)).toString(), QStringLiteral("15/12/2022"));

    struct Caso {
        const char* inicio;
        const char* fim;
        const char* mensagem; // nullptr: listed
        QList<qint64> numeros;
    };
    // Both ends of the period count: 15/12/2022 to 10/01/2023 takes 20 and 30 but leaves out 10,
    // one day before, and 40, one day after. The order of the cases matters: the refused ones
    // follow the single-day search and expect its {20}, which proves that a refusal keeps the list
    // already shown.
    const Caso casos[] = {
        {"15/12/2022", "10/01/2023", nullptr, {20, 30}},
        {"15/12/2022", "15/12/2022", nullptr, {20}},
        {"10/01/2023", "15/12/2022", "Data Inicial maior que Data Final", {20}},
        {"__/__/____", "10/01/2023", "Datas Incorretas", {20}},
        {"31/02/2023", "10/03/2023", "Datas Incorretas", {20}},
    };
    for (const Caso& caso : casos) {
        // The cases share one window and one message log, so the log is emptied before each
        // search.
        t.a.msg.caixas.clear();
        c.Msk_Dt_Inicial = QString::fromLatin1(caso.inicio);
        c.Msk_Dt_Final = QString::fromLatin1(caso.fim);
        c.Cmd_OK_Click();
        EXPECT_EQ(numerosConsulta(c), caso.numeros) << caso.inicio << " " << caso.fim;
        if (!caso.mensagem) {
            EXPECT_TRUE(t.a.msg.caixas.isEmpty());
            continue;
        }
        ASSERT_EQ(t.a.msg.caixas.size(), 1);
        EXPECT_EQ(t.a.msg.caixas[0], (Caixa{QString(), QString::fromUtf8(caso.mensagem), Icone::Critico, Botoes::Ok, 1}));
        // A refusal blanks both dates, even when only one was wrong, and sends the user back to
        // the first.
        EXPECT_EQ(c.Msk_Dt_Inicial, QStringLiteral("__/__/____"));
        EXPECT_EQ(c.Msk_Dt_Final, QStringLiteral("__/__/____"));
        EXPECT_EQ(c.foco, QStringLiteral("Msk_Dt_Inicial"));
    }
    // The refusals blanked the dates, so they are typed again; listing everything then ignores the
    // period but leaves its text in the boxes.
    c.Msk_Dt_Inicial = QStringLiteral("15/12/2022");
    c.Msk_Dt_Final = QStringLiteral("15/12/2022");
    c.Cmd_OK_Click();
    c.Cmd_Todos_Click();
    EXPECT_EQ(numerosConsulta(c), (QList<qint64>{10, 20, 30, 40}));
    EXPECT_EQ(c.Msk_Dt_Inicial, QStringLiteral("15/12/2022"));

    // AbreMovimento: edit mode on the chosen row, the lists read again after "&Sair".
    ResumoTeste r;
    ConsultaNF2 m(r.a.ctx);
    m.Form_Load();
    int aberturas = 0;
    // The callback takes the place of the window on screen: it fills in the form and saves it as a
    // user would, in both openings.
    m.mostraResumo = [&](ResumoDiario& resumo) {
        ++aberturas;
        EXPECT_EQ(resumo.edicao(), r.a.g.ConsumidorEmEdicao == 1);
        resumo.MaskEdBox1 = QStringLiteral("05/03/2024");
        resumo.Text1 = resumo.Text2 = QStringLiteral("000009");
        resumo.Command1_Click();
        return true;
    };
    // No record means a new entry, so the flag goes to 0 and the save inserts a row.
    m.AbreMovimento(std::nullopt);
    EXPECT_EQ(r.a.g.ConsumidorEmEdicao, 0);
    ASSERT_EQ(m.totaisDia.size(), 1u);
    // The second opening saves over the row it was given; had it inserted, the list read again
    // would hold two.
    m.AbreMovimento(m.totaisDia[0]);
    EXPECT_EQ(r.a.g.ConsumidorEmEdicao, 1);
    EXPECT_EQ(aberturas, 2);
    ASSERT_EQ(m.totaisDia.size(), 1u);
    EXPECT_EQ(m.totaisDia[0].nfIni, 9);
}

} // namespace
} // namespace lumivo::teste

namespace lumivo::teste {
namespace {

// Network mode: the invoices the invoice window recorded are read on the server; while the server
// does not answer the window says so and lists nothing, never the data folder's table.
TEST(ConsultaNF2, RedeLeAsNotasNoServidorOuDizQueNaoRespondeu) {
    LUMIVO_EXIGE_SERVIDOR();
    BancoServidor servidor;
    ASSERT_TRUE(servidor.ok()) << servidor.erro().toStdString();
    ResumoTeste t;
    PastaDados dados;
    EstadoGlobal& g = t.a.g;
    g.ModoRede = true;
    g.IPServidor = QStringLiteral("127.0.0.1");
    g.ServidorBD = servidor.config();
    g.PathDados = dados.caminho();
    ASSERT_TRUE(Funcoes_Genericas::LeAliquota(g, 1, QStringLiteral("T18,00")));
    notaConsulta(dados.banco(), 99, QDate(2024, 3, 1)); // a stale copy the window must not show
    QSqlQuery p(servidor.banco());
    // Product code 1 is the one the item callback looks up below.
    ASSERT_TRUE(p.exec(QStringLiteral("INSERT INTO PRODUTOS (CODIGO, DESCRICAO, PRECO, QD, UN, ST) VALUES "
                                      "(1, 'ARROZ 5KG', 10, 10, 'UN', '01')")))
        << p.lastError().text().toStdString();
    {
        // The block ends the invoice window before the query window is opened, so the query can
        // rely only on what was recorded.
        NotaModelo2 n(t.a.ctx);
        ASSERT_TRUE(n.Form_Load()) << t.a.msg.textos().join(u'|').toStdString();
        // An ASSERT that fails in here leaves only the callback; the check on the first message
        // after Cmd_Finalizar_Click still runs.
        n.mostraItens = [](ItemNotaModelo2& i) {
            i.Txt_Cod_Vestrak_Change(QStringLiteral("1"));
            i.Cmd_Confirma_Prod_Click();
            i.Txt_Qd_Tecla(u'1', true);
            i.Txt_Qd_LostFocus();
            ASSERT_TRUE(i.ValidaDados());
            ASSERT_TRUE(i.GRAVA_DADOS());
        };
        n.Txt_NF = QStringLiteral("321");
        n.Msk_Data = QStringLiteral("05/03/2024");
        n.Cmb_UF = QStringLiteral("SP");
        n.Txt_Nome = QStringLiteral("CONSUMIDOR");
        n.Cmd_Grava_NF_Click();
        n.Cmd_Produto_Click();
        n.Cmd_Finalizar_Click();
        ASSERT_EQ(t.a.msg.textos().value(0), QStringLiteral("NF gravada com sucesso !"));
    }
    // Empties the log of the invoice window's messages, so the check below concerns the query
    // alone.
    t.a.msg.caixas.clear();
    ConsultaNF2 c(t.a.ctx);
    c.Form_Load();
    // Exactly 321 and not 99: the list comes from the server and is not mixed with the data
    // folder's.
    EXPECT_EQ(numerosConsulta(c), QList<qint64>{321});
    EXPECT_TRUE(t.a.msg.caixas.isEmpty());

    // Without an address the server cannot be reached. Invoice 99 is still in the data folder, so
    // the empty list proves that the window does not fall back on it.
    g.IPServidor.clear();
    c.Cmd_Todos_Click();
    EXPECT_EQ(numerosConsulta(c), QList<qint64>{});
    EXPECT_EQ(t.a.msg.caixas, (QList<Caixa>{{QStringLiteral("Lumivo"), QStringLiteral("Sem Comunicação com o Servidor !"),
                                              Icone::Critico, Botoes::Ok, 1}}));
    // The connections are closed while servidor still exists; it is destroyed when the test
    // returns.
    Banco::fecharTodas();
}

// A file made before the model-2 invoices gets their tables and the record-61 staging with the
// schema script's columns; a second upgrade keeps what was written in between.
TEST(TabelasNF2, ArquivoAntigoRecebeAsTabelas) {
    AmbienteTeste a;
    const QSqlDatabase db = localResumo(a);
    const QStringList tabelas{"Tb_NF2", "Tb_NF2XItem", "Tb_61", "Tb_61_Sintegra"};
    QList<QStringList> colunas;
    // The columns are noted before each drop, so the tables of a fresh file are the reference and
    // the test needs no list of names of its own.
    for (const QString& t : tabelas) {
        colunas << Banco::colunas(db, t);
        ASSERT_TRUE(QSqlQuery(db).exec(QStringLiteral("DROP TABLE ") + t));
    }
    Funcoes_Genericas::AtualizaBDLocal(a.ctx);
    for (int i = 0; i < tabelas.size(); ++i)
        EXPECT_EQ(Banco::colunas(db, tabelas[i]), colunas[i]) << tabelas[i].toStdString();
    // This row is written between the two upgrades; an upgrade that made the tables anew would
    // lose it.
    notaConsulta(db, 5, QDate(2024, 3, 5));
    Funcoes_Genericas::AtualizaBDLocal(a.ctx);
    EXPECT_EQ(linhasSql(db, QStringLiteral("SELECT NF FROM Tb_NF2")), QStringList{"5"});
}

} // namespace
} // namespace lumivo::teste
