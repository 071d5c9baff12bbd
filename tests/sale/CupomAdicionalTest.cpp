// The establishment copy printed to PDF and read back with pdftotext: only the closed receipt's
// live items, the number of its note, the company header in its masks, the responsible users;
// and the drawer of the non-fiscal printer through its library stand-in.

#include "TerminalVenda.h"
#include "device/GavetaNaoFiscal.h"
#include "sale/CupomAdicional.h"
#include "sale/ui/TeclasVendaQt.h"
#include "support/TextoPdf.h"

#include <QFile>

namespace lumivo::teste {
namespace {

// The smallest state from which a copy can be printed: the company's data, item rows in the local
// database and a driver that answers only the receipt's total. Receipt 2 is the one just closed.
struct Copia {
    Copia() {
        EstadoGlobal& g = a.g;
        g.EmitenteRazaoSocial = QStringLiteral("MERCADO BOM PRECO LTDA");
        g.EmitenteEndereco = QStringLiteral("RUA DAS FLORES");
        g.EmitenteNumero = QStringLiteral("100");
        g.EmitenteBairro = QStringLiteral("CENTRO");
        g.EmitenteCidade = QStringLiteral("CAMPINAS");
        g.EmitenteUF = QStringLiteral("SP");
        g.EmitenteCEP = QStringLiteral("13010000");
        g.EmitenteFone = QStringLiteral("1933334444");
        g.EmitenteCNPJ = QStringLiteral("12345678000195");
        // The blanks around it must be trimmed, and its seven digits are too few for the
        // nine-digit mask.
        g.EmitenteIE = QStringLiteral(" 1234567 ");
        g.NumeroNFCe = 123;
        g.CodigoCupom = 2;
        // The printer's name is a file path, so the copy ends up in a PDF that the tests can read
        // back.
        g.ImpressoraNaoFiscal = a.pasta.arquivo(QStringLiteral("copia.pdf"));
        a.form2.Ado_NFCe_Item.apontar(a.pasta.local());
        // The context keeps the address of this object's own driver, so the driver has to live as
        // long as the context is used.
        a.ctx.driverECF = &driver;
        // Deliberately not the sum of the items: the two live ones make 6,00, so finding 32,10 on
        // the copy shows that the total came from the driver.
        driver.subTotalVenda = [] { return QStringLiteral("32,10"); };
        // An earlier receipt not yet copied to the server, the one just closed, and a cancelled item.
        item(1, 7001, "ANTERIOR UM", 0);
        item(1, 7002, "ANTERIOR DOIS", 0);
        item(2, 7003, "FECHADO UM", 0);
        item(2, 7004, "FECHADO CANCELADO", 1);
        item(2, 7005, "FECHADO DOIS", 0);
    }
    // Each item is 2 units at 1.50, 3.00 in all, and ++n gives it the next Id_Item, starting at 1.
    // Status 1 marks a cancelled item.
    void item(int cupom, qint64 produto, const char* descricao, int status) {
        executaSql(a.pasta.banco(),
                   QStringLiteral("INSERT INTO Tb_ItemXCupom (Cod_Cupom, Cod_Produto, Descricao, QD, Valor_Venda, "
                                  "Valor_Liquido, Status, Id_Item) VALUES (?, ?, ?, 2, 1.5, 3, ?, ?)"),
                   {cupom, produto, QString::fromLatin1(descricao), status, ++n});
    }
    AmbienteTeste a;
    DriverECF driver;
    int n = 0;
};

TEST(CupomAdicional, SoOCupomFechadoUmaVezNoPdf) {
    Copia c;
    Funcoes_Genericas::ImprimeCupomAdicional(c.a.ctx);
    const QString texto = textoPdf(c.a.g.ImpressoraNaoFiscal);
    EXPECT_TRUE(texto.contains(QStringLiteral("CUPOM NFC-e ADICIONAL"))) << texto.toStdString();
    // The note's number 123 is filled with zeros to six digits, and a count of exactly one shows
    // that the copy was not printed twice into the file.
    EXPECT_EQ(texto.count(QStringLiteral("Via Estabelecimento N: 000123")), 1) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("FECHADO UM")));
    EXPECT_TRUE(texto.contains(QStringLiteral("FECHADO DOIS")));
    // Product 7003 is printed with zeros up to 14 digits.
    EXPECT_TRUE(texto.contains(QStringLiteral("00000000007003")));
    EXPECT_FALSE(texto.contains(QStringLiteral("ANTERIOR"))) << "another receipt's items";
    EXPECT_FALSE(texto.contains(QStringLiteral("CANCELADO")));
    EXPECT_TRUE(texto.contains(QStringLiteral("NÃO VALE COMO DOCUMENTO FISCAL")));
    EXPECT_TRUE(texto.contains(QStringLiteral("Valor Total: 32,10")));
    // Unit price, quantity and total, in that order, each with two decimals and a comma.
    EXPECT_TRUE(texto.contains(QStringLiteral("1,50 2,00 3,00")));
    EXPECT_FALSE(texto.contains(QStringLiteral("Operador:"))) << "access control off";
    EXPECT_TRUE(c.a.msg.caixas.isEmpty());
}

