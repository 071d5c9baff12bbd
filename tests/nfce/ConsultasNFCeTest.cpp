// The NFC-e query window against the test script's PostgreSQL server: this till's notes of a
// period by state, in order, with the five totals; the date refusals; the filters and their
// refusal before a result; a silent server; the window's wiring by objectName.

#include "base/BancoDatas.h"
#include "nfce/ConsultasNFCe.h"
#include "support/SimuladorSefaz.h"
#include "nfce/ui/Frm_Consultas_NFCe.h"
#include "support/Fixtures.h"
#include "support/LinhasBanco.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>

namespace lumivo::teste {
namespace {

// One row of Tb_Cupom for the fixture. The amounts are decimal text, and total is what remains
// after the discount, so the gross of a note is total plus desconto: note 10 has 1000.00 + 10.00 =
// 1010.00.
struct Nota {
    const char* cx;
    qint64 ccf;
    QDate data;
    const char* ocorrencia; // nullptr: Null
    const char* total;
    const char* desconto;   // nullptr: Null
    const char* protocolo;  // nullptr: Null
    const char* protocoloCancelamento;
};

// The days the searches span. D16 is also the date Form_Load puts in the initial field, which the
// tests compare with 16/12/2026.
const QDate D14(2026, 12, 14), D15(2026, 12, 15), D16(2026, 12, 16);
const char* const Aut = "Autorizado o uso da NF-e";

// Two tills; one note before the period; a Null discount; every state.
const Nota Notas[] = {
    {"001", 10, D14, Aut, "1000.00", "10.00", "P10", nullptr},
    {"001", 11, D14, Aut, "50.00", nullptr, "P11", nullptr},
    {"001", 12, D15, "CANCELADA", "30.00", "5.00", "P12", "C12"},
    {"001", 13, D15, "CONTINGENCIA", "20.00", "2.00", nullptr, nullptr},
    {"001", 14, D16, "INUTILIZADA", "7.00", nullptr, nullptr, nullptr},
    {"001", 9, D16, Aut, "40.00", "0.00", "P9", nullptr},
    {"002", 15, D15, Aut, "999.00", "1.00", "P15", nullptr},
    {"001", 8, QDate(2026, 12, 1), Aut, "500.00", "0.00", "P8", nullptr},
};

// Gives each test a database filled with Notas and the shared state of till 001. SetUp must point
// t.g at the server before a test builds its ConsultasNFCe or window from t.ctx, and TearDown
// closes the connection.
class ConsultasNFCeServidor : public ::testing::Test {
protected:
    void SetUp() override {
        LUMIVO_EXIGE_SERVIDOR();
        srv = std::make_unique<BancoServidor>();
        ASSERT_TRUE(srv->ok()) << srv->erro().toStdString();
        t.g.ServidorBD = srv->config();
        t.g.TituloSistema = QStringLiteral("Lumivo");
        t.g.NumeroCaixaECF = QStringLiteral("001");
        QSqlDatabase db = srv->banco();
        // Rows go in as listed, not in the order the window shows, so the expected lists also
        // prove the sorting.
        for (const Nota& n : Notas) {
            QSqlQuery q(db);
            q.prepare(QStringLiteral(
                "INSERT INTO Tb_Cupom (S_Fiscal, CX, COO, CCF, Data, Ocorrencia, Valor_Total_NFCe, Valor_Desconto, "
                "Valor_Liquido, Protocolo, Protocolo_Cancelamento, Chave_NFCe, Nome, eMail_Danfe) "
                "VALUES (:s, :cx, :coo, :ccf, :data, :oc, :total, :desc, :total, :prot, :can, :chave, 'ANA', 'a@b.c')"));
            q.bindValue(QStringLiteral(":s"), QString(QStringLiteral("NFCE") + QLatin1String(n.cx)));
            q.bindValue(QStringLiteral(":cx"), QString::fromLatin1(n.cx));
            q.bindValue(QStringLiteral(":coo"), QString::number(n.ccf));
            q.bindValue(QStringLiteral(":ccf"), n.ccf);
            q.bindValue(QStringLiteral(":data"), n.data);
            // A null pointer becomes a typed Null rather than an empty string, which the searches
            // could treat differently.
            auto texto = [](const char* s) { return s ? QVariant(QString::fromUtf8(s)) : QVariant(QMetaType(QMetaType::QString)); };
            q.bindValue(QStringLiteral(":oc"), texto(n.ocorrencia));
            // The placeholder :total appears twice in the INSERT, so Valor_Total_NFCe and
            // Valor_Liquido receive the same amount.
            q.bindValue(QStringLiteral(":total"), texto(n.total));
            q.bindValue(QStringLiteral(":desc"), texto(n.desconto));
            q.bindValue(QStringLiteral(":prot"), texto(n.protocolo));
            q.bindValue(QStringLiteral(":can"), texto(n.protocoloCancelamento));
            // The key is only 3526 filled with zeros to 44 characters and is the same in each row;
            // nothing here depends on its check digit.
            q.bindValue(QStringLiteral(":chave"), QStringLiteral("3526").leftJustified(44, QLatin1Char('0')));
            ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
        }
    }
    void TearDown() override {
        // GoogleTest runs TearDown even when SetUp was skipped or stopped early, so the pointer
        // may still be null.
        if (srv)
            Banco::fechar(srv->fonte());
    }

