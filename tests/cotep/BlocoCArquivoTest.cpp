// The whole COTEP period file with block C holding purchases, model-2 invoices and two fiscal
// printers: run as the period-sales dialog runs it, checked by the test-side EFD checker (C990,
// 9900, 9990, 9999 and the field count of every C register), its block C equal to the golden
// block, and its EAD verified with openssl.
#include "cotep/ArquivoCotep.h"

#include "base/ParametrosBD.h"
#include "cotep/BlocoCTeste.h"
#include "cotep/VerificaEfd.h"
#include "fiscalmenu/ChaveEadTeste.h"
#include "support/Fixtures.h"

#include <QFile>

namespace {
// Helper names of this file only: the test build may compile several test files in one unit.
namespace bloco_c_arquivo {

using namespace lumivo;
using namespace lumivo::teste;
using namespace lumivo::teste::bloco_c;

TEST(BlocoCNoArquivo, ArquivoInteiroConferidoEAssinado) {
    AmbienteTeste a;
    EstadoGlobal& g = a.g;
    const auto& k = ead::chave();
    g.ChavePublicaEAD = k.modulo;
    ASSERT_TRUE(a.cofre->gravar(QStringLiteral("ChavePrivadaEAD"), k.expoente));
    g.TituloSistema = QStringLiteral("Lumivo PDV");
    g.TecnologiaECF = QStringLiteral("BEMATECH");
    g.NumeroLaudo = QStringLiteral("LAU1234");
    g.EmitenteRazaoSocial = QStringLiteral("Padaria São João Ltda");
    g.EmitenteCNPJ = QStringLiteral("11222333000181");
    g.EmitenteIE = QStringLiteral("110042490114");
    g.EmitenteUF = QStringLiteral("SP");
    g.EmitenteCodigoMunicipio = QStringLiteral("3550308");
    for (const auto& [slot, linha] : {std::pair{1, "T18,00"}, std::pair{2, "T07,00"}, std::pair{3, "S05,00"}})
        ASSERT_TRUE(Funcoes_Genericas::LeAliquota(g, slot, QString::fromLatin1(linha)));
    a.relogio.definir(QDateTime(QDate(2027, 1, 2), QTime(9, 0)));
    PAF::EtapasCotep etapas;
    etapas.ConectaBancos = [](Contexto&) {};
    etapas.LeEmitente = [](Contexto&) {};

    const QSqlDatabase db = a.pasta.banco();
    executaSql(
        db, QStringLiteral(
                "INSERT INTO Tb_Contador (NOME, CPF, CRC, ENDERECO, NUMERO, BAIRRO, CEP, FONE, FAX, EMAIL) "
                "VALUES ('JOSÉ CONTADOR', '12345678909', 'SP123456', 'AV PAULISTA', '1000', 'BELA VISTA', "
                "'01310100', '1132323232', '1132323233', 'jose@contab.com.br')"));
    compras(db);
    modelo2(db);
    ecf(db, kSerieA, "MP-4000 TH FI", "0001", "ECF-IF");
    ecf(db, QStringLiteral("NFCE0001"), "NFC-e", "0001", "NFC-e");
    ecf(db, kSerieB, "FS700", "2", "ECF-IF");
    diasDoEcf(db);
    // The suppliers and products as the shop registered them (the receipts' unit is the product's),
    // and the staging of every code the period uses.
    for (const QString& cnpj : {kFornA, kFornB})
        executaSql(db, QStringLiteral("INSERT INTO Tb_Fornecedor (CNPJ, RS, IE, Cod_Municipio, Endereco, Bairro) "
                                      "VALUES (?, 'FORNECEDOR', '123456789', '3550308', 'RUA 1', 'CENTRO')"),
                   {cnpj});
    produtoVenda(db, 124, QStringLiteral("SAL"), QStringLiteral("01"));
    produtoVenda(db, 1001, QStringLiteral("QUEIJO"), QStringLiteral("14"));
    produtoVenda(db, 1003, QStringLiteral("LIVRO"), QStringLiteral("15"));
    produtoVenda(db, 9999, QStringLiteral("OLEO"), QStringLiteral("02"));
    executaSql(db, QStringLiteral("UPDATE PRODUTOS SET UN = 'UN' WHERE CODIGO IN (123, 124, 1003, 9999)"));
    executaSql(db, QStringLiteral("INSERT INTO Tb_75 (CODIGO, ST) VALUES (123, '1800'), (124, '1800'), (1001, 'F'), "
                                  "(1002, '1200'), (1003, 'I'), (9999, '1200')"));

    const auto r =
        PAF::Vendas_Periodo_Ato_Cotepe_09_08(a.ctx, QDate(2026, 12, 1), QDate(2026, 12, 31), etapas);
    ASSERT_TRUE(r.gerado) << a.msg.textos().join(u'|').toStdString();
    QFile f(r.caminho);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray arquivo = f.readAll();

    const auto efd = efd::verificaEfd(arquivo);
    EXPECT_TRUE(efd.ok()) << efd.relatorio();
    const qsizetype c001 = arquivo.indexOf("|C001|"), d001 = arquivo.indexOf("|D001|");
    ASSERT_TRUE(c001 > 0 && d001 > c001);
    // Product 123 is sold by the unit here, as its receipts say: its purchase and receipt items
    // name the unit 0190 declares for it.
    const QByteArray esperado = QByteArray(kDourado)
                                    .replace("COMPRADO|2,50000|KG|", "COMPRADO|2,50000|UN|")
                                    .replace("|C470|00000000000123|1,000||KG|", "|C470|00000000000123|1,000||UN|");
    EXPECT_EQ(arquivo.mid(c001, d001 - c001), esperado);
    EXPECT_TRUE(arquivo.contains("|9900|C470|5|\r\n"));
    EXPECT_TRUE(arquivo.contains("|9900|C990|1|\r\n"));
    {
        LUMIVO_EXIGE_OPENSSL();
        EXPECT_EQ(ead::conferirAssinatura(arquivo, k), "");
    }
}

} // namespace bloco_c_arquivo
} // namespace
