// The Movimento por ECF file after a real ReducaoZ on each library stand-in: the capture uploads
// the day, the registered writer reads it back from the server and signs the file; a server that
// goes silent in network mode leaves no file and says so. A terminal with no server at all writes
// the file from its local rows, which stay its only copy.

#include "base/ConectaBancos.h"
#include "device/Comandos_Impressora.h"
#include "device/ImpressoraBiblioteca.h"
#include "fiscalmenu/ChaveEadTeste.h"
#include "fiscalmenu/LeiauteRTeste.h"
#include "fiscalmenu/MovimentoECF.h"
#include "base/Emitente.h"
#include "cotep/ArquivoCotep.h"
#include "cotep/VerificaEfd.h"
#include "fiscalmenu/LeituraPeriodo.h"
#include "fiscalops/OperacoesFiscais.h"
#include "salerecord/ReplicacaoTeste.h"
#include "sintegra/ArquivoSintegra.h"
#include "sintegra/Tb75.h"
#include "sintegra/VendasPeriodo.h"
#include "sintegra/VerificaSintegra.h"

namespace lumivo::teste {
namespace {

// Drives a fiscal day through a Z reduction and reads back the text file written for it. SetUp
// lays out the printer identity, the signing key, the company row, an open Tb_Z row and the file
// writer; dia() then sells a fixed day straight into the printer memory, and a test picks the
// library, calls ReducaoZ and hands over to conferir(). The serial, the date 2026-12-16 and the
// amounts recur across these steps, so they change together. The last test sells through the
// driver instead and carries the same local rows into three further files.
class MovimentoAposReducao : public ImpressoraBiblioteca {
protected:
    explicit MovimentoAposReducao(bool servidor = true) : ImpressoraBiblioteca(true), comServidor(servidor) {}
    void SetUp() override {
        // Asked for only when the fixture uses a server, so the serverless tests do not depend on
        // one being there.
        if (comServidor)
            LUMIVO_EXIGE_SERVIDOR();
        LUMIVO_EXIGE_OPENSSL();
        ImpressoraBiblioteca::SetUp();
        if (comServidor) {
            srv = std::make_unique<BancoServidor>();
            ASSERT_TRUE(srv->ok()) << srv->erro().toStdString();
        }
        apontaCursoresVenda(a);
        a.form2.BD_Est.apontar(a.pasta.local());
        EstadoGlobal& g = a.g;
        // Without a server srv is null and ServidorBD keeps its default; ModoRede below follows
        // the same flag, so the two settings cannot disagree.
        if (srv)
            g.ServidorBD = srv->config();
        g.ModoRede = comServidor;
        // These values carry outer blanks, while the Tb_ECF row inserted below holds the same
        // model and letter without them.
        g.ModeloECF = QStringLiteral(" MP-4000 TH FI ");
        g.MFAdicional = QStringLiteral("A ");
        g.NumeroUsuarioECF = QStringLiteral(" 3 ");
        g.TipoAliquota[0] = QStringLiteral("T");
        g.TipoAliquota[1] = QStringLiteral("S");
        g.NumeroSerieECF = QStringLiteral("SERIE0000000000001");
        g.CodigoNacionalECF = QStringLiteral("BE0601");
        // The public half of the key goes in the globals and the private exponent in the secrets
        // store. Both must come from the same ead::chave(), because conferir() checks the
        // signature against that key.
        g.ChavePublicaEAD = ead::chave().modulo;
        ASSERT_TRUE(a.cofre->gravar(QStringLiteral("ChavePrivadaEAD"), ead::chave().expoente));
        g.MD5Programa = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");
        g.DesenvolvedorCNPJ = QStringLiteral("99888777000166");
        g.VersaoPAF = QStringLiteral("2026");
        // The day set here is the Data_Z of the Tb_Z row below and the 16122026 in caminho(). The
        // two rates are the ones the R03 codes 01T1800 and 02S0500 show.
        configurar(QStringLiteral("2026-12-16T10:00:00"),
                   QStringLiteral("[Aliquotas]\nAliquota1=T1800\nAliquota2=S0500\n"));
        executaSql(a.pasta.banco(),
                   QStringLiteral("INSERT INTO Tb_ECF (CodNacECF, Marca, Modelo, Serie_IF, CX, Versao, DataSB, HoraSB, "
                                  "MF_Adicional) VALUES ('BE0601', 'BEMATECH', 'MP-4000 TH FI', 'SERIE0000000000001', "
                                  "'001', '01.00.01', '10/05/2010', '14:30:00', 'A')"));
        // The company: the server's master row, or the local file's one row.
        if (srv)
            executaSql(srv->banco(), QStringLiteral("INSERT INTO Tb_Usuario (CNPJ, IE) VALUES ('11222333000181', '123456789')"));
        else
            executaSql(a.pasta.banco(), QStringLiteral("UPDATE Tb_Usuario SET CNPJ = '11222333000181', IE = '123456789'"));
        // The day still open: the row has no COO_Fin. After the reduction conferir() counts rows
        // where COO_Fin is filled, so a row inserted as already closed would make that count
        // meaningless.
        executaSql(a.pasta.banco(),
                   QStringLiteral("INSERT INTO Tb_Z (Z, Serie_IF, Data_Z, CX, COO_INI, GT_Inicial) "
                                  "VALUES ('000001', 'SERIE0000000000001', '2026-12-16', '0001', '000001', 0)"));
        PAF::definirGeradorMovimentoECF(PAF::GeraMovimentoECFDiario);
    }
    // The registration made at the end of SetUp lives outside this object, so it is emptied here;
    // otherwise a later test in the same process would run the writer too.
    void TearDown() override { PAF::definirGeradorMovimentoECF({}); }

