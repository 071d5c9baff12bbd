// Block C's purchases as the purchase windows leave them: a supplier registered in its window, an
// invoice validated, its items typed in the item window (a base reduced under CST 20) and the
// invoice recorded, a second invoice cancelled, a third issued in the month before and received in
// this one with ICMS-ST; the block written from those rows. An invoice with IPI, ICMS-ST, freight
// and a discount in a whole period file: its C190 lines add up to its total.
#include "base/ParametrosBD.h"
#include "cotep/ArquivoCotep.h"
#include "cotep/BlocoC.h"
#include "cotep/EscritaEfd.h"
#include "cotep/VerificaEfd.h"

#include "fiscalmenu/ArquivoFiscal.h"
#include "fiscalmenu/ChaveEadTeste.h"
#include "fiscalmenu/Contador.h"
#include "fiscalmenu/LeituraPeriodo.h"
#include "partners/CadastroFornecedor.h"
#include "products/RepositorioProdutos.h"
#include "purchases/ItemEntrada.h"
#include "purchases/NotaEntrada.h"
#include "sintegra/Tb75.h"
#include "support/Fixtures.h"

#include <QFile>

namespace {
// Helper names of this file only: the test build may compile several test files in one unit.
namespace bloco_c_compras {

using namespace lumivo;
using namespace lumivo::teste;

const QString kFornecedor = QStringLiteral("11222333000181");

struct Janelas {
    Janelas() {
        a.g.TituloSistema = QStringLiteral("Lumivo");
        a.g.EmitenteUF = QStringLiteral("SP");
        CadastroFornecedor f(a.ctx);
        f.cnpj = kFornecedor;
        EXPECT_TRUE(f.Pesquisa_Dados());
        f.rs = QStringLiteral("DISTRIBUIDORA BOA VISTA LTDA");
        f.ie = QStringLiteral("110042490114");
        f.uf = QStringLiteral("SP");
        EXPECT_TRUE(f.Cmd_Gravar_Click());
        for (const auto& [codigo, un] : {std::pair{40, "CX"}, std::pair{41, "KG"}}) {
            ErroBanco e;
            EXPECT_TRUE(Produtos::InsereProduto(
                a.pasta.banco(),
                {{QStringLiteral("CODIGO"), codigo},
                 {QStringLiteral("DESCRICAO"), QStringLiteral("PRODUTO %1").arg(codigo)},
                 {QStringLiteral("PRECO"), QStringLiteral("9.90")},
                 {QStringLiteral("QD"), QStringLiteral("5")},
                 {QStringLiteral("ST"), QStringLiteral("01")},
                 {QStringLiteral("UN"), QString::fromLatin1(un)}},
                &e))
                << e.descricao.toStdString();
        }
    }
    // "&Validar " of an entry invoice of 10/12/2026.
    void valida(NotaEntrada& n, const QString& numero) {
        ASSERT_TRUE(n.Form_Activate());
        n.cnpj = kFornecedor;
        n.Msk_CNPJ_LostFocus();
        n.numero = numero;
        n.Txt_NF_LostFocus();
        n.dataEmissao = QStringLiteral("10122026");
        n.dataEntrada = QStringLiteral("11122026");
        n.cfop = QStringLiteral("1102");
        n.tipo = TipoNotaEntrada::Entrada;
        ASSERT_TRUE(n.Cmd_Grava_NF_Click()) << a.msg.textos().join(u'|').toStdString();
        ASSERT_TRUE(n.Cmd_Produto_Click());
    }
    // One item typed as the operator does, then "Confirma &Item".
    void item(NotaEntrada& n, qint64 codigo, const char* qd, const char* unitario, const char* cst,
              const char* base, const char* taxa, const char* ipi = "0,00", const char* baseSt = "0,00",
              const char* valorSt = "0,00", const char* desconto = "0,00") {
        ItemEntrada i(a.ctx, n);
        i.codigo = QString::number(codigo);
        ASSERT_EQ(i.Cmd_Confirma_Prod_Click(), ItemEntrada::Busca::Achou)
            << a.msg.textos().join(u'|').toStdString();
        i.codFornecedor = QStringLiteral("555");
        i.ncm = QStringLiteral("22021000");
        i.qdEmbalagem = QStringLiteral("1,0000");
        i.cst = QString::fromLatin1(cst);
        i.cfop = QStringLiteral("1102");
        i.qd = QString::fromLatin1(qd);
        i.Txt_Qd_LostFocus();
        i.valorUnit = QString::fromLatin1(unitario);
        i.Txt_Val_Unit_LostFocus();
        i.nVenda = QStringLiteral("15,90");
        i.bcICMS = QString::fromLatin1(base);
        i.icms = QString::fromLatin1(taxa);
        i.Txt_VL_ICMS_GotFocus();
        i.vlIPI = QString::fromLatin1(ipi);
        i.vlDesconto = QString::fromLatin1(desconto);
        if (QLatin1String(valorSt) != QLatin1String("0,00")) {
            i.bcST = QString::fromLatin1(baseSt);
            i.icmsST = QStringLiteral("18,00");
            i.vlST = QString::fromLatin1(valorSt);
        }
        ASSERT_TRUE(i.Cmd_Confirma_Venda_Click()) << a.msg.textos().join(u'|').toStdString();
        n.ItemGravado();
    }
    QByteArray blocoC() {
        const QString caminho = a.pasta.arquivo(QStringLiteral("BLOCOC.TXT"));
        const auto o = ArquivoFiscal::origemPeriodo(std::nullopt, a.pasta.local(), false);
        EXPECT_TRUE(o.origem.has_value());
        {
            ArquivoFiscal::EscritorArquivoFiscal arq(caminho, ArquivoFiscal::Codificacao::Latin1);
            EXPECT_TRUE(arq.abrir());
            Cotep::EscritaEfd efd(arq);
            EXPECT_TRUE(Cotep::escreveBlocoC(a.ctx, efd, QDate(2026, 12, 1), QDate(2026, 12, 31), *o.origem))
                << efd.erro().toStdString();
            EXPECT_TRUE(arq.concluir(nullptr, ArquivoFiscal::Assinatura::Nenhuma));
        }
        QFile f(caminho);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    AmbienteTeste a;
};

TEST(BlocoCCompras, NotasDasJanelasDeEntrada) {
    Janelas j;
    {
        NotaEntrada n(j.a.ctx);
        j.valida(n, QStringLiteral("20"));
        j.item(n, 40, "1,0000", "100,000000", "20", "80,00", "18,00");
        j.item(n, 41, "2,0000", "10,000000", "000", "20,00", "12,00");
        n.Cmd_Finalizar_Click();
    }
    {
        NotaEntrada n(j.a.ctx);
        j.valida(n, QStringLiteral("21"));
        j.item(n, 41, "1,0000", "5,000000", "000", "5,00", "12,00");
        n.Cmd_Finalizar_Click();
        j.valida(n, QStringLiteral("21"));
        j.a.msg.responder(Resposta::Sim);
        n.Cmd_Cancelar_Click();
        ASSERT_EQ(n.status, QStringLiteral("CANCELADA"));
    }
    {
        NotaEntrada n(j.a.ctx);
        ASSERT_TRUE(n.Form_Activate());
        n.cnpj = kFornecedor;
        n.Msk_CNPJ_LostFocus();
        n.numero = QStringLiteral("22");
        n.Txt_NF_LostFocus();
        n.dataEmissao = QStringLiteral("30112026");
        n.dataEntrada = QStringLiteral("01122026");
        n.cfop = QStringLiteral("1403");
        n.tipo = TipoNotaEntrada::Entrada;
        ASSERT_TRUE(n.Cmd_Grava_NF_Click()) << j.a.msg.textos().join(u'|').toStdString();
        ItemEntrada i(j.a.ctx, n);
        i.codigo = QStringLiteral("40");
        ASSERT_EQ(i.Cmd_Confirma_Prod_Click(), ItemEntrada::Busca::Achou);
        i.codFornecedor = QStringLiteral("555");
        i.ncm = QStringLiteral("22021000");
        i.qdEmbalagem = QStringLiteral("1,0000");
        i.cst = QStringLiteral("060");
        i.cfop = QStringLiteral("1403");
        i.qd = QStringLiteral("1,0000");
        i.Txt_Qd_LostFocus();
        i.valorUnit = QStringLiteral("156,000000");
        i.Txt_Val_Unit_LostFocus();
        i.nVenda = QStringLiteral("15,90");
        // The ICMS was charged before (CST 060): no base of its own.
        i.bcICMS = QStringLiteral("0,00");
        i.icms = QStringLiteral("0,00");
        i.Txt_VL_ICMS_GotFocus();
        i.bcST = QStringLiteral("187,17");
        i.icmsST = QStringLiteral("18,00");
        i.vlST = QStringLiteral("33,69");
        ASSERT_TRUE(i.Cmd_Confirma_Venda_Click()) << j.a.msg.textos().join(u'|').toStdString();
        n.baseST = QStringLiteral("187,17");
        n.valorST = QStringLiteral("33,69");
        n.Cmd_Finalizar_Click();
    }
    const QByteArray esperado =
        "|C001|0|\r\n"
        // The window's model "NF-e" and its header as it records it: the ICMS base and value are
        // the items' own.
        "|C100|0|1|11222333000181|55|00|001|20||10122026|11122026|120,00|0|0,00|0,00|120,00|9|0,00|0,00|0,00|"
        "100,00|"
        "16,80|0,00|0,00|0,00|0,00|0,00|0,00|0,00|\r\n"
        "|C170|1|00000000000040|PRODUTO "
        "40|1,00000|CX|100,00|0,00|1|020|1102|1102|80,00|18,00|14,40|0,00|0,00|0,00|0|49||"
        "0,00|0,00|0,00|98|0,00|0,00|0,000|0,0000|0,00|98|0,00|0,00|0,000|0,0000|0,00||\r\n"
        "|C170|2|00000000000041|PRODUTO "
        "41|2,00000|KG|20,00|0,00|1|000|1102|1102|20,00|12,00|2,40|0,00|0,00|0,00|0|49||"
        "0,00|0,00|0,00|98|0,00|0,00|0,000|0,0000|0,00|98|0,00|0,00|0,000|0,0000|0,00||\r\n"
        "|C190|000|1102|12,00|20,00|20,00|2,40|0,00|0,00|0,00|0,00||\r\n"
        "|C190|020|1102|18,00|100,00|80,00|14,40|0,00|0,00|20,00|0,00||\r\n"
        "|C100|0|1||55|02|001|21||||||||||||||||||||||\r\n"
        // Issued on 30/11, entered on 01/12: December's; its total takes the ICMS-ST in.
        "|C100|0|1|11222333000181|55|00|001|22||30112026|01122026|189,69|0|0,00|0,00|156,00|9|0,00|0,00|0,00|"
        "0,00|0,00|187,17|33,69|0,00|0,00|0,00|0,00|0,00|\r\n"
        "|C170|1|00000000000040|PRODUTO 40|1,00000|CX|156,00|0,00|1|060|1403|1403|0,00|0,00|0,00|187,17|18,00|"
        "33,69|0|49||0,00|0,00|0,00|98|0,00|0,00|0,000|0,0000|0,00|98|0,00|0,00|0,000|0,0000|0,00||\r\n"
        // The operation takes its ICMS-ST in, as the invoice total does.
        "|C190|060|1403|0,00|189,69|0,00|0,00|187,17|33,69|0,00|0,00||\r\n"
        "|C990|11|\r\n";
    const QByteArray obtido = j.blocoC();
    EXPECT_EQ(obtido.toStdString(), esperado.toStdString());
}

// An invoice with IPI on one item, ICMS-ST on another, freight and a discount, through the windows:
// each C170 carries its own discount and IPI, each C190 line takes its items' taxes and its share of
// the invoice's costs, the lines add up to VL_DOC and their IPI to the items', and the period
// file that holds them passes the EFD checker.
// `ipi` the header's IPI as typed, `total` the invoice total it gives, `c190` the lines'
// CST|CFOP|rate|operation.
void operacaoDasLinhas(const char* ipi, const char* total, const QStringList& c190) {
    SCOPED_TRACE(ipi);
    Janelas j;
    EstadoGlobal& g = j.a.g;
    const auto& k = ead::chave();
    g.ChavePublicaEAD = k.modulo;
    ASSERT_TRUE(j.a.cofre->gravar(QStringLiteral("ChavePrivadaEAD"), k.expoente));
    g.TecnologiaECF = QStringLiteral("BEMATECH");
    g.NumeroLaudo = QStringLiteral("LAU1234");
    g.EmitenteRazaoSocial = QStringLiteral("Padaria Sao Joao Ltda");
    g.EmitenteCNPJ = QStringLiteral("11222333000181");
    g.EmitenteIE = QStringLiteral("110042490114");
    g.EmitenteCodigoMunicipio = QStringLiteral("3550308");
    ASSERT_TRUE(Funcoes_Genericas::LeAliquota(g, 1, QStringLiteral("T18,00")));
    j.a.relogio.definir(QDateTime(QDate(2027, 1, 2), QTime(9, 0)));
    {
        CadastroContador c(j.a.ctx, {[](Contexto& ctx) { ctx.g->StatusServidor = 1; }});
        c.nome = QStringLiteral("JOSE CONTADOR");
        c.cpf = QStringLiteral("12345678909");
        c.crc = QStringLiteral("SP123456");
        c.endereco = QStringLiteral("AV PAULISTA");
        c.numero = QStringLiteral("1000");
        c.bairro = QStringLiteral("BELA VISTA");
        c.codMunicipio = QStringLiteral("3550308");
        c.uf = QStringLiteral("SP");
        c.cep = QStringLiteral("01310100");
        c.fone = QStringLiteral("1132323232");
        c.fax = QStringLiteral("1132323233");
        ASSERT_TRUE(c.Command1_Click()) << j.a.msg.textos().join(u'|').toStdString();
    }
    {
        NotaEntrada n(j.a.ctx);
        j.valida(n, QStringLiteral("30"));
        j.item(n, 40, "2,0000", "50,000000", "000", "100,00", "18,00", "10,00", "0,00", "0,00", "1,60");
        j.item(n, 41, "1,0000", "60,000000", "010", "60,00", "12,00", "0,00", "84,00", "7,92");
        n.ipi = QString::fromLatin1(ipi);
        n.baseST = QStringLiteral("84,00");
        n.valorST = QStringLiteral("7,92");
        n.valorFrete = QStringLiteral("4,00");
        n.desconto = QStringLiteral("1,60");
        n.Totaliza_NF();
        EXPECT_EQ(n.totalNota, QString::fromLatin1(total));
        n.Cmd_Finalizar_Click();
    }
    j.a.msg.caixas.clear();
    ASSERT_TRUE(PAF::Prepara_Tb_75(j.a.ctx, QDate(2026, 12, 1), QDate(2026, 12, 31)))
        << j.a.msg.textos().join(u'|').toStdString();
    PAF::EtapasCotep etapas;
    etapas.ConectaBancos = [](Contexto&) {};
    etapas.LeEmitente = [](Contexto&) {};
    const auto r = PAF::Vendas_Periodo_Ato_Cotepe_09_08(j.a.ctx, QDate(2026, 12, 1), QDate(2026, 12, 31), etapas);
    ASSERT_TRUE(r.gerado) << j.a.msg.textos().join(u'|').toStdString();
    QFile f(r.caminho);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const auto efd = efd::verificaEfd(f.readAll());
    EXPECT_TRUE(efd.ok()) << efd.relatorio();
    const auto c100 = efd.doTipo(QStringLiteral("C100"));
    ASSERT_EQ(c100.size(), 1);
    EXPECT_EQ(c100[0].value(11), QString::fromLatin1(total));
    // Goods 100,00 + IPI 10,00 and 60,00 + ST 7,92; what the total holds beyond them (with the
    // items' IPI typed on the header: the freight less the discount, 2,40) shared 100 to 60.
    QStringList linhas;
    for (const QStringList& l : efd.doTipo(QStringLiteral("C190")))
        linhas << l.mid(1, 4).join(u'|');
    EXPECT_EQ(linhas, c190);
    // Each item's discount (VL_DESC) and IPI (VL_IPI) as typed on it.
    QStringList itens;
    for (const QStringList& l : efd.doTipo(QStringLiteral("C170")))
        itens << l.value(7) + u'|' + l.value(23);
    EXPECT_EQ(itens, (QStringList{QStringLiteral("1,60|10,00"), QStringLiteral("0,00|0,00")}));
    // The groups' IPI is their items'.
    QStringList ipiGrupos;
    qint64 ipiCentavos = 0;
    for (const QStringList& l : efd.doTipo(QStringLiteral("C190"))) {
        ipiGrupos << l.value(10);
        ipiCentavos += QString(l.value(10)).remove(u',').toLongLong();
    }
    EXPECT_EQ(ipiGrupos, (QStringList{QStringLiteral("10,00"), QStringLiteral("0,00")}));
    EXPECT_EQ(c100[0].value(24), QString::fromLatin1(ipi));
    EXPECT_EQ(ipiCentavos, 1000);
}

TEST(BlocoCCompras, OperacaoDasLinhasSomaOTotalDaNota) {
    operacaoDasLinhas("10,00", "180,32", {QStringLiteral("000|1102|18,00|111,50"), QStringLiteral("010|1102|12,00|68,82")});
    // A header IPI typed above its items' (12,00 against 10,00): the lines still add up to the
    // invoice's 182,32, the 4,40 beyond the items' operations shared 100 to 60.
    operacaoDasLinhas("12,00", "182,32", {QStringLiteral("000|1102|18,00|112,75"), QStringLiteral("010|1102|12,00|69,57")});
}

} // namespace bloco_c_compras
} // namespace