    // The CCFs the grid lists, in its order.
    static QList<qint64> numeros(const ConsultasNFCe& c) {
        // Column 0 holds the number padded to twelve digits; the conversion drops the zeros, so
        // 000000000014 is compared as 14.
        QList<qint64> r;
        for (int i = 0; i < c.linhas(); ++i)
            r << c.celula(i, 0).toLongLong();
        return r;
    }
    // Same order as the totals in the expected tables: gross, cancelled, discount, contingency,
    // net.
    static QStringList totais(const ConsultasNFCe& c) {
        return {c.Lbl_Venda_Bruta(), c.Lbl_Cancelamento(), c.Lbl_Desconto(), c.Lbl_Contingencia(),
                c.Lbl_Venda_Liquida()};
    }

    AmbienteTeste t;
    std::unique_ptr<BancoServidor> srv;
};

// Runs one window object through searches by state and period, then checks the cell formats, the
// till number and the empty result. The expected rows go by date, newest first, and within a day
// by descending number: 14 and 9 on the 16th, 13 and 12 on the 15th, 11 and 10 on the 14th.
TEST_F(ConsultasNFCeServidor, PesquisaPorEstadoEPeriodo) {
    struct Caso {
        const char* tipo;
        const char* ini;
        const char* fim;
        QList<qint64> ccfs;
        QStringList totais; // gross, cancelled, discount, contingency, net
    };
    // Worked for the first case: the totals add up to 1147.00 and the discounts to 17.00, so the
    // gross is 1164.00. Taking off 30.00 cancelled and 17.00 discount leaves 1117.00 net.
    // Contingency is shown apart but not subtracted.
    const Caso casos[] = {
        // A Null discount counts 0 in the gross; the net takes the discount off once.
        {"TODAS", "14/12/2026", "16/12/2026", {14, 9, 13, 12, 11, 10},
         {"R$ 1.164,00", "R$ 30,00", "R$ 17,00", "R$ 20,00", "R$ 1.117,00"}},
        {"AUTORIZADAS NA SEFAZ", "14/12/2026", "16/12/2026", {9, 11, 10},
         {"R$ 1.100,00", "R$ 0,00", "R$ 10,00", "R$ 0,00", "R$ 1.090,00"}},
        {"CANCELADAS  NA SEFAZ", "14/12/2026", "16/12/2026", {12},
         {"R$ 35,00", "R$ 30,00", "R$ 5,00", "R$ 0,00", "R$ 0,00"}},
        {"EMISSÃO CONTINGENCIA", "14/12/2026", "16/12/2026", {13},
         {"R$ 22,00", "R$ 0,00", "R$ 2,00", "R$ 20,00", "R$ 20,00"}},
        {"INUTILIZADAS", "14/12/2026", "16/12/2026", {14}, {"R$ 7,00", "R$ 0,00", "R$ 0,00", "R$ 0,00", "R$ 7,00"}},
        // One day; the other till's note of that day stays out.
        {"TODAS", "15/12/2026", "15/12/2026", {13, 12}, {"R$ 57,00", "R$ 30,00", "R$ 7,00", "R$ 20,00", "R$ 20,00"}},
        {"TODAS", "01/12/2026", "16/12/2026", {14, 9, 13, 12, 11, 10, 8},
         {"R$ 1.664,00", "R$ 30,00", "R$ 17,00", "R$ 20,00", "R$ 1.617,00"}},
    };
    ConsultasNFCe c(t.ctx);
    // Loading fills in the dates but runs no search, hence the count of zero.
    c.Form_Load();
    EXPECT_EQ(c.legenda(), "0 NFC-e");
    EXPECT_EQ(c.Msk_Dt_Inicial, "16/12/2026");
    for (const Caso& k : casos) {
        SCOPED_TRACE(std::string(k.tipo) + " " + k.ini + " " + k.fim);
        // Boxes pile up in t.msg, so they are cleared before each search for the emptiness check
        // to speak of this case alone.
        t.msg.caixas.clear();
        c.Cmb_Tipo_Emissao = QString::fromUtf8(k.tipo);
        c.Msk_Dt_Inicial = QLatin1String(k.ini);
        c.Msk_Dt_Final = QLatin1String(k.fim);
        c.Cmd_Pesquisar_Click();
        EXPECT_TRUE(t.msg.caixas.isEmpty()) << t.msg.textos().join(u'|').toStdString();
        EXPECT_EQ(numeros(c), k.ccfs);
        EXPECT_EQ(c.legenda(), QStringLiteral("%1 NFC-e").arg(k.ccfs.size()));
        EXPECT_EQ(totais(c), k.totais);
        EXPECT_TRUE(c.framesHabilitados());
        EXPECT_EQ(c.DataInicialTexto(), QLatin1String(k.ini));
        // A successful search selects the first row, so there is a current note without a click.
        EXPECT_EQ(c.notaAtual().CCF.toLongLong(), k.ccfs.first());
    }
    // The grid's formats: twelve digits, the day, the amount with a comma.
    c.Cmb_Tipo_Emissao = QStringLiteral("TODAS");
    c.Msk_Dt_Inicial = QStringLiteral("14/12/2026");
    c.Cmd_Pesquisar_Click();
    // Row 0 is note 14, row 5 is note 10 and row 3 is the cancelled note 12. Unlike the totals,
    // the amount cells carry neither R$ nor a thousands separator.
    EXPECT_EQ(c.celula(0, 0), "000000000014");
    EXPECT_EQ(c.celula(0, 1), "16/12/2026");
    EXPECT_EQ(c.celula(5, 3), "1000,00");
    EXPECT_EQ(c.celula(5, 5), Aut);
    EXPECT_EQ(c.celula(3, 8), "C12");
    EXPECT_TRUE(t.g.SQL_Texto.startsWith("SELECT * FROM Tb_Cupom WHERE")) << t.g.SQL_Texto.toStdString();

    // The till number as the system formats it, "000", finds this till's rows too.
    t.g.NumeroCaixaECF = QStringLiteral("1");
    c.Cmd_Pesquisar_Click();
    EXPECT_EQ(numeros(c), (QList<qint64>{14, 9, 13, 12, 11, 10}));
    // Puts back the fixture's till number for the search that follows.
    t.g.NumeroCaixaECF = QStringLiteral("001");

    // Nothing found: the box, the frames off, every total zero.
    c.Msk_Dt_Inicial = QStringLiteral("01/01/2026");
    c.Msk_Dt_Final = QStringLiteral("02/01/2026");
    c.Cmd_Pesquisar_Click();
    // The boxes were last cleared inside the loop, so a count of one also proves that the two
    // successful searches since then showed none.
    ASSERT_EQ(t.msg.caixas.size(), 1);
    EXPECT_EQ(t.msg.caixas[0], (Caixa{"Aviso", "Não foram encontrados registros para os filtros informados",
                                      Icone::Informacao, Botoes::Ok, 1}));
    EXPECT_EQ(c.linhas(), 0);
    EXPECT_EQ(c.legenda(), "0 NFC-e");
    EXPECT_FALSE(c.framesHabilitados());
    EXPECT_FALSE(c.notaAtual().valida);
    EXPECT_EQ(totais(c), QStringList(5, "R$ 0,00"));
}

// A refused date must show one critical box, send the focus back and leave the earlier list in
// place. A valid search therefore comes first, to have six rows that could be lost.
TEST_F(ConsultasNFCeServidor, DatasRecusadas) {
    ConsultasNFCe c(t.ctx);
    QString foco;
    c.focar = [&](const QString& nome) { foco = nome; };
    c.Form_Load();
    // Only the initial date is set here. The final one stays as Form_Load left it, and the six
    // rows show that it reaches 16/12.
    c.Msk_Dt_Inicial = QStringLiteral("14/12/2026");
    c.Cmd_Pesquisar_Click();
    ASSERT_EQ(c.linhas(), 6);
    struct Caso {
        const char* ini;
        const char* fim;
        const char* mensagem;
    };
    // The cases cover an empty mask on either side, a day the calendar does not have, and two
    // valid dates in reverse order, which has its own message.
    const Caso casos[] = {
        {"//", "16/12/2026", "Datas Incorretas"}, // prompt characters only
        {"14/12/2026", "  /  /    ", "Datas Incorretas"},
        {"31/02/2026", "16/12/2026", "Datas Incorretas"},
        {"17/12/2026", "16/12/2026", "Data Inicial maior que Data Final"},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.mensagem);
        t.msg.caixas.clear();
        foco.clear();
        c.Msk_Dt_Inicial = QLatin1String(k.ini);
        c.Msk_Dt_Final = QLatin1String(k.fim);
        c.Cmd_Pesquisar_Click();
        ASSERT_EQ(t.msg.caixas.size(), 1);
        EXPECT_EQ(t.msg.caixas[0], (Caixa{"Lumivo", QString::fromUtf8(k.mensagem), Icone::Critico, Botoes::Ok, 1}));
        // The focus goes to the initial date even in the case where the final date is the empty
        // one.
        EXPECT_EQ(foco, "Msk_Dt_Inicial");
        // The totals are reset while the grid keeps the previous rows.
        EXPECT_EQ(c.Lbl_Venda_Bruta(), "R$ 0,00");
        EXPECT_EQ(c.linhas(), 6);
    }
}

// The four total buttons act as filters over the last search. They are refused while there is no
// result, they change the rows but not the totals or the caption, and only Venda Bruta goes back
// to the database.
TEST_F(ConsultasNFCeServidor, FiltrosSobreALista) {
    ConsultasNFCe c(t.ctx);
    c.Form_Load();
    using Clique = void (ConsultasNFCe::*)();
    // Pointers to members let one loop press the four buttons and expect the same refusal from
    // each.
    const Clique filtros[] = {&ConsultasNFCe::Cmd_Venda_Bruta_Click, &ConsultasNFCe::Cmd_Cancelamentos_Click,
                              &ConsultasNFCe::Cmd_Contingencia_Click, &ConsultasNFCe::Cmd_Venda_liquida_Click};
    // Before any result, and after a search that found nothing: refused, nothing filtered.
    for (int vez = 0; vez < 2; ++vez) {
        for (Clique f : filtros) {
            t.msg.caixas.clear();
            (c.*f)();
            ASSERT_EQ(t.msg.caixas.size(), 1);
            EXPECT_EQ(t.msg.caixas[0], (Caixa{"Atenção", "Favor realizar nova consulta!", Icone::Critico, Botoes::Ok, 1}));
            EXPECT_EQ(c.linhas(), 0);
        }
        c.Msk_Dt_Inicial = QStringLiteral("01/01/2026");
        c.Msk_Dt_Final = QStringLiteral("02/01/2026");
        // This search finds nothing, so the second pass meets the state after an empty result
        // instead of the state before any search.
        c.Cmd_Pesquisar_Click();
    }

    c.Msk_Dt_Inicial = QStringLiteral("14/12/2026");
    c.Msk_Dt_Final = QStringLiteral("16/12/2026");
    c.Cmd_Pesquisar_Click();
    // Drops the box left by the last empty search; the check near the end expects that no later
    // click showed one.
    t.msg.caixas.clear();
    // Kept to prove that neither a filter nor the new reading touches the totals.
    const QStringList antes = totais(c);
    c.Cmd_Cancelamentos_Click();
    EXPECT_EQ(numeros(c), (QList<qint64>{12}));
    c.Cmd_Contingencia_Click();
    EXPECT_EQ(numeros(c), (QList<qint64>{13}));
    // Each filter replaces the one before.
    c.Cmd_Cancelamentos_Click();
    // Venda Líquida keeps the authorised notes 9, 11 and 10. It follows the cancelled filter, so
    // finding three rows shows that it starts from the whole result and not from the single row
    // listed before.
    c.Cmd_Venda_liquida_Click();
    EXPECT_EQ(numeros(c), (QList<qint64>{9, 11, 10}));
    EXPECT_EQ(c.notaAtual().CCF, "9");
    EXPECT_EQ(c.notasListadas().size(), 3);
    // The caption still counts the six notes of the search, although three are listed.
    EXPECT_EQ(c.legenda(), "6 NFC-e");
    EXPECT_EQ(totais(c), antes);

    // "Venda Bruta" reads the rows anew: a note another till's copy just added shows.
    QSqlQuery q(srv->banco());
    // Note 16 falls inside the searched period and belongs to till 001, so a new reading must list
    // it first. Its 3.00 would change the gross and the contingency if the totals were recomputed.
    ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO Tb_Cupom (S_Fiscal, CX, COO, CCF, Data, Ocorrencia, Valor_Total_NFCe) "
                                      "VALUES ('NFCE001', '001', '16', 16, '2026-12-16', 'CONTINGENCIA', 3)")));
    c.Cmd_Venda_Bruta_Click();
    EXPECT_EQ(numeros(c), (QList<qint64>{16, 14, 9, 13, 12, 11, 10}));
    EXPECT_TRUE(t.msg.caixas.isEmpty());
    EXPECT_EQ(totais(c), antes);
}

