// The number-voiding window against the tax-authority simulator: what reaches the authority from
// the boxes, the refusals before anything is sent, and the protocol box across two voidings.

#include "ServicosSefazFixture.h"
#include "nfce/InutilizarNFCe.h"
#include "console/Console.h"
#include "console/ui/Form2.h"
#include "nfce/ui/Frm_Inutilizar_NFCe.h"
#include "base/Mod_ICMP.h"
#include "support/JanelasModais.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

namespace lumivo::teste {
namespace {

// Adds to the fixture a view of the simulator's log limited to voidings, so that other requests do
// not disturb the counts.
class InutilizarNFCeTeste : public ServicosSefazTeste {
protected:
    // The voiding requests the simulator received since `desde`.
    QList<QByteArray> voidings(qsizetype desde) const {
        // The two lists run in parallel: the name at an index tells the service of the request at
        // that index. `desde` is the log's size taken before an action, because the log keeps
        // growing through the test.
        QList<QByteArray> r;
        const QList<QByteArray> p = sim.pedidos();
        const QStringList nomes = sim.arquivosPedidos();
        for (qsizetype i = desde; i < p.size(); ++i)
            if (nomes[i].contains("NFeInutilizacao4"))
                r << SimuladorSefaz::dados(p[i]);
        return r;
    }
};

// All rows run on one window in sequence, so the label and the protocol carry over from row to
// row. The order matters: the failing row needs a good voiding before it to have a protocol to
// keep.
TEST_F(InutilizarNFCeTeste, PelaTabela) {
    struct Caso {
        const char* regras;
        const char* inicial;
        const char* final_;
        const char* justificativa;
        const char* caixa;       // the window's own box; "" when none
        const char* faixa;       // what reaches the authority; nullptr: nothing sent
        const char* mensagem;    // Lbl_Mensagem afterwards
        bool protocoloNovo;
    };
    // Leading zeros and surrounding blanks vanish from the numbers: "007" goes out as 7 and " 12 "
    // as 12, where equal ends make a range of one note. "  CURTA DEMAIS " is 15 characters as
    // typed but 12 once trimmed, so its refusal shows that the limit applies to the trimmed text.
    const Caso casos[] = {
        {"", "007", "9", "NUMERACAO PULADA NA VIRADA", "", "<nNFIni>7</nNFIni><nNFFin>9</nNFFin>", "OK", true},
        {"", " 12 ", "12", "Numero da NFC-e nao sera utilizado", "", "<nNFIni>12</nNFIni><nNFFin>12</nNFFin>", "OK", true},
        // A failed voiding keeps the protocol of the last good one.
        {"NFeInutilizacao4 * 241", "20", "21", "NUMERACAO PULADA NA VIRADA", "", "<nNFIni>20</nNFIni>", "Erro!", false},
        {"", "   ", "5", "NUMERACAO PULADA NA VIRADA", "Favor informar número da NFC-e!", nullptr,
         "Aguarde... Inutilizando NFC-e", false},
        {"", "5", "", "NUMERACAO PULADA NA VIRADA", "Favor informar número da NFC-e!", nullptr,
         "Aguarde... Inutilizando NFC-e", false},
        {"", "10", "9", "NUMERACAO PULADA NA VIRADA", "Número inicial maior que final\r\nErro!", nullptr,
         "Aguarde... Inutilizando NFC-e", false},
        // Pasted text passes the key filter; the click refuses it. Zero is no note number.
        {"", "1a", "3", "NUMERACAO PULADA NA VIRADA", "Favor informar número da NFC-e!", nullptr,
         "Aguarde... Inutilizando NFC-e", false},
        {"", "0", "3", "NUMERACAO PULADA NA VIRADA", "Favor informar número da NFC-e!", nullptr,
         "Aguarde... Inutilizando NFC-e", false},
        {"", "3", "4", "  CURTA DEMAIS ", "Favor informar justificativa entre 15 e 255 caracteres!", nullptr,
         "Aguarde... Inutilizando NFC-e", false},
    };
    // The fixed clock is what makes the 2026 expected in Lbl_Ano hold whatever day the test runs.
    t.relogio.definir(QDateTime(QDate(2026, 12, 16), QTime(10, 0)));
    t.g.SerieNFCe = QStringLiteral("3");
    // Filled in beforehand so that finding it empty after Form_Load proves the load cleared it,
    // not that it was never set.
    t.g.NumeroInicialInutilizar = QStringLiteral("99");
    InutilizarNFCe l(t.ctx);
    l.Form_Load();
    EXPECT_EQ(l.Lbl_Ano, "2026");
    EXPECT_EQ(l.Lbl_Modelo, "NFC-e");
    EXPECT_EQ(l.Lbl_Serie, "3");
    EXPECT_EQ(l.Txt_Justificativa, "Numero da NFC-e nao sera utilizado");
    EXPECT_TRUE(t.g.NumeroInicialInutilizar.isEmpty());
    QString protocolo;
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.inicial) + ".." + c.final_ + " " + c.regras);
        sim.forcar(QString::fromLatin1(c.regras));
        t.msg.caixas.clear();
        // Taken before the click on each row, so that voidings(antes) holds this row's requests
        // alone.
        const qsizetype antes = sim.pedidos().size();
        l.Txt_Inicial = QLatin1String(c.inicial);
        l.Txt_Final = QLatin1String(c.final_);
        l.Txt_Justificativa = QLatin1String(c.justificativa);
        l.Cmd_Inutilizar_Click();
        // The refused rows expect the waiting text, which the click sets before its checks and a
        // refusal leaves in place. The first refused row shows it, since the label read "Erro!"
        // until then.
        EXPECT_EQ(l.Lbl_Mensagem, QString::fromUtf8(c.mensagem));
        const QList<QByteArray> enviados = voidings(antes);
        if (!c.faixa) {
            EXPECT_TRUE(enviados.isEmpty());
            // A fatal check, since the lines below index the first box and would read past an
            // empty list.
            ASSERT_EQ(t.msg.caixas.size(), 1);
            EXPECT_EQ(t.msg.caixas[0].texto, QString::fromUtf8(c.caixa));
            EXPECT_EQ(t.msg.caixas[0].titulo, "Lumivo");
            // The word "maior" occurs only in the box for an inverted range, here 10 to 9, and
            // that is the one refusal shown as critical. The missing number and short
            // justification boxes are informational.
            EXPECT_EQ(t.msg.caixas[0].icone,
                      QString::fromUtf8(c.caixa).contains("maior") ? Icone::Critico : Icone::Informacao);
        } else {
            ASSERT_EQ(enviados.size(), 1);
            // For the good rows the fragment spans both tags, so it also fixes their order and
            // that nothing stands between them. The rejected row looks at the first number only.
            EXPECT_TRUE(enviados[0].contains(c.faixa)) << enviados[0].constData();
            EXPECT_TRUE(enviados[0].contains("<serie>3</serie>"));
            // The surrounding tags make this a match on the whole justification: the mixed-case
            // text of the second row must arrive without being put in capitals.
            EXPECT_TRUE(enviados[0].contains(QByteArray("<xJust>" + QByteArray(c.justificativa) + "</xJust>")));
        }
        // The previous value must differ as well as the new one not being empty, or a second
        // voiding that left the old protocol on screen would pass.
        if (c.protocoloNovo) {
            EXPECT_FALSE(l.Txt_Protocolo.isEmpty());
            EXPECT_NE(l.Txt_Protocolo, protocolo);
            protocolo = l.Txt_Protocolo;
        }
        // On rows without a new protocol this compares with the last good one, so both a rejection
        // by the authority and a refusal by the window must leave the box untouched.
        EXPECT_EQ(l.Txt_Protocolo, protocolo);
    }
}