    // A receipt of 10,00 at 18 %, 6,00 substituted and a cancelled 1,50, less 2,00; one service of
    // 4,00 with 0,30 added. Prices in thousandths of a real.
    void dia(const char* nome) {
        using namespace ecfvirtual;
        auto m = memoria(nome);
        // Quantity is in thousandths as well as price: 1000 at 10000 is one unit at 10,00, which
        // the R03 line later shows as 1000 cents.
        auto item = [&](const char* desc, const char* aliquota, qint64 qtd, qint64 preco) {
            ASSERT_EQ(m->venderItem(QStringLiteral("1"), QLatin1String(desc), QLatin1String(aliquota), qtd, preco, 0,
                                    QStringLiteral("UN")),
                      Erro::Nenhum)
                << desc;
        };
        // The payment is far above what either receipt comes to (14,00 and 4,30), so one fixed
        // amount closes both. The adjustment is in cents: 200 is 2,00.
        auto fecha = [&](AjusteSubtotal ajuste) {
            ASSERT_EQ(m->iniciarFechamento(ajuste), Erro::Nenhum);
            ASSERT_EQ(m->efetuarPagamento(QStringLiteral("Dinheiro"), 100000), Erro::Nenhum);
            ASSERT_EQ(m->terminarFechamento({}), Erro::Nenhum);
        };
        ASSERT_EQ(m->leituraX(), Erro::Nenhum);
        ASSERT_EQ(m->abrirCupom({}, {}, {}), Erro::Nenhum);
        item("ARROZ", "01", 1000, 10000);
        item("REFRI", "FF", 1000, 6000);
        item("PAO", "01", 1000, 1500);
        // Cancels the item just sold, PAO, so this must stay right after its sale. Its 1,50 is
        // expected under Can-T, and 01T1800 stays at the 10,00 of ARROZ.
        ASSERT_EQ(m->cancelarItemAnterior(), Erro::Nenhum);
        // The first flag tells a discount (false) from an addition (true, as in the second
        // receipt). The whole 2,00 is expected under DT, although 6,00 of this receipt is F1.
        fecha(AjusteSubtotal{false, false, 200});
        ASSERT_EQ(m->abrirCupom({}, {}, {}), Erro::Nenhum);
        item("SERVICO", "02", 1000, 4000);
        fecha(AjusteSubtotal{true, false, 30});
    }