// Covers the way an action hands its outcome back to the list: the row is found by Cod_Cupom and
// its named fields change in place, with no new search.
TEST_F(ConsultasNFCeServidor, LinhaAtualizadaPelaAcao) {
    ConsultasNFCe c(t.ctx);
    c.Form_Load();
    c.Msk_Dt_Inicial = QStringLiteral("15/12/2026");
    c.Msk_Dt_Final = QStringLiteral("15/12/2026");
    c.Cmd_Pesquisar_Click();
    const NotaSelecionada n = c.notaAtual();
    ASSERT_TRUE(n.valida);
    EXPECT_EQ(n.CCF, "13");
    // A Null protocol arrives as an empty optional, so it can be told from a protocol that is an
    // empty text.
    EXPECT_FALSE(n.Protocolo.has_value());
    EXPECT_EQ(n.Ocorrencia, "CONTINGENCIA");
    EXPECT_EQ(n.Data, D15);
    // 2000 cents are the 20.00 of note 13.
    EXPECT_EQ(n.Valor_Liquido, Dinheiro::centavos(2000));
    EXPECT_EQ(n.Nome, "ANA");
    // The INSERT does not supply Cod_Cupom, so a positive value shows that it came from the
    // database.
    EXPECT_GT(n.Cod_Cupom, 0);
    c.atualizaLinha(n.Cod_Cupom, {{"Ocorrencia", "INUTILIZADA"}, {"Recibo", "135260000001"}});
    EXPECT_EQ(c.celula(0, 5), "INUTILIZADA");
    EXPECT_EQ(c.notaAtual().Recibo, "135260000001");
    EXPECT_EQ(c.Lbl_Contingencia(), "R$ 20,00"); // the totals wait for the next search
    // Row 1 is note 12, the other one of that day; the current note must follow the selection.
    c.selecionaLinha(1);
    EXPECT_EQ(c.notaAtual().Protocolo, std::optional<QString>("P12"));
}