// A note's number is never voided under it: contingency notes not yet sent and keys sent without
// a final answer (on their receipt row or waiting in Tb_NFCePendente) stop the range before
// anything reaches the authority. Authorised notes, keys found absent and other series pass.
TEST_F(InutilizarNFCeTeste, FaixaComNotaEmContingenciaOuPendenteEhRecusada) {
    const QSqlDatabase db = t.pasta.banco();
    // cUF, AAMM, CNPJ, model 65, series, number, tpEmis, cNF, cDV.
    auto chave = [](int serie, int numero) -> QString {
        // Padding keeps every part at its fixed width, 44 digits in all: series 1 and number 41
        // become "001" and "000000041". The ending is the same for all keys, so the check digit is
        // a constant and not worked out from the rest.
        return QStringLiteral("352612") + QStringLiteral("00000000000191") + QStringLiteral("65") +
               QStringLiteral("%1").arg(serie, 3, 10, QLatin1Char('0')) +
               QStringLiteral("%1").arg(numero, 9, 10, QLatin1Char('0')) + QStringLiteral("1000000010");
    };
    // ASSERT_TRUE returns from the lambda and not from the test. A failed insert is reported, yet
    // the lines after the call still run, so look at the first failure when several appear.
    auto sql = [&](const QString& texto, const QVariantList& binds) {
        QSqlQuery q(db);
        ASSERT_TRUE(q.prepare(texto));
        for (const QVariant& b : binds)
            q.addBindValue(b);
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    };
    const QString cupom = QStringLiteral("INSERT INTO Tb_Cupom (CCF, Chave_NFCe, Ocorrencia, Protocolo) VALUES (?, ?, ?, ?)");
    // A typed null binds as SQL NULL, which is different from an empty text in the column.
    const QVariant nulo(QMetaType(QMetaType::QString));
    // Four receipts, one per outcome: 41 is in contingency, 45 has a key but neither an occurrence
    // nor a protocol, 47 is authorised, and 55 is in contingency under series 2. Only the first
    // two may stop a range of series 1.
    sql(cupom, {41, chave(1, 41), QStringLiteral("CONTINGENCIA"), nulo});
    sql(cupom, {45, chave(1, 45), nulo, nulo});
    sql(cupom, {47, chave(1, 47), QStringLiteral("Autorizado o uso da NF-e"), QStringLiteral("135260000000047")});
    sql(cupom, {55, chave(2, 55), QStringLiteral("CONTINGENCIA"), nulo});
    const QString pendente = QStringLiteral("INSERT INTO Tb_NFCePendente (Chave_NFCe, nNFCe, Situacao) VALUES (?, ?, ?)");
    // These three exist only in the pending table, with no receipt row here. PENDENTE and CANCELAR
    // hold their numbers; INUTILIZAR leaves 52 free to be voided.
    sql(pendente, {chave(1, 50), 50, QStringLiteral("PENDENTE")});
    sql(pendente, {chave(1, 51), 51, QStringLiteral("CANCELAR")});
    sql(pendente, {chave(1, 52), 52, QStringLiteral("INUTILIZAR")});

    struct Caso {
        const char* inicial;
        const char* final_;
        const char* numeros; // listed in the refusal; nullptr: the range goes to the authority
    };
    // The range 30 to 60 covers every row inserted and must list just 41, 45, 50 and 51, taken
    // from both tables and in rising order. It passes over 47, 52 and 55. 40 to 41 and 48 to 50
    // have the taken number as their last one, so the upper end counts as inside the range. The
    // last three rows void the passed-over numbers on their own, 55 with its free neighbours.
    const Caso casos[] = {
        {"40", "41", "41"}, {"30", "60", "41, 45, 50, 51"}, {"44", "46", "45"}, {"48", "50", "50"},
        {"47", "47", nullptr}, {"52", "52", nullptr}, {"53", "55", nullptr},
    };
    // The justification is never typed here: the default text from Form_Load has 34 characters,
    // within the 15 to 255 accepted.
    InutilizarNFCe l(t.ctx);
    l.Form_Load();
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.inicial) + ".." + c.final_);
        t.msg.caixas.clear();
        const qsizetype antes = sim.pedidos().size();
        l.Txt_Inicial = QLatin1String(c.inicial);
        l.Txt_Final = QLatin1String(c.final_);
        l.Cmd_Inutilizar_Click();
        if (c.numeros) {
            EXPECT_TRUE(voidings(antes).isEmpty());
            // Comparing the whole list also proves that no second box followed the refusal.
            EXPECT_EQ(t.msg.caixas,
                      QList<Caixa>{(Caixa{"Lumivo",
                                          QStringLiteral("NFC-e emitidas em contingência ou aguardando retorno da Sefaz "
                                                         "usam números da faixa: %1.\r\nTransmita ou consulte essas "
                                                         "NFC-e; a faixa não foi inutilizada.")
                                              .arg(QLatin1String(c.numeros)),
                                          Icone::Critico, Botoes::Ok, 1})});
            EXPECT_TRUE(t.g.NumeroInicialInutilizar.isEmpty());
        } else {
            // Exactly one request: the taken numbers of the rows before must not linger and block
            // a clear range.
            EXPECT_EQ(voidings(antes).size(), 1);
            EXPECT_EQ(l.Lbl_Mensagem, "OK") << t.msg.textos().join(" | ").toStdString();
        }
    }
}