    // The name joins the national code BE0601, the tail of the serial from its last E onward, and
    // the day as ddmmyyyy.
    QString caminho() const { return a.pasta.arquivo(QStringLiteral("BE0601E000000000000116122026.TXT")); }

    void conferir() {
        // An unwritten file is caught first, with the status history and the boxes shown as the
        // reason, since the checks below would otherwise fail without telling why.
        const QByteArray arquivo = ead::lerArquivo(caminho());
        ASSERT_FALSE(arquivo.isEmpty()) << a.status.historico.join(" | ").toStdString() << "\n"
                                        << a.msg.textos().join(" | ").toStdString();
        // The file's box, then the Z's own confirmation.
        EXPECT_EQ(a.msg.textos(),
                  (QStringList{QStringLiteral("Registro Gerado com Sucesso!  \r\n") + QDir::toNativeSeparators(caminho()),
                               QStringLiteral("Redução Z emitida.\nDia fiscal gravado (Tb_Z).\nO dia fiscal está "
                                              "encerrado: novas vendas somente no próximo dia.")}));
        EXPECT_EQ(leiauteR::conferirLeiaute(arquivo), "");
        EXPECT_EQ(ead::conferirAssinatura(arquivo, ead::chave()), "");
        // Counting the line break together with the tag finds R02 only at the start of a line: one
        // reduction in the file, so one R02.
        EXPECT_EQ(arquivo.count("\r\nR02"), 1);
        // The reduction's totals, read back from the server's copy the upload made (or the local rows).
        QStringList codigos;
        // The slices are zero-based: seven characters of code from offset 52, then thirteen digits
        // in cents from 59. Converting to a number drops the leading zeros, so the line for ARROZ
        // reads 01T1800=1000. The order of the codes is checked too, as they are joined in file
        // order.
        for (const QByteArray& l : arquivo.split('\n'))
            if (l.startsWith("R03"))
                codigos << QString::fromLatin1(l.mid(52, 7)).trimmed() + u'=' +
                               QString::number(l.mid(59, 13).toLongLong());
        EXPECT_EQ(codigos.join(u' ').toStdString(),
                  "01T1800=1000 02S0500=400 I1=0 IS1=0 N1=0 NS1=0 F1=600 FS1=0 Can-T=150 DT=200 DS=0 AT=0 AS=30 "
                  "Can-S=0 OPNF=0");
        // Uploaded days leave the local file; without a server the closed day stays there.
        EXPECT_EQ(valorSql(a.pasta.banco(), QStringLiteral("SELECT COUNT(*) FROM Tb_Z WHERE COO_Fin IS NOT NULL")).toInt(),
                  srv ? 0 : 1);
    }