// A server that does not answer gives its message and an empty list, at once.
TEST(ConsultasNFCe, ServidorSilencioso) {
    AmbienteTeste t;
    t.g.TituloSistema = QStringLiteral("Lumivo");
    t.g.NumeroCaixaECF = QStringLiteral("001");
    t.g.ServidorBD.host = QStringLiteral("127.0.0.1");
    // With a port from portaFechada the search must fail on the connection, so this test needs no
    // server and does without the fixture.
    t.g.ServidorBD.porta = portaFechada();
    t.g.ServidorBD.banco = QStringLiteral("nenhum");
    t.g.ServidorBD.usuario = QStringLiteral("ninguem");
    ConsultasNFCe c(t.ctx);
    c.Form_Load();
    c.Cmd_Pesquisar_Click();
    // The whole list is compared, so loading and searching together may show this one message and
    // no second box.
    EXPECT_EQ(t.msg.textos(), QStringList{"Erro de comunicação com Servidor de Banco de Dados!"});
    EXPECT_EQ(c.linhas(), 0);
    EXPECT_EQ(c.legenda(), "0 NFC-e");
    EXPECT_FALSE(c.framesHabilitados());
    EXPECT_EQ(c.Lbl_Venda_Bruta(), "R$ 0,00");
}

// Records the actions the window hands the selected note to; one action clicks another.
struct AcoesGravadas : AcoesConsultaNFCe {
    // One entry per action in the form name:CCF, read from the window at the moment of the call,
    // so an entry proves both which action ran and which note it saw.
    QStringList chamadas;
    // Runs inside the action after it has been recorded, which lets a test click another button
    // while the first action is still in progress.
    std::function<void()> durante;
    void grava(const char* nome, JanelaConsultaNFCe& j) {
        chamadas << QLatin1String(nome) + QLatin1Char(':') + j.notaAtual().CCF;
        if (durante)
            durante();
    }
    void Cmd_Consultar_NFCe_Click(JanelaConsultaNFCe& j) override { grava("consultar", j); }
    void Cmd_Imprimir_NFCe_Click(JanelaConsultaNFCe& j) override { grava("imprimir", j); }
    void Cmd_salvar_pdf_Click(JanelaConsultaNFCe& j) override { grava("pdf", j); }
    void Cmd_Enviar_Email_Click(JanelaConsultaNFCe& j) override { grava("email", j); }
    void Cmd_Cancelar_NFCe_Click(JanelaConsultaNFCe& j) override { grava("cancelar", j); }
    void Cmd_Inutilizar_Click(JanelaConsultaNFCe& j) override { grava("inutilizar", j); }
    void Cmd_Transmitir_Sefaz_Click(JanelaConsultaNFCe& j) override { grava("transmitir", j); }
    void mnu_Suporte_ContingenciaLote_Click(JanelaConsultaNFCe& j) override { grava("lote", j); }
};