TEST(CupomAdicional, SemItensNadaSeImprime) {
    Copia c;
    // No item row belongs to receipt 9, so not even an empty PDF may be created, and the cashier
    // sees no message.
    c.a.g.CodigoCupom = 9;
    Funcoes_Genericas::ImprimeCupomAdicional(c.a.ctx);
    EXPECT_FALSE(QFile::exists(c.a.g.ImpressoraNaoFiscal));
    EXPECT_TRUE(c.a.msg.caixas.isEmpty());
}

TEST(CupomAdicional, CabecalhoEResponsaveis) {
    Copia c;
    EstadoGlobal& g = c.a.g;
    // Builds the copy's fields without printing, so each label can be checked directly. The
    // receipt, the total and the time are passed in, and the time comes from the test's clock,
    // which makes the date and hour below fixed.
    auto d = Funcoes_Genericas::MontaCupomAdicional(c.a.ctx, 2, QStringLiteral("32,10"), c.a.relogio.agora());
    ASSERT_TRUE(d);
    EXPECT_EQ(d->Lbl_Endereco, "RUA DAS FLORES 100 ");
    EXPECT_EQ(d->Lbl_Endereco1, "CENTRO CAMPINAS SP 13010000");
    EXPECT_EQ(d->Lbl_Telefone, "Telefone: (19) 3333-4444");
    EXPECT_EQ(d->Lbl_CNPJ, "12.345.678/0001-95");
    EXPECT_EQ(d->Lbl_IE, "1234567") << "not nine digits: as stored, not padded into the nine-digit mask";
    EXPECT_EQ(d->Lbl_Data, "16/12/2026");
    EXPECT_EQ(d->Lbl_Hora, "10:00:00");
    // Receipt 2 has three rows, one of them cancelled.
    EXPECT_EQ(d->itens.size(), 2);
    EXPECT_FALSE(d->operadorVisivel);

    // Access control alone brings in the operator's name. The authoriser's appears only once
    // NomeAutorizador is filled, and both names are trimmed.
    g.ControleAcesso = 1;
    g.NomeUsuario = QStringLiteral(" JOAO ");
    d = Funcoes_Genericas::MontaCupomAdicional(c.a.ctx, 2, QString(), c.a.relogio.agora());
    EXPECT_TRUE(d->operadorVisivel);
    EXPECT_EQ(d->Lbl_Operador_Resp, "JOAO");
    EXPECT_FALSE(d->autorizacaoVisivel) << "no authorisation in the sale";
    g.NomeAutorizador = QStringLiteral("ANA ");
    d = Funcoes_Genericas::MontaCupomAdicional(c.a.ctx, 2, QString(), c.a.relogio.agora());
    EXPECT_TRUE(d->autorizacaoVisivel);
    EXPECT_EQ(d->Lbl_Autorizacao_Resp, "ANA");
}