    const bool comServidor;
    // Null when there is no server. SetUp and conferir() test this pointer to choose where the
    // company row goes and how many closed days should remain locally.
    std::unique_ptr<BancoServidor> srv;
};

// The same fixture with comServidor false: the company is an UPDATE of the local row instead of an
// INSERT on the server, and conferir() expects the closed day to remain in the local Tb_Z.
class MovimentoAposReducaoSemServidor : public MovimentoAposReducao {
protected:
    MovimentoAposReducaoSemServidor() : MovimentoAposReducao(false) {}
};

// The name given to dia() must be that of the library chosen next, or the reduction would close a
// memory other than the one that was sold into.
TEST_F(MovimentoAposReducao, Bematech) {
    dia("BemaFI32");
    usarBematech();
    ASSERT_EQ(Comandos_Impressora::ReducaoZ(a.ctx), "OK");
    conferir();
}

// The same day in the other library's memory. conferir() has one set of expected totals, so both
// drivers must lead to identical R03 lines.
TEST_F(MovimentoAposReducao, Daruma) {
    dia("Daruma32");
    usarDaruma();
    ASSERT_EQ(Comandos_Impressora::ReducaoZ(a.ctx), "OK");
    conferir();
}

// Here the R03 totals can only come from local rows, as no server is configured.
TEST_F(MovimentoAposReducaoSemServidor, Bematech) {
    dia("BemaFI32");
    usarBematech();
    ASSERT_EQ(Comandos_Impressora::ReducaoZ(a.ctx), "OK");
    conferir();
}

TEST_F(MovimentoAposReducaoSemServidor, Daruma) {
    dia("Daruma32");
    usarDaruma();
    ASSERT_EQ(Comandos_Impressora::ReducaoZ(a.ctx), "OK");
    conferir();
}

// A receipt sold through the driver: three items, the second cancelled, 5,00 off the subtotal,
// paid and closed; then the Z. R04 holds the discount and the net total paid, R05 lists the
// cancelled item with its flag and the others without, the month's Sintegra and period-sales
// files list it in 60I as "CANC", and the COTEP file's C470 leaves it out; every file as its
// layout says.
TEST_F(MovimentoAposReducaoSemServidor, ItemCanceladoEDescontoNosArquivos) {
    namespace CI = Comandos_Impressora;
    usarBematech();
    EstadoGlobal& g = a.g;
    // The sales below name their rate by position, "01", so the list must be filled before the
    // first item is sold.
    ASSERT_TRUE(Funcoes_Genericas::LeAliquota(g, 1, QStringLiteral("T18,00")));
    ASSERT_TRUE(Funcoes_Genericas::LeAliquota(g, 2, QStringLiteral("S05,00")));
    g.FormasPagamento[0] = QStringLiteral("Dinheiro");
    const QSqlDatabase db = a.pasta.banco();
    // Codes and names match the three sales below. The later files look the items up by these
    // codes.
    for (const auto& [codigo, nome] : {std::pair{1, "ARROZ"}, std::pair{2, "FEIJAO"}, std::pair{3, "SABAO"}})
        produtoVenda(db, codigo, QString::fromLatin1(nome), QStringLiteral("01"),
                     {{QStringLiteral("CFOP_ECF"), QStringLiteral("5102")}, {QStringLiteral("UN"), QStringLiteral("UN")}});
    // The lines come to 20,00 + 4,50 + 8,10 = 32,60. Cancelling the second leaves 28,10, the
    // discount of 5,00 leaves 23,10, and 30,00 is enough to pay it.
    ASSERT_EQ(CI::VendeItem(a.ctx, "1", "ARROZ", "10,000", "2,00", "20,00", "01", "0"), "OK");
    ASSERT_EQ(CI::VendeItem(a.ctx, "2", "FEIJAO", "3,000", "1,50", "4,50", "01", "0"), "OK");
    ASSERT_EQ(CI::VendeItem(a.ctx, "3", "SABAO", "1,000", "8,10", "8,10", "01", "0"), "OK");
    ASSERT_EQ(CI::CancelaItemGenerico(a.ctx, 2, "FEIJAO", "2", "4,50", "T01"), "OK");
    ASSERT_EQ(CI::DescontoSubTotal(a.ctx, "5,00", 0), "OK");
    ASSERT_EQ(CI::Finalizadora(a.ctx, "30,00", "01", true).toString(), "OK");
    ASSERT_EQ(CI::FechaCupom(a.ctx, false), "OK") << a.msg.textos().join(u'|').toStdString();
    // Drops the boxes of the sale, so that a failure below prints those of the reduction and
    // after.
    a.msg.caixas.clear();
    ASSERT_EQ(Comandos_Impressora::ReducaoZ(a.ctx), "OK");

    const QByteArray arquivo = ead::lerArquivo(caminho());
    ASSERT_FALSE(arquivo.isEmpty()) << a.msg.textos().join(" | ").toStdString();
    EXPECT_EQ(leiauteR::conferirLeiaute(arquivo), "");
    QList<QByteArray> r04, r05;
    for (const QByteArray& l : arquivo.split('\n')) {
        if (l.startsWith("R04"))
            r04 << l;
        else if (l.startsWith("R05"))
            r05 << l;
    }
    // Takes positions counted from 1, as layouts give them: position 67 with width 14 becomes
    // mid(66, 14).
    const auto campo = [](const QByteArray& l, int inicio, int largura) { return l.mid(inicio - 1, largura); };
    ASSERT_EQ(r04.size(), 1);
    // The cancelled item is already out of the subtotal: 3260 - 450 = 2810. The discount is not,
    // so the net total further on is 2810 - 500 = 2310.
    EXPECT_EQ(campo(r04[0], 67, 14).toLongLong(), 2810) << "subtotal";
    EXPECT_EQ(campo(r04[0], 81, 13).toLongLong(), 500) << "discount";
    EXPECT_EQ(campo(r04[0], 94, 1), "V");
    EXPECT_EQ(campo(r04[0], 109, 14).toLongLong(), 2310) << "net total";
    EXPECT_EQ(campo(r04[0], 123, 1), "N");
    ASSERT_EQ(r05.size(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i + 1);
        const bool cancelado = i == 1;
        EXPECT_EQ(campo(r05[i], 59, 3).toInt(), i + 1);
        EXPECT_EQ(campo(r05[i], 231, 1), cancelado ? "S" : "N");
        // The item was cancelled whole, so its cancelled quantity must equal the sold quantity on
        // the same line. Comparing the two fields avoids fixing the number of decimals here.
        EXPECT_EQ(campo(r05[i], 232, 7).toLongLong(), cancelado ? campo(r05[i], 176, 7).toLongLong() : 0)
            << "cancelled quantity";
        EXPECT_EQ(campo(r05[i], 239, 13).toLongLong(), cancelado ? 450 : 0) << "cancelled value";
    }

    // The month's Sintegra file from the same local rows.
    executaSql(db, QStringLiteral("UPDATE Tb_Usuario SET RS = 'Padaria Sao Joao Ltda', Cidade = 'Sao Paulo', UF = 'SP', "
                                  "FAX = '1133334444', End_Sint = 'Rua das Acacias', N_Sint = '123', Bairro = 'Centro', "
                                  "CEP = '01001000', Resp = 'Maria Jose', Fone = '11999998888'"));
    // LeEmitente reads through this cursor, so it has to point at the local file, with the company
    // row completed above, before the call. A false return is the result that lets the test go on.
    a.form2.Ado_Parametros.apontar(a.pasta.local());
    ASSERT_FALSE(Funcoes_Genericas::LeEmitente(a.ctx));
    Sintegra::OpcoesSintegra opcoes;
    // The 60I lines are optional in this file, and they are the ones compared below.
    opcoes.registro60I = true;
    const auto origem = ArquivoFiscal::origemPeriodo(std::nullopt, a.pasta.local(), false);
    ASSERT_TRUE(origem.origem.has_value());
    auto escritores = Sintegra::escritoresSintegra();
    const auto r = Sintegra::geraArquivoSintegra(a.ctx, {QDate(2026, 12, 1), QDate(2026, 12, 31)}, opcoes, *origem.origem,
                                                 escritores);
    ASSERT_TRUE(r.gerado) << r.erro.toStdString();
    QFile f(r.caminho);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray sintegra = f.readAll();
    EXPECT_EQ(sintegra::conferirSintegra(sintegra), "");
    // Reduces a 60I line to item number, product code and rate, such as "001 1 1800". It serves
    // both files, since their 60I lines share one layout.
    const auto itens60I = [&campo](const QByteArray& texto) {
        QStringList linhas;
        for (const QByteArray& l : texto.split('\n'))
            if (l.startsWith("60I"))
                linhas << QString::fromLatin1(campo(l, 40, 3) + ' ' + campo(l, 43, 14).trimmed() + ' ' + campo(l, 95, 4));
        return linhas;
    };
    // The cancelled item keeps its number and its place; "CANC" stands where the rate would be.
    const QStringList esperado{"001 1 1800", "002 2 CANC", "003 3 1800"};
    EXPECT_EQ(itens60I(sintegra), esperado);

    // The period-sales file of the month lists it the same way.
    g.NumeroLaudo = QStringLiteral("LAU1234");
    // Tb_75 is prepared for the same period before the sales are written, and again before the
    // COTEP file.
    ASSERT_TRUE(PAF::Prepara_Tb_75(a.ctx, QDate(2026, 12, 1), QDate(2026, 12, 31))) << a.msg.textos().join(" | ").toStdString();
    // The shared cursors stay where the test put them.
    PAF::EtapasCotep etapas;
    // Empty steps replace the reading of the company and the connecting of the databases, so the
    // run works with the values and cursors already set above.
    etapas.LeEmitente = [](Contexto&) {};
    etapas.ConectaBancos = [](Contexto&) {};
    const auto periodo = PAF::Vendas_Periodo_Convenio_57_95(a.ctx, QDate(2026, 12, 1), QDate(2026, 12, 31), etapas);
    ASSERT_TRUE(periodo.gerado) << a.msg.textos().join(" | ").toStdString();
    const QByteArray arquivoPeriodo = ead::lerArquivo(periodo.caminho);
    EXPECT_EQ(ead::conferirAssinatura(arquivoPeriodo, ead::chave()), "");
    // The signature line is no Sintegra record, so it is cut off before the layout check. Adding 2
    // keeps the line break that ends the last record.
    EXPECT_EQ(sintegra::conferirSintegra(arquivoPeriodo.left(arquivoPeriodo.lastIndexOf("\r\nEAD") + 2)), "");
    EXPECT_EQ(itens60I(arquivoPeriodo), esperado);

    // The COTEP period file: C470 lists the items sold less the one cancelled.
    executaSql(db, QStringLiteral("INSERT INTO Tb_Contador (NOME, CPF, CRC, ENDERECO, NUMERO, BAIRRO, COD_UF, UF, CEP, "
                                  "FONE, FAX, EMAIL) VALUES ('JOSE CONTADOR', '12345678909', 'SP-123456/O-7', 'AV PAULISTA', "
                                  "'1000', 'BELA VISTA', '3550308', 'SP', '01310100', '1132323232', '1132323233', "
                                  "'jose@contab.com.br')"));
    // Set by hand after LeEmitente; the empty step in etapas keeps the run from reading over them.
    g.EmitenteIM = QStringLiteral("12345");
    g.EmitenteCodigoMunicipio = QStringLiteral("3550308");
    g.EmitenteEmailResponsavel = QStringLiteral("contato@padaria.com.br");
    ASSERT_TRUE(PAF::Prepara_Tb_75(a.ctx, QDate(2026, 12, 1), QDate(2026, 12, 31))) << a.msg.textos().join(" | ").toStdString();
    const auto cotep = PAF::Vendas_Periodo_Ato_Cotepe_09_08(a.ctx, QDate(2026, 12, 1), QDate(2026, 12, 31), etapas);
    ASSERT_TRUE(cotep.gerado) << a.msg.textos().join(" | ").toStdString();
    const QByteArray arquivoCotep = ead::lerArquivo(cotep.caminho);
    const auto efd = efd::verificaEfd(arquivoCotep);
    EXPECT_TRUE(efd.ok()) << efd.relatorio();
    QStringList c470;
    // The line begins with a bar, so part 0 is empty, part 1 is C470 and part 2 the item. Codes
    // are zero-padded here, unlike the trimmed ones of 60I.
    for (const QByteArray& l : arquivoCotep.split('\n'))
        if (l.startsWith("|C470|"))
            c470 << QString::fromLatin1(l.split('|').value(2));
    EXPECT_EQ(c470, (QStringList{"00000000000001", "00000000000003"}));
}

} // namespace
} // namespace lumivo::teste