// Drives the real window by the objectName of its widgets, so renaming a widget in the form breaks
// this test. It covers the initial state, a search, the handing of the selected note to the
// actions, and closing by Escape.
TEST_F(ConsultasNFCeServidor, JanelaPeloNome) {
    // Declared before the window, so it outlives the window that holds its address.
    AcoesGravadas acoes;
    Frm_Consultas_NFCe janela(t.ctx, &acoes);
    janela.show();
    auto* ini = janela.findChild<QLineEdit*>("Msk_Dt_Inicial");
    auto* tipo = janela.findChild<QComboBox*>("Cmb_Tipo_Emissao");
    auto* legenda = janela.findChild<QLabel*>("Dtg_NFCe_Legenda");
    auto* grade = janela.findChild<QTableView*>("Dtg_NFCe");
    auto* autorizadas = janela.findChild<QGroupBox*>("Frm_Autorizadas");
    // Stops here when a name is missing; the lines below use these pointers without checking them.
    ASSERT_TRUE(ini && tipo && legenda && grade && autorizadas);
    EXPECT_EQ(janela.windowTitle(), "Consulta NFCe emitidas");
    EXPECT_EQ(ini->text(), "16/12/2026");
    EXPECT_EQ(legenda->text(), "0 NFC-e");
    EXPECT_EQ(tipo->count(), 5);
    EXPECT_EQ(tipo->itemText(2), "CANCELADAS  NA SEFAZ");
    EXPECT_FALSE(autorizadas->isEnabled());
    for (const char* nome : {"Lbl_Venda_Bruta", "Lbl_Cancelamento", "Lbl_Desconto", "Lbl_Contingencia", "Lbl_Venda_Liquida"})
        EXPECT_EQ(janela.findChild<QLabel*>(nome)->text(), "R$ 0,00") << nome;

    // Typed letters do not choose a state.
    tipo->setFocus();
    // An ordinary combo box would jump to INUTILIZADAS on this key.
    QTest::keyClicks(tipo, "I");
    EXPECT_EQ(tipo->currentText(), "TODAS");

    ini->setText("14/12/2026");
    // Index 1 is the state of the authorised notes, which gives the three rows 9, 11 and 10 and
    // the net of 1090.00.
    tipo->setCurrentIndex(1);
    QTest::mouseClick(janela.findChild<QPushButton*>("Cmd_Pesquisar"), Qt::LeftButton);
    EXPECT_EQ(legenda->text(), "3 NFC-e");
    EXPECT_EQ(grade->model()->rowCount(), 3);
    EXPECT_EQ(grade->model()->headerData(0, Qt::Horizontal).toString(), "Número NFC-e");
    EXPECT_EQ(grade->model()->index(0, 0).data().toString(), "000000000009");
    EXPECT_EQ(janela.findChild<QLabel*>("Lbl_Venda_Liquida")->text(), "R$ 1.090,00");
    EXPECT_TRUE(autorizadas->isEnabled());

    // The grid's row is the note the actions get; a click during an action starts nothing.
    grade->setCurrentIndex(grade->model()->index(2, 0));
    auto* cancelar = janela.findChild<QPushButton*>("Cmd_Cancelar_NFCe");
    // The click on Cmd_Inutilizar happens while the cancel action is running and must leave no
    // entry in chamadas.
    acoes.durante = [&] { janela.findChild<QPushButton*>("Cmd_Inutilizar")->click(); };
    cancelar->click();
    // Cleared so that the menu action runs plainly. Its entry lote:10 shows that the window
    // accepts actions again once the first has returned.
    acoes.durante = nullptr;
    janela.findChild<QAction*>("mnu_Suporte_ContingenciaLote")->trigger();
    EXPECT_EQ(acoes.chamadas, (QStringList{"cancelar:10", "lote:10"}));
    EXPECT_EQ(janela.findChild<QPushButton*>("Cmd_Transmitir_Sefaz")->text(), "&Transmitir");

    janela.logica().informacao("Aguarde... Consultando NFC-e");
    EXPECT_EQ(janela.findChild<QLabel*>("lbl_Informacao")->text(), "Aguarde... Consultando NFC-e");
    QTest::keyClick(&janela, Qt::Key_Escape);
    EXPECT_FALSE(janela.isVisible());
}

} // namespace
} // namespace lumivo::teste

