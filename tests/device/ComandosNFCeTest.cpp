// The driver in NFC-e mode: no device, answers from the local file (Tb_ECF, Tb_Z, Tb_ConVendas,
// Tb_CUPOM), the clock, or fixed values.

#include "device/Comandos_Impressora.h"
#include "device/DriverECF.h"
#include "support/Fixtures.h"

#include <QSqlQuery>

namespace {

using namespace lumivo;
using namespace lumivo::teste;
namespace CI = lumivo::Comandos_Impressora;
namespace FG = lumivo::Funcoes_Genericas;

// Runs the driver in NFC-e mode against the test's own local database. The cursors the driver
// reads through are all pointed at that file, and the tests prepare it with sql() and ecf() and
// check it with valor(). Tb_ECF gets no row here, so a test that needs the device row must insert
// it.
class NFCe : public ::testing::Test {
protected:
    void SetUp() override {
        a.g.TecnologiaECF = QStringLiteral("NFC-e");
        a.g.TituloSistema = QStringLiteral("Lumivo");
        for (Cursor* c : {&a.form2.Ado_Parametros, &a.form2.Ado_Totais, &a.form2.BD, &a.form2.BD_Geral,
                          &a.form2.BD_Geral1, &a.form2.Ado_NFCe})
            c->apontar(a.pasta.local());
        // The receipt table belongs to the sale tables; a stand-in with its key is enough here.
        QSqlQuery q(a.pasta.banco());
        q.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS Tb_Cupom (ID_Cupom INTEGER PRIMARY KEY)"));
        // The context holds a plain pointer to the member below. The tests steer the sale screen
        // by replacing the functions in this object.
        a.ctx.driverECF = &driver;
    }
    // A failing statement is reported with its text and the database error, but ASSERT leaves this
    // helper only, so the calling test goes on.
    void sql(const QString& s) {
        QSqlQuery q(a.pasta.banco());
        ASSERT_TRUE(q.exec(s)) << s.toStdString() << ": " << q.lastError().text().toStdString();
    }
    // Both texts are pasted into the statement as they are, so a text value must bring its own
    // quotes, as in '007', while a number or NULL goes without.
    void ecf(const QString& colunas, const QString& valores) {
        sql(QStringLiteral("INSERT INTO Tb_ECF (%1) VALUES (%2)").arg(colunas, valores));
    }
    // Returns the first column of the first row. ASSERT cannot be used in a function that returns
    // a value, so a failed query or an empty result is recorded by EXPECT and yields an invalid
    // QVariant, which reads as 0 through toLongLong().
    QVariant valor(const QString& s) {
        QSqlQuery q(a.pasta.banco());
        EXPECT_TRUE(q.exec(s) && q.next());
        return q.value(0);
    }
    AmbienteTeste a;
    DriverECF driver;
};

TEST_F(NFCe, ReceiptStateFollowsTheSaleScreenOrTheReceiptTable) {
    struct Caso {
        std::optional<QString> subtotalTela; // nothing: screen hidden
        int linhasCupom;
        int esperado;
    };
    // The first two cases set screen and table against each other: a visible subtotal of 0,00
    // gives 1 although a receipt row exists, and 12,50 gives 2 although the table is empty. With
    // the screen hidden the table decides, so no row gives 1 and one row gives 2.
    const Caso casos[] = {{QStringLiteral("0,00"), 1, 1}, {QStringLiteral("12,50"), 0, 2},
                          {std::nullopt, 0, 1},             {std::nullopt, 1, 2}};
    for (const Caso& c : casos) {
        sql(QStringLiteral("DELETE FROM Tb_Cupom"));
        for (int i = 0; i < c.linhasCupom; ++i)
            sql(QStringLiteral("INSERT INTO Tb_Cupom DEFAULT VALUES"));
        // These closures refer to the current case and not to a copy of it. They are replaced on
        // each pass and must not be called once this test has ended, because casos is local to it.
        driver.vendaVisivel = [&] { return c.subtotalTela.has_value(); };
        driver.subTotalVenda = [&] { return c.subtotalTela.value_or(QString()); };
        a.g.FechamentoIniciadoECF = 1;
        EXPECT_EQ(CI::StatusCupom(a.ctx).toInt(), c.esperado) << c.subtotalTela.value_or("hidden").toStdString();
        EXPECT_EQ(a.g.EstadoCupom, c.esperado);
        EXPECT_EQ(a.g.FechamentoIniciadoECF, 0);
    }
}

TEST_F(NFCe, StatusReaderAlwaysAnswersTrueWithFixedDeviceState) {
    // The receipt row is what makes the receipt status 2 below. The memory, printer, drawer and
    // paper flags are the fixed ones.
    sql(QStringLiteral("INSERT INTO Tb_Cupom DEFAULT VALUES"));
    EXPECT_TRUE(FG::LeStatusNFCe(a.ctx));
    EXPECT_EQ(a.g.StatusMemoriaFiscal, "0");
    EXPECT_EQ(a.g.StatusImpressora, "0");
    EXPECT_EQ(a.g.StatusGaveta, "1");
    EXPECT_EQ(a.g.StatusPapel, "0");
    EXPECT_EQ(a.g.StatusCupomECF, "2");
    EXPECT_EQ(CI::VerificaImpressora(a.ctx), "OK");
    EXPECT_EQ(CI::LeStatus(a.ctx), "OK");
    EXPECT_TRUE(a.msg.caixas.isEmpty());
}

TEST_F(NFCe, CooReadsTheCounterAndCcfUsesItUp) {
    // The counter starts at 0 to cover its first use. NumeroCupom reports it as 0000, but
    // ContadorCupomFiscal takes 0 as 1, reports 1 and stores 2 as the next number. The second call
    // then reports 2 and stores 3, so calling it has a lasting effect on the row.
    ecf(QStringLiteral("ID_ECF, LJ, CX, nCOO, Serie_IF"), QStringLiteral("1, '3', '007', 0, ' NFCE123 '"));
    ASSERT_TRUE(CI::NumeroCupom(a.ctx));
    EXPECT_EQ(a.g.NumeroCOO.toString(), "0000");
    ASSERT_TRUE(CI::ContadorCupomFiscal(a.ctx));
    EXPECT_EQ(a.g.ContadorCCF, 1);
    EXPECT_EQ(valor(QStringLiteral("SELECT nCOO FROM Tb_ECF")).toLongLong(), 2);
    ASSERT_TRUE(CI::ContadorCupomFiscal(a.ctx));
    EXPECT_EQ(a.g.ContadorCCF, 2);
    EXPECT_EQ(valor(QStringLiteral("SELECT nCOO FROM Tb_ECF")).toLongLong(), 3);

    // NumeroCupom pads the text to four digits and also keeps the plain number: 41 becomes 0041
    // and 41. Four is a minimum width, so 12345 below keeps all five digits.
    sql(QStringLiteral("UPDATE Tb_ECF SET nCOO = 41"));
    ASSERT_TRUE(CI::NumeroCupom(a.ctx));
    EXPECT_EQ(a.g.NumeroCOO.toString(), "0041");
    EXPECT_EQ(a.g.NumeroCOONFCe, 41);
    EXPECT_EQ(valor(QStringLiteral("SELECT nCOO FROM Tb_ECF")).toLongLong(), 41) << "the COO reading writes nothing";
    sql(QStringLiteral("UPDATE Tb_ECF SET nCOO = 12345"));
    ASSERT_TRUE(CI::NumeroCupom(a.ctx));
    EXPECT_EQ(a.g.NumeroCOO.toString(), "12345");
}

TEST_F(NFCe, WithoutDeviceRowCountersKeepTheirValues) {
    // Without a Tb_ECF row both counter calls return false and must leave the preset values alone.
    // The store and till getters behave differently: they return ERRO, and the store getter is
    // shown to save that text too.
    a.g.ContadorCCF = 9;
    a.g.NumeroCOO = QStringLiteral("0008");
    EXPECT_FALSE(CI::ContadorCupomFiscal(a.ctx));
    EXPECT_FALSE(CI::NumeroCupom(a.ctx));
    EXPECT_EQ(a.g.ContadorCCF, 9);
    EXPECT_EQ(a.g.NumeroCOO.toString(), "0008");
    EXPECT_EQ(CI::NumeroLoja(a.ctx), "ERRO");
    EXPECT_EQ(a.g.NumeroLojaECF, "ERRO");
    EXPECT_EQ(CI::NumeroCaixa(a.ctx), "ERRO");
}

TEST_F(NFCe, StoreTillAndSerial) {
    a.g.EmitenteCNPJ = QStringLiteral("12345678000195");
    a.g.NumeroCaixa = QStringLiteral("7");
    // With no device row the serial is built from LU, the 14 digits of the CNPJ and the till
    // number padded to four: 2 + 14 + 4 = 20 characters.
    EXPECT_EQ(CI::NumeroSerie(a.ctx), "LU123456780001950007");
    EXPECT_EQ(a.g.NumeroSerieECF.size(), 20);
    ecf(QStringLiteral("ID_ECF, LJ, CX, Serie_IF"), QStringLiteral("1, '3', '007', ' NFCE123 '"));
    EXPECT_EQ(CI::NumeroSerie(a.ctx), "LU123456780001950007") << "a serial already read is not read again";
    // A serial already held is returned without looking at the table, so the number from Tb_ECF
    // shows up only after the global is emptied. It then comes back without the blanks around it.
    a.g.NumeroSerieECF.clear();
    EXPECT_EQ(CI::NumeroSerie(a.ctx), "NFCE123");
    // The store number is padded to four digits, 3 becoming 0003, while the till text 007 comes
    // back unchanged.
    EXPECT_EQ(CI::NumeroLoja(a.ctx), "0003");
    EXPECT_EQ(a.g.NumeroLojaECF, "0003");
    EXPECT_EQ(CI::NumeroCaixa(a.ctx), "007");
    EXPECT_EQ(a.g.NumeroCaixaECF, "007");
    ASSERT_TRUE(CI::NumeroSerieMemoriaFiscal(a.ctx));
    // The fiscal memory serial is the same text, filled on the right with blanks.
    EXPECT_EQ(a.g.NumeroSerieMFD, "NFCE123             ");
    // A row whose columns are NULL must give the same ERRO as no row at all.
    sql(QStringLiteral("UPDATE Tb_ECF SET LJ = NULL, CX = NULL"));
    EXPECT_EQ(CI::NumeroLoja(a.ctx), "ERRO");
    EXPECT_EQ(CI::NumeroCaixa(a.ctx), "ERRO");
}

TEST_F(NFCe, ReductionCounterFromTbZThenCrz) {
    struct Caso {
        QStringList z; // Z values of Tb_Z rows ("NULL" for a Null)
        QString crz;
        QString esperado;
    };
    // The order 3, 12, 7 puts the expected value neither first nor last, and a comparison as text
    // would choose 7, so the highest Z has to be found by number. Without Tb_Z rows the counter
    // comes from CRZ, 5 giving 0005, and when that is NULL too it is 0001.
    const Caso casos[] = {
        {{QStringLiteral("3"), QStringLiteral("12"), QStringLiteral("7")}, QStringLiteral("NULL"), QStringLiteral("0012")},
        {{}, QStringLiteral("5"), QStringLiteral("0005")},
        {{}, QStringLiteral("NULL"), QStringLiteral("0001")},
    };
    ecf(QStringLiteral("ID_ECF"), QStringLiteral("1"));
    for (const Caso& c : casos) {
        sql(QStringLiteral("DELETE FROM Tb_Z"));
        for (const QString& z : c.z)
            sql(QStringLiteral("INSERT INTO Tb_Z (Z) VALUES ('%1')").arg(z));
        sql(QStringLiteral("UPDATE Tb_ECF SET CRZ = %1").arg(c.crz));
        EXPECT_EQ(CI::NumeroReducoes(a.ctx), c.esperado);
        EXPECT_EQ(a.g.NumeroReducao, c.esperado);
        EXPECT_EQ(a.g.ContadorReducoes, c.esperado);
    }
    // A Z-less top row: the counter stays, ContadorReducoes keeps its blanks.
    sql(QStringLiteral("DELETE FROM Tb_Z"));
    sql(QStringLiteral("INSERT INTO Tb_Z (Z) VALUES (NULL)"));
    // The old value is preset because this path returns blanks without storing them here. A caller
    // that reads NumeroReducao afterwards sees the previous counter.
    a.g.NumeroReducao = QStringLiteral("0099");
    EXPECT_EQ(CI::NumeroReducoes(a.ctx), "    ");
    EXPECT_EQ(a.g.NumeroReducao, "0099");
}

TEST_F(NFCe, OwnerHeaderJoinsColumnsOneToFour) {
    EXPECT_EQ(CI::ClicheProprietario(a.ctx), "ERRO de Inicialização");
    // The NULL address counts as an empty text but keeps its separating blank, which is why two
    // blanks stand before 5555 below.
    sql(QStringLiteral("INSERT INTO Tb_ConVendas (ID_ConVendas, FANTASIA, ENDERECO1, ENDERECO2, FONE) "
                       "VALUES (1, 'LOJA', 'RUA A', NULL, '5555')"));
    EXPECT_EQ(CI::ClicheProprietario(a.ctx), "LOJA RUA A  5555");
}

TEST_F(NFCe, FixedAndClockReadings) {
    // The preset is replaced further down, which proves that DataHoraUltimoDocumento stores the
    // date itself. The test environment's clock stands at 16/12/2026 10:00:00, so readings taken
    // from the clock can be compared exactly.
    a.g.DataUltimoDocumento = QStringLiteral("x");
    EXPECT_EQ(CI::DataHoraImpressora(a.ctx), "16/12/2026 10:00:00");
    EXPECT_EQ(a.g.DataECF, "16/12/2026");
    EXPECT_EQ(a.g.HoraECF, "10:00:00");
    EXPECT_EQ(CI::SimboloMoeda(a.ctx), "R$");
    EXPECT_TRUE(CI::GrandeTotal(a.ctx));
    EXPECT_EQ(a.g.GrandeTotalECF, "000000000000000000");
    EXPECT_TRUE(CI::VendaBruta(a.ctx));
    EXPECT_EQ(a.g.VendaBrutaDiaria, "0");
    EXPECT_TRUE(CI::RetornaCRO(a.ctx));
    EXPECT_EQ(a.g.ContadorReinicios, "01");
    // Starting from 7 shows that the three calls write a zero and do not merely leave one in
    // place.
    a.g.ContadorCDC = a.g.ContadorGRG = a.g.ContadorGNF = 7;
    EXPECT_TRUE(CI::ContadorComprovantesCredito(a.ctx) && CI::ContadorRelatoriosGerenciais(a.ctx) &&
                CI::NumeroOperacoesNaoFiscais(a.ctx));
    EXPECT_EQ(a.g.ContadorCDC + a.g.ContadorGRG + a.g.ContadorGNF, 0);
    EXPECT_TRUE(CI::DataMovimentoUltimaReducao(a.ctx));
    EXPECT_EQ(a.g.DataMovimentoECF, "16/12/2026");
    EXPECT_TRUE(CI::DataHoraUltimoDocumento(a.ctx));
    EXPECT_EQ(a.g.DataUltimoDocumento, "16/12/2026");
    EXPECT_EQ(a.g.RetornoECF.toInt(), 1);
    EXPECT_TRUE(CI::DataHoraGravacaoSWBasico(a.ctx));
    // This date is a constant and does not follow the clock.
    EXPECT_EQ(a.g.DataHoraGravacaoSB, "01/01/2016 16:00:00");
    EXPECT_EQ(a.g.MFAdicional, "");
    EXPECT_EQ(a.status.historico.value(0), "Aguarde... Iniciando Sistema");
    EXPECT_TRUE(CI::NumeroSubstituicoesProprietario(a.ctx));
    EXPECT_EQ(a.g.NumeroUsuarioECF, "1");
    EXPECT_TRUE(CI::VersaoFirmware(a.ctx));
    EXPECT_EQ(a.g.VersaoSB, "010000");
    EXPECT_TRUE(CI::ModeloImpressora(a.ctx));
    EXPECT_EQ(a.g.RetornoModeloECF, "NFC-e");
    EXPECT_EQ(a.g.ModeloECFInformado, "NFC-e");
    EXPECT_FALSE(FG::ReducaoZPendente(a.ctx));
    // The check for no boxes has to stand before DataHoraReducao, which answers from the clock as
    // well but also shows an information box.
    EXPECT_TRUE(a.msg.caixas.isEmpty());

    EXPECT_TRUE(CI::DataHoraReducao(a.ctx));
    EXPECT_EQ(a.g.DataUltimaReducao, "16/12/2026");
    EXPECT_EQ(a.g.HoraUltimaReducao, "10:00:00");
    ASSERT_EQ(a.msg.caixas.size(), 1);
    EXPECT_EQ(a.msg.caixas[0].texto, "Pega Data Z NFC-e\r\nEstá pegando a Data e Hora do Sistema\r\nNão Implementado!");
    EXPECT_EQ(a.msg.caixas[0].icone, Icone::Informacao);
}

TEST_F(NFCe, PaymentFormsSevenFixedNamesOthersKept) {
    // Entry 7 is the first one after the seven fixed names, which fill entries 0 to 6. Its text
    // must survive, while the amount preset in entry 0 must be reset to zero.
    a.g.FormasPagamentoECF[7] = QStringLiteral("OITAVA");
    a.g.ValoresFormasPagamentoECF[0] = 5;
    ASSERT_TRUE(CI::VerificaFormasPagamento(a.ctx));
    const QStringList nomes{"Dinheiro", "CHEQUE", "REC DIVERSOS", "OUTROS", "CARTÃO CRÉDITO", "CARTAO DÉBITO", "PIX"};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(a.g.FormasPagamentoECF[size_t(i)], nomes[i]);
    EXPECT_EQ(a.g.ValoresFormasPagamentoECF[0], 0);
    EXPECT_EQ(a.g.FormasPagamentoECF[7], "OITAVA");
}

TEST_F(NFCe, OpenRoutineReadsFromTheLocalFile) {
    ecf(QStringLiteral("ID_ECF, LJ, CX, Serie_IF"), QStringLiteral("1, '3', '007', 'NFCE123'"));
    sql(QStringLiteral("INSERT INTO Tb_ConVendas (ID_ConVendas, FANTASIA, ENDERECO1, ENDERECO2, FONE) "
                       "VALUES (1, 'LOJA', 'RUA A', 'CENTRO', '5555')"));
    // The Bematech routine also serves NFC-e mode. It collects its values through the same getters
    // tested above, so the numbers keep their forms: 0003 for the store and 007 for the till.
    ASSERT_TRUE(FG::LeParametrosBematech(a.ctx));
    EXPECT_EQ(a.status.historico.value(0), "Aguarde... Inicializando Sistema\r\nLendo Parâmetros do ECF...");
    EXPECT_EQ(a.g.NumeroLoja, "0003");
    EXPECT_EQ(a.g.NumeroCaixa, "007");
    EXPECT_EQ(a.g.SimboloMoeda, "R$");
    EXPECT_EQ(a.g.CasasDecimais, 2);
    EXPECT_EQ(a.g.AliquotasECF[0], "-0000");
    EXPECT_EQ(a.g.AliquotasECF[15], "-0000");
    // The header line is filled to 42 columns. The joined text has 22 characters, so 20 blanks
    // follow it.
    EXPECT_EQ(a.g.CabecalhoECF1, QStringLiteral("LOJA RUA A CENTRO 5555").leftJustified(42));
    EXPECT_EQ(a.g.DataHoraParametroECF, "16/12/2026-10:00:00");
    EXPECT_EQ(a.g.ReducoesParametroECF, "0");
    EXPECT_EQ(a.g.NumeroSerieECF, "NFCE123");
}

TEST_F(NFCe, OpenRoutineFailsOnAMissingDeviceRow) {
    // With no device row the store getter gives ERRO. The routine takes that as a failure and
    // returns false without a message, so telling the user is left to its caller.
    EXPECT_FALSE(FG::LeParametrosBematech(a.ctx)) << "a store number of \"ERRO\" is no store number";
    EXPECT_TRUE(a.msg.caixas.isEmpty());
}

} // namespace
