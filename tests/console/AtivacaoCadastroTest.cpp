// Registration of the connected device (PAF.Cadastra_ECF) over the Bematech library stand-in.

#include "console/ConsoleTeste.h"
#include "device/BibliotecaECF.h"
#include "device/DriverECF.h"
#include "fiscalday/Cadastra_ECF.h"
#include "support/Caminhos.h"

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <memory>

namespace {

using namespace lumivo;
using namespace lumivo::teste;

// Gives each test its own temporary folder with a copy of the printer library and its settings,
// and a terminal state that agrees with that printer on the serial number.
class Cadastro : public ConsoleTeste {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        // The library is copied rather than used in place, so that the settings file written next
        // to it belongs to this test alone.
        ASSERT_TRUE(QFile::copy(QDir(::lumivo::teste::pastaPlataforma()).filePath(QStringLiteral("libBemaFI32.so")),
                                tmp.filePath(QStringLiteral("libBemaFI32.so"))));
        QFile f(tmp.filePath(QStringLiteral("BemaFI32-ecf.ini")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Relogio]\nFixo=2026-12-16T10:00:00\n[Identificacao]\nNumeroSerie=SERIE0000000000001\n"
                "NumeroSerieMF=MF0000000000000007\nMarca=MARCA\nModelo=MP-4000 TH FI\nFirmware=010300\nMFAdicional=A\n");
        f.close();
        bema = std::make_unique<BibliotecaBematech>(tmp.path(), tmp.filePath(QStringLiteral("C")));
        ASSERT_TRUE(bema->disponivel());
        // The driver only borrows the library object; bema keeps the ownership and must stay alive
        // while the driver is used.
        driver.bematech = bema.get();
        a.ctx.driverECF = &driver;
        a.g.TecnologiaECF = QStringLiteral("BEMATECH");
        a.g.DesenvolvedorFone = QStringLiteral("(11) 4000-1234");
        // This port is what the tests later expect in PORTACOM, which shows that the row takes the
        // configured port and not an older one.
        a.g.PortaECF = 3;
        a.g.NumeroSerieECF = QStringLiteral("SERIE0000000000001");
        a.g.NumeroLojaECF = QStringLiteral("0002");
        a.g.NumeroCaixaECF = QStringLiteral("5");
    }
    // Returns the first column of the first row. A query that fails or finds nothing is reported
    // without stopping the test, since a fatal assertion cannot be used in a function that returns
    // a value.
    QVariant valor(const QString& s) {
        QSqlQuery q(a.pasta.banco());
        EXPECT_TRUE(q.exec(s) && q.next()) << s.toStdString();
        return q.value(0);
    }
    // Declared before the library object, so the folder is removed only after that object is
    // destroyed.
    QTemporaryDir tmp;
    DriverECF driver;
    std::unique_ptr<BibliotecaBematech> bema;
};

TEST_F(Cadastro, EmptyTableRegistersTheDeviceWithTheTypedCode) {
    // The blanks around the code are deliberate: the confirmation box repeats the text as typed,
    // while the stored CodNacECF must be the trimmed 1234567.
    a.msg.digitar(QStringLiteral(" 1234567 "));
    a.msg.responder(Resposta::Sim);
    PAF::Cadastra_ECF(a.ctx);
    EXPECT_EQ(a.g.ECFCadastrado, 1);
    ASSERT_EQ(a.msg.entradas.size(), 1);
    EXPECT_EQ(a.msg.entradas[0].texto, "Entrar em Contado com o suporte (11) 4000-1234 e Verificar Código Nacional de "
                                       "Cadastro de ECF");
    EXPECT_EQ(a.msg.entradas[0].inicial, " ");
    ASSERT_EQ(a.msg.caixas.size(), 1);
    EXPECT_EQ(a.msg.caixas[0].texto, "Favor Confirmar o Valor Digitado:  1234567 ");
    EXPECT_EQ(a.msg.caixas[0].botoes, Botoes::SimNao);
    QSqlQuery q(a.pasta.banco());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT CodNacECF, S_Fiscal, Serie_IF, Marca, S_MFD, CX, LJ, Versao, MF_Adicional, "
                                      "Tp_ECF, Usuario, PORTACOM, DataSB, HoraSB FROM Tb_ECF")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "1234567");
    EXPECT_EQ(q.value(1).toString(), "SERIE0000000000001");
    EXPECT_EQ(q.value(2).toString(), "SERIE0000000000001");
    EXPECT_EQ(q.value(3).toString().trimmed(), "MARCA");
    // Only the width is checked here; the value itself is compared in the test that refreshes an
    // existing row.
    EXPECT_EQ(q.value(4).toString().size(), 20);
    EXPECT_EQ(q.value(5).toString(), "5");
    EXPECT_EQ(q.value(6).toString(), "0002");
    EXPECT_EQ(q.value(9).toString(), "ECF-IF");
    EXPECT_EQ(q.value(10).toString(), "01");
    EXPECT_EQ(q.value(11).toInt(), 3);
    EXPECT_EQ(q.value(12).toString().size(), 10);
    EXPECT_EQ(q.value(13).toString().size(), 8);
    EXPECT_FALSE(q.next());
}