namespace lumivo::teste {
namespace {

// The period is compared as dates on the local engine too, a stored date-and-time included.
TEST(ConsultasNFCe, DataComoDataNoArquivoLocal) {
    PastaDados pasta;
    QSqlDatabase db = pasta.banco();
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec("CREATE TABLE Datas (Data DATE)"));
    ASSERT_TRUE(q.prepare("INSERT INTO Datas VALUES (:d)"));
    // The second value is stored as text with a time. Compared as text it would sort after
    // 2026-12-15 and fall outside the period; compared as a date it belongs to the 15th, so two of
    // the three rows count.
    for (const QVariant& v : {QVariant(QDate(2026, 12, 14)), QVariant(QStringLiteral("2026-12-15 23:59:59")),
                              QVariant(QDate(2026, 12, 17))}) {
        q.bindValue(":d", v);
        ASSERT_TRUE(q.exec());
    }
    ASSERT_TRUE(q.prepare("SELECT COUNT(*) FROM Datas WHERE " + Banco::comoData(db, "Data") + " BETWEEN :i AND :f"));
    q.bindValue(":i", QDate(2026, 12, 14));
    q.bindValue(":f", QDate(2026, 12, 15));
    ASSERT_TRUE(q.exec() && q.next()) << q.lastError().text().toStdString();
    EXPECT_EQ(q.value(0).toInt(), 2);
}

// Saves pictures of the empty and the filled window into the folder named by LUMIVO_TELAS, and is
// skipped when that variable is not set.
TEST_F(ConsultasNFCeServidor, Telas) {
    const QString pasta = qEnvironmentVariable("LUMIVO_TELAS");
    if (pasta.isEmpty())
        GTEST_SKIP() << "LUMIVO_TELAS não definido";
    Frm_Consultas_NFCe janela(t.ctx);
    janela.show();
    // Lets the pending layout and paint events run, so the picture shows the finished window.
    QApplication::processEvents();
    EXPECT_TRUE(janela.grab().save(pasta + QStringLiteral("/Frm_Consultas_NFCe-vazia.png")));
    janela.findChild<QLineEdit*>("Msk_Dt_Inicial")->setText("14/12/2026");
    janela.findChild<QPushButton*>("Cmd_Pesquisar")->click();
    janela.logica().informacao("Aguarde... Consultando NFC-e");
    QApplication::processEvents();
    EXPECT_TRUE(janela.grab().save(pasta + QStringLiteral("/Frm_Consultas_NFCe.png")));
}

} // namespace
} // namespace lumivo::teste