// In network mode the contingency notes already copied to the server count too; a server that
// cannot be read leaves the range unchecked, and so unvoided.
TEST_F(InutilizarNFCeTeste, EmRedeAsNotasDoServidorContamEServidorMudoRecusa) {
    LUMIVO_EXIGE_SERVIDOR();
    BancoServidor servidor;
    ASSERT_TRUE(servidor.ok()) << servidor.erro().toStdString();
    QSqlQuery q(servidor.banco());
    ASSERT_TRUE(q.prepare(QStringLiteral("INSERT INTO Tb_Cupom (Cod_Cupom, S_Fiscal, CCF, Chave_NFCe, Ocorrencia) "
                                         "VALUES (1, 'NFCE01', 61, ?, 'CONTINGENCIA')")));
    // The same layout as the keys of the test above, for series 1 and number 61. The local
    // database gets no such row here, so the refusal can come only from the server's copy.
    q.addBindValue(QStringLiteral("35261200000000000191650010000000611000000010"));
    ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    // Network mode needs both the connection settings and a status that says the server answers;
    // the last part of the test changes the status and address while the settings stay.
    t.g.ModoRede = true;
    t.g.ServidorBD = servidor.config();
    t.g.IPServidor = QStringLiteral("127.0.0.1");
    t.g.StatusServidor = Mod_ICMP::IP_SUCCESS;

    InutilizarNFCe l(t.ctx);
    l.Form_Load();
    // Taken once for the whole test, so the later counts are running totals: none, none, then one.
    const qsizetype antes = sim.pedidos().size();
    l.Txt_Inicial = QStringLiteral("60");
    l.Txt_Final = QStringLiteral("62");
    l.Cmd_Inutilizar_Click();
    EXPECT_TRUE(voidings(antes).isEmpty());
    EXPECT_EQ(t.msg.textos(), QStringList{"NFC-e emitidas em contingência ou aguardando retorno da Sefaz usam números "
                                          "da faixa: 61.\r\nTransmita ou consulte essas NFC-e; a faixa não foi "
                                          "inutilizada."});

    t.msg.caixas.clear();
    // The database itself is still up and ServidorBD still points to it. The cleared address and
    // the timed-out status are enough to make the window treat the server as out of reach.
    t.g.IPServidor.clear();
    t.g.StatusServidor = Mod_ICMP::IP_REQ_TIMED_OUT;
    // 62 belongs to no note, so this refusal comes from the failed check alone. The same numbers
    // stay in the boxes for the last click, which sends them.
    l.Txt_Inicial = QStringLiteral("62");
    l.Txt_Final = QStringLiteral("62");
    l.Cmd_Inutilizar_Click();
    EXPECT_TRUE(voidings(antes).isEmpty());
    EXPECT_EQ(t.msg.textos(), QStringList{"Não foi possível verificar as NFC-e da faixa. Nada foi inutilizado.\r\n"
                                          "Sem comunicação com Servidor de Banco de Dados!"});

    // The server answering again, a range clear of notes goes out.
    t.msg.caixas.clear();
    t.g.IPServidor = QStringLiteral("127.0.0.1");
    t.g.StatusServidor = Mod_ICMP::IP_SUCCESS;
    l.Cmd_Inutilizar_Click();
    EXPECT_EQ(voidings(antes).size(), 1);
    EXPECT_EQ(l.Lbl_Mensagem, "OK") << t.msg.textos().join(" | ").toStdString();
}