// Answering no to the confirmation shows the correction text and asks for the program to end. The
// window double merely records that request, so the test goes on and can check that nothing was
// inserted.
TEST_F(Cadastro, RefusedCodeEndsTheProgramWithoutARow) {
    a.msg.digitar(QStringLiteral("999"));
    a.msg.responder(Resposta::Nao);
    PAF::Cadastra_ECF(a.ctx);
    EXPECT_TRUE(a.msg.textos().contains(QStringLiteral("Favor Informar corretamente o Código Nacional do ECF!")));
    EXPECT_TRUE(janelas.chamadas.contains(QStringLiteral("EncerraPrograma")));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM Tb_ECF")).toInt(), 0);
}

// The row is refreshed before the store and till check; store and till compare in the "0000"
// form (a row keeping store 2 is store 0002).
TEST_F(Cadastro, ExistingRowIsRefreshedThenCheckedAgainstTheDevice) {
    struct Caso {
        const char* lj;
        const char* cx;
        bool encerra;
    };
    // Against store 0002 and till 5, a stored "0005" or "2" matches once both sides are padded to
    // four digits, whereas store 0003 or till 6 ends the program.
    const Caso casos[] = {{"0002", "5", false}, {"0002", "0005", false}, {"2", "5", false}, {"0003", "5", true}, {"0002", "6", true}};
    for (const Caso& c : casos) {
        executarSql(QStringLiteral("DELETE FROM Tb_ECF"));
        // The old S_MFD text and port 1 are stale on purpose, so the refresh is visible even in
        // the cases that end the program.
        executarSql(QStringLiteral("INSERT INTO Tb_ECF (Serie_IF, LJ, CX, S_MFD, Versao, PORTACOM) VALUES "
                                   "('SERIE0000000000001', '%1', '%2', 'velho', '0', 1)")
                        .arg(QLatin1String(c.lj), QLatin1String(c.cx)));
        // Calls and boxes accumulate over the loop, so they are emptied to keep one case's ending
        // out of the next case's checks.
        janelas.chamadas.clear();
        a.msg.caixas.clear();
        // The registration rewrites this field to "0005", so each case has to start again from the
        // short form.
        a.g.NumeroCaixaECF = QStringLiteral("5");
        a.g.VersaoSB.clear();
        PAF::Cadastra_ECF(a.ctx);
        EXPECT_EQ(a.g.NumeroCaixaECF, "0005");
        EXPECT_EQ(valor(QStringLiteral("SELECT S_MFD FROM Tb_ECF")).toString(), "MF0000000000000007");
        EXPECT_EQ(valor(QStringLiteral("SELECT PORTACOM FROM Tb_ECF")).toInt(), 3);
        EXPECT_EQ(janelas.chamadas.contains(QStringLiteral("EncerraPrograma")), c.encerra) << c.lj << "/" << c.cx;
        if (c.encerra) {
            EXPECT_EQ(a.msg.textos(), QStringList{QStringLiteral("Número de LJ ou CX diferente da Inicialização\r\n"
                                                                 "Contactar Suporte (11) 4000-1234")});
        }
        // With a row for the serial already present, the operator is not asked for a code.
        EXPECT_TRUE(a.msg.entradas.isEmpty());
    }
}

// Network mode: the server gets the row when it has none for the serial, and keeps its own otherwise.
TEST_F(Cadastro, NetworkModeAddsTheMissingServerRowOnly) {
    LUMIVO_EXIGE_SERVIDOR();
    BancoServidor srv;
    ASSERT_TRUE(srv.ok()) << srv.erro().toStdString();
    a.g.ModoRede = true;
    a.g.IPServidor = QStringLiteral("127.0.0.1");
    a.g.ServidorBD = srv.config();
    a.form2.Ado_ParametrosRede.apontar(srv.fonte());
    // Type and user are left out and the port is old. The server row must still show ECF-IF, 01
    // and port 3, while the code 77 is carried over from this local row.
    executarSql(QStringLiteral("INSERT INTO Tb_ECF (CodNacECF, Serie_IF, LJ, CX, PORTACOM) VALUES "
                               "('77', 'SERIE0000000000001', '0002', '5', 1)"));
    PAF::Cadastra_ECF(a.ctx);
    // A non-zero status means the server did not answer the echo request, so the network path
    // cannot be judged here and the test is skipped instead of failed.
    if (a.g.StatusServidor != 0)
        GTEST_SKIP() << "eco ICMP indisponível neste ambiente";
    QSqlQuery q(srv.banco());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT CodNacECF, Tp_ECF, Usuario, PORTACOM FROM Tb_ECF")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "77");
    EXPECT_EQ(q.value(1).toString(), "ECF-IF");
    EXPECT_EQ(q.value(2).toString(), "01");
    EXPECT_EQ(q.value(3).toString(), "3");
    EXPECT_FALSE(q.next());

    // The server's code now differs from the local 77. One row still holding 88 after the second
    // run proves that it was neither duplicated nor overwritten.
    ASSERT_TRUE(q.exec(QStringLiteral("UPDATE Tb_ECF SET CodNacECF = '88'")));
    // Cleared so that the second call does not start with the device marked as registered by the
    // first.
    a.g.ECFCadastrado = 0;
    PAF::Cadastra_ECF(a.ctx);
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*), MAX(CodNacECF) FROM Tb_ECF")) && q.next());
    EXPECT_EQ(q.value(0).toInt(), 1);
    EXPECT_EQ(q.value(1).toString(), "88");
}

} // namespace