TEST(CupomAdicional, Mascaras) {
    struct Caso {
        const char *texto, *mascara, *saida;
    };
    // Digits fill a mask from the right. With # a missing digit leaves nothing, as in the empty
    // brackets, and surplus digits pile up at the left, as in (119); with 0 a missing digit
    // becomes a zero. A backslash makes the next character literal, and text that is not a number
    // comes back unchanged.
    const Caso casos[] = {
        {"1933334444", "(##) ####-####", "(19) 3333-4444"},
        {"11933334444", "(##) ####-####", "(119) 3333-4444"},
        {"33334444", "(##) ####-####", "() 3333-4444"},
        {"12345678000195", "00\\.000\\.000/0000-00", "12.345.678/0001-95"},
        {"345678000195", "00\\.000\\.000/0000-00", "00.345.678/0001-95"},
        {"ISENTO", "00\\.000\\.000-0", "ISENTO"},
        {"", "00\\.000\\.000-0", ""},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(Funcoes_Genericas::FormataMascara(QString::fromLatin1(c.texto), QString::fromLatin1(c.mascara)),
                  QString::fromLatin1(c.saida))
            << c.texto;
}

// The copy prints once: in NFC-e mode the close printed it; on a printer the screen's sequence
// prints it, before the drawer and the change window.
TEST(CupomAdicional, UmaVezPorFechamento) {
    for (const char* tecnologia : {"NFC-e", "BEMATECH"}) {
        SCOPED_TRACE(tecnologia);
        TerminalVenda t(tecnologia, dispositivo(QString::fromLatin1(tecnologia)));
        ASSERT_TRUE(t.ok);
        t.a.g.CupomAdicional = 1;
        t.teclas.RoteiroTeste1();
        // The amount is far above the sale, so this single payment closes the receipt.
        t.paga(t.a.g.TeclaF1, QStringLiteral("5000"));
        const QStringList copias = t.eventos.filter(QStringLiteral("ImprimeCupomAdicional"));
        ASSERT_EQ(copias.size(), 1) << t.eventos.join(" | ").toStdString();
        if (QLatin1String(tecnologia) == QLatin1String("NFC-e")) {
            EXPECT_EQ(copias[0], "ImprimeCupomAdicional (fecho)");
        } else {
            // If the drawer event were missing, indexOf would give -1 and the comparison would
            // fail, so this also requires that the drawer was opened.
            EXPECT_LT(t.eventos.indexOf(copias[0]), t.eventos.indexOf(QStringLiteral("AbreGaveta")));
        }
    }
}

TEST(Gaveta, AbreGavetaDaImpressoraNaoFiscal) {
    AmbienteTeste a;
    QDir().mkpath(a.amb.raizWindows);
    Funcoes_NFCe::Abre_Gaveta(a.ctx);
    EXPECT_EQ(a.g.RetornoECF.toInt(), 1) << "the last call's result";
    QFile log(QDir(a.amb.raizWindows).filePath(QStringLiteral("InterfaceEpsonNF.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // The port is closed before it is opened. Nothing was open yet, so that first call answers 0
    // without stopping the sequence, and the result kept is that of the final close, 1.
    EXPECT_EQ(QString::fromLatin1(log.readAll()).split(u'\n', Qt::SkipEmptyParts),
              (QStringList{"FechaPorta 0", "IniciaPorta USB 1", "AcionaGaveta 1", "FechaPorta 1"}));

    // A printer that does not answer: failing results only stored, nothing shown.
    QFile ini(QDir(a.amb.raizWindows).filePath(QStringLiteral("InterfaceEpsonNF.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("Desligada=1\n");
    ini.close();
    Funcoes_NFCe::Abre_Gaveta(a.ctx);
    EXPECT_EQ(a.g.RetornoECF.toInt(), 0);
    EXPECT_TRUE(a.msg.caixas.isEmpty());

    // No library at all.
    a.amb.pastaPlataforma = a.pasta.caminho();
    // The previous step already left 0, so a different value is put in first to show that the call
    // without a library really writes its failure.
    a.g.RetornoECF = 7;
    Funcoes_NFCe::Abre_Gaveta(a.ctx);
    EXPECT_EQ(a.g.RetornoECF.toInt(), 0);
    EXPECT_TRUE(a.msg.caixas.isEmpty());
}

} // namespace
} // namespace lumivo::teste