// The label lets events run while the authority is asked: a second click then sends nothing.
TEST_F(InutilizarNFCeTeste, CliqueDuranteAInutilizacaoNaoReenvia) {
    // The nested clicks come through `pintar`, which the window calls in the middle of
    // Cmd_Inutilizar_Click, standing in for a user who clicks while events are being handled.
    InutilizarNFCe l(t.ctx);
    l.Form_Load();
    l.Txt_Inicial = QStringLiteral("30");
    l.Txt_Final = QStringLiteral("31");
    int cliques = 0;
    l.pintar = [&] {
        // The counter limits the nested clicks to two. Each of them could paint again and click
        // again, so without the limit a window that let them through would recurse without end
        // instead of failing the count below.
        if (cliques++ < 2)
            l.Cmd_Inutilizar_Click();
    };
    const qsizetype antes = sim.pedidos().size();
    l.Cmd_Inutilizar_Click();
    // One request means the nested clicks were turned away, and "OK" with a protocol means they
    // did not upset the click already under way.
    EXPECT_EQ(voidings(antes).size(), 1);
    EXPECT_EQ(l.Lbl_Mensagem, "OK");
    EXPECT_FALSE(l.Txt_Protocolo.isEmpty());
    // Once it ended, the next click runs again.
    l.pintar = nullptr;
    l.Txt_Inicial = QStringLiteral("32");
    l.Txt_Final = QStringLiteral("32");
    l.Cmd_Inutilizar_Click();
    // Still counted from before the first click: one voiding for 30 to 31 and one for 32. It would
    // stay at one if the block on nested clicks were not lifted at the end.
    EXPECT_EQ(voidings(antes).size(), 2);
}

