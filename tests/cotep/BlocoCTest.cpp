// Block C of the COTEP period file on its own: the writer on a temporary file, block C written
// into it and its lines compared with a golden block computed by hand from the layout (purchases,
// model-2 invoices, two devices with two reductions on one day), the empty block, a value the
// block cannot hold stopping the file with the document named, and the server's days merged with
// the local ones without repeating a receipt.
#include "cotep/BlocoC.h"
#include "cotep/EscritaEfd.h"

#include "base/ParametrosBD.h"
#include "cotep/BlocoCTeste.h"
#include "fiscalmenu/ArquivoFiscal.h"
#include "fiscalmenu/LeituraPeriodo.h"
#include "nfmodel2/NotaModelo2.h"
#include "support/Fixtures.h"
#include "support/VendaTeste.h"

#include <QFile>

namespace {
// Helper names of this file only: the test build may compile several test files in one unit.
namespace bloco_c_teste {

using namespace lumivo;
using namespace lumivo::teste;
using namespace lumivo::teste::bloco_c;

const QDate kInicio(2026, 12, 1), kFim(2026, 12, 31);

std::string diferenca(const QByteArray& obtido, const QByteArray& esperado) {
    const QList<QByteArray> o = obtido.split('\n'), e = esperado.split('\n');
    for (qsizetype i = 0; i < std::max(o.size(), e.size()); ++i)
        if (o.value(i) != e.value(i))
            return "linha " + std::to_string(i + 1) + "\n obtida:   " + o.value(i).toStdString() +
                   "\n esperada: " + e.value(i).toStdString();
    return {};
}

struct AmbienteBlocoC {
    AmbienteBlocoC() {
        a.g.EmitenteUF = QStringLiteral(" SP ");
        a.g.TituloSistema = QStringLiteral("Lumivo PDV");
        for (const auto& [slot, linha] :
             {std::pair{1, "T18,00"}, std::pair{2, "T07,00"}, std::pair{3, "S05,00"}})
            EXPECT_TRUE(Funcoes_Genericas::LeAliquota(a.g, slot, QString::fromLatin1(linha)));
    }
    QString caminho() const { return a.pasta.arquivo(QStringLiteral("BLOCOC.TXT")); }
    struct Resultado {
        bool ok = false;
        QString erro;
        QByteArray arquivo;
        bool existe = false;
    };
    Resultado rodar(const std::optional<FonteDados>& servidor = std::nullopt) {
        Resultado r;
        const auto o = ArquivoFiscal::origemPeriodo(servidor, a.pasta.local(), false);
        EXPECT_TRUE(o.origem.has_value()) << o.erro.toStdString();
        {
            ArquivoFiscal::EscritorArquivoFiscal arq(caminho(), ArquivoFiscal::Codificacao::Latin1);
            EXPECT_TRUE(arq.abrir()) << arq.erro().toStdString();
            Cotep::EscritaEfd efd(arq);
            r.ok = Cotep::escreveBlocoC(a.ctx, efd, kInicio, kFim, *o.origem);
            r.erro = efd.erro();
            if (r.ok) {
                EXPECT_TRUE(arq.concluir(nullptr, ArquivoFiscal::Assinatura::Nenhuma))
                    << arq.erro().toStdString();
            }
        }
        QFile f(caminho());
        r.existe = f.exists();
        if (f.open(QIODevice::ReadOnly))
            r.arquivo = f.readAll();
        return r;
    }
    AmbienteTeste a;
};

TEST(BlocoC, DouradoDeComprasModelo2EDoisEcfs) {
    AmbienteBlocoC b;
    const QSqlDatabase db = b.a.pasta.banco();
    compras(db);
    modelo2(db);
    ecf(db, kSerieA + QStringLiteral("  "), "MP-4000 TH FI", "0001", "ECF-IF");
    ecf(db, QStringLiteral("NFCE0001"), "NFC-e", "0001", "NFC-e");
    ecf(db, kSerieB, "FS700", "2", "ECF-IF");
    diasDoEcf(db);
    const auto r = b.rodar();
    ASSERT_TRUE(r.ok) << r.erro.toStdString();
    EXPECT_EQ(r.arquivo, kDourado) << diferenca(r.arquivo, kDourado);
}

TEST(BlocoC, PeriodoSemMovimentoDaBlocoVazio) {
    AmbienteBlocoC b;
    const auto r = b.rodar();
    ASSERT_TRUE(r.ok) << r.erro.toStdString();
    EXPECT_EQ(r.arquivo, QByteArray("|C001|1|\r\n|C990|2|\r\n"));
}

// A value the block cannot hold stops the file naming register, field and document; an earlier
// file of the same name stays as it was.
TEST(BlocoC, ValorQueNaoCabeParaOArquivoNomeandoODocumento) {
    struct Caso {
        std::function<void(const QSqlDatabase&)> prepara;
        QString mensagem;
    };
    const QDate d5(2026, 12, 5);
    const std::vector<Caso> casos{
        {[&](const QSqlDatabase& db) {
             // A discount above what the invoice charges (freight 1,50 and other costs 0,25).
             nota(db, 127, kFornA, d5, "SP", "1", "NORMAL", "-5.00", "0", "0");
             executaSql(db, QStringLiteral("UPDATE Tb_Entrada SET Desconto = 6.75 WHERE NF = 127"));
         },
         QStringLiteral(
             "Registro C100, campo VL_DOC: valor \"-5,00\" negativo num campo sem sinal. NF 127 do CNPJ "
             "04252011000110. Arquivo não gerado.")},
        {[&](const QSqlDatabase& db) {
             nota(db, 128, kFornA, d5, "SP", "1", "NORMAL", "5.00", "0", "0");
             itens(db, 128, kFornA, d5, {{1, 1, "1", "5.00", "X0", "1102", "0", "0", "0"}});
         },
         QStringLiteral("Registro C170, campo CST_ICMS: valor \"X0\" não é um CST. NF 128 do CNPJ "
                        "04252011000110, item 1. "
                        "Arquivo não gerado.")},
        {[&](const QSqlDatabase& db) {
             ecf(db, kSerieA, "M", "1", "ECF-IF");
             reducaoZ(db, kSerieA, "5", d5, d5, QStringLiteral("000001"), QStringLiteral("000001"), "000001",
                      "1", "1");
             const QVariant c = cupom(db, kSerieA, "000001", 1, d5, 0, "1.00");
             itemCupom(db, c, kSerieA, 1, 1, "1", "UN", "1.00", "T01", 0, d5);
         },
         QStringLiteral(
             "Registro C470, campo CST_ICMS: valor \"T01\" não é uma situação tributária. COO 000001 do ECF "
             "BE091010100011234567, item 1. Arquivo não gerado.")},
        {[&](const QSqlDatabase& db) { ecf(db, kSerieA, "M", "1000", "ECF-IF"); },
         QStringLiteral(
             "Registro C400, campo ECF_CX: valor \"1000\" não cabe no campo. ECF BE091010100011234567. "
             "Arquivo não gerado.")},
    };
    for (const Caso& c : casos) {
        AmbienteBlocoC b;
        {
            QFile anterior(b.caminho());
            ASSERT_TRUE(anterior.open(QIODevice::WriteOnly));
            anterior.write("ANTERIOR\r\n");
        }
        c.prepara(b.a.pasta.banco());
        const auto r = b.rodar();
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.erro.toStdString(), c.mensagem.toStdString());
        EXPECT_EQ(r.arquivo, QByteArray("ANTERIOR\r\n"));
    }
}

// A return-file day leaves Tp_ST empty: the codes come from ST_IF and the rate settings, the rate
// totals still numbered in their order, two totals of one rate one C490 line; a day captured
// without its opening counter starts after the previous reduction.
TEST(BlocoC, DiaDoArquivoDeRetornoSemTpSt) {
    AmbienteBlocoC b;
    const QSqlDatabase db = b.a.pasta.banco();
    const QDate d1(2026, 12, 1), d2(2026, 12, 2);
    const QVariant semTp(QMetaType(QMetaType::QString));
    ecf(db, kSerieA, "MP-20 FI II", "3", "ECF-IF");
    reducaoZ(db, kSerieA, "8", d1, d1, QStringLiteral("000010"), QStringLiteral("000010"), "000001", "50.00",
             "2.00");
    reducaoZ(db, kSerieA, "9", d2, d2, semTp, QStringLiteral("000012"), "000001", "60.00", "10.00");
    total60A(db, kSerieA, "000009", d2, semTp, "0700", "0.00");
    total60A(db, kSerieA, "000009", d2, semTp, "1800", "9.00");
    total60A(db, kSerieA, "000009", d2, semTp, "1800", "1.00");
    total60A(db, kSerieA, "000009", d2, semTp, "F", "1.00");
    total60A(db, kSerieA, "000009", d2, semTp, "CANC", "0.50");
    for (const auto& [coo, dia] :
         {std::pair{"000010", d1}, std::pair{"000011", d2}, std::pair{"000012", d2}}) {
        const QVariant c = cupom(db, kSerieA, coo, 1, dia, 0, "1.00");
        itemCupom(db, c, kSerieA, 1, 5, "1", "UN", "1.00", "F", 0, dia);
    }
    const auto r = b.rodar();
    ASSERT_TRUE(r.ok) << r.erro.toStdString();
    const QByteArray esperado = "|C001|0|\r\n"
                                "|C400|2D|MP-20 FI II|BE091010100011234567|003|\r\n"
                                "|C405|01122026|001|000008|000010|50,00|2,00|\r\n"
                                "|C410|0,00|0,00|\r\n"
                                "|C460|2D|00|000010|01122026|1,00|0,00|0,00|||\r\n"
                                "|C470|00000000000005|1,000||UN|1,00|060|5405|0,00|0,00|0,00|\r\n"
                                "|C405|02122026|001|000009|000012|60,00|10,00|\r\n"
                                "|C410|0,00|0,00|\r\n"
                                "|C420|02T1800|9,00|02||\r\n"
                                "|C420|03T1800|1,00|03||\r\n"
                                "|C420|F1|1,00|||\r\n"
                                "|C420|Can-T|0,50|||\r\n"
                                "|C460|2D|00|000011|02122026|1,00|0,00|0,00|||\r\n"
                                "|C470|00000000000005|1,000||UN|1,00|060|5405|0,00|0,00|0,00|\r\n"
                                "|C460|2D|00|000012|02122026|1,00|0,00|0,00|||\r\n"
                                "|C470|00000000000005|1,000||UN|1,00|060|5405|0,00|0,00|0,00|\r\n"
                                "|C490|000|5102|18,00|10,00|10,00|1,80||\r\n"
                                "|C490|060|5405|0,00|1,00|0,00|0,00||\r\n"
                                "|C990|19|\r\n";
    EXPECT_EQ(r.arquivo, esperado) << diferenca(r.arquivo, esperado);
}

// The server holds a day uploaded and receipts copied, the local file a day not yet uploaded and
// the copy of a receipt the server already took: each receipt once, each day once.
TEST(BlocoC, ServidorELocalJuntosSemRepetir) {
    LUMIVO_EXIGE_SERVIDOR();
    BancoServidor servidor;
    ASSERT_TRUE(servidor.ok()) << servidor.erro().toStdString();
    AmbienteBlocoC b;
    const QSqlDatabase local = b.a.pasta.banco(), srv = servidor.banco();
    const QDate d1(2026, 12, 1), d2(2026, 12, 2);
    ecf(local, kSerieA, "MP-4000 TH FI", "1", "ECF-IF");
    for (const QSqlDatabase& db : {srv, local}) {
        reducaoZ(db, kSerieA, "41", d1, d1, QStringLiteral("000100"), QStringLiteral("000101"), "000001",
                 "10.00", "3.00");
        total60A(db, kSerieA, "000041", d1, QStringLiteral("T01"), "18,00", "3.00");
        const QVariant c = cupom(db, kSerieA, "000100", 10, d1, 0, "3.00");
        itemCupom(db, c, kSerieA, 1, 123, "1", "UN", "3.00", "1800", 0, d1);
    }
    reducaoZ(local, kSerieA, "42", d2, d2, QStringLiteral("000102"), QStringLiteral("000102"), "000001",
             "11.00", "1.00");
    total60A(local, kSerieA, "000042", d2, QStringLiteral("T01"), "1800", "1.00");
    const QVariant c = cupom(local, kSerieA, "000102", 11, d2, 0, "1.00");
    itemCupom(local, c, kSerieA, 1, 123, "1", "UN", "1.00", "1800", 0, d2);

    const auto r = b.rodar(servidor.fonte());
    ASSERT_TRUE(r.ok) << r.erro.toStdString();
    const QByteArray esperado = "|C001|0|\r\n"
                                "|C400|2D|MP-4000 TH FI|BE091010100011234567|001|\r\n"
                                "|C405|01122026|001|000041|000101|10,00|3,00|\r\n"
                                "|C410|0,00|0,00|\r\n"
                                "|C420|01T1800|3,00|01||\r\n"
                                "|C460|2D|00|000100|01122026|3,00|0,00|0,00|||\r\n"
                                "|C470|00000000000123|1,000||UN|3,00|000|5102|18,00|0,00|0,00|\r\n"
                                "|C490|000|5102|18,00|3,00|3,00|0,54||\r\n"
                                "|C405|02122026|001|000042|000102|11,00|1,00|\r\n"
                                "|C410|0,00|0,00|\r\n"
                                "|C420|01T1800|1,00|01||\r\n"
                                "|C460|2D|00|000102|02122026|1,00|0,00|0,00|||\r\n"
                                "|C470|00000000000123|1,000||UN|1,00|000|5102|18,00|0,00|0,00|\r\n"
                                "|C490|000|5102|18,00|1,00|1,00|0,18||\r\n"
                                "|C990|15|\r\n";
    EXPECT_EQ(r.arquivo, esperado) << diferenca(r.arquivo, esperado);
}

// The server's receipts in another order than their keys (COO 000103 stored first, its items and
// those of 000100 stored out of item order), a receipt whose items are all cancelled, a cancelled
// receipt; the local file holding a different copy of 000100, which the server's hides, and
// 000104 not yet copied: items in item order, each receipt with its own.
TEST(BlocoC, ItensDoServidorEDoLocalCadaUmComSeuCupom) {
    LUMIVO_EXIGE_SERVIDOR();
    BancoServidor servidor;
    ASSERT_TRUE(servidor.ok()) << servidor.erro().toStdString();
    AmbienteBlocoC b;
    const QSqlDatabase local = b.a.pasta.banco(), srv = servidor.banco();
    const QDate d1(2026, 12, 1);
    ecf(local, kSerieA, "MP-4000 TH FI", "1", "ECF-IF");
    // Without its item-order index the server gives a receipt's items in the order they were
    // stored, as it may choose to with any plan.
    QSqlQuery semIndice(srv);
    ASSERT_TRUE(semIndice.exec(QStringLiteral("DROP INDEX IX_ItemXCupom_Ordem")))
        << semIndice.lastError().text().toStdString();
    reducaoZ(srv, kSerieA, "41", d1, d1, QStringLiteral("000100"), QStringLiteral("000104"), "000001", "10.00",
             "14.00");
    total60A(srv, kSerieA, "000041", d1, QStringLiteral("T01"), "18,00", "13.00");
    total60A(srv, kSerieA, "000041", d1, QStringLiteral("FT"), "F", "1.00");
    const QVariant c103 = cupom(srv, kSerieA, "000103", 13, d1, 0, "6.00");
    for (const int n : {3, 1, 2})
        itemCupom(srv, c103, kSerieA, n, 30 + n, "1", "UN", QByteArray::number(n).append(".00").constData(),
                  "1800", 0, d1);
    const QVariant c100 = cupom(srv, kSerieA, "000100", 10, d1, 0, "3.00");
    itemCupom(srv, c100, kSerieA, 2, 12, "2", "KG", "2.00", "1800", 0, d1);
    itemCupom(srv, c100, kSerieA, 1, 11, "1", "UN", "1.00", "1800", 0, d1);
    const QVariant c101 = cupom(srv, kSerieA, "000101", 11, d1, 0, "5.00");
    itemCupom(srv, c101, kSerieA, 1, 21, "1", "UN", "5.00", "1800", 1, d1);
    const QVariant c102 = cupom(srv, kSerieA, "000102", 12, d1, 2, "7.00");
    itemCupom(srv, c102, kSerieA, 1, 22, "1", "UN", "7.00", "1800", 0, d1);
    const QVariant copia = cupom(local, kSerieA, "000100", 10, d1, 0, "9.00");
    itemCupom(local, copia, kSerieA, 1, 99, "1", "UN", "9.00", "1800", 0, d1);
    const QVariant c104 = cupom(local, kSerieA, "000104", 14, d1, 0, "1.00");
    itemCupom(local, c104, kSerieA, 1, 41, "1", "UN", "1.00", "F", 0, d1);

    const auto r = b.rodar(servidor.fonte());
    ASSERT_TRUE(r.ok) << r.erro.toStdString();
    const QByteArray esperado = "|C001|0|\r\n"
                                "|C400|2D|MP-4000 TH FI|BE091010100011234567|001|\r\n"
                                "|C405|01122026|001|000041|000104|10,00|14,00|\r\n"
                                "|C410|0,00|0,00|\r\n"
                                "|C420|01T1800|13,00|01||\r\n"
                                "|C420|F1|1,00|||\r\n"
                                "|C460|2D|00|000100|01122026|3,00|0,00|0,00|||\r\n"
                                "|C470|00000000000011|1,000||UN|1,00|000|5102|18,00|0,00|0,00|\r\n"
                                "|C470|00000000000012|2,000||KG|2,00|000|5102|18,00|0,00|0,00|\r\n"
                                "|C460|2D|00|000101|01122026|5,00|0,00|0,00|||\r\n"
                                "|C460|2D|00|000103|01122026|6,00|0,00|0,00|||\r\n"
                                "|C470|00000000000031|1,000||UN|1,00|000|5102|18,00|0,00|0,00|\r\n"
                                "|C470|00000000000032|1,000||UN|2,00|000|5102|18,00|0,00|0,00|\r\n"
                                "|C470|00000000000033|1,000||UN|3,00|000|5102|18,00|0,00|0,00|\r\n"
                                "|C460|2D|00|000104|01122026|1,00|0,00|0,00|||\r\n"
                                "|C470|00000000000041|1,000||UN|1,00|060|5405|0,00|0,00|0,00|\r\n"
                                "|C490|000|5102|18,00|13,00|13,00|2,34||\r\n"
                                "|C490|060|5405|0,00|1,00|0,00|0,00||\r\n"
                                "|C990|19|\r\n";
    EXPECT_EQ(r.arquivo, esperado) << diferenca(r.arquivo, esperado);
}

// The model-2 invoices come from the source the run chose: an invoice the invoice window recorded
// on the server is in the block of a stand-alone run that reads the server; a failure of that
// source stops the file, never a quieter source.
TEST(BlocoC, NotasModelo2DaOrigemDoArquivo) {
    LUMIVO_EXIGE_SERVIDOR();
    BancoServidor servidor;
    ASSERT_TRUE(servidor.ok()) << servidor.erro().toStdString();
    AmbienteBlocoC b;
    b.a.g.ModoRede = true;
    b.a.g.IPServidor = QStringLiteral("127.0.0.1");
    b.a.g.ServidorBD = servidor.config();
    b.a.g.PathDados = b.a.pasta.caminho();
    // The product in both masters: the stand-alone run reads the local one, whose unit 0190 lists.
    for (const QSqlDatabase& db : {servidor.banco(), b.a.pasta.banco()})
        executaSql(db, QStringLiteral("INSERT INTO PRODUTOS (CODIGO, DESCRICAO, PRECO, QD, UN, ST) VALUES "
                                      "(1, 'ARROZ 5KG', 10, 10, 'PCT', '01')"));
    {
        NotaModelo2 n(b.a.ctx);
        ASSERT_TRUE(n.Form_Load()) << b.a.msg.textos().join(u'|').toStdString();
        n.mostraItens = [](ItemNotaModelo2& i) {
            i.Txt_Cod_Vestrak_Change(QStringLiteral("1"));
            i.Cmd_Confirma_Prod_Click();
            bool primeira = true;
            for (const QChar c : QStringLiteral("2000")) {
                i.Txt_Qd_Tecla(c, primeira);
                primeira = false;
            }
            i.Txt_Qd_LostFocus();
            ASSERT_TRUE(i.ValidaDados());
            ASSERT_TRUE(i.GRAVA_DADOS());
        };
        n.Txt_NF = QStringLiteral("321");
        n.Msk_Data = QStringLiteral("05/12/2026");
        n.Cmb_UF = QStringLiteral("SP");
        n.Txt_Nome = QStringLiteral("CONSUMIDOR");
        n.Cmd_Grava_NF_Click();
        n.Cmd_Produto_Click();
        n.Cmd_Finalizar_Click();
        ASSERT_EQ(b.a.msg.textos().value(0), QStringLiteral("NF gravada com sucesso !"));
    }
    b.a.g.ModoRede = false;

    const auto r = b.rodar(servidor.fonte());
    ASSERT_TRUE(r.ok) << r.erro.toStdString();
    EXPECT_TRUE(r.arquivo.contains("|C350|D1|2|321|05122026||20,00|20,00||0,00|0,00||\r\n"
                                   "|C370|1|00000000000001|2,000|PCT|20,00||\r\n"))
        << r.arquivo.toStdString();

    QSqlQuery semTabela(servidor.banco());
    ASSERT_TRUE(semTabela.exec(QStringLiteral("DROP TABLE Tb_NF2XItem"))) << semTabela.lastError().text().toStdString();
    const auto falha = b.rodar(servidor.fonte());
    EXPECT_FALSE(falha.ok);
    EXPECT_TRUE(falha.erro.startsWith(QStringLiteral("Erro ao ler as notas fiscais modelo 2: "))) << falha.erro.toStdString();
    Banco::fecharTodas();
}

} // namespace bloco_c_teste
} // namespace
