// Start and end of day, readings and the non-fiscal operations in NFC-e mode: no printer, the
// cash turn in the local file, notices in place of printing.

#include "device/Comandos_Impressora.h"
#include "device/DriverECF.h"
#include "fiscalops/OperacoesFiscais.h"
#include "support/Fixtures.h"

#include <QSqlQuery>

namespace lumivo::teste {
namespace {

namespace CI = lumivo::Comandos_Impressora;
namespace FG = lumivo::Funcoes_Genericas;

// Each test gets a fresh fixture, so the local file, the message log and the lock counter start
// anew and no test depends on another's turn rows.
class DiaNFCe : public ::testing::Test {
protected:
    void SetUp() override {
        a.g.TecnologiaECF = QStringLiteral("NFC-e");
        a.g.TituloSistema = QStringLiteral("Lumivo");
        // The three cursors must point at the local file before any operation runs, since the turn
        // rows the tests insert or block are in that same database.
        for (Cursor* c : {&a.form2.Ado_Parametros, &a.form2.Ado_Totais, &a.form2.BD_Geral})
            c->apontar(a.pasta.local());
        // Both console hooks feed one counter whatever their argument, so locking and unlocking
        // each add 1 and only a run that calls neither leaves it at 0.
        driver.habilitaConsole = [this](bool) { ++travas; };
        driver.travaMenusConsole = [this](bool) { ++travas; };
        a.ctx.driverECF = &driver;
    }
    // Seeds one zero-value CANCELAMENTO row for the given day, which is enough for InicioDia to
    // find the turn open. A failed insert ends only this helper, not the calling test.
    void turnoAberto(const QDate& dia) {
        QSqlQuery q(a.pasta.banco());
        q.prepare(QStringLiteral("INSERT INTO Tb_Finalizadoras (Finalizadora, Tp_Doc, Valor, Data) "
                                 "VALUES ('CANCELAMENTO', 'NFC-e', 0, :d)"));
        q.bindValue(QStringLiteral(":d"), dia);
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    }
    AmbienteTeste a;
    DriverECF driver;
    int travas = 0;
};

TEST_F(DiaNFCe, StartOfDayWithTheTurnAlreadyOpenSaysSoAndAnswersOK) {
    turnoAberto(a.relogio.hoje());
    // Starts at 1 so that the 0 checked below can only come from the call.
    a.g.DiaNaoIniciado = 1;
    EXPECT_EQ(CI::InicioDia(a.ctx, QStringLiteral("MARIA")), "OK");
    EXPECT_EQ(a.msg.caixas.value(0), (Caixa{"Lumivo", "Caixa Aberto", Icone::Critico, Botoes::Ok, 1}));
    EXPECT_EQ(a.g.EstadoTurno, 1);
    EXPECT_EQ(a.g.DiaNaoIniciado, 0);
}

TEST_F(DiaNFCe, TurnThatDidNotOpenIsNotReportedOpen) {
    // No turn rows, and none could be created: a failure, never "Caixa Aberto".
    QSqlQuery q(a.pasta.banco());
    // The trigger aborts every insert into the table, so the turn can't be created while reads
    // still work; its text comes back inside the error box.
    ASSERT_TRUE(q.exec(QStringLiteral("CREATE TRIGGER recusa BEFORE INSERT ON Tb_Finalizadoras BEGIN "
                                      "SELECT RAISE(ABORT, 'somente leitura'); END")));
    // The opposite start value: the 1 expected afterwards proves the failure marks the day as not
    // started.
    a.g.DiaNaoIniciado = 0;
    EXPECT_EQ(CI::InicioDia(a.ctx, QStringLiteral("MARIA")), "Erro");
    EXPECT_EQ(a.msg.textos(), QStringList{"Erro ao Gravar Abertura de Turno!\r\nsomente leitura Unable to fetch row"});
    EXPECT_EQ(a.g.DiaNaoIniciado, 1);
}

TEST_F(DiaNFCe, EndOfDayWithoutATurnIsAFailure) {
    EXPECT_EQ(CI::ReducaoZ(a.ctx), "ERRO");
    // Order matters here: the closed-turn notice comes first, then the failure to record the
    // closing.
    EXPECT_EQ(a.msg.textos(), QStringList({"Caixa Fechado!", "Erro ao Gravar Fechamento de Turno!"}));
    EXPECT_FALSE(a.status.historico.contains("Caixa Fechado"));
}

TEST_F(DiaNFCe, ReadingsAndNonFiscalPrintingShowNoticesAndLockNothing) {
    EXPECT_EQ(CI::LeituraX(a.ctx), "OK");
    CI::AbreComprovanteNaoFiscalVinculado(a.ctx);
    CI::UsaComprovanteNaoFiscalVinculado(a.ctx);
    (void)CI::FechaComprovanteNaoFiscalVinculado(a.ctx);
    CI::AbreRelatorioGerencial(a.ctx);
    EXPECT_EQ(a.msg.textos(), QStringList({"Impressão Relatório X NFC-e",
                                           "Abre não Fiscal Vinculado NFC-e\r\nNão Implementado!",
                                           "Texto não fiscal Vinculado NFC-e\r\nNão Implementado!",
                                           "Fecha não fiscal Vinculado NFC-e\r\nNão Implementado!",
                                           "Relat_Gerencial NFC-e\r\nNão Implementado!"}));
    for (const Caixa& c : a.msg.caixas) {
        EXPECT_EQ(c.titulo, "Lumivo");
        EXPECT_EQ(c.icone, Icone::Informacao);
    }
    EXPECT_FALSE(a.g.EntradaBloqueada);
    // Zero here means neither hook ran during the five calls above.
    EXPECT_EQ(travas, 0);
    EXPECT_EQ(CI::AbreGaveta(a.ctx), "OK");
    EXPECT_EQ(CI::AvancaPapel(a.ctx, 1), "OK");
    EXPECT_EQ(CI::IdentificaOperador(a.ctx, QStringLiteral("ANA"), QStringLiteral("1")), "OK");
}

TEST_F(DiaNFCe, TechnologyWithoutBranchDoesNothing) {
    // Replaces the value from SetUp before any call, so no technology branch matches.
    a.g.TecnologiaECF = QStringLiteral("Bematech");
    EXPECT_EQ(CI::ReducaoZ(a.ctx), "ERRO");
    // A null QString also equals "", so isNull is the stricter check: it tells an unset answer
    // from an empty text.
    EXPECT_TRUE(CI::LeituraX(a.ctx).isNull());
    EXPECT_TRUE(CI::AbreGaveta(a.ctx).isNull());
    EXPECT_EQ(CI::LeituraMemoriaFiscalCompleta(a.ctx, 0), "");
    EXPECT_TRUE(a.msg.caixas.isEmpty());
}

} // namespace
} // namespace lumivo::teste