TEST_F(InutilizarNFCeTeste, JanelaPeloNome) {
    // Here the real window is driven by keyboard, which covers what the tests on InutilizarNFCe
    // pass by: key filters, capitals, Enter and Escape.
    Frm_Inutilizar_NFCe janela(t.ctx);
    janela.show();
    auto* ini = janela.findChild<QLineEdit*>("Txt_Inicial");
    auto* fim = janela.findChild<QLineEdit*>("Txt_Final");
    auto* just = janela.findChild<QPlainTextEdit*>("Txt_Justificativa");
    auto* prot = janela.findChild<QLineEdit*>("Txt_Protocolo");
    auto* msg = janela.findChild<QLabel*>("Lbl_Mensagem");
    // Stops the test if a widget was renamed, before the pointers are used.
    ASSERT_TRUE(ini && fim && just && prot && msg);
    EXPECT_EQ(janela.windowTitle(), " Inutilizar NFC-e");
    EXPECT_EQ(janela.findChild<QLabel*>("Lbl_Modelo")->text(), "NFC-e");
    EXPECT_EQ(janela.findChild<QPushButton*>("Cmd_Inutilizar")->toolTip(), "Inutilizar NFC-e(s)");
    EXPECT_TRUE(prot->isReadOnly());

    // Letters and the hyphen are dropped as typed, so "0a4-" leaves "04". The zero stays in the
    // box and disappears only in the request, which carries 4.
    QTest::keyClicks(ini, "0a4-");
    QTest::keyClicks(fim, "x5");
    EXPECT_EQ(ini->text(), "04");
    EXPECT_EQ(fim->text(), "5");
    just->setFocus();
    // The box opens with the default justification, which would otherwise mix with the typed text.
    just->clear();
    QTest::keyClicks(just, "numeros sem uso na serie");
    EXPECT_EQ(just->toPlainText(), "NUMEROS SEM USO NA SERIE");

    // Enter in a number box runs "&Inutilizar".
    const qsizetype antes = sim.pedidos().size();
    QTest::keyClick(fim, Qt::Key_Return);
    const QList<QByteArray> enviados = voidings(antes);
    ASSERT_EQ(enviados.size(), 1);
    EXPECT_TRUE(enviados[0].contains("<nNFIni>4</nNFIni><nNFFin>5</nNFFin>"));
    EXPECT_TRUE(enviados[0].contains("<xJust>NUMEROS SEM USO NA SERIE</xJust>"));
    EXPECT_EQ(msg->text(), "OK");
    EXPECT_FALSE(prot->text().isEmpty());
    // A successful voiding leaves the window open so that the protocol can be read; Escape is what
    // closes it.
    EXPECT_TRUE(janela.isVisible());
    QTest::keyClick(&janela, Qt::Key_Escape);
    EXPECT_FALSE(janela.isVisible());
}

// The console's "Inutilizar NFC-e", once confirmed, opens this window (closed as soon as it shows).
TEST(InutilizarNFCe, MenuDoConsoleAbreAJanela) {
    // Uses an environment of its own and not the fixture, since it checks only that the window
    // opens and voids nothing.
    AmbienteTeste a;
    a.g.PermissaoCancelamento = 1;
    Form2 form(a.ctx);
    // The answer has to be queued before the menu runs, because the confirmation is asked inside
    // the click.
    a.msg.responder(Resposta::Sim);
    EXPECT_EQ(JanelasModaisAbertas([&] { form.console().mnu_Operacoes_Inutilizar_Click(); }),
              QStringList{"lumivo::Frm_Inutilizar_NFCe"});
    EXPECT_EQ(a.msg.textos(), QStringList{"Deseja realmente inutilizar numeração de NFC-e ?"});
}

// Makes a picture for people to look at and runs only when LUMIVO_TELAS names a folder. Its one
// check is that the image was saved; the voiding's outcome is not tested here.
TEST_F(InutilizarNFCeTeste, Telas) {
    const QString pasta = qEnvironmentVariable("LUMIVO_TELAS");
    if (pasta.isEmpty())
        GTEST_SKIP() << "LUMIVO_TELAS não definido";
    Frm_Inutilizar_NFCe janela(t.ctx);
    janela.findChild<QLineEdit*>("Txt_Inicial")->setText("41");
    janela.findChild<QLineEdit*>("Txt_Final")->setText("45");
    janela.show();
    janela.findChild<QPushButton*>("Cmd_Inutilizar")->click();
    // Handles the events still waiting after the click, so the grab shows the window with the
    // result in it.
    QApplication::processEvents();
    EXPECT_TRUE(janela.grab().save(pasta + QStringLiteral("/Frm_Inutilizar_NFCe.png")));
}

} // namespace
} // namespace lumivo::teste
